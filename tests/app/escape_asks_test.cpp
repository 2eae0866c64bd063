/*
 * Drives the signed-up app with synthetic key and mouse events to check how Esc closes forms.
 * Sheets, the quotation editor and form dialogs ask a question only once something was typed, and
 * Return takes the answer that keeps the work; an untouched form or a bare tab change closes at
 * once. The fixture starts a signed-up owner at 1366x768 in a temporary directory and adds two
 * products and a customer. Its helpers send each event to the focused widget and then drain the
 * event queue, so every assertion sees settled state. forms() and formDialogs() describe each form
 * as closures, so one table feeds several tests.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QPointer>

#include "app/application.h"
#include "app/sales_setup.h"
#include "core/lists/floating_add_button.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/form_dialog.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_visibility.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_cart_editor.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/quotes/presentation/create_quote_screen.h"
#include "features/quotes/presentation/widgets/quote_editor_form.h"
#include "features/quotes/presentation/widgets/quote_line_dialog.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/whatsapp_settings_screen.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "app_test_options.h"
#include "signed_up_owner.h"
#include "dialog_support.h"
#include "live_theme.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Esc, the desktop's key, closes what is innermost: on a form holding typed work it asks first,
// with the answer that keeps the work on Return; an untouched form closes at once.
class EscapeAsksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT inside SetUp stops this test before any body runs if the app cannot start.
    ASSERT_TRUE(startSignedUpOwner(app, dir, QSize(1366, 768)));
    const auto& products = app->providers().get<ProductProviders>().productRepositoryProvider();
    // The returned ids are kept for fillCart, the sale form and the quote line dialogs.
    tea = products.addProduct({.category = "İçecek", .name = "Çay 1 kg", .price = 120, .stock = 10});
    sugar = products.addProduct({.category = "Gıda", .name = "Şeker 1 kg", .price = 45, .stock = 10});
    customer =
        app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});
    drainEvents();
  }
  void TearDown() override {
    // Resetting the app and draining events here lets deferred deletions run while the temporary
    // directory still exists, since dir is destroyed only after TearDown.
    app.reset();
    drainEvents();
  }

  QWidget* window() { return &app->window(); }
  QWidget* focus() const { return QApplication::focusWidget(); }
  ModalSheet* topSheet() { return dynamic_cast<ModalSheet*>(OverlayRoute::topOf(window())); }
  void key(int k, QWidget* to = nullptr) {
    // The target is the given widget, else the focused widget, else the window; only a press is
    // sent, never a release.
    QWidget* target = to ? to : (focus() ? focus() : window());
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    drainEvents();
  }
  void type(const QString& text) {
    for (const QChar ch : text) {
      // Key code 0 with the character as text, so the receiver acts on the text alone.
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      // Focus is looked up for each character, so if a character moves focus, the rest go to the
      // new widget.
      QApplication::sendEvent(focus(), &press);
    }
    drainEvents();
  }
  // A null container gives a null field instead of a crash.
  QLineEdit* field(QWidget* in, const char* name) { return in ? in->findChild<QLineEdit*>(name) : nullptr; }
  // Types into `name` as the keyboard would after a click there.
  void typeInto(QWidget* in, const char* name, const QString& text) {
    QLineEdit* f = field(in, name);
    ASSERT_NE(f, nullptr) << name;
    f->setFocus(Qt::MouseFocusReason);
    // The wait fails the test if focus never reaches the field.
    ASSERT_TRUE(waitUntil([&] { return f->hasFocus(); }));
    type(text);
  }
  // Waits for a sheet on top with the keyboard inside it.
  ModalSheet* awaitSheet() {
    ModalSheet* sheet = nullptr;
    // EXPECT rather than ASSERT because gtest's fatal assertions need a void function; on timeout
    // the last topSheet() result is returned, which may still be animating.
    EXPECT_TRUE(waitUntil([&] {
      return (sheet = topSheet()) && !sheet->isAnimating() && focus() && sheet->isAncestorOf(focus());
    }));
    return sheet;
  }
  FloatingAddButton* visibleAddButton() {
    // The first visible FloatingAddButton among the current page's buttons, or null.
    for (auto* b : app->router().currentPage()->findChildren<QAbstractButton*>())
      if (auto* add = dynamic_cast<FloatingAddButton*>(b); add && add->isVisible()) return add;
    return nullptr;
  }
  void pressAddIn(const QString& route) {
    app->router().go(route);
    FloatingAddButton* add = nullptr;
    // The page may appear only after go() returns, so the button is polled for.
    ASSERT_TRUE(waitUntil([&] { return (add = visibleAddButton()) != nullptr; }));
    add->click();
  }
  // Two lines in the cart as the user puts them there: "Ürün Seç" pressed, then what the picker gives.
  void fillCart(ModalSheet* sheet) {
    QAbstractButton* pick = visibleNamedButton(sheet, "pickButton");
    ASSERT_NE(pick, nullptr);
    // Return on the focused pick button opens the product picker.
    pick->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Return);
    ModalSheet* picker = nullptr;
    // The picker is recognised as a different sheet on top of the sale sheet.
    ASSERT_TRUE(waitUntil([&] { return (picker = topSheet()) && picker != sheet; }));
    // The picker is dismissed unused; the two lines are then set on the cart editor directly.
    picker->dismissNow();
    drainEvents();
    auto* editor = findIn<ProductCartEditor>(sheet);
    ASSERT_NE(editor, nullptr);
    LedgerCart cart;
    const auto& products = app->providers().get<ProductProviders>().productRepositoryProvider();
    for (const QString& id : {tea, sugar}) cart.add(*products.fetchProduct(id));
    // Each of the two products becomes its own line.
    ASSERT_EQ(cart.lines.size(), 2u);
    editor->setCart(cart);
    drainEvents();
  }
  CreateQuoteScreen* openQuoteEditor() {
    app->router().go("/quotes");
    // The editor is pushed over the quotes list only after the list has become the location.
    EXPECT_TRUE(waitUntil([&] { return app->router().location() == "/quotes"; }));
    app->router().push("/quotes/new");
    CreateQuoteScreen* screen = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      return (screen = findIn<CreateQuoteScreen>(app->router().currentPage())) && screen->form() &&
             screen->isVisible();
    }));
    return screen;
  }

  // One form: how it opens, what is typed into it, and how to tell it is still there with its work.
  struct Form {
    const char* name;
    std::function<void()> open;
    std::function<void()> fill;
    std::function<bool()> present;
    std::function<bool()> kept;
  };
  std::vector<Form> forms() {
    // Each slot is a shared pointer, so every closure copied into a Form shares it: open writes
    // it, and fill, present and kept read it. A QPointer turns null once its widget is deleted, so
    // present() reads false after a close.
    auto sheet = std::make_shared<QPointer<ModalSheet>>();
    auto amount = std::make_shared<QPointer<QLineEdit>>();
    auto quote = std::make_shared<QPointer<CreateQuoteScreen>>();
    const auto sheetPresent = [sheet] { return *sheet && (*sheet)->isPresent(); };
    // After opening, the focused line edit is taken as the field to type into; for the customer
    // sheet that is its name field, so amount then holds a name.
    const auto openSheetBy = [this, sheet, amount](std::function<void()> open) {
      return [this, sheet, amount, open] {
        open();
        *sheet = awaitSheet();
        *amount = qobject_cast<QLineEdit*>(focus());
      };
    };
    const auto typeAmount = [this, amount](const QString& text) {
      return [this, amount, text] {
        // ASSERT is allowed here because the inner lambda returns void.
        ASSERT_TRUE(*amount);
        (*amount)->setFocus(Qt::MouseFocusReason);
        type(text);
      };
    };
    // True only while the remembered field exists and shows exactly the typed text.
    const auto amountIs = [amount](const QString& text) { return [amount, text] { return *amount && (*amount)->text() == text; }; };
    return {
        {"Ürün Ekle with a name and a price", openSheetBy([this] { pressAddIn("/products"); }),
         [this, sheet] {
           typeInto(*sheet, "productName", "Defter");
           typeInto(*sheet, "productPrice", "25");
         },
         sheetPresent,
         [this, sheet] {
           // Both fields must hold exactly what typeInto sent.
           return field(*sheet, "productName")->text() == "Defter" && field(*sheet, "productPrice")->text() == "25";
         }},
        {"Satış Ekle with two lines",
         openSheetBy([this] {
           app->router().go("/sales");
           auto* screen = findIn<SalesScreen>(app->router().currentPage());
           ASSERT_NE(screen, nullptr);
           // The sale sheet is opened through its show function with services built from the
           // running app, not through an add button.
           showAddSaleSheet(screen, makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey()));
         }),
         [this, sheet] { fillCart(*sheet); },
         sheetPresent,
         [sheet] {
           auto* editor = findIn<ProductCartEditor>(*sheet);
           // Kept means the cart still has the two lines fillCart set.
           return editor && editor->cart().lines.size() == 2;
         }},
        {"Borç Ekle with an amount",
         openSheetBy([this] {
           app->router().go("/customers/" + customer);
           CustomerDetailScreen* screen = nullptr;
           ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CustomerDetailScreen>(app->router().currentPage())); }));
           // Opens the customer's debt sheet directly on the detail screen.
           screen->openAddSheet(TransactionType::debt);
         }),
         typeAmount("150"), sheetPresent, amountIs("150")},
        {"Müşteri Ekle with a name", openSheetBy([this] { pressAddIn("/customers"); }), typeAmount("Ayşe Yılmaz"),
         sheetPresent, amountIs("Ayşe Yılmaz")},
        {"Gider Ekle with an amount", openSheetBy([this] { pressAddIn("/expenses"); }), typeAmount("75"), sheetPresent,
         amountIs("75")},
        {"Teklif Oluştur with a customer and a title", [this, quote] { *quote = openQuoteEditor(); },
         [this, quote] {
           // The quote editor is no sheet, so present() tests the route instead, and kept() reads
           // the form's state rather than its fields.
           typeInto((*quote)->form(), "customerNameField", "Klavye Test");
           typeInto((*quote)->form(), "titleField", "Klavye teklifi");
         },
         [this, quote] { return *quote && app->router().location() == "/quotes/new"; },
         [quote] {
           return (*quote)->form()->state().customerNameText == "Klavye Test" &&
                  (*quote)->form()->state().title == "Klavye teklifi";
         }},
    };
  }

  // The settings page behind the hub's tile `tile`, once it shows.
  template <typename W>
  W* settingsPage(const QString& tile) {
    app->router().go("/settings");
    SettingsScreen* hub = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (hub = findIn<SettingsScreen>(app->router().currentPage())) != nullptr; }));
    // With no hub found, null is returned after the failed expectation.
    if (!hub) return nullptr;
    hub->openTile(tile);
    W* page = nullptr;
    // The page is found anywhere in the window and must be visible with every route at rest.
    EXPECT_TRUE(waitUntil([&] { return (page = visibleIn<W>()) != nullptr && routesAtRest(window()); }));
    return page;
  }
  template <typename W>
  W* visibleIn() {
    // The first visible widget of type W under the window, or null.
    for (QWidget* child : window()->findChildren<QWidget*>())
      if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
    return nullptr;
  }
  // The form dialog on top, once its card shows with the keyboard inside.
  FormDialogBody* awaitFormDialog() {
    FormDialogBody* body = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      OverlayDialog* d = topDialogOf(window());
      body = d ? dynamic_cast<FormDialogBody*>(d->content()) : nullptr;
      // Ready means the top dialog's content is a form body, its animation has ended and the
      // keyboard is inside it.
      return body && !d->isAnimating() && focus() && d->isAncestorOf(focus());
    }));
    return body;
  }
  static QString fieldText(QWidget* field) {
    // Only line edits and plain text areas are read; any other widget gives an empty string.
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    if (auto* area = qobject_cast<QPlainTextEdit*>(field)) return area->toPlainText();
    return {};
  }

  // One form dialog: how it opens, and which of its fields is typed into (its text replaced).
  struct FormDialog {
    const char* name;
    std::function<void()> open;
    // Index into the body's fields of the field whose text is replaced.
    int field;
    QString typed;
  };
  std::vector<FormDialog> formDialogs() {
    const auto& products = app->providers().get<ProductProviders>().productRepositoryProvider();
    const Product teaProduct = *products.fetchProduct(tea);
    // An existing quote line for the tea, opened for editing by the last entry.
    QuoteItem line{tea, "Çay 1 kg", 2, "kg", 100, QuoteItemType::product, 0, 20};
    // Each entry names a dialog, how it opens from its settings page or the quote line function,
    // which field is typed into and the text.
    return {
        {"Yeni Banka Ekle", [this] { settingsPage<BankInfoScreen>("Banka Bilgileri")->openAccountDialog(); }, 0,
         "Ziraat Bankası"},
        {"Adres Bilgileri", [this] { settingsPage<BusinessProfileScreen>("İşletme Profili")->editRow("İl"); },
         2, "Atatürk Cad. No 5"},
        {"Yeni Şablon Oluştur", [this] { settingsPage<WhatsappSettingsScreen>("WhatsApp Ayarları")->openEditor(); }, 0,
         "Teşekkür"},
        {"Ürün Ekle with a quantity of 1,255",
         [this, teaProduct] { showQuoteLineDialog(window(), std::nullopt, teaProduct, 20, true, {}); }, 1, "1,255"},
        {"Ürünü Düzenle with a changed price",
         [this, line] { showQuoteLineDialog(window(), line, std::nullopt, 20, true, {}); }, 3, "95"},
    };
  }

  TempDir dir;
  std::unique_ptr<Application> app;
  QString customer, tea, sugar;
};

// Every form dialog keeps typed work as the sheets do: Esc asks, with the answer that keeps the
// work on Return; an untouched one (walked by Tab only) closes at once.
TEST_F(EscapeAsksTest, EscOnAFormDialogAsksOnlyWhenSomethingWasTyped) {
  for (const FormDialog& d : formDialogs()) {
    SCOPED_TRACE(d.name);
    d.open();
    FormDialogBody* body = awaitFormDialog();
    ASSERT_NE(body, nullptr);
    QPointer<OverlayDialog> dialog = topDialogOf(window());
    // The chosen field is emptied before typing, so afterwards it holds exactly d.typed.
    QWidget* field = body->fields().at(std::size_t(d.field));
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->clear();
    if (auto* area = qobject_cast<QPlainTextEdit*>(field)) area->clear();
    type(d.typed);
    ASSERT_EQ(fieldText(field), d.typed);

    // Esc after typing must keep the dialog and raise the question.
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialog && dialog->isPresent()) << "Esc threw the typed work away";
    EXPECT_EQ(keyboardDialogAction(window()), "Düzenlemeye Dön");
    key(Qt::Key_Return);
    // Return takes the keeping answer, and the form dialog is on top again with its text.
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window()) == dialog; }));
    EXPECT_TRUE(dialog->isPresent());
    EXPECT_EQ(fieldText(field), d.typed);

    key(Qt::Key_Escape);
    ASSERT_EQ(keyboardDialogAction(window()), "Düzenlemeye Dön");
    // The other answer closes the dialog; the QPointer turning null shows it was deleted.
    ASSERT_TRUE(clickTopDialogAction(window(), "Vazgeç ve Kapat"));
    ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    // Routes at rest with nothing on top, so the next round starts clean.
    ASSERT_TRUE(waitUntil([&] { return routesAtRest(window()) && OverlayRoute::topOf(window()) == nullptr; }));

    // Untouched: Tab walks it, Esc closes it without a question.
    d.open();
    ASSERT_NE(awaitFormDialog(), nullptr);
    dialog = topDialogOf(window());
    // Two Tabs move the keyboard through the dialog without editing it.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Escape);
    // Closed means deleted or no longer present.
    EXPECT_TRUE(!dialog || !dialog->isPresent()) << "asked about nothing";
    ASSERT_TRUE(waitUntil([&] { return routesAtRest(window()) && OverlayRoute::topOf(window()) == nullptr; }));
  }
}

// Moving to another tab of the customer sheet is no typed work: Esc closes the sheet at once.
// Ctrl+Tab to a tab puts the keyboard in that tab's first field.
TEST_F(EscapeAsksTest, ATabChangeAloneIsNoTypedWork) {
  pressAddIn("/customers");
  QPointer<ModalSheet> sheet = awaitSheet();
  ASSERT_TRUE(sheet);
  auto* tabs = sheet->findChild<QTabWidget*>("customerTabs");
  ASSERT_NE(tabs, nullptr);
  // The sheet opens with the keyboard in a line edit.
  ASSERT_TRUE(qobject_cast<QLineEdit*>(focus()));
  // Ctrl+Tab is sent to that field to move to the next tab.
  QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
  QApplication::sendEvent(focus(), &next);
  ASSERT_TRUE(waitUntil([&] { return tabs->currentIndex() == 1; }));
  // On failure the message names the class of the focused widget, or "nowhere".
  ASSERT_TRUE(waitUntil([&] { return focus() && tabs->currentWidget()->isAncestorOf(focus()); }))
      << (focus() ? focus()->metaObject()->className() : "nowhere");
  EXPECT_NE(qobject_cast<QLineEdit*>(focus()), nullptr) << "not on the tab's first field";
  // By the mouse on the tab bar.
  QTabBar* bar = tabs->tabBar();
  // The centre of the third tab, clicked with a press then a release sent straight to the bar.
  const QPoint at = bar->tabRect(2).center();
  QMouseEvent down(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &up);
  drainEvents();
  // Events are sent synchronously and drained, so the index is checked without a wait.
  ASSERT_EQ(tabs->currentIndex(), 2);
  key(Qt::Key_Escape);
  // No question may appear, since only tabs changed.
  EXPECT_EQ(topDialogOf(window()), nullptr) << "asked about a tab change";
  ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isPresent(); }));
}

TEST_F(EscapeAsksTest, EscOnAFilledFormAsksAndReturnKeepsTheWork) {
  for (const Form& f : forms()) {
    SCOPED_TRACE(f.name);
    f.open();
    // Each form must be there before filling and must hold its work after it.
    ASSERT_TRUE(f.present());
    f.fill();
    ASSERT_TRUE(f.kept());

    // The first Esc raises the question over the still-present form.
    key(Qt::Key_Escape);
    ASSERT_TRUE(f.present()) << "Esc threw the work away without a word";
    EXPECT_EQ(keyboardDialogAction(window()), "Düzenlemeye Dön") << "the safe answer has the keyboard";
    OverlayDialog* question = topDialogOf(window());
    ASSERT_NE(question, nullptr);
    // The question has at least one button.
    EXPECT_NE(findIn<QAbstractButton>(question), nullptr);
    key(Qt::Key_Return);
    // Return answers the question and leaves no dialog on top.
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window()) == nullptr; }));
    EXPECT_TRUE(f.present());
    EXPECT_TRUE(f.kept());

    // Esc on the question closes only the question.
    key(Qt::Key_Escape);
    ASSERT_EQ(keyboardDialogAction(window()), "Düzenlemeye Dön");
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(window()) == nullptr; }));
    EXPECT_TRUE(f.present());
    EXPECT_TRUE(f.kept());

    // The other answer throws the work away.
    key(Qt::Key_Escape);
    ASSERT_EQ(keyboardDialogAction(window()), "Düzenlemeye Dön");
    // The discarding answer closes the form as well.
    ASSERT_TRUE(clickTopDialogAction(window(), "Vazgeç ve Kapat"));
    ASSERT_TRUE(waitUntil([&] { return !f.present(); }));
    EXPECT_EQ(topDialogOf(window()), nullptr);
    // Waiting for rest with nothing on top lets the next form open on a clear window.
    ASSERT_TRUE(waitUntil([&] { return routesAtRest(window()) && OverlayRoute::topOf(window()) == nullptr; }));
  }
}

TEST_F(EscapeAsksTest, EscOnAnUntouchedFormClosesAtOnce) {
  for (const Form& f : forms()) {
    SCOPED_TRACE(f.name);
    f.open();
    ASSERT_TRUE(f.present());
    // Walking the form by Tab changes nothing in it.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    key(Qt::Key_Escape);
    // No question may have been raised.
    EXPECT_EQ(topDialogOf(window()), nullptr) << "asked about nothing";
    ASSERT_TRUE(waitUntil([&] { return !f.present(); }));
    ASSERT_TRUE(waitUntil([&] { return routesAtRest(window()) && OverlayRoute::topOf(window()) == nullptr; }));
  }
}

// The category suggestions inside the product sheet are the innermost popup: Esc closes them
// and nothing else; the next Esc asks about the product.
TEST_F(EscapeAsksTest, EscClosesTheProductSheetsSuggestionsAndKeepsTheProduct) {
  pressAddIn("/products");
  ModalSheet* sheet = awaitSheet();
  ASSERT_NE(sheet, nullptr);
  typeInto(sheet, "productName", "Defter");
  QLineEdit* category = field(sheet, "productCategory");
  ASSERT_NE(category, nullptr);
  // Tab into the field opens the suggestions (once the product list is read).
  const auto pickAction = [&]() -> QAction* {
    for (QAction* a : category->actions())
      if (a->objectName() == "pickFromList") return a;
    return nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return pickAction() && pickAction()->isVisible(); }));
  // The window is made active and confirmed before the field is focused.
  app->window().activateWindow();
  ASSERT_TRUE(waitUntil([&] { return app->window().isActiveWindow(); }));
  // Focus by Tab reason opens the suggestion popup.
  category->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return category->completer()->popup()->isVisible(); }));
  // Esc is sent straight to the popup, the innermost piece.
  key(Qt::Key_Escape, category->completer()->popup());
  ASSERT_TRUE(waitUntil([&] { return !category->completer()->popup()->isVisible(); }));
  EXPECT_TRUE(sheet->isPresent());
  EXPECT_EQ(topDialogOf(window()), nullptr);
  EXPECT_EQ(field(sheet, "productName")->text(), "Defter");

  // The second Esc asks about the product, and Return keeps it.
  key(Qt::Key_Escape);
  EXPECT_TRUE(sheet->isPresent());
  EXPECT_EQ(keyboardDialogAction(window()), "Düzenlemeye Dön");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return topDialogOf(window()) == nullptr; }));
  EXPECT_TRUE(sheet->isPresent());
  EXPECT_EQ(field(sheet, "productName")->text(), "Defter");
}

// The lock and a sign-out take every sheet away without asking, the question included.
TEST_F(EscapeAsksTest, TheLockAndASignOutCloseAFilledSheetWithoutAsking) {
  // The first round signs out; the lock round signs in again first, since the router is then at
  // /login.
  for (const bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "lock" : "sign-out");
    if (lock) {
      app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
      ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
      bool saved = false;
      // An owner password is set so the owner lock has something to ask for.
      app->context().ownerAuth().setPassword("2468", window(), [&](bool ok) { saved = ok; });
      ASSERT_TRUE(waitUntil([&] { return saved; }));
    }
    pressAddIn("/products");
    QPointer<ModalSheet> sheet = awaitSheet();
    ASSERT_TRUE(sheet);
    typeInto(sheet, "productName", "Defter");
    key(Qt::Key_Escape);
    ASSERT_EQ(keyboardDialogAction(window()), "Düzenlemeye Dön");
    // The lock or sign-out comes while the question is still open.
    if (lock) app->context().ownerAuth().lock();
    else app->context().authRepository().signOut();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == (lock ? "/owner-login" : "/login"); }));
    // Both the sheet and the question must be gone, with no route left present.
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::presentRoutes(window()).isEmpty() && !sheet; }));
    // No sheet may still count as shown.
    EXPECT_EQ(sheetVisibilityController().count(), 0);
  }
}

// The question over a filled sheet and over the quotation editor, on the usual screens, light
// and dark: its card and both answers show whole. With ZENTROVA_SHOT_DIR set, each is saved.
TEST_F(EscapeAsksTest, TheQuestionShowsWholeOnTheUsualScreens) {
  LiveTheme theme;
  const std::vector<Form> all = forms();
  // Three forms from the table, the product and sale sheets and the quote editor, each paired with
  // a picture name.
  const std::pair<const Form*, const char*> shown[] = {{&all[0], "product"}, {&all[1], "sale"}, {&all[5], "quote"}};
  for (const theme::Brightness brightness : {theme::Brightness::Light, theme::Brightness::Dark}) {
    theme.apply(brightness);
    for (const QSize size : {QSize(1366, 768), QSize(1024, 768)}) {
      // Resize and drain, so layouts settle before the forms open.
      app->window().resize(size);
      drainEvents();
      for (const auto& entry : shown) {
        const Form* f = entry.first;
        const char* shotName = entry.second;
        SCOPED_TRACE(std::string(f->name) + " " + std::to_string(size.width()));
        f->open();
        f->fill();
        key(Qt::Key_Escape);
        ASSERT_EQ(keyboardDialogAction(window()), "Düzenlemeye Dön");
        OverlayDialog* question = topDialogOf(window());
        ASSERT_TRUE(waitUntil([&] { return routesAtRest(window()); }));
        // The question's card must sit wholly inside the window, and each button wholly inside the
        // card.
        EXPECT_TRUE(window()->rect().contains(question->card()->geometry()));
        for (auto* b : question->findChildren<QAbstractButton*>()) EXPECT_TRUE(wholeInCard(question, b)) << b->text().toStdString();
        // A picture is saved only when the variable names a directory; names read
        // escape-<form>-<width>-<light|dark>.png.
        if (const QString shots = qEnvironmentVariable("ZENTROVA_SHOT_DIR"); !shots.isEmpty()) {
          const QString name = QStringLiteral("escape-%1-%2-%3.png")
                                   .arg(QString::fromLatin1(shotName))
                                   .arg(size.width())
                                   .arg(brightness == theme::Brightness::Dark ? "dark" : "light");
          window()->grab().save(QDir(shots).filePath(name));
        }
        // The discarding answer closes both question and form, so the next entry opens on a clear
        // window.
        ASSERT_TRUE(clickTopDialogAction(window(), "Vazgeç ve Kapat"));
        ASSERT_TRUE(waitUntil([&] { return !f->present(); }));
        ASSERT_TRUE(waitUntil([&] { return routesAtRest(window()) && OverlayRoute::topOf(window()) == nullptr; }));
      }
    }
  }
}

}  // namespace
}  // namespace zentrova::testing
