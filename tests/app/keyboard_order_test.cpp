#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

#include "app/application.h"
#include "app/sales_setup.h"
#include "app_test_options.h"
#include "core/lists/floating_add_button.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_add_button.h"
#include "core/shell/shell_icon_button.h"
#include "core/shell/shell_sidebar.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/email_auth_screen.h"
#include "features/auth/presentation/otp_verification_screen.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/collections_screen.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/dashboard/presentation/dashboard_header.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/quotes/presentation/create_quote_screen.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/staff/presentation/staff_account_sheets.h"
#include "features/staff/presentation/staff_home_screen.h"
#include "features/staff/presentation/staff_login_screen.h"
#include "features/staff/presentation/widgets/staff_widgets.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

QString stopName(QWidget* w) {
  if (!w) return "none";
  if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) return b->text();
  if (!w->accessibleName().isEmpty()) return w->accessibleName();
  if (!w->toolTip().isEmpty()) return w->toolTip();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return "[" + e->placeholderText() + "]";
  return QString::fromLatin1(typeid(*w).name());
}

// Whether `b` stands after `a` as a page reads: further right on the same line, or lower.
bool readsAfter(const QWidget* a, const QWidget* b) {
  const QRect ra(a->mapToGlobal(QPoint()), a->size());
  const QRect rb(b->mapToGlobal(QPoint()), b->size());
  const bool sameLine = ra.top() < rb.bottom() && rb.top() < ra.bottom();
  return sameLine ? rb.left() > ra.left() : rb.top() > ra.top();
}

// The keyboard's road through the frame and its pages: Tab in reading order, the keyboard in
// the page after a sign-in, a search match opened by keys, and typing from a form's first key.
class KeyboardOrderTest : public ::testing::Test {
 protected:
  void start(int width, int height = 768) {
    app.reset();
    dir = std::make_unique<TempDir>();
    auto options = appTestOptions(*dir);
    options.config.staffEmailDomain = QStringLiteral("staff.test");
    app = std::make_unique<Application>(std::move(options));
    app->window().resize(width, height);
    app->window().show();
    app->window().activateWindow();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
    drainEvents();
  }
  QWidget* focus() const { return QApplication::focusWidget(); }
  void key(int k, const QString& text = {}) {
    QWidget* target = focus() ? focus() : &app->window();
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    drainEvents();
  }
  void type(const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(focus(), &press);
    }
    drainEvents();
  }
  // With ZENTROVA_SHOT_DIR set: the window as it stands, at each of `widths` (768 high).
  void shot(const QString& name, const QList<int>& widths = {}) {
    const QString to = qEnvironmentVariable("ZENTROVA_SHOT_DIR");
    if (to.isEmpty()) return;
    const QSize before = app->window().size();
    for (const int width : widths.isEmpty() ? QList<int>{before.width()} : widths) {
      app->window().resize(width, 768);
      waitUntil([] { return false; }, 400);  // layouts and animations settle
      app->window().grab().save(QDir(to).filePath(QStringLiteral("%1-%2.png").arg(name).arg(width)));
    }
    app->window().resize(before);
    drainEvents();
  }
  shell::AppShell* shell() const { return findIn<shell::AppShell>(&app->window()); }
  // One round of Tab from the focus back to it.
  std::vector<QWidget*> round() {
    std::vector<QWidget*> stops;
    // By name: a page may build a control again on the way (the dashboard, a module back on).
    const QString from = stopName(focus());
    for (int i = 0; i < 80; ++i) {
      key(Qt::Key_Tab);
      stops.push_back(focus());
      if (stopName(focus()) == from || !focus()) break;
    }
    return stops;
  }
  static QStringList names(const std::vector<QWidget*>& stops) {
    QStringList out;
    for (QWidget* w : stops) out << stopName(w);
    return out;
  }
  // The stops inside `page` run in reading order.
  static void expectReadingOrder(const std::vector<QWidget*>& stops, const QWidget* page) {
    const QWidget* previous = nullptr;
    for (QWidget* w : stops) {
      if (!page->isAncestorOf(w)) continue;
      if (previous) {
        EXPECT_TRUE(readsAfter(previous, w)) << stopName(w).toStdString() << " after " << stopName(const_cast<QWidget*>(previous)).toStdString();
      }
      previous = w;
    }
  }
  void signUpOwner() {
    app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  }
  DashboardScreen* dashboard() {
    DashboardScreen* home = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      home = findIn<DashboardScreen>(app->router().currentPage());
      return home && home->statCard("Toplam Alacak") != nullptr;
    }));
    return home;
  }
  QLineEdit* searchInput() {
    for (auto* e : app->window().findChildren<QLineEdit*>())
      if (e->isVisible() && e->placeholderText() == "Müşteri ara...") return e;
    return nullptr;
  }
  // Signs a member with the counter jobs in on the device, through the staff sign-in page.
  void signInStaff(const PermissionMap& permissions) {
    signUpOwner();
    if (HasFatalFailure()) return;
    const QString businessId = app->session().businessUid()->get().value();
    app->session().staffRepository().addStaffAccount(businessId, "Berk Kaya", "parola2", permissions, "0555 222 33 44");
    app->context().authRepository().signOut();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
    app->router().push("/staff-login");
    StaffLoginScreen* login = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (login = findIn<StaffLoginScreen>(app->router().currentPage())); }));
    login->businessField()->setText(businessId);
    login->confirmBusinessId();
    ASSERT_TRUE(waitUntil([&] { return login->onCredentialsStep(); }));
    login->phoneField()->setText("05552223344");
    login->passwordField()->setText("parola2");
    login->signIn();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/staff-home"; }));
  }

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<Application> app;
};

