/*
 * Drives the quotation list and trash screens on a fixture that records pushed routes, pages and
 * snack-bar messages. Quotations are added through the repository and trashed by writing a
 * deletedAt time to their document. Screens are shown and polled until they leave the loading
 * state; later store changes reach an open screen, so checks wait on row counts. Trash purging
 * follows a retention value in the business's settings/trash document, and permanent deletion
 * waits behind the owner PIN.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include "core/text/trash_days.h"
#include "core/lists/tile_list_view.h"
#include "core/services/owner_auth.h"
#include "core/services/privacy_mode.h"
#include "features/quotes/presentation/quote_trash_screen.h"
#include "features/quotes/presentation/quotes_list_screen.h"
#include "quote_screen_fixture.h"

namespace zentrova::testing {
namespace {

class QuoteListScreensTest : public QuoteScreenFixture {
 protected:
  // One product line at 20 % VAT, so a price of 250 shows as ₺300,00.
  QString addQuote(const QString& customer, double price, QDate day = QDate(2026, 2, 1)) {
    QuoteInput in;
    in.customerName = customer;
    in.date = QDateTime(day, QTime(10, 0));
    in.items = {QuoteItem{std::nullopt, "Boya", 1, "adet", price, QuoteItemType::product, 0, 20}};
    return repository().addQuotation(in);
  }
  // Moves a quotation to the trash as of `deletedAt`.
  void trashAt(const QString& id, const QDateTime& deletedAt) { quotes().doc(id).update({{"deletedAt", deletedAt}}); }
  template <typename S>
  S* openScreen(S* screen, int width = 1280) {
    show(screen, width);
    waitUntil([&] { return screen->bodyState() != "loading"; });
    return screen;
  }
};

TEST_F(QuoteListScreensTest, TheListShowsNewestFirstMaskedWhenAskedAndOpensPreviews) {
  auto* screen = openScreen(new QuotesListScreen(services()));
  EXPECT_EQ(screen->bodyState(), "empty");
  const QString older = addQuote("Ayşe", 100, QDate(2026, 1, 5));
  const QString newer = addQuote("Mehmet", 250, QDate(2026, 2, 5));
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "list" && screen->list()->model()->rowCount() == 2; }));
  auto* model = screen->list()->model();
  // Rows come newest date first, so Mehmet (5 February) precedes Ayşe (5 January).
  EXPECT_EQ(model->index(0, 0).data().toString(), "Mehmet");
  EXPECT_EQ(model->index(0, 0).data(QuoteListModel::kAmountRole).toString(), "₺300,00");

  // Masking reaches rows already shown, so the amount is polled rather than read once.
  app->privacyMode().setMasked(true);
  ASSERT_TRUE(waitUntil([&] { return model->index(1, 0).data(QuoteListModel::kAmountRole).toString() == "₺ ••••"; }));

  // Clicking the older row pushes its preview route; the new-quote button and openTrash then push
  // the new route and a trash page.
  Q_EMIT screen->list()->clicked(model->index(1, 0));
  EXPECT_EQ(pushed, QStringList{"/quotes/" + older});
  needButton(screen, "newQuote")->click();
  EXPECT_EQ(pushed.last(), "/quotes/new");
  screen->openTrash();
  ASSERT_EQ(pages.size(), 1);
  EXPECT_NE(dynamic_cast<QuoteTrashScreen*>(pages[0]), nullptr);
  Q_UNUSED(newer);
}

TEST_F(QuoteListScreensTest, DaysLeftAndWhatRetentionsPurge) {
  const QDateTime now = clock->now();
  // Six days and 23 hours into a 7-day retention, the single hour left still shows as one day; at
  // exactly seven days the text changes.
  EXPECT_EQ(trashDaysLeftText(7, now.addSecs(-(6 * 24 + 23) * 3600), now), "1 gün sonra kalıcı silinecek");
  EXPECT_EQ(trashDaysLeftText(7, now.addDays(-7), now), "Yakında kalıcı silinecek");
  struct Case {
    std::optional<std::int64_t> days;
    std::optional<int> purge;
  };
  // Only a retention of 1 to 365 days yields purge days; absent, zero, negative or over a year
  // gives none.
  for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{0, std::nullopt}, Case{400, std::nullopt},
                        Case{-3, std::nullopt}, Case{1, 1}, Case{365, 365}})
    EXPECT_EQ(quoteTrashPurgeDays(c.days), c.purge) << c.days.value_or(-99);
}

TEST_F(QuoteListScreensTest, OpeningTheTrashPurgesOnlyWithAReadableRetentionOfADayToAYear) {
  const QString old = addQuote("Eski", 10);
  const QString recent = addQuote("Yeni", 20);
  trashAt(old, clock->now().addDays(-40));
  trashAt(recent, clock->now().addDays(-1));
  // A zero, out-of-range or text retention must leave even the 40-day-old quotation in place;
  // events are drained so any purge would already have run.
  for (const auto& retention : {docstore::Value(std::int64_t(0)), docstore::Value(std::int64_t(400)),
                                docstore::Value(QStringLiteral("otuz"))}) {
    db().doc("businesses/" + kBusiness + "/settings/trash").set({{"retentionDays", retention}});
    auto* trash = openScreen(new QuoteTrashScreen(services()));
    drainEvents();
    EXPECT_TRUE(repository().fetchQuote(old).has_value()) << "nothing purged";
    delete trash;
  }
  // With 30 days the 40-day-old quotation is purged and the one trashed yesterday remains as the
  // only row.
  db().doc("businesses/" + kBusiness + "/settings/trash").set({{"retentionDays", 30}});
  auto* trash = openScreen(new QuoteTrashScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return !repository().fetchQuote(old).has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return trash->list()->model()->rowCount() == 1; }));
  EXPECT_EQ(trash->list()->model()->index(0, 0).data().toString(), "Yeni");
}

TEST_F(QuoteListScreensTest, RestoreAndAPermanentDeleteBehindThePin) {
  const QString id = addQuote("Ayşe", 100);
  const QString other = addQuote("Mehmet", 50);
  trashAt(id, clock->now().addDays(-2));
  trashAt(other, clock->now().addDays(-1));
  auto* trash = openScreen(new QuoteTrashScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return trash->list()->model()->rowCount() == 2; }));

  // Enter on the current card brings it back: the earlier deleted, Ayşe's.
  trash->list()->setCurrentIndex(trash->list()->model()->index(1, 0));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(trash->list(), &enter);
  ASSERT_TRUE(waitUntil([&] { return trash->list()->model()->rowCount() == 1; }));
  EXPECT_EQ(snackBar(), "\"TKF-2026-00001\" geri getirildi");
  EXPECT_FALSE(repository().fetchQuote(id)->isTrashed());

  bool saved = false;
  // A PIN is stored first, and its callback reports when saving has finished.
  app->ownerAuth().setPassword("2468", nullptr, [&saved](bool ok) { saved = ok; });
  ASSERT_TRUE(waitUntil([&] { return saved; }));
  trash->list()->setCurrentIndex(trash->list()->model()->index(0, 0));
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(trash->list(), &del);
  // Delete opens the PIN dialog; cancelling it must keep the quotation.
  ASSERT_NE(topDialogOf(&host), nullptr);
  ASSERT_TRUE(clickTopDialogAction(&host, "İptal"));
  drainEvents();
  EXPECT_TRUE(repository().fetchQuote(other).has_value()) << "a cancelled PIN deletes nothing";

  // Cleared so the wait below matches the delete's own message, not an earlier one.
  messenger->clearSnackBars();
  trash->confirmPermanentDelete(0);
  OverlayDialog* dialog = topDialogOf(&host);
  ASSERT_NE(dialog, nullptr);
  QLineEdit* pin = need<QLineEdit>(dialog);
  ASSERT_NE(pin, nullptr);
  pin->setText("2468");
  ASSERT_TRUE(clickTopDialogAction(&host, "Kalıcı Sil"));
  ASSERT_TRUE(waitUntil([&] { return !repository().fetchQuote(other).has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Teklif kalıcı olarak silindi"; }));
}

}  // namespace
}  // namespace zentrova::testing
