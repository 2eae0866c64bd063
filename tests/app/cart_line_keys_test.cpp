#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/sales_setup.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/application/stream_provider.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_cart_editor.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "app_test_options.h"
#include "signed_up_owner.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

using Control = QuantityLineTile::Control;

// How a key is pressed: once, twice, five times, or held down (the platform's auto-repeat: a
// press, then repeated release and press pairs marked as repeats, then the release). A key held
// on a desktop whose repeats the platform cannot tell apart (`heldUnmarked`) makes the same
// pairs unmarked, each release and press at one moment, as the window system sends them.
enum class Press { once, twice, fiveTimes, held, heldUnmarked };

// Where the keyboard is after the keys: a line's control, or "Ürün Seç" (line -1).
struct Rest {
  int line;
  Control control;
};
const Rest kPick{-1, Control::quantity};

// One key sequence on one control of a cart line, and what the cart shows after it. Quantities
// are per product, in the order of `CartLineKeysTest::names`; 0 is no line (a return: none
// chosen).
struct Row {
  const char* what;
  std::vector<double> start;
  int line;  // among the lines shown
  Control control;
  int key;
  Press press;
  std::vector<double> after;
  Rest rest;
};

// A key pressed once more, or held, after a cart line went or a step reached its bound, takes
// away or changes nothing the user did not aim at.
class CartLineKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(startSignedUpOwner(app, dir, QSize(1280, 800)));
    const auto& repository = app->providers().get<ProductProviders>().productRepositoryProvider();
    for (std::size_t i = 0; i < names.size(); ++i) {
      Product p;
      p.name = names[i];
      p.price = prices[i];
      p.stock = 50;
      p.id = repository.addProduct({.name = p.name, .price = p.price, .stock = p.stock});
      products.push_back(p);
    }
    customer =
        app->providers().get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});
  }

  LedgerCart cartOf(const std::vector<double>& quantities) const {
    LedgerCart cart;
    for (std::size_t i = 0; i < quantities.size(); ++i)
      if (quantities[i] > 0) cart.lines.push_back(LedgerCartLine::fromProduct(products[i], quantities[i]));
    return cart;
  }

  ModalSheet* topSheet() const {
    ModalSheet* sheet = nullptr;
    if (!waitUntil([&] {
          return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))) && !sheet->isAnimating();
        }))
      return nullptr;
    return sheet;
  }

  static std::vector<QuantityLineTile*> lines(QWidget* sheet) {
    std::vector<QuantityLineTile*> shown;
    for (auto* w : sheet->findChildren<QWidget*>())
      if (auto* t = dynamic_cast<QuantityLineTile*>(w); t && t->isVisible()) shown.push_back(t);
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return shown;
  }
  static QWidget* control(QuantityLineTile* t, Control which) {
    switch (which) {
      case Control::lower: return t->lowerButton();
      case Control::raise: return t->raiseButton();
      case Control::remove: return t->removeButton();
      case Control::quantity: return t->quantityLabel();
    }
    return nullptr;
  }
  // Name, quantity and amount of each line shown, as the user reads them.
  static QStringList readLines(QWidget* sheet) {
    QStringList out;
    for (QuantityLineTile* t : lines(sheet)) {
      const auto labels = t->findChildren<QLabel*>();
      const auto* amount = t->findChild<QLabel*>("lineAmount");
      out << labels.front()->text() + " " + t->quantityText() + " " + (amount ? amount->text() : QString());
    }
    return out;
  }
  // What the lines should read with `quantities`; `all` keeps lines of 0 (a return's).
  QStringList expectedLines(const std::vector<double>& quantities, bool all) const {
    QStringList out;
    for (std::size_t i = 0; i < quantities.size(); ++i)
      if (all || quantities[i] > 0)
        out << names[i] + " " + formatQuantity(quantities[i]) + " " +
                   Formatters::currency(prices[i] * quantities[i]);
    return out;
  }
  QString expectedTotal(const std::vector<double>& quantities) const {
    double sum = 0;
    for (std::size_t i = 0; i < quantities.size(); ++i) sum += prices[i] * quantities[i];
    return Formatters::currency(sum);
  }

  void send(QEvent::Type type, int key, bool repeat, quint64 at = 0) {
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : &app->window();
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"),
                    repeat);
    event.setTimestamp(at);
    QApplication::sendEvent(to, &event);
    drainEvents();
  }
  void press(int key, Press how) {
    if (how == Press::heldUnmarked) {
      // Two seconds held: the first repeat after half a second, then one every 33 ms.
      clock_ += 10'000;
      send(QEvent::KeyPress, key, false, clock_);
      for (int r = 0; r < 45; ++r) {
        const quint64 at = clock_ + 500 + 33 * quint64(r);
        send(QEvent::KeyRelease, key, false, at);
        send(QEvent::KeyPress, key, false, at);
      }
      send(QEvent::KeyRelease, key, false, clock_ + 2000);
      return;
    }
    const int times = how == Press::twice ? 2 : how == Press::fiveTimes ? 5 : 1;
    for (int i = 0; i < times; ++i) {
      send(QEvent::KeyPress, key, false);
      if (how == Press::held)
        for (int r = 0; r < 6; ++r) {
          send(QEvent::KeyRelease, key, true);
          send(QEvent::KeyPress, key, true);
        }
      send(QEvent::KeyRelease, key, false);
    }
  }
  quint64 clock_ = 100'000;

  // Puts the keyboard on the row's control, presses, and checks the lines, the total, that the
  // sheet stayed (and nothing opened over it) and where the keyboard is.
  void pressAndCheck(ModalSheet* sheet, const Row& row, bool all, const char* totalName) {
    const auto shown = lines(sheet);
    ASSERT_GT(int(shown.size()), row.line);
    QWidget* start = control(shown[std::size_t(row.line)], row.control);
    ASSERT_TRUE(start && start->isEnabled());
    start->setFocus(Qt::TabFocusReason);
    drainEvents();
    QPointer<ModalSheet> open(sheet);
    press(row.key, row.press);
    ASSERT_TRUE(open && open->isPresent()) << "the sheet closed";
    EXPECT_EQ(OverlayRoute::topOf(&app->window()), sheet) << "something opened over the sheet";
    EXPECT_EQ(readLines(sheet), expectedLines(row.after, all));
    const auto* total = need<QLabel>(sheet, totalName);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(), expectedTotal(row.after));
    QWidget* expected = nullptr;
    if (row.rest.line < 0) {
      expected = visibleNamedButton(sheet, "pickButton");
    } else {
      const auto now = lines(sheet);
      ASSERT_GT(int(now.size()), row.rest.line);
      expected = control(now[std::size_t(row.rest.line)], row.rest.control);
    }
    EXPECT_EQ(QApplication::focusWidget(), expected)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->toolTip().toStdString() : "");
    // Where the keyboard rests shows: the ring is drawn around it.
    if (row.rest.control == Control::quantity && row.rest.line >= 0) {
      EXPECT_EQ(app->window().keyboard().ringTarget(), expected);
    }
  }

  // Runs `rows` in a product cart: each row starts from its own cart.
  void runProductCart(ModalSheet* sheet, const std::vector<Row>& rows) {
    auto* editor = findIn<ProductCartEditor>(sheet);
    ASSERT_NE(editor, nullptr);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      editor->setCart(cartOf(row.start));
      drainEvents();
      pressAndCheck(sheet, row, false, "cartTotal");
      EXPECT_EQ(editor->cart().lines.size(), std::size_t(std::count_if(row.after.begin(), row.after.end(),
                                                                        [](double q) { return q > 0; })));
    }
  }

  void openSaleSheet() {
    app->router().go("/sales");
    auto* screen = findIn<SalesScreen>(app->router().currentPage());
    ASSERT_NE(screen, nullptr);
    showAddSaleSheet(screen, makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey()));
  }

  const std::vector<QString> names{"Çay", "Şeker", "Un", "Pirinç"};
  const std::vector<double> prices{10, 20, 30, 40};
  TempDir dir;
  std::unique_ptr<Application> app;
  std::vector<Product> products;
  QString customer;
};