const QStringList kOwnerEntries = {"Ana Sayfa", "Müşteriler", "Veresiyeler", "Ürünler", "Satışlar",
                                   "Tahsilatlar", "Raporlar", "Teklifler", "Giderler", "Ayarlar"};

// The owner's frame reads the sidebar top to bottom, then the page; after the sign-in the
// keyboard is in the page (the dashboard's search), and the sidebar's entries keep their order
// when a module going off and on builds them again.
TEST_F(KeyboardOrderTest, TheOwnersTabRoundFollowsTheScreenAndStartsInThePage) {
  for (const int width : {1366, 1024}) {
    SCOPED_TRACE(width);
    start(width);
    signUpOwner();
    DashboardScreen* home = dashboard();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([&] { return focus() && focus() == searchInput(); }))
        << "the keyboard starts on " << stopName(focus()).toStdString();
    shot("owner-start");
    for (const bool rebuilt : {false, true}) {
      SCOPED_TRACE(rebuilt ? "entries built again" : "first entries");
      if (rebuilt) {
        const auto modules = app->session().moduleVisibilityRepository();
        modules.setModuleEnabled("teklifler", false);
        ASSERT_TRUE(waitUntil([&] { return shell()->sidebar()->entries().size() == 9u; }));
        modules.setModuleEnabled("teklifler", true);
        ASSERT_TRUE(waitUntil([&] { return shell()->sidebar()->entries().size() == 10u; }));
        // The dashboard follows the modules too: the search is taken once it stands again.
        ASSERT_TRUE(waitUntil([&] {
          QLineEdit* search = searchInput();
          if (search && focus() != search) search->setFocus(Qt::TabFocusReason);
          drainEvents();
          return search && focus() == search && searchInput() == search;
        }));
      }
      const std::vector<QWidget*> stops = round();
      const QStringList shown = names(stops);
      SCOPED_TRACE(shown.join(" | ").toStdString());
      ASSERT_EQ(stopName(stops.back()), "[Müşteri ara...]") << "Tab went round";
      QWidget* toggleButton = shell()->sidebar()->toggleButton();
      const auto toggle = std::find(stops.begin(), stops.end(), toggleButton) - stops.begin();
      ASSERT_LT(toggle, static_cast<std::ptrdiff_t>(stops.size()));
      // The page first (the search was the start), then the sidebar from its top, then the search.
      EXPECT_EQ(shown.mid(static_cast<int>(toggle) + 1), kOwnerEntries + QStringList{"[Müşteri ara...]"});
      for (std::ptrdiff_t i = 0; i < toggle; ++i) EXPECT_TRUE(home->isAncestorOf(stops[std::size_t(i)])) << i;
      std::vector<QWidget*> page(stops.begin(), stops.begin() + toggle);
      page.insert(page.begin(), searchInput());
      expectReadingOrder(page, home);
    }
    app.reset();
  }
}

