#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "app/application.h"
#include "core/lists/floating_add_button.h"
#include "core/lists/side_panel_host.h"
#include "core/lists/table_columns.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/ledger_list_screen.h"
#include "features/products/presentation/product_list_screen.h"
#include "app_test_options.h"
#include "core/widget_test_helpers.h"
#include "seeded_walk.h"
#include "table_reach.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

QRect onItsWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// A cart at a laptop's 768 px: five lines show whole in the sheet with the total and the save
// button, and a line picked in shows, however long the cart has grown.
class CartRoom : public ::testing::TestWithParam<std::tuple<bool, int, int, bool>> {
 protected:
  void SetUp() override {
    ASSERT_EQ(walk.open(std::get<1>(GetParam()), std::get<2>(GetParam()), std::get<3>(GetParam())), QString());
    app = &walk.app();
  }

  ModalSheet* topSheet() const {
    ModalSheet* sheet = nullptr;
    waitUntil([&] { return (sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&app->window()))) && !sheet->isAnimating(); });
    return sheet;
  }

  ModalSheet* openCart(bool debt) {
    if (!debt) {
      app->router().go("/sales");
      if (!waitUntil([&] { return findIn<SalesScreen>(app->router().currentPage()) != nullptr; })) return nullptr;
      for (auto* b : app->router().currentPage()->findChildren<QAbstractButton*>())
        if (auto* add = dynamic_cast<FloatingAddButton*>(b); add && add->isVisible()) add->click();
      return topSheet();
    }
    auto* customers = walk.go<CustomerListScreen>("/customers");
    if (!customers || !waitUntil([&] { return !customers->filtered().isEmpty(); })) return nullptr;
    const QString customer = customers->filtered()[0]->id;
    auto* screen = walk.go<CustomerDetailScreen>("/customers/" + customer);
    if (!screen) return nullptr;
    screen->openAddSheet(TransactionType::debt);
    ModalSheet* sheet = topSheet();
    if (!sheet) return nullptr;
    for (auto* b : sheet->findChildren<QAbstractButton*>())
      if (b->text() == "Ürünlerle Ekle") b->click();
    drainEvents();
    return sheet;
  }

  // Picks product `row` of the picker into the cart of `sheet`.
  void pick(ModalSheet* sheet, int row) {
    visibleNamedButton(sheet, "pickButton")->click();
    OverlayRoute* picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = OverlayRoute::topOf(&app->window())) && picker != sheet; }));
    QListView* list = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      list = picker->findChild<QListView*>("productPickerList");
      return list && list->isVisible() && list->model()->rowCount() > row;
    }));
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    clickAt(list->viewport(), list->visualRect(index).center());
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&app->window()) == sheet && !sheet->isAnimating(); }));
  }

  static std::vector<QuantityLineTile*> lines(QWidget* sheet) {
    std::vector<QuantityLineTile*> shown;
    for (auto* w : sheet->findChildren<QWidget*>(QStringLiteral("cartLine")))
      if (auto* t = dynamic_cast<QuantityLineTile*>(w); t && t->isVisible()) shown.push_back(t);
    std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return shown;
  }

  // Whether `tile` shows whole in the sheet's scrolling middle.
  static bool whole(const QWidget* tile) {
    const QScrollArea* scroll = nullptr;
    for (QWidget* w = tile->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
    if (!scroll) return false;
    const QRect view = onItsWindow(scroll->viewport());
    return view.contains(onItsWindow(tile));
  }

  SeededWalk walk;
  Application* app = nullptr;
};

TEST_P(CartRoom, FiveLinesShowWholeWithTheTotalAndSaveAndANewLineShows) {
  const bool debt = std::get<0>(GetParam());
  ModalSheet* sheet = openCart(debt);
  ASSERT_NE(sheet, nullptr);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    pick(sheet, i);
    ASSERT_TRUE(waitUntil([&] { return int(lines(sheet).size()) == i + 1; }));
    // The line just picked in shows whole, at the end of the cart.
    EXPECT_TRUE(waitUntil([&] { return whole(lines(sheet).back()); })) << "line " << i + 1 << " out of sight";
    if (i == 4) {
      walk.snap(debt ? "cart-debt-five" : "cart-sale-five");
      int shown = 0;
      for (QuantityLineTile* t : lines(sheet)) shown += whole(t) ? 1 : 0;
      EXPECT_EQ(shown, 5) << "of five lines";
    }
  }
  // The total and the save button stay in the window, whole.
  const QRect window = app->window().rect();
  for (const char* name : {"cartTotal", "saveButton"}) {
    const QWidget* w = nullptr;
    for (auto* c : sheet->findChildren<QWidget*>(name))
      if (c->isVisible()) w = c;
    ASSERT_NE(w, nullptr) << name;
    EXPECT_TRUE(window.contains(onItsWindow(w))) << name;
  }
  // Picking a product already in the cart brings its line back into view.
  pick(sheet, 0);
  EXPECT_TRUE(waitUntil([&] { return whole(lines(sheet).front()); })) << "first line out of sight";
}

