#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

#include "core/kit/kit_buttons.h"
#include "core/overlays/messenger.h"
#include "core/overlays/overlay_dialog.h"
#include "dashboard_fixture.h"

using namespace zentrova;
using zentrova::testing::drainEvents;
using zentrova::testing::waitUntil;

namespace {

class DashboardHeaderTest : public zentrova::testing::DashboardFixture {
 protected:
  QStringList menuEntries(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions())
      if (!a->text().isEmpty()) out << a->text();
    return out;
  }
  KitButton* dialogButton(QWidget* w, const QString& label) {
    KitButton* found = nullptr;
    for (KitButton* b : w->window()->findChildren<KitButton*>())
      if (b->text() == label) found = b;
    return found;
  }
};

TEST_F(DashboardHeaderTest, SearchTrimsAndLowerCasesOnlyNamesAndListsFiveInNameOrder) {
  for (int i = 0; i < 7; ++i) putCustomer(QString("k%1").arg(i), QString("Ayşe Demir %1").arg(i), i == 0 ? 50 : 0);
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
  search->input()->setText("   ");
  EXPECT_TRUE(search->shownNames().isEmpty());

  masked->set(true);
  search->input()->setText("demir 0");
  drainEvents();
  EXPECT_EQ(search->shownBalances(), QStringList{"₺ ••••"});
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
    EXPECT_GE(name->width(), name->sizeHint().width());
    EXPECT_TRUE(window->rect().contains(QRect(name->mapTo(window, QPoint()), name->size())));
  }
}

TEST_F(DashboardHeaderTest, TheBadgeAddsOverdueCustomersAndUnreadNotifications) {
  EXPECT_EQ(notificationBadgeText(3 + 8), "9+");
  EXPECT_EQ(notificationBadgeText(4 + 5), "9");
  EXPECT_EQ(notificationBadgeText(0), "");
  // Through the screen: one overdue customer and two unread notifications.
  customerRef("d").set({{"name", "Borçlu"}, {"balance", 10.0}});
  repo.addTransaction({.customerId = "d", .type = TransactionType::debt, .amount = 5.0,
                       .dueDate = clock->now().addDays(-3)});
  unread->set(2);
  auto screen = screenAt(1280);
  ASSERT_TRUE(waitUntil([&] { return screen->header()->bell()->badgeText() == "3"; }));
}

TEST_F(DashboardHeaderTest, AMissingNameShowsIsletmemAndTheMenuFollowsTheAccount) {
  auto screen = screenAt(1280);
  ProfileChip* chip = screen->header()->chip();
  EXPECT_EQ(chip->businessName(), "İşletmem");
  EXPECT_EQ(chip->initial(), "İ");

  // Not the administrator (and system mode reads as light).
  user = auth::AuthUser("u1", "sahip@ornek.com", QDateTime(QDate(2026, 3, 15), QTime(7, 5), Qt::UTC), "t");
  std::unique_ptr<QMenu> menu(chip->buildAccountMenu());
  EXPECT_FALSE(menuEntries(menu.get()).contains("Geri Bildirim Paneli"));
  auto* mode = menu->findChild<QLabel*>("themeModeText");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->text(), "Açık tema");
  // The last sign-in in this device's time, not in UTC.
  const QDateTime signedIn = user->lastSignInTime().toLocalTime();
  auto* last = menu->findChild<QLabel*>("lastSignIn");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(), "Son giriş: " + signedIn.toString("HH:mm") + " • " + signedIn.toString("dd.MM.yyyy"));
  auto* dot = menu->findChild<QLabel*>("lastSignInDot");
  ASSERT_NE(dot, nullptr);
  const QImage dotImage = dot->pixmap().toImage();
  const QColor dotColor = dotImage.pixelColor(dotImage.width() / 2, dotImage.height() / 2);
  EXPECT_GT(dotColor.green(), 2 * dotColor.red()) << "a green dot, not a grey one";
  EXPECT_GT(dotColor.green(), 2 * dotColor.blue());
  // The moon stores dark.
  auto* moon = menu->findChild<ClickableRow*>("moon");
  ASSERT_NE(moon, nullptr);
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

  chip->choose("settings");
  EXPECT_EQ(went, std::vector<QString>{"/settings"});
}

TEST_F(DashboardHeaderTest, TheAccountMenuOpensInsideTheWindowWithWholeTexts) {
  auto screen = screenAt(1280);
  ProfileChip* chip = screen->header()->chip();
  std::unique_ptr<QMenu> menu(chip->buildAccountMenu());
  const QSize size = menu->sizeHint();
  const QPoint origin = chip->accountMenuOrigin(size);
  EXPECT_EQ(origin.x() + size.width(), chip->mapToGlobal(QPoint(chip->width(), 0)).x()) << "right-aligned with the chip";
  EXPECT_GT(origin.y(), chip->mapToGlobal(QPoint(0, chip->height())).y());

  menu->show();
  drainEvents();
  int checked = 0;
  for (QLabel* l : menu->findChildren<QLabel*>())
    if (l->text().startsWith("Hesabınızdan") || l->text().startsWith("Bildirim tercih")) {
      EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
      ++checked;
    }
  EXPECT_EQ(checked, 2);
}

TEST_F(DashboardHeaderTest, SignOutAsksFirstAndAFailureIsShown) {
  auto screen = screenAt(1280);
  Messenger messenger(screen.get());
  MessengerKey key;
  key.attach(&messenger);
  DashboardServices s = services();
  s.messenger = key;
  ProfileChip chip(s, false, screen.get());

  chip.confirmSignOut();
  drainEvents();
  KitButton* cancel = dialogButton(screen.get(), "Vazgeç");
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  drainEvents();
  EXPECT_EQ(signOuts, 0) << "Vazgeç keeps the user signed in";

  signOutError = "ağ yok";
  chip.confirmSignOut();
  drainEvents();
  KitButton* yes = dialogButton(screen.get(), "Çıkış Yap");
  ASSERT_NE(yes, nullptr);
  yes->click();
  ASSERT_TRUE(waitUntil([&] { return signOuts == 1; }));
  EXPECT_EQ(messenger.currentText(), "Çıkış yapılamadı: ağ yok");
  closeAll(screen.get());
}

}  // namespace
