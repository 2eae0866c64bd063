#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractAnimation>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QListView>
#include <QTabBar>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <algorithm>

#include "app/application.h"
#include "app/sales_setup.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/collections_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/expenses/presentation/expense_list_screen.h"
#include "features/notifications/presentation/notification_settings_screen.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/tax_settings_screen.h"
#include "features/staff/presentation/widgets/staff_widgets.h"
#include "core/kit/kit_switch.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "core/lists/floating_add_button.h"
#include "core/kit/kit_buttons.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_cart_editor.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/quotes/presentation/widgets/quote_editor_form.h"
#include "features/staff/presentation/staff_account_sheets.h"
#include "core/overlays/overlay_dialog.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "core/overlays/modal_sheet.h"
#include "core/shell/app_shell.h"
#include "core/shell/nav_tile.h"
#include "core/shell/shell_bottom_bar.h"
#include "core/shell/shell_sidebar.h"
#include "core/overlays/overlay_route.h"
#include "core/kit/page_header_bar.h"
#include "features/dashboard/presentation/dashboard_header.h"
#include "features/reports/presentation/reports_screen.h"
#include "screenshot_walk.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Tab reaches only real controls, each one visibly marked, and Enter does what Space does.
class KeyboardTest : public ::testing::Test {
 protected:
  void start(int width) {
    app = std::make_unique<Application>(appTestOptions(dir));
    app->window().resize(width, 800);
    app->window().show();
    app->window().activateWindow();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
    drainEvents();
  }
  void signUpOwner() {
    app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
    drainEvents();
  }
  QWidget* focus() const { return QApplication::focusWidget(); }
  // "Satış Ekle" over the sales screen.
  void openSaleSheet() {
    app->router().go("/sales");
    auto* screen = findIn<SalesScreen>(app->router().currentPage());
    ASSERT_NE(screen, nullptr);
    showAddSaleSheet(screen, makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey()));
  }
  // "Borç Ekle" over the customer's statement.
  void openDebtSheet(const QString& customer) {
    app->router().go("/customers/" + customer);
    CustomerDetailScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CustomerDetailScreen>(app->router().currentPage())); }));
    screen->openAddSheet(TransactionType::debt);
  }
  // The current page's add button, while it shows.
  FloatingAddButton* visibleAddButton() const {
    for (auto* b : app->router().currentPage()->findChildren<QAbstractButton*>())
      if (auto* add = dynamic_cast<FloatingAddButton*>(b); add && add->isVisible()) return add;
    return nullptr;
  }
  // Opens `route` and presses its add button.
  std::function<void()> addSheetIn(const QString& route) {
    return [this, route] {
      app->router().go(route);
      FloatingAddButton* add = nullptr;
      ASSERT_TRUE(waitUntil([&] { return (add = visibleAddButton()) != nullptr; }));
      add->click();
    };
  }
  // Shows the customer sheet's tab `index`.
  void showCustomerTab(QWidget* sheet, int index) {
    auto* tabs = need<QTabWidget>(sheet, "customerTabs");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(index);
    drainEvents();
  }
  void key(int k, QWidget* to = nullptr) {
    QWidget* target = to ? to : (focus() ? focus() : &app->window());
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    drainEvents();
  }
  // Types `text` into whatever has the keyboard, key by key.
  void type(const QString& text) {
    for (QChar c : text) {
      QWidget* target = focus() ? focus() : &app->window();
      const int code = c.unicode() < 0x80 ? c.toUpper().unicode() : int(Qt::Key_unknown);
      QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
      QApplication::sendEvent(target, &release);
    }
    drainEvents();
  }
  // The settings page `tile` opens, once it shows.
  template <typename W>
  W* settingsPage(const QString& tile) {
    app->router().go("/settings");
    SettingsScreen* hub = nullptr;
    if (!waitUntil([&] { return (hub = findIn<SettingsScreen>(app->router().currentPage())); })) return nullptr;
    hub->openTile(tile);
    W* page = nullptr;
    waitUntil([&] {
      // Our pages carry no meta-object of their own: told apart by their C++ type.
      for (QWidget* w : app->window().findChildren<QWidget*>())
        if (auto* p = dynamic_cast<W*>(w); p && p->isVisible()) page = p;
      return page != nullptr;
    });
    return page;
  }
  OverlayRoute* settledTop() {
    OverlayRoute* top = nullptr;
    waitUntil([&] { return (top = OverlayRoute::topOf(&app->window())) && !top->isAnimating(); });
    return top;
  }
  // Tabs until `match` has the focus; fails after `limit` steps.
  template <typename W>
  W* tabTo(const std::function<bool(W*)>& match, int limit = 40) {
    for (int i = 0; i < limit; ++i) {
      key(Qt::Key_Tab);
      if (auto* w = dynamic_cast<W*>(focus()); w && match(w)) return w;
    }
    ADD_FAILURE() << "never reached by Tab";
    return nullptr;
  }
  // Every stop of one round of Tab: a visible control, marked with the ring unless it is a
  // text field (whose border shows the focus).
  void expectOnlyMarkedControls(int stops) {
    for (int i = 0; i < stops; ++i) {
      key(Qt::Key_Tab);
      QWidget* w = focus();
      ASSERT_NE(w, nullptr);
      SCOPED_TRACE(typeid(*w).name());
      EXPECT_TRUE(w->isVisible());
      const bool control = dynamic_cast<QAbstractButton*>(w) || dynamic_cast<QLineEdit*>(w);
      EXPECT_TRUE(control) << "an invisible Tab stop";
      if (dynamic_cast<QAbstractButton*>(w) && !w->property("ownFocusRing").toBool()) {
        EXPECT_EQ(app->window().keyboard().ringTarget(), w);
      }
    }
  }

  TempDir dir;
  std::unique_ptr<Application> app;
};