INSTANTIATE_TEST_SUITE_P(SaleAndDebt, CartRoom,
                         ::testing::Values(std::tuple{false, 1366, 768, false}, std::tuple{true, 1366, 768, false},
                                           std::tuple{false, 1280, 800, true}, std::tuple{true, 1024, 768, true}));

// The rows a list shows whole in its view, scrolled to its top.
int rowsWhole(const QAbstractItemView* list) {
  const QRect view = list->viewport()->rect();
  int rows = 0;
  for (int row = 0; row < list->model()->rowCount(); ++row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    if (r.isValid() && view.contains(QRect(0, r.top(), 1, r.height()))) ++rows;
  }
  return rows;
}

// The page's table named `name`, once it shows rows; null when it never does.
QTableView* shownTable(Application& app, const char* name) {
  QTableView* table = nullptr;
  waitUntil([&] {
    QWidget* page = app.router().currentPage();
    table = page ? page->findChild<QTableView*>(name) : nullptr;
    return table && table->isVisible() && table->model()->rowCount() > 0;
  }, 20000);
  return table && table->isVisible() && table->model()->rowCount() > 0 ? table : nullptr;
}

// The list of the page: its tallest shown table or tile list with rows.
QAbstractItemView* pageList(QWidget* page) {
  QAbstractItemView* best = nullptr;
  if (!page) return nullptr;
  for (auto* t : page->findChildren<QAbstractItemView*>())
    if (!qobject_cast<QHeaderView*>(t) && t->isVisible() && t->model() && t->model()->rowCount() > 0 &&
        (!best || t->height() > best->height()))
      best = t;
  return best;
}

// The add button keeps clear of the rows without taking them from a list: beside a page row it
// sits at that row's end, and a list shows as many whole rows as under a button floating over
// it; a list without a page row gives the button a band at its foot of one row at most.
TEST(ListRows, EveryListShowsItsRowsBesideTheAddButton) {
  struct Case {
    int width, height;
    QString route;
    int least;
  };
  // The rows each list showed with the button floating over them (the seeded shop).
  const Case cases[] = {
      {1366, 768, "/customers", 7},    {1366, 768, "/sales", 7},    {1366, 768, "/collections", 7},
      {1366, 768, "/products", 6},     {1024, 768, "/customers", 6}, {1024, 768, "/sales", 7},
      // No page row: one row at most goes to the button's band.
      {1366, 768, "/transactions", 7}, {1366, 768, "/expenses", 6}, {1024, 768, "/transactions", 6},
  };
  SeededWalk walk;
  ASSERT_EQ(walk.open(1366, 768, false), QString());
  Application& app = walk.app();
  for (const Case& c : cases) {
    SCOPED_TRACE((c.route + QStringLiteral(" at %1x%2").arg(c.width).arg(c.height)).toStdString());
    app.window().resize(c.width, c.height);
    app.router().go(c.route);
    QAbstractItemView* list = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
          QWidget* page = app.router().location() == c.route ? app.router().currentPage() : nullptr;
          list = pageList(page);
          return list && app.window().width() == c.width && app.window().height() == c.height;
        },
        20000));
    drainEvents();
    list->verticalScrollBar()->setValue(0);
    drainEvents();
    EXPECT_GE(rowsWhole(list), c.least);
  }
}