// Narrow, the page comes first (its bar's menu button, then its body), then the bottom bar left
// to right with the add button in its notch; nothing of the hidden sidebar is reached.
TEST_F(KeyboardOrderTest, TheNarrowFramesTabRoundEndsWithTheBottomBar) {
  start(800);
  signUpOwner();
  ASSERT_NE(dashboard(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return !shell()->isWide() && shell()->addButton()->isVisible(); }));
  QAbstractButton* menu = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (auto* b : app->router().currentPage()->findChildren<QAbstractButton*>())
      if (b->isVisible() && stopName(b) == "Menü") menu = b;
    return menu != nullptr;
  }));
  menu->setFocus(Qt::TabFocusReason);
  drainEvents();
  const std::vector<QWidget*> stops = round();
  const QStringList shown = names(stops);
  SCOPED_TRACE(shown.join(" | ").toStdString());
  ASSERT_EQ(stopName(stops.back()), "Menü");
  ASSERT_GE(stops.size(), 6u);
  stops.front()->setFocus(Qt::TabFocusReason);
  shot("narrow-after-menu");
  const QStringList bar = shown.mid(static_cast<int>(stops.size()) - 6, 5);
  EXPECT_EQ(bar, (QStringList{"Ana Sayfa", "Müşteriler", "Ekle", "Ürünler", "Diğer"}));
  for (QWidget* w : stops) EXPECT_FALSE(shell()->sidebar()->isAncestorOf(w)) << stopName(w).toStdString();
}

// A member's home starts on the first counter job; Tab goes through the jobs, the sidebar from
// its top (its sign-out last), and the title bar's sound and sign-out, back to the first job.
TEST_F(KeyboardOrderTest, TheStaffHomeStartsOnTheFirstJobAndTabsInReadingOrder) {
  for (const int width : {1366, 1024}) {
    SCOPED_TRACE(width);
    start(width);
    signInStaff({{"dashboard", true}, {"debts", true}, {"payments", true}, {"sales", true}, {"products", true}});
    if (HasFatalFailure()) return;
    StaffHomeScreen* home = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (home = findIn<StaffHomeScreen>(app->router().currentPage())); }));
    ASSERT_TRUE(waitUntil([&] { return stopName(focus()) == "Veresiye Ekle"; }))
        << "the keyboard starts on " << stopName(focus()).toStdString();
    shot("staff-start");
    const std::vector<QWidget*> stops = round();
    const QStringList shown = names(stops);
    EXPECT_EQ(shown.join(" | ").toStdString(),
              QStringList({"Tahsilat Yap", "Satış Yap", "Barkod Okut", "Menüyü daralt", "Ana Sayfa", "Veresiyeler",
                           "Ürünler", "Satışlar", "Tahsilatlar", "Çıkış Yap", "Ses Ayarları", "Çıkış Yap",
                           "Veresiye Ekle"})
                  .join(" | ")
                  .toStdString());
    ASSERT_GE(stops.size(), 3u);
    EXPECT_TRUE(shell()->sidebar()->isAncestorOf(stops[9]));
    EXPECT_TRUE(home->isAncestorOf(stops[11]));
    std::vector<QWidget*> jobs{stops.back(), stops[0], stops[1], stops[2]};
    expectReadingOrder(jobs, home);
    app.reset();
  }
}

// "Müşteri ara...": the matches are chosen by Down and Up and opened by Return, as by a click;
// one match opens at once; Esc closes the matches, a second one empties the field.
TEST_F(KeyboardOrderTest, ADashboardSearchMatchOpensByKeysAlone) {
  start(1366);
  signUpOwner();
  const CustomerRepository customers = app->providers().get<CustomerProviders>().customerRepositoryProvider();
  const QString demir = customers.addCustomer({.name = "Mehmet Demir"});
  const QString kaya = customers.addCustomer({.name = "Mehmet Kaya"});
  const QString zeynep = customers.addCustomer({.name = "Zeynep Ak"});
  struct Case {
    const char* name;
    QString typed;
    std::vector<int> keys;
    QString opens;  // the customer whose statement opens; empty: the dashboard stays
  };
  const Case cases[] = {
      {"down twice", "mehmet", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, kaya},
      {"down past the last, up", "mehmet", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, demir},
      {"the only match", "zey", {Qt::Key_Return}, zeynep},
      {"return among several chooses the first", "mehmet", {Qt::Key_Return}, ""},
      {"escape", "meh", {Qt::Key_Escape}, ""},
      {"escape twice", "meh", {Qt::Key_Escape, Qt::Key_Escape}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (app->router().location() != "/home") app->router().go("/home");
    DashboardScreen* home = dashboard();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(waitUntil([&] { return searchInput() != nullptr; }));
    QLineEdit* input = searchInput();
    input->clear();
    input->setFocus(Qt::TabFocusReason);
    drainEvents();
    type(c.typed);
    auto* field = dynamic_cast<CustomerSearchField*>(input->parentWidget());
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !field->shownNames().isEmpty(); }));
    for (const int k : c.keys) {
      if (k == Qt::Key_Return && QString(c.name) == "down twice") shot("search-chosen", {1366, 1024});
      key(k);
    }
    if (!c.opens.isEmpty()) {
      EXPECT_TRUE(waitUntil([&] { return app->router().location() == "/customers/" + c.opens; }))
          << app->router().location().toStdString();
      continue;
    }
    EXPECT_EQ(app->router().location(), "/home");
    if (QString(c.name) == "escape") {
      EXPECT_EQ(input->text(), c.typed) << "the first Esc closes the matches only";
      EXPECT_TRUE(field->shownNames().isEmpty());
      EXPECT_EQ(focus(), input);
    } else if (QString(c.name) == "escape twice") {
      EXPECT_TRUE(input->text().isEmpty());
      EXPECT_TRUE(field->shownNames().isEmpty());
      EXPECT_EQ(focus(), input);
    } else {
      EXPECT_EQ(input->text(), c.typed) << "nothing opened, the text stays";
      key(Qt::Key_Return);
      EXPECT_TRUE(waitUntil([&] { return app->router().location() == "/customers/" + demir; }))
          << "the first match, chosen by the first Return, opens on the next";
    }
  }
}