TEST_F(KeyboardTest, TheLandingPageTabsThroughControlsAndEnterFollowsALink) {
  start(1280);
  expectOnlyMarkedControls(9);
  auto* link = tabTo<QAbstractButton>([](QAbstractButton* b) { return b->text() == "Personelsin? Personel Girişi"; });
  ASSERT_NE(link, nullptr);
  key(Qt::Key_Return);
  EXPECT_EQ(app->router().location(), "/staff-login");
}

TEST_F(KeyboardTest, EnterActivatesSidebarEntriesBarSlotsAndDigerRows) {
  start(1280);
  signUpOwner();
  expectOnlyMarkedControls(12);
  auto* entry = tabTo<shell::SidebarEntry>([](shell::SidebarEntry* e) { return e->text() == "Müşteriler"; });
  ASSERT_NE(entry, nullptr);
  key(Qt::Key_Enter);
  EXPECT_EQ(app->router().location(), "/customers");

  app->window().resize(420, 800);
  drainEvents();
  auto* more = tabTo<shell::BarButton>([](shell::BarButton* b) { return b->text() == "Diğer"; });
  ASSERT_NE(more, nullptr);
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !OverlayRoute::presentRoutes(&app->window()).isEmpty(); }));
  auto* row = tabTo<shell::NavTile>([](shell::NavTile* t) { return t->text() == "Giderler"; });
  ASSERT_NE(row, nullptr);
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/expenses"; }));
}

// After every section has been opened (thousands of widgets in the window before any sheet),
// "Satış Ekle" and "Borç Ekle" with products still go round by Tab: from a product line's
// delete button the save button is reached forward and backward, no stop lies outside the
// sheet, and each sheet opens on its first field, never on its close button.
TEST_F(KeyboardTest, SheetsOpenOnTheirFirstFieldAndTabReachesSaveFromAProductLine) {
  start(1280);
  signUpOwner();
  const auto& products = app->providers().get<ProductProviders>().productRepositoryProvider();
  const QString tea = products.addProduct({.name = "Çay 1 kg", .price = 120, .stock = 10});
  const QString customer =
      app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});
  for (const QString route : {"/customers", "/transactions", "/products", "/sales", "/collections", "/reports",
                              "/quotes", "/expenses", "/settings", "/home"}) {
    app->router().go(route);
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == route; }));
    drainEvents();
  }

  struct Case {
    const char* name;
    std::function<void()> open;
    QString first;  // the text of the control that has the focus when the sheet opens
    QString save;
  };
  const Case cases[] = {
      {"sale",
       [&] { openSaleSheet(); },
       "Barkod Oku", "Satışı Kaydet"},
      {"debt with products",
       [&] { openDebtSheet(customer); },
       "", "Borç Ekle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    ModalSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))); }));
    ASSERT_TRUE(waitUntil([&] { return focus() && focus() != sheet && sheet->isAncestorOf(focus()); }));
    EXPECT_NE(focus()->toolTip(), "Kapat") << "the sheet opened on its close button";
    if (!c.first.isEmpty()) {
      auto* first = dynamic_cast<QAbstractButton*>(focus());
      ASSERT_NE(first, nullptr) << typeid(*focus()).name() << " " << focus()->objectName().toStdString();
      EXPECT_EQ(first->text(), c.first);
    }
    for (auto* b : sheet->findChildren<QAbstractButton*>())
      if (b->text() == "Ürünlerle Ekle") b->click();
    auto* editor = findIn<ProductCartEditor>(sheet);
    ASSERT_NE(editor, nullptr);
    LedgerCart cart;
    Product product;
    product.id = tea;
    product.name = "Çay 1 kg";
    product.price = 120;
    product.stock = 10;
    cart.add(product);
    editor->setCart(cart);
    drainEvents();
    auto* line = findIn<QuantityLineTile>(sheet);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->removeButton(), nullptr);
    for (const int direction : {Qt::Key_Tab, Qt::Key_Backtab}) {
      line->removeButton()->setFocus(Qt::OtherFocusReason);
      bool reached = false;
      for (int i = 0; i < 30 && !reached; ++i) {
        key(direction);
        ASSERT_TRUE(focus() && sheet->isAncestorOf(focus())) << "Tab left the sheet";
        auto* b = dynamic_cast<QAbstractButton*>(focus());
        reached = b && b->text() == c.save;
      }
      EXPECT_TRUE(reached) << (direction == Qt::Key_Tab ? "forward" : "backward");
    }
    sheet->dismissNow();
    drainEvents();
  }

  // "Yeni Müşteri" opens on the name.
  app->router().go("/customers");
  FloatingAddButton* add = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (add = visibleAddButton()) != nullptr; }));
  add->click();
  ASSERT_TRUE(waitUntil([&] {
    auto* field = dynamic_cast<QLineEdit*>(focus());
    return field && OverlayRoute::of(field);
  })) << (focus() ? typeid(*focus()).name() : "none");
}

