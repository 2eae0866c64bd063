/*
 * Drives the dashboard header through a real screen: the customer search field and its drop-down
 * of matches, the notification bell badge, and the profile chip with its account menu and sign-out
 * dialog. Each test fills the store, builds the screen at a width with `screenAt`, and then types,
 * sends key and mouse events, or calls the widgets' own methods. Results are read from widget
 * geometry and texts, and from the fixture's recorded routes, theme choice and sign-out count.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QWidgetAction>

#include "core/kit/kit_buttons.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_dialog.h"
#include "dashboard_fixture.h"

using zentrova::testing::need;

using namespace zentrova;
using zentrova::testing::drainEvents;
using zentrova::testing::waitUntil;

namespace {

class DashboardHeaderTest : public zentrova::testing::DashboardFixture {
 protected:
  // Texts of the menu's actions, skipping those with no text.
  QStringList menuEntries(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
      if (!a->text().isEmpty()) out << a->text();
    return out;
  }
  // Returns the last button with that label among the window's children, or null when none
  // matches.
  KitButton* dialogButton(QWidget* w, const QString& label) {
    KitButton* found = nullptr;
    for (KitButton* b : w->window()->findChildren<KitButton*>())
      if (b->text() == label) found = b;
    return found;
  }
};

// Seven customers share a name; only the first five are listed, in name order.
TEST_F(DashboardHeaderTest, SearchTrimsAndLowerCasesOnlyNamesAndListsFiveInNameOrder) {
  // Only the first customer has a balance, so the first match's balance shows 50.
  for (int i = 0; i < 7; ++i) putCustomer(QString("k%1").arg(i), QString("Ayşe Demir %1").arg(i), i == 0 ? 50 : 0);
  // This customer can be found by phone number but not by name, so a number search must find
  // nothing.
  customerRef("phone").set({{"name", "Bora"}, {"phone", "05321234567"}, {"balance", 0.0}});
  auto screen = screenAt(1280);
  CustomerSearchField* search = screen->header()->search();
  ASSERT_NE(search, nullptr);

  search->input()->setText("  AYŞE DEMIR ");
  EXPECT_EQ(search->shownNames(),
            (QStringList{"Ayşe Demir 0", "Ayşe Demir 1", "Ayşe Demir 2", "Ayşe Demir 3", "Ayşe Demir 4"}));
  EXPECT_EQ(search->shownBalances().first(), "₺50,00");
  search->input()->setText("0532");
  EXPECT_EQ(search->shownNames(), QStringList{"Eşleşen müşteri yok"});
  // A blank query lists nothing at all, not even the no-match line.
  search->input()->setText("   ");
  EXPECT_TRUE(search->shownNames().isEmpty());

  // Masking hides balances in matches that are already listed, once pending events are handled.
  masked->set(true);
  search->input()->setText("demir 0");
  drainEvents();
  EXPECT_EQ(search->shownBalances(), QStringList{"₺ ••••"});
  // Choosing a match pushes that customer's route and empties the field.
  search->choose(0);
  EXPECT_EQ(pushed, std::vector<QString>{"/customers/k0"});
  EXPECT_TRUE(search->input()->text().isEmpty());
}

// The search is 280 px and its matches wide enough that two names that begin alike read whole.
TEST_F(DashboardHeaderTest, TheSearchIs280WideAndItsMatchesReadWhole) {
  putCustomer("a", "Ahmet Demir (Kırtasiye Çarşı)", 10);
  putCustomer("b", "Ahmet Demir (Kuruyemiş Pazarı)", 20);
  auto screen = screenAt(1280);
  CustomerSearchField* search = screen->header()->search();
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->width(), 280);
  search->input()->setText("ahmet");
  ASSERT_EQ(search->shownNames().size(), 2);
  QWidget* window = screen->window();
  for (QLabel* name : window->findChildren<QLabel*>("name")) {
    if (!name->isVisible()) continue;
    SCOPED_TRACE(name->text().toStdString());
    // A label narrower than its size hint would cut the name short.
    EXPECT_GE(name->width(), name->sizeHint().width());
    EXPECT_TRUE(window->rect().contains(QRect(name->mapTo(window, QPoint()), name->size())));
  }
}

// The matches hang under the field and line up with its left edge, at least as wide as it,
// wide enough for their names and never past the window's right edge, at the content widths of
// a laptop's window beside the sidebar.
TEST_F(DashboardHeaderTest, TheMatchesLineUpUnderTheFieldInsideTheWindow) {
  putCustomer("a", "Ahmet Demir (Kırtasiye Çarşı)", 10);
  putCustomer("b", "Ahmet Demir (Kuruyemiş Pazarı)", 20);
  putCustomer("c", "Ahmet Uzun " + QString("Toptan Gıda Pazarlama Sanayi ve Ticaret").repeated(3), 0);
  // Widths a laptop window leaves beside the sidebar.
  for (const int width : {1040, 1126, 900}) {
    SCOPED_TRACE(width);
    auto screen = screenAt(width, 720);
    QWidget* window = screen->window();
    CustomerSearchField* search = screen->header()->search();
    ASSERT_NE(search, nullptr);
    const auto rectIn = [&](QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    search->input()->setText("ahmet demir");
    QWidget* box = search->resultsBox();
    ASSERT_TRUE(box->isVisible());
    const QRect field = rectIn(search->input());
    const QRect under = rectIn(box);
    EXPECT_EQ(under.left(), field.left());
    EXPECT_GE(under.width(), field.width());
    EXPECT_GT(under.top(), field.bottom());
    // The box keeps an 8 px margin from the window's right edge.
    EXPECT_LE(under.right(), window->width() - 8);
    ASSERT_EQ(search->shownNames().size(), 2);
    for (QLabel* name : box->findChildren<QLabel*>("name")) {
      if (!name->isVisible()) continue;
      SCOPED_TRACE(name->text().toStdString());
      EXPECT_GE(name->width(), name->sizeHint().width()) << "the whole name";
      EXPECT_TRUE(under.contains(rectIn(name)));
    }
    // A name longer than the room: the box stops at the window's margin, moved left as needed.
    search->input()->setText("ahmet uzun");
    const QRect wide = rectIn(box);
    EXPECT_GE(wide.left(), 8);
    EXPECT_LE(wide.right(), window->width() - 8);
    EXPECT_GE(wide.width(), field.width());
  }
}

// Esc or a press anywhere else closes the matches and keeps the text; a press in the field or
// more typing brings them back; the box follows the field when the window changes size.
TEST_F(DashboardHeaderTest, EscOrAPressElsewhereClosesTheMatches) {
  putCustomer("a", "Ahmet Demir", 10);
  putCustomer("b", "Ahmet Demir", 20);
  auto screen = screenAt(1040, 720);
  CustomerSearchField* search = screen->header()->search();
  ASSERT_NE(search, nullptr);
  QWidget* box = search->resultsBox();
  // Sends a press and a release straight to `target`, at a point in its own coordinates and the
  // matching global one.
  const auto press = [](QWidget* target, QPoint at) {
    QMouseEvent down(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(target, &up);
  };

  search->input()->setFocus();
  search->input()->setText("ahmet");
  ASSERT_TRUE(box->isVisible());
  EXPECT_EQ(search->shownNames(), (QStringList{"Ahmet Demir", "Ahmet Demir"}));
  // Esc hides the box but leaves the typed text in place.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(search->input(), &esc);
  EXPECT_FALSE(box->isVisible());
  EXPECT_EQ(search->input()->text(), "ahmet");
  // A list that changes meanwhile does not bring the closed box back.
  putCustomer("c", "Ahmet Kaya", 0);
  drainEvents();
  EXPECT_FALSE(box->isVisible());

  // A press inside the field brings back the hidden matches.
  press(search->input(), QPoint(20, 10));
  EXPECT_TRUE(box->isVisible());
  // A press inside the box leaves it open; one on the page closes it.
  press(box, QPoint(2, 2));
  EXPECT_TRUE(box->isVisible());
  press(screen.get(), QPoint(20, 700));
  EXPECT_FALSE(box->isVisible());
  search->input()->setText("ahmet d");
  EXPECT_TRUE(box->isVisible());

  // After a resize the box is still aligned with the field's left edge and sits below its bottom
  // edge.
  screen->resize(900, 720);
  drainEvents();
  EXPECT_EQ(box->mapTo(screen->window(), QPoint(0, 0)).x(), search->input()->mapTo(screen->window(), QPoint(0, 0)).x());
  EXPECT_GT(box->mapTo(screen->window(), QPoint(0, 0)).y(),
            search->input()->mapTo(screen->window(), QPoint(0, search->input()->height())).y());

  // A press on what lies over the field (a dialog's card, say) is not a press in the field.
  QApplication::sendEvent(search->input(), &esc);
  ASSERT_FALSE(box->isVisible());
  // A plain widget placed exactly over the field and raised above it.
  QWidget cover(screen->window());
  cover.setGeometry(QRect(search->input()->mapTo(screen->window(), QPoint(0, 0)), search->input()->size()));
  cover.show();
  cover.raise();
  press(&cover, QPoint(20, 10));
  EXPECT_FALSE(box->isVisible());
}

TEST_F(DashboardHeaderTest, TheBadgeAddsOverdueCustomersAndUnreadNotifications) {
  // The badge adds both counts: 11 shows "9+", 9 shows "9", and 0 shows no text.
  EXPECT_EQ(notificationBadgeText(3 + 8), "9+");
  EXPECT_EQ(notificationBadgeText(4 + 5), "9");
  EXPECT_EQ(notificationBadgeText(0), "");
  // Through the screen: one overdue customer and two unread notifications.
  customerRef("d").set({{"name", "Borçlu"}, {"balance", 10.0}});
  repo.addTransaction({.customerId = "d", .type = TransactionType::debt, .amount = 5.0,
                       .dueDate = clock->now().addDays(-3)});
  unread->set(2);
  auto screen = screenAt(1280);
  // The providers update asynchronously, so the test waits for the badge instead of reading it
  // once.
  ASSERT_TRUE(waitUntil([&] { return screen->header()->bell()->badgeText() == "3"; }));
}

TEST_F(DashboardHeaderTest, AMissingNameShowsIsletmemAndTheMenuFollowsTheAccount) {
  auto screen = screenAt(1280);
  ProfileChip* chip = screen->header()->chip();
  // An empty business profile falls back to this name, and the chip shows its first letter.
  EXPECT_EQ(chip->businessName(), "İşletmem");
  EXPECT_EQ(chip->initial(), "İ");

  // Not the administrator (and system mode reads as light).
  user = auth::AuthUser("u1", "sahip@ornek.com", QDateTime(QDate(2026, 3, 15), QTime(7, 5), Qt::UTC), "t");
  std::unique_ptr<QMenu> menu(chip->buildAccountMenu());
  EXPECT_FALSE(menuEntries(menu.get()).contains("Geri Bildirim Paneli"));
  auto* mode = need<QLabel>(menu, "themeModeText");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->text(), "Açık tema");
  // The last sign-in in this device's time, not in UTC.
  const QDateTime signedIn = user->lastSignInTime().toLocalTime();
  auto* last = need<QLabel>(menu, "lastSignIn");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(), "Son giriş: " + signedIn.toString("HH:mm") + " • " + signedIn.toString("dd.MM.yyyy"));
  auto* dot = need<QLabel>(menu, "lastSignInDot");
  ASSERT_NE(dot, nullptr);
  // Samples the centre pixel of the dot's image to tell its colour.
  const QImage dotImage = dot->pixmap().toImage();
  const QColor dotColor = dotImage.pixelColor(dotImage.width() / 2, dotImage.height() / 2);
  EXPECT_GT(dotColor.green(), 2 * dotColor.red()) << "a green dot, not a grey one";
  EXPECT_GT(dotColor.green(), 2 * dotColor.blue());
  // The moon stores dark.
  auto* moon = need<ClickableRow>(menu, "moon");
  ASSERT_NE(moon, nullptr);
  // Clicking the moon sets dark mode through `setThemeMode`.
  moon->click();
  EXPECT_EQ(themeSet, theme::ThemeMode::Dark);

  // The administrator, whatever the case and blanks of the address.
  user = auth::AuthUser("u2", " Admin@Zentrova.app", QDateTime(), "t");
  menu.reset(chip->buildAccountMenu());
  EXPECT_TRUE(menuEntries(menu.get()).contains("Geri Bildirim Paneli"));
  EXPECT_EQ(menu->findChild<QLabel*>("lastSignIn"), nullptr);
  adminEmail = "";
  menu.reset(chip->buildAccountMenu());
  EXPECT_FALSE(menuEntries(menu.get()).contains("Geri Bildirim Paneli")) << "an empty setting means nobody";

  // Settings is reached with `go`, not `push`.
  chip->choose("settings");
  EXPECT_EQ(went, std::vector<QString>{"/settings"});
}

TEST_F(DashboardHeaderTest, TheAccountMenuOpensInsideTheWindowWithWholeTexts) {
  auto screen = screenAt(1280);
  ProfileChip* chip = screen->header()->chip();
  std::unique_ptr<QMenu> menu(chip->buildAccountMenu());
  const QSize size = menu->sizeHint();
  // The menu's right edge meets the chip's right edge, and its top sits below the chip.
  const QPoint origin = chip->accountMenuOrigin(size);
  EXPECT_EQ(origin.x() + size.width(), chip->mapToGlobal(QPoint(chip->width(), 0)).x()) << "right-aligned with the chip";
  EXPECT_GT(origin.y(), chip->mapToGlobal(QPoint(0, chip->height())).y());

  menu->show();
  drainEvents();
  int checked = 0;
  // Only the labels that start with these two texts are measured; both must be found.
  for (QLabel* l : menu->findChildren<QLabel*>())
    if (l->text().startsWith("Hesabınızdan") || l->text().startsWith("Bildirim tercih")) {
      EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
      ++checked;
    }
  EXPECT_EQ(checked, 2);
}

TEST_F(DashboardHeaderTest, SignOutAsksFirstAndAFailureIsShown) {
  auto screen = screenAt(1280);
  // Sign-out errors go through this messenger, attached by key to the services given to the chip.
  Messenger messenger(screen.get());
  MessengerKey key;
  key.attach(&messenger);
  DashboardServices s = services();
  s.messenger = key;
  // A chip built directly with these services, so it reports through the attached messenger.
  ProfileChip chip(s, false, screen.get());

  chip.confirmSignOut();
  drainEvents();
  KitButton* cancel = dialogButton(screen.get(), "Vazgeç");
  ASSERT_NE(cancel, nullptr);
  // Cancelling closes the dialog without calling `signOut`.
  cancel->click();
  drainEvents();
  EXPECT_EQ(signOuts, 0) << "Vazgeç keeps the user signed in";

  // The sign-out callback will now throw with this message.
  signOutError = "ağ yok";
  chip.confirmSignOut();
  drainEvents();
  KitButton* yes = dialogButton(screen.get(), "Çıkış Yap");
  ASSERT_NE(yes, nullptr);
  yes->click();
  ASSERT_TRUE(waitUntil([&] { return signOuts == 1; }));
  // The error text is appended to the failure message.
  EXPECT_EQ(messenger.currentText(), "Çıkış yapılamadı: ağ yok");
  // Closes any overlay routes still open over the window.
  closeAll(screen.get());
}

}  // namespace