// Four lines (the second of 3), or a single one.
const std::vector<double> kFour{1, 3, 1, 1};
const std::vector<double> kOne{1, 0, 0, 0};
// Two lines, the first of 2.
const std::vector<double> kTwoAtTwo{2, 1, 0, 0};

// The same keys in every product cart: the sale, a debt with products and a debt's edit.
const std::vector<Row> kProductCartRows = {
    // Minus at 1 removes the line; the keyboard rests on the quantity of the line that took its
    // place, so pressing again (or holding the key) removes and lowers nothing more.
    {"minus at 1, Space", kFour, 0, Control::lower, Qt::Key_Space, Press::once, {0, 3, 1, 1}, {0, Control::quantity}},
    {"minus at 1, Space twice", kFour, 0, Control::lower, Qt::Key_Space, Press::twice, {0, 3, 1, 1},
     {0, Control::quantity}},
    {"minus at 1, Space held", kFour, 0, Control::lower, Qt::Key_Space, Press::held, {0, 3, 1, 1},
     {0, Control::quantity}},
    {"minus at 1, Return", kFour, 0, Control::lower, Qt::Key_Return, Press::once, {0, 3, 1, 1}, {0, Control::quantity}},
    {"minus at 1, Return twice", kFour, 0, Control::lower, Qt::Key_Return, Press::twice, {0, 3, 1, 1},
     {0, Control::quantity}},
    {"minus at 1, Return held", kFour, 0, Control::lower, Qt::Key_Return, Press::held, {0, 3, 1, 1},
     {0, Control::quantity}},
    {"minus at 1, Space five times", kFour, 0, Control::lower, Qt::Key_Space, Press::fiveTimes, {0, 3, 1, 1},
     {0, Control::quantity}},
    {"delete, Space twice", kFour, 0, Control::remove, Qt::Key_Space, Press::twice, {0, 3, 1, 1},
     {0, Control::quantity}},
    {"delete, Return held", kFour, 0, Control::remove, Qt::Key_Return, Press::held, {0, 3, 1, 1},
     {0, Control::quantity}},
    {"delete of a line of 3, Return twice", kFour, 1, Control::remove, Qt::Key_Return, Press::twice, {1, 0, 1, 1},
     {1, Control::quantity}},
    // In the middle a step keeps the keyboard and does what it says, once per press.
    {"minus in the middle, Space twice", kFour, 1, Control::lower, Qt::Key_Space, Press::twice, {1, 1, 1, 1},
     {1, Control::lower}},
    {"minus in the middle, Return held", kFour, 1, Control::lower, Qt::Key_Return, Press::held, {1, 2, 1, 1},
     {1, Control::lower}},
    {"minus in the middle, Space held", kFour, 1, Control::lower, Qt::Key_Space, Press::held, {1, 2, 1, 1},
     {1, Control::lower}},
    {"minus from 3 to gone, Space five times", kFour, 1, Control::lower, Qt::Key_Space, Press::fiveTimes,
     {1, 0, 1, 1}, {1, Control::quantity}},
    {"plus, Return twice", kFour, 1, Control::raise, Qt::Key_Return, Press::twice, {1, 5, 1, 1}, {1, Control::raise}},
    {"plus, Space held", kFour, 1, Control::raise, Qt::Key_Space, Press::held, {1, 4, 1, 1}, {1, Control::raise}},
    // A held key takes one step, and never on into a removal: at 2 the line stays at 1, on its
    // minus, whether the repeats come marked or not. Removing it takes a fresh press.
    {"minus at 2, Space held", kTwoAtTwo, 0, Control::lower, Qt::Key_Space, Press::held, {1, 1, 0, 0},
     {0, Control::lower}},
    {"minus at 2, Space held unmarked", kTwoAtTwo, 0, Control::lower, Qt::Key_Space, Press::heldUnmarked,
     {1, 1, 0, 0}, {0, Control::lower}},
    {"minus at 2, Return held unmarked", kTwoAtTwo, 0, Control::lower, Qt::Key_Return, Press::heldUnmarked,
     {1, 1, 0, 0}, {0, Control::lower}},
    {"minus at 2 in the middle, Space held unmarked", {1, 2, 1, 1}, 1, Control::lower, Qt::Key_Space,
     Press::heldUnmarked, {1, 1, 1, 1}, {1, Control::lower}},
    {"plus, Space held unmarked", kFour, 1, Control::raise, Qt::Key_Space, Press::heldUnmarked, {1, 4, 1, 1},
     {1, Control::raise}},
    {"delete, Return held unmarked", kTwoAtTwo, 0, Control::remove, Qt::Key_Return, Press::heldUnmarked,
     {0, 1, 0, 0}, {0, Control::quantity}},
    // The last line goes: the keyboard rests on the new last line.
    {"minus of the last line, Space twice", kFour, 3, Control::lower, Qt::Key_Space, Press::twice, {1, 3, 1, 0},
     {2, Control::quantity}},
    {"delete of the last line, Return held", kFour, 3, Control::remove, Qt::Key_Return, Press::held, {1, 3, 1, 0},
     {2, Control::quantity}},
    // No line is left: "Ürün Seç" takes the keyboard, and a held key does not open the picker.
    {"minus of the only line, Space", kOne, 0, Control::lower, Qt::Key_Space, Press::once, {0, 0, 0, 0}, kPick},
    {"minus of the only line, Space held", kOne, 0, Control::lower, Qt::Key_Space, Press::held, {0, 0, 0, 0}, kPick},
    {"delete of the only line, Return held", kOne, 0, Control::remove, Qt::Key_Return, Press::held, {0, 0, 0, 0},
     kPick},
};