// What the keyboard walk found once every section had been opened: a header's actions are
// reached in the order they stand, a tabbed sheet's tab bar before its fields, the pickers take
// a typed name and Enter, and the ring shows again on the control a picker gives the focus back to.
TEST_F(KeyboardTest, AfterEverySectionTabFollowsWhatStandsAndEnterPicksFromASearch) {
  start(1280);
  signUpOwner();
  const auto& products = app->providers().get<ProductProviders>().productRepositoryProvider();
  products.addProduct({.name = "Çay 1 kg", .price = 120, .stock = 10});
  products.addProduct({.name = "Şeker 1 kg", .price = 45, .stock = 10});
  const CustomerRepository customers = app->providers().get<CustomerProviders>().customerRepositoryProvider();
  customers.addCustomer({.name = "Mehmet Demir"});
  customers.addCustomer({.name = "Mehmet Kaya"});
  customers.addCustomer({.name = "Zeynep Ak"});
  for (const QString route : {"/customers", "/transactions", "/products", "/sales", "/collections", "/reports",
                              "/quotes", "/expenses", "/settings", "/home"}) {
    app->router().go(route);
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == route; }));
    drainEvents();
  }
  const auto topSheet = [&] { return dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window())); };
  const auto type = [&](const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(focus(), &press);
    }
    drainEvents();
  };

  {
    SCOPED_TRACE("the header of Müşteriler, left to right");
    app->router().go("/customers");
    PageHeaderBar* header = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (header = findIn<PageHeaderBar>(app->router().currentPage())) && header->isVisible(); }));
    std::vector<QAbstractButton*> buttons;
    for (auto* b : header->findChildren<QAbstractButton*>())
      if (b->isVisible() && (b->focusPolicy() & Qt::TabFocus)) buttons.push_back(b);
    ASSERT_GE(buttons.size(), 3u) << "the trash and the two lock buttons";
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
      return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    buttons.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < buttons.size(); ++i) {
      key(Qt::Key_Tab);
      EXPECT_EQ(focus(), buttons[i]) << "stop " << i << " is " << (focus() ? typeid(*focus()).name() : "none");
    }
  }

  {
    SCOPED_TRACE("Yeni Müşteri: × , the tabs, the type, the name");
    FloatingAddButton* add = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (add = visibleAddButton()) != nullptr; }));
    add->click();
    ModalSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = topSheet()) && dynamic_cast<QLineEdit*>(focus()); }));
    QWidget* name = focus();
    std::vector<QWidget*> round;
    for (int i = 0; i < 30 && (round.empty() || focus() != name); ++i) {
      key(Qt::Key_Tab);
      ASSERT_TRUE(focus() && sheet->isAncestorOf(focus())) << "Tab left the sheet";
      round.push_back(focus());
    }
    ASSERT_EQ(round.back(), name) << "Tab went round";
    const auto at = [&](const std::function<bool(QWidget*)>& match) {
      return std::find_if(round.begin(), round.end(), match) - round.begin();
    };
    const auto bar = at([](QWidget* w) { return qobject_cast<QTabBar*>(w) != nullptr; });
    const auto company = at([](QWidget* w) { return w->objectName() == "typeCompany" || w->objectName() == "typeIndividual"; });
    const auto save = at([](QWidget* w) { return w->objectName() == "saveButton"; });
    const auto last = static_cast<std::ptrdiff_t>(round.size()) - 1;
    EXPECT_LT(save, bar) << "the buttons at the bottom end the round";
    EXPECT_LT(bar, company) << "the tab bar stands above the type";
    EXPECT_LT(company, last) << "the type stands above the name";
    sheet->dismissNow();
    drainEvents();
  }

  {
    SCOPED_TRACE("Tahsilat Ekle: a typed name and Enter");
    app->router().go("/collections");
    CollectionsScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CollectionsScreen>(app->router().currentPage())); }));
    screen->addCollection();
    ModalSheet* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = topSheet()) && dynamic_cast<QLineEdit*>(focus()); }));
    type("mehmet");
    key(Qt::Key_Return);
    EXPECT_EQ(topSheet(), picker) << "two customers match: Enter goes into the list, it picks nobody";
    ASSERT_NE(qobject_cast<QListView*>(focus()), nullptr);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topSheet() == nullptr; }));

    screen->addCollection();
    ASSERT_TRUE(waitUntil([&] { return (picker = topSheet()) && dynamic_cast<QLineEdit*>(focus()); }));
    type("zeyn");
    key(Qt::Key_Return);
    ModalSheet* entry = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (entry = topSheet()) && entry != picker && dynamic_cast<QLineEdit*>(focus()); }))
        << "the one match is taken and the amount has the keyboard";
    bool collection = false;
    for (auto* b : entry->findChildren<QAbstractButton*>()) collection |= b->text() == "Ödeme Al";
    EXPECT_TRUE(collection);
    entry->dismissNow();
    drainEvents();
  }

  {
    SCOPED_TRACE("Satış Ekle: the ring comes back to Ürün Seç");
    app->router().go("/sales");
    auto* screen = findIn<SalesScreen>(app->router().currentPage());
    ASSERT_NE(screen, nullptr);
    showAddSaleSheet(screen, makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey()));
    ModalSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = topSheet()) && focus() && sheet->isAncestorOf(focus()); }));
    auto* pick = tabTo<QAbstractButton>([](QAbstractButton* b) { return b->text() == "Ürün Seç"; });
    ASSERT_NE(pick, nullptr);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topSheet() != sheet && dynamic_cast<QLineEdit*>(focus()); }));
    type("şeker");
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return topSheet() == sheet && findIn<QuantityLineTile>(sheet); }));
    ASSERT_TRUE(waitUntil([&] { return focus() == pick; }));
    // The button draws its own ring: it shows now, and not once the same focus comes from elsewhere.
    ASSERT_TRUE(pick->property("ownFocusRing").toBool());
    const QImage ringed = pick->grab().toImage();
    pick->clearFocus();
    pick->setFocus(Qt::OtherFocusReason);
    drainEvents();
    EXPECT_NE(ringed, pick->grab().toImage()) << "the keyboard's place shows again";
    sheet->dismissNow();
    drainEvents();
  }
}