// A new owner types the sign-up from its first key: the name lands in "Ad Soyad", Return walks
// the fields and the last one creates the account under the typed business name.
TEST_F(KeyboardOrderTest, ASignUpIsTypedFromItsFirstKey) {
  start(1366);
  auto* landing = findIn<AuthLandingScreen>(app->router().currentPage());
  ASSERT_NE(landing, nullptr);
  landing->signUpButton()->setFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  EmailAuthScreen* signUp = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (signUp = findIn<EmailAuthScreen>(app->router().currentPage())); }));
  ASSERT_TRUE(waitUntil([&] { return focus() == signUp->fullNameField()->input(); }))
      << "the keyboard is on " << stopName(focus()).toStdString();
  type("Ayşe Yılmaz");
  key(Qt::Key_Return);
  type("Yılmaz Hırdavat");
  key(Qt::Key_Return);
  type("ayse@yilmaz.com.tr");
  key(Qt::Key_Return);
  type("gizli-123");
  key(Qt::Key_Return);
  type("gizli-123");
  shot("sign-up-typed", {1366, 1024});
  EXPECT_EQ(signUp->fullNameField()->text(), "Ayşe Yılmaz");
  EXPECT_EQ(signUp->businessNameField()->text(), "Yılmaz Hırdavat");
  EXPECT_EQ(signUp->emailField()->text(), "ayse@yilmaz.com.tr");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  ASSERT_TRUE(waitUntil([&] { return shell() && shell()->sidebar()->footerTitle() == "Yılmaz Hırdavat"; }))
      << shell()->sidebar()->footerTitle().toStdString();
}

