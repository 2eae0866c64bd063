#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <tuple>

#include "core/lists/floating_add_button.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// The add button of the page on screen, when it shows.
FloatingAddButton* shownAddButton(QWidget* page) {
  if (!page) return nullptr;
  for (auto* b : page->findChildren<QAbstractButton*>())
    if (auto* add = dynamic_cast<FloatingAddButton*>(b); add && add->isVisible()) return add;
  return nullptr;
}

// The page's list: its tallest shown table or tile list with rows.
QAbstractItemView* shownList(QWidget* page) {
  QAbstractItemView* best = nullptr;
  if (!page) return nullptr;
  for (auto* t : page->findChildren<QAbstractItemView*>())
    if (!qobject_cast<QHeaderView*>(t) && t->isVisible() && t->model() && t->model()->rowCount() > 0 &&
        (!best || t->height() > best->height()))
      best = t;
  return best;
}

// The first cell of `table` that shows under `add`'s pill (its part inside the table's view),
// as "row r, column c"; empty when none does.
QString cellUnderButton(QAbstractItemView* table, const FloatingAddButton* add) {
  const QWidget* page = add->parentWidget();
  const QRect pill = add->pillGeometry();
  const QRect viewport(table->viewport()->mapTo(page, QPoint(0, 0)), table->viewport()->size());
  const int rows = table->model()->rowCount();
  auto* grid = qobject_cast<QTableView*>(table);
  for (int row = 0; row < rows; ++row) {
    if (grid && grid->isRowHidden(row)) continue;
    for (int column = 0; column < table->model()->columnCount(); ++column) {
      if (grid && grid->isColumnHidden(column)) continue;
      const QRect cell = table->visualRect(table->model()->index(row, column)).translated(viewport.topLeft());
      if (cell.intersected(viewport).intersects(pill))
        return QStringLiteral("row %1, column \"%2\" at %3..%4 under the button at %5..%6")
            .arg(row)
            .arg(table->model()->headerData(column, Qt::Horizontal).toString())
            .arg(cell.top())
            .arg(cell.bottom())
            .arg(pill.top())
            .arg(pill.bottom());
    }
  }
  return {};
}

// At every wide window, on every list with an add button, no row's cell (its actions and
// amounts among them) lies under the button at the top of the list, in its middle or at its
// end: the list's view ends above the button, and its last row scrolls into that view.
class AddButtonClearWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(AddButtonClearWalk, NoRowUnderTheAddButton) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application& app = walk.app();
  for (const QString route : {"/customers", "/transactions", "/collections", "/products", "/sales", "/expenses", "/quotes"}) {
    SCOPED_TRACE(route.toStdString());
    app.router().go(route);
    QAbstractItemView* table = nullptr;
    FloatingAddButton* add = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
          QWidget* page = app.router().location() == route ? app.router().currentPage() : nullptr;
          table = shownList(page);
          add = shownAddButton(page);
          return table && add;
        },
        20000))
        << "no list with an add button";
    drainEvents();
    QScrollBar* bar = table->verticalScrollBar();
    for (const double at : {0.0, 0.5, 1.0}) {
      bar->setValue(static_cast<int>(bar->maximum() * at));
      drainEvents();
      EXPECT_EQ(cellUnderButton(table, add).toStdString(), "") << "scrolled to " << at;
    }
    // The last row can be brought whole into the view.
    bar->setValue(bar->maximum());
    const int last = table->model()->rowCount() - 1;
    EXPECT_LE(table->visualRect(table->model()->index(last, 0)).bottom(), table->viewport()->height());
    walk.snap("add-button-" + route.mid(1), 300);
    bar->setValue(0);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, AddButtonClearWalk,
                         ::testing::Values(std::tuple{900, 700, true}, std::tuple{1024, 768, false},
                                           std::tuple{1280, 800, true}, std::tuple{1366, 768, false},
                                           std::tuple{1920, 1080, true}));

}  // namespace
}  // namespace zentrova::testing