// The reports screen is read top to bottom, left to right, and Tab goes the same way: the
// sidebar, the header's lock buttons, the period chips, the comparison switch, the range, the
// export, the tab bar and the page in front, wide and narrow. Every control of the screen shows
// the whole ring (none cut by the row it stands in), the switch included.
TEST_F(KeyboardTest, TheReportsScreenTabsInReadingOrderWithWholeRings) {
  start(1280);
  signUpOwner();
  app->router().go("/reports");
  ReportsScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    screen = nullptr;
    for (QWidget* w : app->window().findChildren<QWidget*>())
      if (auto* r = dynamic_cast<ReportsScreen*>(w); r && r->isVisible()) screen = r;
    return screen && screen->figures().has_value() && screen->tabs();
  }, 60000));
  drainEvents();
  const auto name = [](QWidget* w) -> QString {
    if (!w) return "none";
    if (dynamic_cast<shell::SidebarEntry*>(w)) return "sidebar";
    if (qobject_cast<QTabBar*>(w)) return "tabs";
    if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText();
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) return b->text();
    return w->toolTip();
  };
  // The ring drawn now, around `target`.
  const auto ringAround = [&](QWidget* target) -> QWidget* {
    if (app->window().keyboard().ringTarget() != target) return nullptr;
    for (QWidget* w : target->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w != target && w->isVisible() && w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
          w->geometry().contains(target->geometry()))
        return w;
    return nullptr;
  };
  // Tabs from `from` round to it, or on to the stop named `last`; sidebar entries in a row count
  // as one stop. Every control of the screen shows the ring, and those of the filter bar all of it.
  const auto walk = [&](QWidget* from, const QString& last) {
    from->setFocus(Qt::TabFocusReason);
    QStringList stops;
    for (int i = 0; i < 60; ++i) {
      key(Qt::Key_Tab);
      const QString n = focus() == from ? QString("(round)") : name(focus());
      if (n == "sidebar" && !stops.isEmpty() && stops.back() == "sidebar") continue;
      stops << n;
      if (n == "(round)" || n == last) break;
      // A field shows its focus in its border, the header's lock buttons draw their own ring.
      const bool header = stops.indexOf("Bu Hafta") < 0;
      if (!focus() || !screen->isAncestorOf(focus()) || qobject_cast<QComboBox*>(focus()) ||
          (header && focus()->property("ownFocusRing").toBool()))
        continue;
      SCOPED_TRACE(n.toStdString());
      QWidget* ring = ringAround(focus());
      EXPECT_NE(ring, nullptr) << "no ring";
      const bool filterBar = !header && stops.indexOf("tabs") < 0;
      if (ring && filterBar) {
        // The ring's line runs up to 3.5 px outside the control: all of that is drawn.
        EXPECT_TRUE(ring->geometry().contains(focus()->geometry().adjusted(-4, -4, 4, 4))) << "a cut ring";
      }
    }
    return stops;
  };
  const QStringList screenStops = {"Ekranı Kilitle", "Tutarları Gizle", "Bu Hafta", "Bu Ay", "Bu Yıl", "Tümü",
                                   "Önceki dönemle karşılaştır", "Tarih Aralığı", "Raporu Dışa Aktar", "tabs",
                                   "Adet", "Satış Raporu", "Tahsilat Raporu", "Veresiye Raporu", "Ürün Raporu"};
  {
    SCOPED_TRACE("wide, from the sidebar's Raporlar round to it");
    shell::SidebarEntry* entry = nullptr;
    for (auto* e : app->window().findChildren<shell::SidebarEntry*>())
      if (e->text() == "Raporlar" && e->isVisible()) entry = e;
    ASSERT_NE(entry, nullptr);
    const QStringList expected =
        QStringList{"sidebar"} + screenStops + QStringList{"Menüyü daralt", "sidebar", "(round)"};
    const QStringList stops = walk(entry, QString());
    EXPECT_EQ(stops.join(" | ").toStdString(), expected.join(" | ").toStdString());
  }
  {
    SCOPED_TRACE("narrow, from the menu button to the page's last control");
    app->window().resize(800, 800);
    ASSERT_TRUE(waitUntil([&] { return !screen->isWide() && screen->figures().has_value() && screen->tabs(); }));
    drainEvents();
    QWidget* menu = nullptr;
    for (auto* b : screen->findChildren<QAbstractButton*>())
      if (b->isVisible() && name(b) == "Menü") menu = b;
    ASSERT_NE(menu, nullptr);
    const QStringList stops = walk(menu, screenStops.back());
    EXPECT_EQ(stops.join(" | ").toStdString(), screenStops.join(" | ").toStdString());
  }
}