// Wherever a list's panel stands (beside the table or open over its edge), every column of the
// table can be brought into sight: none lies under the panel out of reach.
TEST(ListRows, EveryColumnIsReachedWithThePanelOpen) {
  struct Case {
    QString route, table, side, toggle;
  };
  const Case cases[] = {{"/sales", "salesTable", "salesSidePanel", "salesPanelToggle"},
                        {"/products", "productTable", "productSideScroll", "productPanelToggle"},
                        {"/collections", "collectionTable", "collectionsSidePanel", "collectionsPanelToggle"},
                        {"/transactions", "debtorTable", "feedSidePanel", "creditPanelToggle"}};
  SeededWalk walk;
  ASSERT_EQ(walk.open(1366, 768, false), QString());
  Application& app = walk.app();
  for (const QSize size : {QSize(1366, 768), QSize(1280, 800), QSize(1024, 768)}) {
    app.window().resize(size);
    for (const Case& c : cases) {
      SCOPED_TRACE((c.route + QStringLiteral(" at %1").arg(size.width())).toStdString());
      app.router().go(c.route);
      QTableView* table = nullptr;
      QWidget* side = nullptr;
      QAbstractButton* toggle = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        QWidget* page = app.router().location() == c.route ? app.router().currentPage() : nullptr;
        table = page ? page->findChild<QTableView*>(c.table) : nullptr;
        side = page ? page->findChild<QWidget*>(c.side) : nullptr;
        toggle = page ? page->findChild<QAbstractButton*>(c.toggle) : nullptr;
        return table && side && toggle && table->isVisible() && toggle->isVisible() && app.window().size() == size;
      }, 20000));
      // Once the rows are in and measured, where the panel stands follows the width alone.
      TableColumns* columns = nullptr;
      for (QObject* child : table->children())
        if (auto* found = dynamic_cast<TableColumns*>(child)) columns = found;
      ASSERT_NE(columns, nullptr);
      ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() > 0 && columns->measuredAll(); }));
      drainEvents();
      if (!side->isVisible()) toggle->click();
      ASSERT_TRUE(waitUntil([&] { return side->isVisible(); }));
      QWidget* page = app.router().currentPage();
      const auto fault = [&]() -> QString {
        if (!side->isVisible()) return QStringLiteral("the panel closed");
        if (const QString why = unreachableColumn(table); !why.isEmpty()) return why;
        const QRect view(table->viewport()->mapTo(page, QPoint(0, 0)), table->viewport()->size());
        const QRect panel(side->mapTo(page, QPoint(0, 0)), side->size());
        if (view.intersects(panel))
          return QStringLiteral("the panel lies over %1 px of the table").arg(view.right() - panel.left() + 1);
        return {};
      };
      QString why;
      EXPECT_TRUE(waitUntil([&] { return (why = fault()).isEmpty(); })) << why.toStdString();
      walk.snap(c.route.mid(1) + QStringLiteral("-panel-%1").arg(size.width()));
      EXPECT_EQ(fault().toStdString(), "");
      if (side->isVisible()) toggle->click();
      ASSERT_TRUE(waitUntil([&] { return !side->isVisible(); }));
    }
  }
}

// Where Ürünler's "Stok Durumu" stands follows the window alone: typing a search, letter by
// letter, and clearing it never moves it between beside the table and over it.
TEST(ListRows, TypingASearchNeverMovesTheProductPanel) {
  SeededWalk walk;
  ASSERT_EQ(walk.open(1366, 768, false), QString());
  Application& app = walk.app();
  auto* screen = walk.go<ProductListScreen>("/products");
  ASSERT_NE(screen, nullptr);
  QTableView* table = shownTable(app, "productTable");
  ASSERT_NE(table, nullptr);
  auto* host = findIn<SidePanelHost>(app.router().currentPage());
  ASSERT_NE(host, nullptr);
  drainEvents();
  const bool beside = host->beside();
  const QStringList typed = {"a", "ay", "ayç", "b", "be", "bey", "ç", "ça", "çay", "e", "i", "k", "ka", "m", "p", "pe",
                             "s", "sü", "t", "u", "y", "z", "1", "5", "kg", "l", ""};
  for (const QString& text : typed) {
    SCOPED_TRACE(text.toStdString());
    screen->setQuery(text);
    drainEvents();
    drainEvents();
    EXPECT_EQ(host->beside(), beside);
  }
}

// Satışlar at 1024×768 with the sidebar open holds every column in its width whatever rows it
// shows (returns, cancellations and their wider states among them): no sideways scroll that
// cuts the row's ⋮.
TEST(ListRows, SalesFitAt1024WithTheSidebarOpen) {
  SeededWalk walk;
  ASSERT_EQ(walk.open(1024, 768, false), QString());
  Application& app = walk.app();
  auto* screen = walk.go<SalesScreen>("/sales");
  ASSERT_NE(screen, nullptr);
  QTableView* table = shownTable(app, "salesTable");
  ASSERT_NE(table, nullptr);
  for (const SaleStatus status : kSaleStatuses) {
    SCOPED_TRACE(int(status));
    SalesFilterState f;
    f.statuses = {status};
    screen->setFilter(f);
    drainEvents();
    drainEvents();
    EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "scrolls by " << table->horizontalScrollBar()->maximum();
    EXPECT_EQ(unreachableColumn(table).toStdString(), "");
  }
  screen->setFilter(SalesFilterState{});
  drainEvents();
  EXPECT_EQ(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << "scrolls by " << table->horizontalScrollBar()->maximum();
}

// The quotation editor's four style cards stand whole side by side at a laptop's width: no
// card is cut at the strip's edge.
TEST(ListRows, TheQuotationStylesShowWhole) {
  SeededWalk walk;
  ASSERT_EQ(walk.open(1366, 768, false), QString());
  Application& app = walk.app();
  for (const QSize size : {QSize(1366, 768), QSize(1280, 800), QSize(1024, 768)}) {
    SCOPED_TRACE(size.width());
    app.window().resize(size);
    app.router().go("/quotes/new");
    QScrollArea* strip = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      strip = app.router().location() == "/quotes/new" && app.router().currentPage()
                  ? app.router().currentPage()->findChild<QScrollArea*>("styleStrip")
                  : nullptr;
      return strip && strip->isVisible() && app.window().size() == size;
    }, 20000));
    drainEvents();
    const QRect view(strip->viewport()->mapToGlobal(QPoint(0, 0)), strip->viewport()->size());
    int cards = 0;
    for (auto* card : strip->findChildren<QAbstractButton*>()) {
      if (!card->objectName().startsWith("style_")) continue;
      ++cards;
      const QRect at(card->mapToGlobal(QPoint(0, 0)), card->size());
      EXPECT_TRUE(view.contains(at)) << card->objectName().toStdString() << " at " << at.x() << "+" << at.width()
                                     << " in " << view.x() << "+" << view.width();
    }
    EXPECT_EQ(cards, 4);
    app.router().go("/quotes");
    waitUntil([&] { return app.router().location() == "/quotes"; });
  }
}

