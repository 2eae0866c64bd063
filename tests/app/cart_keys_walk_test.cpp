#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <algorithm>

#include "app/sales_setup.h"
#include "core/window/shell_overlays.h"
#include "core/overlays/modal_sheet.h"
#include "features/customers/application/stream_provider.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_cart_editor.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// A sale of eight lines and a return worked by keys alone on the seeded shop, in the window sizes
// of a shop's laptop. Every stop of the keyboard lies in view between the sheet's fixed top and
// foot. Pictures: ZENTROVA_SHOT_DIR=/tmp/shots app_tests --gtest_filter=Sizes/CartKeysWalk.*
class CartKeysWalk : public ::testing::TestWithParam<std::tuple<int, int>> {
 protected:
  static QWidget* focus() { return QApplication::focusWidget(); }
  static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = focus();
    ASSERT_NE(to, nullptr);
    QKeyEvent press(QEvent::KeyPress, k, mods, k == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(to, &press);
    drainEvents();
    if (!focus()) return;
    QKeyEvent release(QEvent::KeyRelease, k, mods, k == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(focus(), &release);
    drainEvents();
  }
  static std::vector<QuantityLineTile*> lines(QWidget* sheet) {
    std::vector<QuantityLineTile*> shown;
    for (auto* w : sheet->findChildren<QWidget*>())
      if (auto* t = dynamic_cast<QuantityLineTile*>(w); t && t->isVisible()) shown.push_back(t);
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return shown;
  }
  // The control with the keyboard shows whole in the sheet's scrolling middle, or stands outside it.
  static void expectFocusInView(QWidget* sheet) {
    QWidget* w = focus();
    ASSERT_NE(w, nullptr);
    for (auto* scroll : sheet->findChildren<QScrollArea*>()) {
      if (!scroll->widget() || !scroll->widget()->isAncestorOf(w)) continue;
      const QRect inView(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
          << w->metaObject()->className() << " " << w->toolTip().toStdString() << " out of view";
    }
  }
  // Tabs until `target` has the keyboard, each stop in view.
  static void tabTo(QWidget* sheet, QWidget* target, int limit = 60) {
    for (int i = 0; i < limit && focus() != target; ++i) {
      key(Qt::Key_Tab);
      expectFocusInView(sheet);
    }
    ASSERT_EQ(focus(), target) << "never reached by Tab";
  }
};

TEST_P(CartKeysWalk, EightLinesAndAReturnByKeys) {
  const auto [width, height] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, false), QString());
  Application* app = &walk.app();
  // The keys go to the focused control of the active window (a display without a window
  // manager activates none by itself).
  app->window().activateWindow();
  ASSERT_TRUE(waitUntil([&] { return app->window().isActiveWindow(); }));
  SalesScreen* screen = walk.go<SalesScreen>("/sales");
  ASSERT_NE(screen, nullptr);
  auto watched = app->providers().get<ProductProviders>().productRepositoryProvider().watchProducts();
  ASSERT_TRUE(waitUntil([&] { return dataOrEmpty(watched->get()).size() >= 8; }, 20000));
  const ProductList products = dataOrEmpty(watched->get());

  const SalesScreenServices services =
      makeSalesServices(app->context(), app->session(), app->providers(), MessengerKey());
  showAddSaleSheet(screen, services);
  ASSERT_TRUE(waitUntil([&] { return topOverlaySettled(&app->window()); }));
  QWidget* sheet = OverlayRoute::topOf(&app->window());
  auto* editor = findIn<ProductCartEditor>(sheet);
  ASSERT_NE(editor, nullptr);
  LedgerCart cart;
  for (int i = 0; i < 8; ++i) cart.lines.push_back(LedgerCartLine::fromProduct(products[i], i == 1 ? 2 : 1));
  editor->setCart(cart);
  drainEvents();
  ASSERT_EQ(lines(sheet).size(), 8u);

  // From "Ürün Seç" to the first line's minus, then Space twice: one line goes, no more.
  QWidget* pick = visibleNamedButton(sheet, "pickButton");
  ASSERT_NE(pick, nullptr);
  pick->setFocus(Qt::TabFocusReason);
  tabTo(sheet, lines(sheet)[0]->lowerButton());
  walk.snap("cart-1-eight-lines-on-minus");
  key(Qt::Key_Space);
  walk.snap("cart-2-line-gone-keyboard-on-next-quantity");
  key(Qt::Key_Space);
  ASSERT_EQ(lines(sheet).size(), 7u);
  EXPECT_EQ(focus(), lines(sheet)[0]->quantityLabel());
  expectFocusInView(sheet);
  EXPECT_EQ(lines(sheet)[0]->quantityText(), "2");

  // Down the lines to the last one's delete, every stop in view; Return removes that line only.
  tabTo(sheet, lines(sheet).back()->removeButton());
  walk.snap("cart-3-last-line-delete");
  key(Qt::Key_Return);
  key(Qt::Key_Return);
  ASSERT_EQ(lines(sheet).size(), 6u);
  EXPECT_EQ(focus(), lines(sheet).back()->quantityLabel());
  expectFocusInView(sheet);
  walk.snap("cart-4-last-line-gone");
  closeWindowOverlays(&app->window());
  drainEvents();

  // A return of 3, 2 and 1: plus pressed on past its bound stays there.
  QList<TransactionItem> items;
  for (int i = 0; i < 3; ++i)
    items.push_back({.productId = products[i].id, .productName = products[i].name, .quantity = double(3 - i),
                     .unitPrice = products[i].price});
  const SaleRepository sales = app->providers().get<SaleProviders>().saleRepositoryProvider();
  const auto sale = sales.fetchSale(sales.addSale({.cashierName = "İşletmem", .items = items}));
  ASSERT_TRUE(sale.has_value());
  showRefundSaleSheet(screen, services, *sale);
  ASSERT_TRUE(waitUntil([&] { return topOverlaySettled(&app->window()); }));
  sheet = OverlayRoute::topOf(&app->window());
  ASSERT_EQ(lines(sheet).size(), 3u);
  tabTo(sheet, lines(sheet)[1]->raiseButton());
  for (int i = 0; i < 4; ++i) key(Qt::Key_Space);
  EXPECT_EQ(lines(sheet)[1]->quantityText(), "2");
  EXPECT_EQ(focus(), lines(sheet)[1]->quantityLabel());
  expectFocusInView(sheet);
  walk.snap("refund-1-at-bound");
  closeWindowOverlays(&app->window());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CartKeysWalk, ::testing::Values(std::make_tuple(1366, 768), std::make_tuple(1024, 768)));

}  // namespace
}  // namespace zentrova::testing