// The ring stands out from what is around it in both themes, the dark sidebar included.
TEST_F(KeyboardTest, TheFocusRingIsVisibleInTheLightAndDarkThemes) {
  start(1280);
  signUpOwner();
  for (theme::ThemeMode mode : {theme::ThemeMode::Light, theme::ThemeMode::Dark}) {
    app->window().themeMode().setThemeMode(mode);
    // The theme is applied on a later turn and then cross-fades: a snapshot of the old look
    // fades out over the window. Wait for the new palette, then for every fade to have stopped.
    const bool dark = mode == theme::ThemeMode::Dark;
    ASSERT_TRUE(waitUntil(
        [&] {
          if ((app->window().palette().color(QPalette::Window).lightness() < 128) != dark) return false;
          for (QLabel* snapshot : app->window().findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            for (auto* fade : snapshot->findChildren<QPropertyAnimation*>())
              if (fade->state() != QAbstractAnimation::Stopped) return false;
          return true;
        },
        20000));
    drainEvents();
    for (const QString label : {"Ana Sayfa", "Ayarlar"}) {
      SCOPED_TRACE(label.toStdString());
      auto* entry = tabTo<shell::SidebarEntry>([&](shell::SidebarEntry* e) { return e->text() == label; });
      ASSERT_NE(entry, nullptr);
      QWidget* ring = nullptr;
      for (QWidget* w : entry->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w != entry && w->geometry().contains(entry->geometry().center()) &&
            w->testAttribute(Qt::WA_TransparentForMouseEvents))
          ring = w;
      ASSERT_NE(ring, nullptr);
      // Whatever still moves settles first: no animation of the window runs (a loaded machine
      // may not advance one between two pictures), and two pictures in a row agree.
      ASSERT_TRUE(waitUntil(
          [&] {
            for (auto* animation : app->window().findChildren<QAbstractAnimation*>())
              if (animation->state() == QAbstractAnimation::Running) return false;
            const QImage first = app->window().grab().toImage();
            drainEvents();
            return first == app->window().grab().toImage();
          },
          20000));
      const QImage with = app->window().grab().toImage();
      ring->hide();
      const QImage without = app->window().grab().toImage();
      ring->show();
      // Across the ring's left edge the picture changes clearly somewhere.
      const QPoint edge = ring->mapTo(&app->window(), QPoint(0, ring->height() / 2));
      int distance = 0;
      for (int x = 0; x < 6; ++x) {
        const QColor a = with.pixelColor(edge + QPoint(x, 0)), b = without.pixelColor(edge + QPoint(x, 0));
        distance = std::max(distance, std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                          std::abs(a.blue() - b.blue()));
      }
      EXPECT_GT(distance, 200);
    }
  }
}

// Choosing a theme in the account menu switches it at once and leaves the menu open, in the
// new colours.
TEST_F(KeyboardTest, TheAccountMenuStaysOpenAcrossAThemeChoice) {
  start(1280);
  signUpOwner();
  auto openMenu = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible() && menu->findChild<QWidget*>("themeToggle"))
        return menu;
    return static_cast<QMenu*>(nullptr);
  };
  ProfileChip* chip = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (chip = findIn<ProfileChip>(app->router().currentPage())) && chip->isVisible(); }));
  chip->openAccountMenu();
  ASSERT_TRUE(waitUntil([&] { return openMenu() != nullptr; }));
  const bool wasDark = app->window().palette().color(QPalette::Window).lightness() < 128;
  QPointer<QMenu> before = openMenu();
  const QRect place = before->geometry();
  auto* choice = need<ClickableRow>(before, wasDark ? "sun" : "moon");
  ASSERT_NE(choice, nullptr);
  choice->click();
  ASSERT_TRUE(waitUntil([&] { return (app->window().palette().color(QPalette::Window).lightness() < 128) != wasDark; }));
  QMenu* menu = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (menu = openMenu()) != nullptr && menu != before; })) << "the menu closed";
  EXPECT_FALSE(before) << "the old menu, in the old colours, is gone";
  EXPECT_EQ(need<QLabel>(menu, "themeModeText")->text(), wasDark ? "Açık tema" : "Koyu tema");
  EXPECT_EQ(menu->geometry(), place) << "where it was";
  int open = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMenu*>(w) && w->isVisible()) ++open;
  EXPECT_EQ(open, 1);
}

// Down walks the account menu row by row, the theme row too (its focus on the theme in use,
// Left and Right between the two), and each stop holds the focus where its ring shows.
TEST_F(KeyboardTest, DownWalksEveryRowOfTheAccountMenu) {
  start(1280);
  signUpOwner();
  ProfileChip* chip = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (chip = findIn<ProfileChip>(app->router().currentPage())) && chip->isVisible(); }));
  chip->openAccountMenu();
  QMenu* menu = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible() && m->findChild<QWidget*>("themeToggle")) menu = m;
    return menu != nullptr;
  }));
  // What has the focus inside the menu: a segment by its name, a row by its title.
  auto stop = [&]() -> QString {
    QWidget* f = focus();
    if (!f || !menu->isAncestorOf(f)) return {};
    if (!f->objectName().isEmpty()) return f->objectName();
    const QList<QLabel*> labels = f->findChildren<QLabel*>();
    for (QLabel* l : labels)
      if (!l->text().isEmpty()) return l->text();
    return QStringLiteral("?");
  };
  auto press = [&](int k) {
    QWidget* f = focus();
    key(k, f && menu->isAncestorOf(f) ? f : menu);
  };
  QStringList stops;
  for (int i = 0; i < 12 && !stops.contains(QStringLiteral("Çıkış Yap")); ++i) {
    press(Qt::Key_Down);
    const QString now = stop();
    if (!now.isEmpty() && (stops.isEmpty() || stops.last() != now)) stops << now;
  }
  EXPECT_EQ(stops, (QStringList{"İşletme Bilgileri", "Kullanıcılar & Yetkiler", "Bildirimler", "Ayarlar", "Yardım Merkezi",
                                "Geri Bildirim Gönder", "sun", "Çıkış Yap"}));
  press(Qt::Key_Up);
  EXPECT_EQ(stop(), QStringLiteral("sun"));
  press(Qt::Key_Right);
  EXPECT_EQ(stop(), QStringLiteral("moon"));
  EXPECT_TRUE(menu->isVisible()) << "Right stays in the row";
  press(Qt::Key_Left);
  EXPECT_EQ(stop(), QStringLiteral("sun"));
  press(Qt::Key_Up);
  EXPECT_EQ(stop(), QStringLiteral("Geri Bildirim Gönder"));
}