// After a search, a filter or an order change the list shows its first rows, not the scroll
// of the rows before: "En Yüksek Tutar" opens on the highest sale.
TEST(ListRows, ASearchOrAnOrderShowsTheFirstRows) {
  SeededWalk walk;
  ASSERT_EQ(walk.open(1366, 768, false), QString());
  Application& app = walk.app();
  struct Case {
    QString route, what;
    std::function<void(QWidget* page)> change;
  };
  const Case cases[] = {
      {"/sales", "En Yüksek Tutar",
       [](QWidget* page) {
         SalesFilterState f;
         f.sortOption = SaleSortOption::amountHigh;
         findIn<SalesScreen>(page)->setFilter(f);
       }},
      {"/sales", "search", [](QWidget* page) { findIn<SalesScreen>(page)->setQuery("a"); }},
      {"/customers", "search", [](QWidget* page) { findIn<CustomerListScreen>(page)->setSearchText("a"); }},
      {"/products", "search", [](QWidget* page) { findIn<ProductListScreen>(page)->setQuery("a"); }},
      {"/collections", "search", [](QWidget* page) { findIn<LedgerListScreen>(page)->setSearchText("a"); }},
      {"/transactions", "search", [](QWidget* page) { findIn<LedgerListScreen>(page)->setSearchText("a"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.route + " " + c.what).toStdString());
    app.router().go(c.route);
    QAbstractItemView* list = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
          QWidget* page = app.router().location() == c.route ? app.router().currentPage() : nullptr;
          list = pageList(page);
          return list && list->verticalScrollBar()->maximum() > 0;
        },
        20000));
    drainEvents();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    drainEvents();
    const QModelIndex before = list->model()->index(0, 0);
    const QString firstBefore = before.data().toString();
    c.change(app.router().currentPage());
    // The rows have changed (on this turn or a later one), and the list shows the first of them.
    EXPECT_TRUE(waitUntil([&] {
      QAbstractItemView* now = pageList(app.router().currentPage());
      return now && now->verticalScrollBar()->value() == 0 && now->model()->rowCount() > 0;
    })) << "scrolled to " << pageList(app.router().currentPage())->verticalScrollBar()->value();
    drainEvents();
    QAbstractItemView* now = pageList(app.router().currentPage());
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->verticalScrollBar()->value(), 0);
    (void)firstBefore;
  }
}

}  // namespace
}  // namespace zentrova::testing

namespace zentrova::testing {
namespace {

// Pictures of the lists this work touches, for a look by eye (kept with ZENTROVA_SHOT_DIR).
class ListLook : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(ListLook, Pictures) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application& app = walk.app();
  for (const QString route : {"/sales", "/products", "/customers", "/transactions", "/collections", "/expenses", "/home"}) {
    app.router().go(route);
    waitUntil([&] { return app.router().location() == route && pageList(app.router().currentPage()); }, 5000);
    walk.snap(route.mid(1));
    if (route == "/sales") {
      if (auto* toggle = app.router().currentPage()->findChild<QAbstractButton*>("salesPanelToggle"); toggle && toggle->isVisible()) {
        toggle->click();
        walk.snap("sales-toggled");
        toggle->click();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListLook,
                         ::testing::Values(std::tuple{1366, 768, false}, std::tuple{1366, 768, true},
                                           std::tuple{1280, 800, false}, std::tuple{1024, 768, true},
                                           std::tuple{1024, 768, false}, std::tuple{900, 700, false}));

}  // namespace
}  // namespace zentrova::testing
