// Two devices of the shop's server: one writes to a quotation the moment the other's editor has
// saved it. The editor's next save is refused, and its own saves follow one another otherwise.
#include "core/data/server_accounts_fixture.h"
#include "core/data/stale_record.h"
#include "features/quotes/application/quote_editor_state.h"
#include "features/quotes/data/quote_repository.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class QuoteTwoDeviceTest : public ServerAccountsFixture {};

TEST_F(QuoteTwoDeviceTest, AWriteFromAnotherDeviceRightAfterASaveRefusesTheEditorsNextSave) {
  const QString shop = QStringLiteral("575757");
  auto [a, b] = ownerOnTwoDevices(shop);
  const QuoteRepository onA(*a.db, shop), onB(*b.db, shop);

  QuoteEditorState editor = QuoteEditorState::forNew(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
  editor.customerNameText = " Ali Veli ";
  editor.discountType = QuoteDiscountType::percent;
  editor.discountText = "7,125";
  editor.addLine(QuoteItem{std::nullopt, "Montaj", 3, "iş", 99.999, QuoteItemType::service, 2.5, 10});
  const auto added = editor.save(onA);
  ASSERT_TRUE(added.id) << added.message.toStdString();
  editor.note = "ikinci";
  ASSERT_TRUE(editor.save(onA).id) << "nothing came in between";

  // B writes once, straight after A's next commit, and A hears of it before anything else runs
  // there.
  bool armed = true;
  a.db->setAfterTransactionCommitHook([&] {
    if (!armed) return;
    armed = false;
    onB.quotesCollection().doc(*added.id).set({{"title", "B cihazında"}}, docstore::SetOptions::Merge());
    ASSERT_TRUE(waitUntil([&] { return onA.fetchQuote(*added.id)->title == "B cihazında"; }));
  });
  editor.note = "üçüncü";
  ASSERT_TRUE(editor.save(onA).id);
  a.db->setAfterTransactionCommitHook({});
  ASSERT_FALSE(armed);

  editor.note = "üstüne";
  const auto next = editor.save(onA);
  EXPECT_FALSE(next.id);
  EXPECT_TRUE(next.stale) << next.message.toStdString();
  const Quotation stored = *onA.fetchQuote(*added.id);
  EXPECT_EQ(stored.title, "B cihazında");
  EXPECT_EQ(stored.note, "üçüncü");
}

}  // namespace