// Return goes from field to field of a form and from its last field to its save button (or, in
// a dialog, saves): never to "İptal" or the close button, and the form never closes before.
TEST_F(KeyboardTest, ReturnWalksEachFormToItsSaveButtonAndNeverCancels) {
  start(1280);
  signUpOwner();
  const auto topRoute = [&] { return OverlayRoute::topOf(&app->window()); };
  struct Case {
    const char* name;
    std::function<void()> open;
    int tab;              // the customer sheet's tab, or -1
    QStringList fields;   // names of the fields Return goes through, in order
    QString save;         // the button it ends on
  };
  const auto addCustomer = [&] {
    app->router().go("/customers");
    FloatingAddButton* add = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (add = visibleAddButton()) != nullptr; }));
    add->click();
  };
  const auto inSection = [&](const QString& route) { return addSheetIn(route); };
  const Case cases[] = {
      {"customer, general", addCustomer, 0, {"name", "taxId"}, "Kaydet"},
      {"customer, contact", addCustomer, 1, {"phone", "email", "workPhone"}, "Kaydet"},
      {"customer, address", addCustomer, 2, {"province", "district", "neighborhood", "postalCode"}, ""},
      {"customer, trade",
       addCustomer,
       4,
       {"creditLimit", "defaultDueDays", "discountRate", "taxOffice", "iban"},
       "Kaydet"},
      {"product",
       inSection("/products"),
       -1,
       {"productName", "productPrice", "productStock", "productCostPrice", "productVatRate", "productBarcode",
        "productCategory", "productSupplier"},
       "Ürünü Ekle"},
      // The note follows the payee: Return goes into it, never past it to the save.
      {"expense", inSection("/expenses"), -1, {"amountField", "payeeField"}, ""},
      {"staff", [&] { openAddStaffSheet(&app->window(), {}); }, -1, {"", "", ""}, "Personeli Ekle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    ModalSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = dynamic_cast<ModalSheet*>(topRoute())) && !sheet->isAnimating(); }));
    QPointer<ModalSheet> open(sheet);
    if (c.tab >= 0) showCustomerTab(sheet, c.tab);
    if (HasFatalFailure()) return;
    std::vector<QLineEdit*> fields;
    for (auto* e : sheet->findChildren<QLineEdit*>())
      if (e->isVisible() && (c.fields.contains(e->objectName()) || c.fields.front().isEmpty())) fields.push_back(e);
    std::sort(fields.begin(), fields.end(), [&](QLineEdit* a, QLineEdit* b) {
      const QPoint pa = a->mapTo(sheet, QPoint()), pb = b->mapTo(sheet, QPoint());
      return c.fields.front().isEmpty() ? pa.y() < pb.y() : c.fields.indexOf(a->objectName()) < c.fields.indexOf(b->objectName());
    });
    ASSERT_EQ(int(fields.size()), int(c.fields.size()));
    fields.front()->setFocus(Qt::TabFocusReason);
    fields.front()->setText(c.tab == 0 ? "Ayşe Yılmaz" : fields.front()->text());
    drainEvents();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      ASSERT_EQ(focus(), fields[i]) << "field " << i;
      key(Qt::Key_Return);
      ASSERT_TRUE(open && open->isPresent()) << "closed by Return in field " << i;
      auto* b = dynamic_cast<QAbstractButton*>(focus());
      EXPECT_FALSE(b && (b->text() == "İptal" || b->toolTip() == "Kapat")) << b->text().toStdString();
    }
    // Past the last one-line field: the save button, or the text of more lines that follows.
    if (!c.save.isEmpty()) {
      auto* b = dynamic_cast<QAbstractButton*>(focus());
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->text(), c.save);
    } else {
      EXPECT_NE(dynamic_cast<QPlainTextEdit*>(focus()), nullptr);
    }
    sheet->dismissNow();
    drainEvents();
  }
  EXPECT_TRUE(app->providers().get<CustomerProviders>().customerRepositoryProvider().customersCollection().get().empty())
      << "nothing was saved on the way";

  // The bank account dialog: field to field, and the last one saves.
  app->router().go("/settings");
  SettingsScreen* settings = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (settings = findIn<SettingsScreen>(app->router().currentPage())); }));
  settings->openTile("Banka Bilgileri");
  BankInfoScreen* bank = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (bank = findIn<BankInfoScreen>(&app->window())) != nullptr; }));
  bank->openAccountDialog();
  OverlayDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = dynamic_cast<OverlayDialog*>(topRoute())) && !dialog->isAnimating(); }));
  QPointer<OverlayDialog> shown(dialog);
  std::vector<QLineEdit*> fields;
  for (auto* e : dialog->findChildren<QLineEdit*>()) fields.push_back(e);
  ASSERT_EQ(fields.size(), 6u);
  ASSERT_TRUE(waitUntil([&] { return focus() == fields.front(); }));
  fields.front()->setText("Ziraat Bankası");
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    key(Qt::Key_Return);
    ASSERT_TRUE(shown && shown->isPresent()) << "closed by Return in field " << i;
    EXPECT_EQ(focus(), fields[i + 1]);
  }
  key(Qt::Key_Return);
  EXPECT_TRUE(!shown || !shown->isPresent()) << "the last field's Return saves";
  ASSERT_TRUE(waitUntil([&] {
    const auto labels = bank->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Ziraat Bankası"; });
  }));
}

