#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>

#include "core/kit/kit_buttons.h"
#include "features/notifications/application/notification_actions.h"
#include "features/notifications/presentation/notification_panel.h"
#include "test_support.h"

using namespace zentrova;

namespace {

// Builds one notification; the body carries an amount so masking can be seen, and only kind, id,
// read and relatedId vary.
AppNotification note(NotificationKind kind, std::optional<QString> related, bool read = false, QString id = "n1") {
  AppNotification n;
  n.id = id;
  n.kind = kind;
  n.title = "T";
  n.body = "₺1.250,00 tahsil edildi";
  n.createdAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
  n.read = read;
  n.relatedId = std::move(related);
  return n;
}

TEST(NotificationActionTest, EachKindOpensItsRecordAndBadIdsOpenNothing) {
  using T = NotificationAction::Type;
  struct Case {
    NotificationKind kind;
    std::optional<QString> related;
    T expected;
  };
  // Related ids must be plain: a slash or ".." gives nothing. Low stock with no id and a payment
  // with only a customer give the "missing" actions; "customer|entry" opens the entry. A report
  // opens the reports page without an id or with one time, a specific report with a period and two
  // times, and nothing with a third part, a non-digit value or a space.
  const Case cases[] = {
      {NotificationKind::sale, QString("s1"), T::sale},
      {NotificationKind::sale, std::nullopt, T::nothing},
      {NotificationKind::sale, QString("x/trash"), T::nothing},
      {NotificationKind::lowStock, std::nullopt, T::missingProduct},
      {NotificationKind::product, std::nullopt, T::nothing},
      {NotificationKind::product, QString("p1"), T::product},
      {NotificationKind::newCustomer, QString("c1"), T::customer},
      {NotificationKind::payment, QString("c1"), T::missingTransaction},
      {NotificationKind::debt, QString("c1|t1"), T::transaction},
      {NotificationKind::debt, QString("c1|../x"), T::nothing},
      {NotificationKind::overdueCustomer, std::nullopt, T::overdueCustomers},
      {NotificationKind::report, QString("weekly|1772409600000"), T::reportsPage},
      {NotificationKind::report, std::nullopt, T::reportsPage},
      {NotificationKind::report, QString("weekly|1.5e12|1772409600000"), T::nothing},
      {NotificationKind::report, QString("weekly| 1|2"), T::nothing},
      {NotificationKind::other, QString("x"), T::nothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(notificationAction(note(c.kind, c.related)).type, c.expected)
        << static_cast<int>(c.kind) << " " << c.related.value_or("-").toStdString();

  // Period plus two times: the label comes from the period and start from the first value in
  // milliseconds.
  const NotificationAction report = notificationAction(note(NotificationKind::report, QString("weekly|1772409600000|1773014400000")));
  EXPECT_EQ(report.type, T::report);
  EXPECT_EQ(report.label, "Haftalık");
  EXPECT_EQ(report.start.toMSecsSinceEpoch(), 1772409600000);
  EXPECT_EQ(reportPeriodLabel("yearly"), "Satış");
  // A pair splits into customer id and entry id.
  const NotificationAction entry = notificationAction(note(NotificationKind::payment, QString("c1|t1")));
  EXPECT_EQ(entry.id, "c1");
  EXPECT_EQ(entry.secondId, "t1");
}

TEST(NotificationKindTest, EachKindHasItsIcon) {
  const std::pair<NotificationKind, Glyph> cases[] = {
      {NotificationKind::sale, Glyph::ShoppingCart},     {NotificationKind::payment, Glyph::Payments},
      {NotificationKind::lowStock, Glyph::Inventory},    {NotificationKind::newCustomer, Glyph::PersonAdd},
      {NotificationKind::debt, Glyph::Receipt},          {NotificationKind::product, Glyph::Category},
      {NotificationKind::overdueCustomer, Glyph::Warning}, {NotificationKind::report, Glyph::BarChart},
      {NotificationKind::other, Glyph::InfoOutline},
  };
  for (const auto& [kind, glyph] : cases) EXPECT_EQ(notificationKindGlyph(kind), glyph) << static_cast<int>(kind);
}

class PanelTest : public ::testing::Test {
 protected:
  QMainWindow window;
  // The list starts loading, as it does before the first snapshot.
  state::LivePtr<state::AsyncValue<NotificationList>> list =
      state::Live<state::AsyncValue<NotificationList>>::create(state::AsyncValue<NotificationList>::loading());
  state::LivePtr<int> overdue = state::Live<int>::create(0);
  state::LivePtr<bool> masked = state::Live<bool>::create(false);
  QStringList marked;
  QStringList pushed;
  int overdueOpened = 0;

  // The window is shown so that isVisible on widgets inside the sheet reflects the panel's own
  // choices.
  void SetUp() override {
    window.resize(600, 900);
    window.setCentralWidget(new QWidget);
    window.show();
  }
  // The callbacks only record what the panel asks for; events are drained so the sheet is laid out
  // before the test looks.
  ModalSheet* open() {
    NotificationPanelServices s;
    s.notifications = list;
    s.overdueCount = overdue;
    s.amountsMasked = masked;
    s.markAsRead = [this](const QString& id) { marked << id; };
    s.markAllAsRead = [this](const QStringList& ids) { marked << ids; };
    s.push = [this](const QString& l) { pushed << l; };
    s.openOverdueCustomers = [this](QWidget*) { ++overdueOpened; };
    ModalSheet* sheet = showNotificationPanel(window.centralWidget(), s);
    zentrova::testing::drainEvents();
    return sheet;
  }
  // Looks up a widget by object name inside the sheet's content.
  template <typename W>
  W* find(ModalSheet* sheet, const char* name) {
    return sheet->content()->findChild<W*>(QString::fromLatin1(name));
  }
};

TEST_F(PanelTest, EmptyOverdueAndMarkAllStates) {
  ModalSheet* sheet = open();
  // While the list is loading and nothing is overdue, only the empty text shows.
  EXPECT_TRUE(find<QLabel>(sheet, "emptyText")->isVisible());
  EXPECT_FALSE(find<KitButton>(sheet, "markAllRead")->isVisible());
  EXPECT_FALSE(find<QAbstractButton>(sheet, "overdueRow")->isVisible());
  // The sheet opens at about three quarters of the height.
  EXPECT_NEAR(sheet->currentHeightFraction(), 0.75, 0.01);

  // A nonzero overdue count hides the empty text and shows the overdue row.
  overdue->set(3);
  zentrova::testing::drainEvents();
  EXPECT_FALSE(find<QLabel>(sheet, "emptyText")->isVisible());
  auto* overdueRow = find<QAbstractButton>(sheet, "overdueRow");
  ASSERT_TRUE(overdueRow->isVisible());
  EXPECT_EQ(overdueRow->text(), "Vadesi Geçen Müşteriler");
  EXPECT_EQ(overdueRow->accessibleDescription(), "3 müşterinin ödeme vadesi geçti");

  list->set(state::AsyncValue<NotificationList>::data(
      {note(NotificationKind::sale, QString("s1"), true, "a"), note(NotificationKind::payment, {}, true, "b")}));
  zentrova::testing::drainEvents();
  EXPECT_FALSE(find<KitButton>(sheet, "markAllRead")->isVisible());  // all read
  list->set(state::AsyncValue<NotificationList>::data(
      {note(NotificationKind::sale, QString("s1"), false, "a"), note(NotificationKind::payment, {}, true, "b"),
       note(NotificationKind::debt, {}, false, "c")}));
  zentrova::testing::drainEvents();
  auto* markAll = find<KitButton>(sheet, "markAllRead");
  ASSERT_TRUE(markAll->isVisible());
  markAll->click();
  // Mark-all passes only the unread ids, in list order: "b" was already read.
  EXPECT_EQ(marked, (QStringList{"a", "c"}));

  // Bodies follow the masking switch; titles stay.
  auto* view = find<QListView>(sheet, "notificationList");
  EXPECT_EQ(view->model()->index(0, 0).data(NotificationListModel::BodyRole).toString(), "₺1.250,00 tahsil edildi");
  // Masking swaps the amount in the body for dots and keeps the rest.
  masked->set(true);
  zentrova::testing::drainEvents();
  EXPECT_EQ(view->model()->index(0, 0).data(NotificationListModel::BodyRole).toString(), "•••• tahsil edildi");
}

TEST_F(PanelTest, TappingAnUnreadNewCustomerMarksItAndOpensTheCustomer) {
  list->set(state::AsyncValue<NotificationList>::data({note(NotificationKind::newCustomer, QString("c9"), false, "n7")}));
  ModalSheet* sheet = open();
  auto* view = find<QListView>(sheet, "notificationList");
  // Emitted directly, as a tap on the first row would.
  Q_EMIT view->clicked(view->model()->index(0, 0));
  zentrova::testing::drainEvents();
  // The notification was unread, so it is marked before the customer's route is pushed.
  EXPECT_EQ(marked, QStringList{"n7"});
  EXPECT_EQ(pushed, QStringList{"/customers/c9"});
}

TEST_F(PanelTest, TheOverdueRowClosesThePanelAndOpensTheOverdueCustomers) {
  overdue->set(2);
  // A QPointer, so the wait below holds whether the sheet is hidden or deleted.
  QPointer<ModalSheet> sheet = open();
  auto* row = find<QAbstractButton>(sheet, "overdueRow");
  ASSERT_TRUE(row->isVisible());
  EXPECT_EQ(row->accessibleDescription(), "2 müşterinin ödeme vadesi geçti");
  // The keyboard reaches it as any button.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(row, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(row, &release);
  EXPECT_EQ(overdueOpened, 1);
  // Opening the overdue customers also closes the panel.
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return !sheet || !sheet->isVisible(); }));
}

}  // namespace
