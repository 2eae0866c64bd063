/*
 * Tests UnreadableNotice, which counts records that could not be read, hides while there are none,
 * and lists them in an overlay dialog with an optional removal action. Records arrive as an
 * UnreadableRecords value, either set directly or followed from a live value. Whether removal is
 * offered depends on what setUnreadableRemoval registered, and TearDown clears that registration
 * so it does not carry into other tests.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "core/kit/kit_buttons.h"
#include "core/lists/unreadable_notice.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "core/widget_test_helpers.h"

namespace zentrova {
namespace {

using testing::drainEvents;
using testing::makeWindow;
using testing::waitUntil;

// Builds count records under a customers path with ids padded to three digits, each with the same
// reason; e.g. records(2) gives ids m000 and m001.
UnreadableRecords records(int count) {
  std::vector<UnreadableRecord> out;
  for (int i = 0; i < count; ++i)
    out.push_back({QStringLiteral("businesses/1/customers/m%1").arg(i, 3, 10, QChar('0')), 1,
                   QStringLiteral("'name' alanının türü beklenmedik")});
  return UnreadableRecords(std::move(out));
}

class UnreadableNoticeTest : public ::testing::Test {
 protected:
  void TearDown() override { setUnreadableRemoval({}); }

  std::unique_ptr<QWidget> window = makeWindow(1024, 768);
  // Run as a member initializer, so every test starts with the notice placed in a layout the
  // window owns.
  UnreadableNotice* notice = [this] {
    auto* n = new UnreadableNotice(window.get());
    (new QVBoxLayout(window.get()))->addWidget(n);
    return n;
  }();

  // Waits until the dialog's opening animation ends, so buttons and labels found afterwards are
  // settled; the lambda checks for null first, so a null dialog fails the wait rather than
  // crashing.
  OverlayDialog* openList() {
    OverlayDialog* dialog = notice->openList();
    EXPECT_TRUE(waitUntil([&] { return dialog && !dialog->isAnimating(); }));
    return dialog;
  }
  // An empty name collects every label's text; otherwise only labels with that object name are
  // collected.
  static QStringList texts(QWidget* dialog, const QString& name = {}) {
    QStringList out;
    for (auto* l : dialog->findChildren<QLabel*>())
      if (name.isEmpty() || l->objectName() == name) out << l->text();
    return out;
  }
  // Returns the first KitButton whose text matches exactly, or null when none does, which the
  // tests use to show an action is absent.
  static KitButton* action(QWidget* dialog, const QString& label) {
    for (auto* b : dialog->findChildren<KitButton*>())
      if (b->text() == label) return b;
    return nullptr;
  }
};

TEST_F(UnreadableNoticeTest, ShowsTheCountOnlyWhileThereAreRecordsAndFollowsALiveValue) {
  EXPECT_FALSE(notice->isVisible());
  auto live = state::Live<UnreadableRecords>::create(records(2));
  notice->follow(live);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->text()->text(), "2 kayıt okunamadı; bu sayfada ve toplamlarda yer almıyor.");
  live->set(UnreadableRecords());
  // Hiding is polled for rather than checked at once; with no records, openList then returns null.
  ASSERT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
  EXPECT_EQ(notice->openList(), nullptr);
}

// The list names each record by kind and id with its reason, fifty at most and the rest
// counted; removal is offered only through the registered way and while it says so.
TEST_F(UnreadableNoticeTest, TheListNamesTheRecordsAndOffersRemovalOnlyWhereAllowed) {
  EXPECT_EQ(unreadableRecordKind("businesses/1/customers/c/transactions/e"), "Hareket");
  EXPECT_EQ(unreadableRecordKind("businesses/1/sales/s"), "Satış");
  EXPECT_EQ(unreadableRecordKind("businesses/1/quotes/q"), "Teklif");
  notice->setRecords(records(52));
  OverlayDialog* dialog = openList();
  ASSERT_TRUE(dialog);
  const QStringList named = texts(dialog, "unreadableRecord");
  // 52 records give 50 named rows, plus a trailing line counting the 2 left over.
  ASSERT_EQ(named.size(), 50);
  EXPECT_EQ(named.first(), "Müşteri · m000");
  EXPECT_TRUE(texts(dialog).contains("… ve 2 kayıt daha"));
  EXPECT_TRUE(texts(dialog).contains("'name' alanının türü beklenmedik"));
  EXPECT_EQ(action(dialog, "Kayıtları Sil"), nullptr) << "nothing registered to remove them";
  action(dialog, "Kapat")->click();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(window.get()) == nullptr; }));

  bool staff = true;
  std::vector<UnreadableRecords> removed;
  // The first function decides whether removal is offered and is read again on each opening, as
  // the staff toggle between openings shows; the second receives the records when the action is
  // clicked.
  setUnreadableRemoval({[&] { return !staff; }, [&](QWidget*, const UnreadableRecords& r) { removed.push_back(r); }});
  notice->setRecords(records(3));
  dialog = openList();
  EXPECT_EQ(action(dialog, "Kayıtları Sil"), nullptr) << "a staff member signed in";
  action(dialog, "Kapat")->click();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(window.get()) == nullptr; }));

  staff = false;
  dialog = openList();
  ASSERT_NE(action(dialog, "Kayıtları Sil"), nullptr);
  action(dialog, "Kayıtları Sil")->click();
  ASSERT_TRUE(waitUntil([&] { return removed.size() == 1; }));
  // The removal callback gets the same records the notice was showing.
  EXPECT_EQ(removed[0], records(3));
  drainEvents();
}

}  // namespace
}  // namespace zentrova