TEST_F(CartLineKeysTest, InTheSaleSheet) {
  openSaleSheet();
  ModalSheet* sheet = topSheet();
  ASSERT_NE(sheet, nullptr);
  runProductCart(sheet, kProductCartRows);

  // Tab goes on from where the keyboard rests: the same line's plus; Shift+Tab its minus.
  auto* editor = findIn<ProductCartEditor>(sheet);
  for (const auto& [key, next] : {std::pair{Qt::Key_Tab, Control::raise}, std::pair{Qt::Key_Backtab, Control::lower}}) {
    editor->setCart(cartOf(kFour));
    drainEvents();
    lines(sheet)[0]->lowerButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Space, Press::once);
    ASSERT_EQ(QApplication::focusWidget(), lines(sheet)[0]->quantityLabel());
    QKeyEvent tab(QEvent::KeyPress, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    drainEvents();
    EXPECT_EQ(QApplication::focusWidget(), control(lines(sheet)[0], next));
  }
}

TEST_F(CartLineKeysTest, InADebtWithProducts) {
  CustomerDetailScreen* screen = nullptr;
  app->router().go("/customers/" + customer);
  ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CustomerDetailScreen>(app->router().currentPage())); }));
  screen->openAddSheet(TransactionType::debt);
  ModalSheet* sheet = topSheet();
  ASSERT_NE(sheet, nullptr);
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->text() == "Ürünlerle Ekle") b->click();
  drainEvents();
  runProductCart(sheet, kProductCartRows);
}