// Return on a form's check box or switch moves on as from the form's other fields (to the next
// field that shows, or to the save button) and leaves the box as it was; Space still toggles it.
TEST_F(KeyboardTest, ReturnOnAFormsCheckBoxMovesOnAndSpaceStillToggles) {
  start(1280);
  signUpOwner();
  const auto inSection = [&](const QString& route) { return addSheetIn(route); };
  struct Case {
    const char* name;
    std::function<void()> open;
    int tab;          // the customer sheet's tab, or -1
    QString box;      // the box's name, or "" for the first check box of the form
    QString next;     // the name of the field Return goes to, or the text of the button
  };
  const Case cases[] = {
      // The WhatsApp field is hidden while the box is on: Return passes it over.
      {"customer, contact", inSection("/customers"), 1, "sameWhatsapp", "workPhone"},
      {"customer, address", inSection("/customers"), 2, "sameDelivery", "Kaydet"},
      {"product", inSection("/products"), -1, "productServiceSwitch", "productName"},
      {"staff", [&] { openAddStaffSheet(&app->window(), {}); }, -1, "", "Personeli Ekle"},
      {"quotation", [&] { app->router().go("/quotes/new"); }, -1, "vatSwitch", "vatRateField"},
      {"quotation, PDF", [&] { app->router().go("/quotes/new"); }, -1, "showBusinessName", "Kaydet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    QWidget* form = nullptr;
    QCheckBox* box = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      auto* sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()));
      form = sheet ? static_cast<QWidget*>(sheet) : app->router().currentPage();
      if (sheet && sheet->isAnimating()) return false;
      const auto boxes = form->findChildren<QCheckBox*>(c.box);
      box = boxes.isEmpty() ? nullptr : boxes.front();
      return box != nullptr;
    }));
    QPointer<QWidget> open(form);
    if (c.tab >= 0) showCustomerTab(form, c.tab);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return box->isVisible(); }));
    const bool was = box->isChecked();
    box->setFocus(Qt::TabFocusReason);
    drainEvents();
    ASSERT_EQ(focus(), box);
    key(Qt::Key_Return);
    ASSERT_TRUE(open && open->isVisible()) << "closed by Return";
    EXPECT_EQ(box->isChecked(), was) << "Return toggled the box";
    QWidget* now = focus();
    ASSERT_NE(now, nullptr);
    auto* button = dynamic_cast<QAbstractButton*>(now);
    EXPECT_TRUE(now->objectName() == c.next || (button && button->text() == c.next))
        << now->objectName().toStdString() << " " << (button ? button->text().toStdString() : "");

    box->setFocus(Qt::TabFocusReason);
    drainEvents();
    key(Qt::Key_Space);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
    drainEvents();
    EXPECT_NE(box->isChecked(), was) << "Space no longer toggles";
    if (auto* sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))) {
      sheet->dismissNow();
      drainEvents();
    }
  }
}

// Return moves on to the next field everywhere a form has more than one: two bounds are typed as
// two numbers, a text of more lines is walked into rather than jumped over to save, and a switch
// that writes at once is passed rather than toggled.
TEST_F(KeyboardTest, ReturnMovesToTheNextFieldAndNeverPastOne) {
  start(1366);
  signUpOwner();
  const QString customer =
      app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});
  const auto isText = [](QWidget* w) { return dynamic_cast<QPlainTextEdit*>(w) != nullptr; };
  const auto isButton = [](const QString& prefix) {
    return [prefix](QWidget* w) {
      auto* b = dynamic_cast<QAbstractButton*>(w);
      return b && b->text().startsWith(prefix);
    };
  };
  const auto line = [](const QString& placeholder) {
    return [placeholder](QWidget* w) {
      auto* e = dynamic_cast<QLineEdit*>(w);
      return e && e->placeholderText() == placeholder;
    };
  };
  // A filter panel over a list page: "Min ₺" first.
  const auto panelOf = [&](const QString& route, std::function<void(QWidget*)> open) {
    return [this, route, open]() -> QWidget* {
      app->router().go(route);
      drainEvents();
      open(app->router().currentPage());
      OverlayRoute* panel = settledTop();
      if (!panel) return nullptr;
      for (auto* e : panel->findChildren<QLineEdit*>())
        if (e->placeholderText() == "Min ₺" && e->isVisible()) e->setFocus(Qt::TabFocusReason);
      drainEvents();
      return panel;
    };
  };
  struct Step {
    QString typed;                       // typed into the field that has the keyboard
    std::function<bool(QWidget*)> next;  // what has it after Return
  };
  struct Case {
    const char* name;
    std::function<QWidget*()> open;  // the form, its first field with the keyboard
    std::vector<Step> steps;
  };
  const auto maxBound = [](QWidget* w) {
    auto* e = dynamic_cast<QLineEdit*>(w);
    return e && (e->placeholderText() == "Maks ₺" || e->placeholderText() == "Max ₺");
  };
  const std::vector<Step> bounds = {{"100", maxBound}, {"200", isButton("Filtrele")}};
  const Case cases[] = {
      {"collections' filter",
       panelOf("/collections", [](QWidget* page) { findIn<CollectionsScreen>(page)->openFilterPanel(); }), bounds},
      {"sales' filter", panelOf("/sales", [](QWidget* page) { findIn<SalesScreen>(page)->openFilterPanel(); }), bounds},
      {"products' filter",
       panelOf("/products", [](QWidget* page) { findIn<ProductListScreen>(page)->openFilterPanel(); }), bounds},
      {"customers' filter",
       panelOf("/customers", [](QWidget* page) { findIn<CustomerListScreen>(page)->openFilterPanel(); }), bounds},
      {"expenses' filter",
       panelOf("/expenses", [](QWidget* page) { findIn<ExpenseListScreen>(page)->openFilterPanel(); }), bounds},
      {"business address",
       [&]() -> QWidget* {
         auto* profile = settingsPage<BusinessProfileScreen>("İşletme Profili");
         if (!profile) return nullptr;
         profile->editRow("İl");
         return settledTop();
       },
       {{"Izmir", [](QWidget* w) { return dynamic_cast<QLineEdit*>(w) != nullptr; }}, {"Konak", isText}}},
      {"expense",
       [&]() -> QWidget* {
         addSheetIn("/expenses")();
         return settledTop();
       },
       {{"250", [](QWidget* w) { return w->objectName() == "payeeField"; }}, {"Ev Sahibi", isText}}},
      {"debt amount",
       [&]() -> QWidget* {
         openDebtSheet(customer);
         OverlayRoute* sheet = settledTop();
         waitUntil([&] { return focus() && focus()->objectName() == "amountField"; });
         return sheet;
       },
       {{"150", isText}}},
      {"invoice numbering",
       [&]() -> QWidget* {
         auto* tax = settingsPage<TaxSettingsScreen>("Vergi ve Fatura");
         if (!tax) return nullptr;
         for (auto* e : tax->findChildren<QLineEdit*>())
           if (e->placeholderText() == "ör. A") e->setFocus(Qt::TabFocusReason);
         drainEvents();
         return tax;
       },
       {{"B", line("ör. 0001")}, {"0001", isButton("Değişiklikleri Kaydet")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<QWidget> form(c.open());
    ASSERT_TRUE(form);
    ASSERT_TRUE(focus() && form->isAncestorOf(focus())) << "no field of the form has the keyboard";
    std::vector<QPointer<QWidget>> walked{focus()};
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      type(c.steps[i].typed);
      key(Qt::Key_Return);
      ASSERT_TRUE(form && form->isVisible()) << "closed by Return after step " << i;
      ASSERT_NE(focus(), nullptr);
      EXPECT_TRUE(c.steps[i].next(focus())) << "step " << i << ": " << focus()->metaObject()->className() << " "
                                            << focus()->objectName().toStdString();
      walked.emplace_back(focus());
    }
    // Each typed text stayed in its own field.
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      if (auto* e = dynamic_cast<QLineEdit*>(walked[i].data())) {
        EXPECT_EQ(e->text(), c.steps[i].typed);
      }
    }
    // Tab leaves a text of more lines.
    if (isText(focus())) {
      QWidget* text = focus();
      key(Qt::Key_Tab);
      EXPECT_NE(focus(), text) << "Tab stayed in the text";
      EXPECT_TRUE(form && form->isVisible());
    }
    closeWindowOverlays(&app->window());
    drainEvents();
  }

  // A switch of the notification settings writes at once: Return passes it, Space toggles it.
  auto* notifications = settingsPage<NotificationSettingsScreen>("Bildirimler");
  ASSERT_NE(notifications, nullptr);
  for (KitSwitch* sw : {notifications->desktopSwitch(), notifications->quietSwitch()}) {
    SCOPED_TRACE(sw->objectName().toStdString());
    const bool was = sw->isChecked();
    sw->setFocus(Qt::TabFocusReason);
    drainEvents();
    key(Qt::Key_Return);
    EXPECT_EQ(sw->isChecked(), was) << "Return toggled the switch";
    EXPECT_NE(focus(), sw) << "Return did not move on";
    sw->setFocus(Qt::TabFocusReason);
    drainEvents();
    key(Qt::Key_Space);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(sw, &release);
    drainEvents();
    EXPECT_NE(sw->isChecked(), was) << "Space no longer toggles";
  }
}