// Every page and sheet that opens for typing opens with its first field (top left) holding the
// keyboard; one without a field opens on its first control, never on its close button.
TEST_F(KeyboardOrderTest, EveryFormOpensOnItsFirstField) {
  start(1366);
  const auto topRoute = [&] { return OverlayRoute::topOf(&app->window()); };
  // The container that opened: the newest sheet or dialog, else the page on top.
  const auto firstField = [](QWidget* in) -> QWidget* {
    QWidget* first = nullptr;
    for (auto* e : in->findChildren<QLineEdit*>()) {
      if (!e->isVisible() || e->isReadOnly() || !e->isEnabled() || !(e->focusPolicy() & Qt::TabFocus)) continue;
      if (!first || readsAfter(e, first)) first = e;
    }
    return first;
  };
  struct Case {
    const char* name;
    std::function<void()> open;
    QString firstControl;  // for a form without fields: the text of the control it opens on
    std::function<QWidget*()> shown;  // the page that opened; none: the newest sheet or dialog
  };
  const auto page = [&](auto* type) {
    using W = std::remove_pointer_t<decltype(type)>;
    return std::function<QWidget*()>([this] { return findIn<W>(app->router().currentPage()); });
  };
  const auto addIn = [&](const QString& route) {
    return [this, route] {
      app->router().go(route);
      // A list builds its parts over a few turns: pressed once its button is in place.
      ASSERT_TRUE(waitUntil([&] {
        FloatingAddButton* add = nullptr;
        for (auto* b : app->router().currentPage()->findChildren<FloatingAddButton*>())
          if (b->isVisible()) add = b;
        if (add) add->click();
        drainEvents();
        return OverlayRoute::topOf(&app->window()) != nullptr;
      }));
    };
  };
  QString customer;
  const Case signedOut[] = {
      {"sign-in", [&] {}, "", page((AuthLandingScreen*)nullptr)},
      {"sign-up", [&] { findIn<AuthLandingScreen>(app->router().currentPage())->signUpButton()->click(); }, "",
       page((EmailAuthScreen*)nullptr)},
      {"sign-up switched to sign-in",
       [&] { findIn<EmailAuthScreen>(app->router().currentPage())->modeSwitchButton()->click(); }, "",
       page((EmailAuthScreen*)nullptr)},
      {"sign-in again, back from the sign-up", [&] { app->router().pop(); }, "", page((AuthLandingScreen*)nullptr)},
      {"one-time code", [&] { app->router().go("/otp"); }, "", page((OtpVerificationScreen*)nullptr)},
      {"staff sign-in", [&] { app->router().go("/login"); app->router().push("/staff-login"); }, "",
       page((StaffLoginScreen*)nullptr)},
  };
  const Case signedIn[] = {
      {"customer", addIn("/customers"), "", {}},
      {"product", addIn("/products"), "", {}},
      {"expense", addIn("/expenses"), "", {}},
      {"sale",
       [&] {
         app->router().go("/sales");
         auto* screen = findIn<SalesScreen>(app->router().currentPage());
         showAddSaleSheet(screen, makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey()));
       },
       "Barkod Oku", {}},
      {"debt",
       [&] {
         app->router().go("/customers/" + customer);
         CustomerDetailScreen* screen = nullptr;
         ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CustomerDetailScreen>(app->router().currentPage())); }));
         screen->openAddSheet(TransactionType::debt);
       },
       "", {}},
      {"collection, the customer",
       [&] {
         app->router().go("/collections");
         CollectionsScreen* screen = nullptr;
         ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CollectionsScreen>(app->router().currentPage())); }));
         screen->addCollection();
       },
       "", {}},
      {"staff", [&] { openAddStaffSheet(&app->window(), {}); }, "", {}},
      {"quotation", [&] { app->router().go("/quotes"); app->router().push("/quotes/new"); }, "",
       page((CreateQuoteScreen*)nullptr)},
      {"bank account",
       [&] {
         app->router().go("/settings");
         SettingsScreen* settings = nullptr;
         ASSERT_TRUE(waitUntil([&] { return (settings = findIn<SettingsScreen>(app->router().currentPage())); }));
         settings->openTile("Banka Bilgileri");
         BankInfoScreen* bank = nullptr;
         ASSERT_TRUE(waitUntil([&] { return (bank = findIn<BankInfoScreen>(&app->window())) != nullptr; }));
         bank->openAccountDialog();
       },
       "", {}},
  };
  const auto check = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    c.open();
    if (HasFatalFailure()) return;
    QWidget* form = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      if (c.shown) {
        form = c.shown();
      } else {
        auto* route = topRoute();
        form = route && !route->isAnimating() ? route : nullptr;
      }
      return form && form->isVisible();
    })) << app->router().location().toStdString() << " routes " << OverlayRoute::presentRoutes(&app->window()).size()
       << [&] {
            QString snacks;
            for (auto* l : app->window().findChildren<QLabel*>())
              if (l->isVisible() && l->text().contains("Açılamadı")) snacks += l->text();
            return snacks.toStdString();
          }();
    if (!c.firstControl.isEmpty()) {
      ASSERT_TRUE(waitUntil([&] { return focus() && form->isAncestorOf(focus()); }));
      auto* b = qobject_cast<QAbstractButton*>(focus());
      ASSERT_NE(b, nullptr) << stopName(focus()).toStdString();
      EXPECT_EQ(b->text(), c.firstControl);
    } else {
      QWidget* first = nullptr;
      ASSERT_TRUE(waitUntil([&] { return (first = firstField(form)) != nullptr; }));
      EXPECT_TRUE(waitUntil([&] { return focus() == firstField(form); }))
          << "the keyboard is on " << stopName(focus()).toStdString() << ", not on " << stopName(first).toStdString();
    }
  };
  for (const Case& c : signedOut) check(c);
  app->router().go("/login");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  signUpOwner();
  customer = app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});
  for (const Case& c : signedIn) {
    check(c);
    for (OverlayRoute* r : OverlayRoute::presentRoutes(&app->window())) r->dismissNow();
    drainEvents();
  }
}

}  // namespace
}  // namespace zentrova::testing