TEST_F(CartLineKeysTest, InADebtsEdit) {
  CustomerProviders& customers = app->providers().get<CustomerProviders>();
  const LedgerCart four = cartOf(kFour);
  customers.customerRepositoryProvider().addTransaction(
      {.customerId = customer, .type = TransactionType::debt, .items = four.items(kFallbackVatRate)});
  auto entries = customers.allTransactionsStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return !dataOrEmpty(entries->get()).isEmpty(); }));
  const LedgerTransaction entry = dataOrEmpty(entries->get()).first();
  ASSERT_TRUE(entry.hasItems());
  app->router().go("/customers/" + customer);
  CustomerDetailScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (screen = findIn<CustomerDetailScreen>(app->router().currentPage())); }));
  showEditTransactionSheet(screen,
                           CustomerScreenServices{app->context(), app->session(), app->providers(), MessengerKey(), {},
                                                  {}, {}, {}, {}, {}, {}},
                           customer, entry);
  ModalSheet* sheet = topSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(readLines(sheet), expectedLines(kFour, false)) << "the stored lines";
  runProductCart(sheet, kProductCartRows);
}

// A return: at most 4 of the first line and 2.5 of the second. A step stops at its bound with the
// keyboard resting on its line; pressing on does not turn it round.
TEST_F(CartLineKeysTest, InARefund) {
  QList<TransactionItem> items;
  items.push_back({.productId = products[0].id, .productName = names[0], .quantity = 4, .unitPrice = prices[0]});
  items.push_back({.productId = products[1].id, .productName = names[1], .quantity = 2.5, .unitPrice = prices[1]});
  const SaleRepository sales = app->providers().get<SaleProviders>().saleRepositoryProvider();
  const QString saleId = sales.addSale({.cashierName = "İşletmem", .items = items});
  const auto sale = sales.fetchSale(saleId);
  ASSERT_TRUE(sale.has_value());
  app->router().go("/sales");
  auto* screen = findIn<SalesScreen>(app->router().currentPage());
  ASSERT_NE(screen, nullptr);
  const SalesScreenServices services =
      makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey());

  const std::vector<Row> rows = {
      {"plus to the bound, Space", {3, 0}, 0, Control::raise, Qt::Key_Space, Press::once, {4, 0},
       {0, Control::quantity}},
      {"plus to the bound, Space twice", {3, 0}, 0, Control::raise, Qt::Key_Space, Press::twice, {4, 0},
       {0, Control::quantity}},
      {"plus from 0, Space five times", {0, 0}, 0, Control::raise, Qt::Key_Space, Press::fiveTimes, {4, 0},
       {0, Control::quantity}},
      {"plus to the bound, Space held", {3, 0}, 0, Control::raise, Qt::Key_Space, Press::held, {4, 0},
       {0, Control::quantity}},
      {"plus to the bound, Return twice", {3, 0}, 0, Control::raise, Qt::Key_Return, Press::twice, {4, 0},
       {0, Control::quantity}},
      {"plus to the bound, Return held", {3, 0}, 0, Control::raise, Qt::Key_Return, Press::held, {4, 0},
       {0, Control::quantity}},
      {"plus from 0, Return five times", {0, 0}, 0, Control::raise, Qt::Key_Return, Press::fiveTimes, {4, 0},
       {0, Control::quantity}},
      {"plus in the middle, Space twice", {1, 0}, 0, Control::raise, Qt::Key_Space, Press::twice, {3, 0},
       {0, Control::raise}},
      {"plus in the middle, Return held", {1, 0}, 0, Control::raise, Qt::Key_Return, Press::held, {2, 0},
       {0, Control::raise}},
      {"minus to 0, Space", {1, 0}, 0, Control::lower, Qt::Key_Space, Press::once, {0, 0}, {0, Control::quantity}},
      {"minus to 0, Space twice", {1, 0}, 0, Control::lower, Qt::Key_Space, Press::twice, {0, 0},
       {0, Control::quantity}},
      {"minus to 0, Return twice", {1, 0}, 0, Control::lower, Qt::Key_Return, Press::twice, {0, 0},
       {0, Control::quantity}},
      {"minus to 0, Return held", {1, 0}, 0, Control::lower, Qt::Key_Return, Press::held, {0, 0},
       {0, Control::quantity}},
      {"minus from 4, Space five times", {4, 0}, 0, Control::lower, Qt::Key_Space, Press::fiveTimes, {0, 0},
       {0, Control::quantity}},
      {"minus in the middle, Return twice", {3, 0}, 0, Control::lower, Qt::Key_Return, Press::twice, {1, 0},
       {0, Control::lower}},
      {"minus in the middle, Space held", {3, 0}, 0, Control::lower, Qt::Key_Space, Press::held, {2, 0},
       {0, Control::lower}},
      {"minus in the middle, Space held unmarked", {3, 0}, 0, Control::lower, Qt::Key_Space, Press::heldUnmarked,
       {2, 0}, {0, Control::lower}},
      {"plus in the middle, Return held unmarked", {1, 0}, 0, Control::raise, Qt::Key_Return, Press::heldUnmarked,
       {2, 0}, {0, Control::raise}},
      // A bound that is not whole: 2, then 2.5, then nothing.
      {"plus to a bound of 2.5, Return twice", {0, 2}, 1, Control::raise, Qt::Key_Return, Press::twice, {0, 2.5},
       {1, Control::quantity}},
      {"plus to a bound of 2.5, Space held", {0, 2}, 1, Control::raise, Qt::Key_Space, Press::held, {0, 2.5},
       {1, Control::quantity}},
      {"minus from 2.5 to 0, Space five times", {0, 2.5}, 1, Control::lower, Qt::Key_Space, Press::fiveTimes, {0, 0},
       {1, Control::quantity}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    showRefundSaleSheet(screen, services, *sale);
    ModalSheet* sheet = topSheet();
    ASSERT_NE(sheet, nullptr);
    // The starting quantities, by the mouse.
    for (std::size_t i = 0; i < row.start.size(); ++i)
      for (int n = 0; n < int(std::ceil(row.start[i])); ++n) lines(sheet)[i]->raiseButton()->click();
    drainEvents();
    ASSERT_EQ(readLines(sheet), expectedLines(row.start, true));
    pressAndCheck(sheet, row, true, "refundTotal");
    sheet->dismissNow();
    drainEvents();
  }
}

}  // namespace
}  // namespace zentrova::testing