// After a refused save the field in error takes the keyboard, the first of them when several
// are, and a refused amount says so once.
TEST_F(KeyboardTest, AFailedCheckHandsTheKeyboardToTheFieldInError) {
  start(1366);
  signUpOwner();
  const QString customer =
      app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});

  // "Personel Ekle": every field empty, then the name given.
  openAddStaffSheet(&app->window(), {});
  OverlayRoute* sheet = settledTop();
  ASSERT_NE(sheet, nullptr);
  std::vector<QLineEdit*> fields;
  for (QWidget* w : sheet->findChildren<QWidget*>())
    if (auto* f = dynamic_cast<StaffTextField*>(w)) fields.push_back(f->input());
  ASSERT_EQ(fields.size(), 3u);
  std::sort(fields.begin(), fields.end(),
            [&](QLineEdit* a, QLineEdit* b) { return a->mapTo(sheet, QPoint()).y() < b->mapTo(sheet, QPoint()).y(); });
  const auto pressAdd = [&] {
    QAbstractButton* add = nullptr;
    for (auto* b : sheet->findChildren<QAbstractButton*>())
      if (b->text() == "Personeli Ekle") add = b;
    ASSERT_NE(add, nullptr);
    add->setFocus(Qt::TabFocusReason);
    drainEvents();
    key(Qt::Key_Return);
  };
  pressAdd();
  EXPECT_TRUE(waitUntil([&] { return focus() == fields[0]; })) << "the name, first of three in error";
  fields[0]->setText("Ali Veli");
  pressAdd();
  EXPECT_TRUE(waitUntil([&] { return focus() == fields[1]; })) << "the phone";
  closeWindowOverlays(&app->window());
  drainEvents();

  // A debt's amount refused: the field takes the keyboard and its message shows once.
  openDebtSheet(customer);
  sheet = settledTop();
  ASSERT_NE(sheet, nullptr);
  auto* amount = need<QLineEdit>(sheet, "amountField");
  ASSERT_NE(amount, nullptr);
  amount->setText("10,555");
  auto* save = need<QAbstractButton>(sheet, "saveButton");
  ASSERT_NE(save, nullptr);
  save->setFocus(Qt::TabFocusReason);
  drainEvents();
  key(Qt::Key_Return);
  auto* error = need<QLabel>(sheet, "amountError");
  ASSERT_TRUE(waitUntil([&] { return error->isVisible() && !error->text().isEmpty(); }));
  EXPECT_TRUE(waitUntil([&] { return focus() == amount; }));
  int shown = 0;
  for (auto* l : sheet->findChildren<QLabel*>())
    if (l->isVisible() && l->text() == error->text()) ++shown;
  EXPECT_EQ(shown, 1) << error->text().toStdString();
  closeWindowOverlays(&app->window());
  drainEvents();

  // The quotation editor names a missing customer: its name takes the keyboard.
  app->router().push("/quotes/new");
  QuoteEditorForm* quote = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (quote = findIn<QuoteEditorForm>(app->router().currentPage())); }));
  auto* preview = need<QAbstractButton>(quote, "saveAndPreview");
  preview->setFocus(Qt::TabFocusReason);
  drainEvents();
  key(Qt::Key_Return);
  EXPECT_TRUE(waitUntil([&] { return focus() == quote->findChild<QLineEdit*>("customerNameField"); }));
}

}  // namespace
}  // namespace zentrova::testing
