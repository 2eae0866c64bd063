#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>
#include <functional>
#include <vector>

#include "seeded_walk.h"

// What QTest drives a window's mouse through: the press goes the way a real one does.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace zentrova::testing {
namespace {

// A list with a row menu: its route, its table and where a row's ⋮ lies in the row's last cell.
struct RowMenuList {
  const char* route;
  const char* table;
  std::function<QPoint(const QRect& cell)> dots;
};

const RowMenuList kRowMenuLists[] = {
    {"/customers", "customerTable", [](const QRect& c) { return c.center(); }},
    {"/products", "productTable", [](const QRect& c) { return QPoint(c.left() + 56, c.center().y()); }},
    {"/sales", "salesTable", [](const QRect& c) { return QPoint(c.left() + 59, c.center().y()); }},
    {"/transactions", "debtorTable", [](const QRect& c) { return QPoint(c.right() - 26, c.center().y()); }},
    {"/collections", "collectionTable", [](const QRect& c) { return QPoint(c.left() + 56, c.center().y()); }},
};

// What the user sees of a table: where each column and the rows' view stand in the window, how
// far it is scrolled, and its picture with one row's band (the row the keyboard is on) left out.
struct TableLook {
  QString columns;
  QImage picture;
};

TableLook lookOf(QTableView* table, int row) {
  QWidget* window = table->window();
  const QHeaderView* header = table->horizontalHeader();
  QString columns = QStringLiteral("view %1,%2 %3x%4, scrolled %5, vertical bar %6;")
                        .arg(table->viewport()->mapTo(window, QPoint(0, 0)).x())
                        .arg(table->viewport()->mapTo(window, QPoint(0, 0)).y())
                        .arg(table->viewport()->width())
                        .arg(table->viewport()->height())
                        .arg(table->horizontalScrollBar()->value())
                        .arg(table->verticalScrollBar()->isVisible());
  for (int c = 0; c < table->model()->columnCount(); ++c)
    if (!table->isColumnHidden(c))
      columns += QStringLiteral(" %1 at %2").arg(header->sectionSize(c)).arg(
          header->viewport()->mapTo(window, QPoint(header->sectionViewportPosition(c), 0)).x());
  const QRect onWindow(table->mapTo(window, QPoint(0, 0)), table->size());
  QImage picture = window->grab(onWindow).toImage().convertToFormat(QImage::Format_RGB32);
  const QRect band = table->visualRect(table->model()->index(row, 0));
  const int top = table->viewport()->mapTo(table, QPoint(0, band.top())).y() - 1;
  for (int y = std::max(0, top); y <= std::min(picture.height() - 1, top + band.height() + 1); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, 0);
  return {columns, picture};
}

// Where two pictures of a table differ: none, or how many pixels and the first of them.
QString pictureChange(const QImage& before, const QImage& now) {
  if (before.size() != now.size()) return QStringLiteral("the table's size changed");
  int changed = 0;
  QPoint first;
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x)
      if (now.pixel(x, y) != before.pixel(x, y) && changed++ == 0) first = QPoint(x, y);
  if (changed == 0) return {};
  return QStringLiteral("%1 pixels, the first at %2,%3 of the table").arg(changed).arg(first.x()).arg(first.y());
}

void mouseOnTable(QTableView* table, const QPoint& at, QEvent::Type type, Qt::MouseButtons state) {
  static int time = 500000;
  time += 500;  // never a double click
  QWidget* window = table->window();
  const QPoint global = table->viewport()->mapToGlobal(at);
  if (type == QEvent::MouseMove) QCursor::setPos(global);
  qt_handleMouseEvent(window->windowHandle(), table->viewport()->mapTo(window, at), global, state,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, type, Qt::NoModifier, time);
}

QMenu* openRowMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// On every wide list, at the windows shops have, a click on a row's ⋮ (the first row, and the
// last whole one in view) moves no column and changes nothing of the table outside that row:
// not while its menu is open, nor once Escape has closed it (the keyboard is back on the row,
// which its outline shows).
class RowMenuWalk : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(RowMenuWalk, NothingMovesWhenARowsMenuOpensAndCloses) {
  const auto [width, height] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, false), QString());
  Application& app = walk.app();
  for (const RowMenuList& list : kRowMenuLists) {
    const QString route = QString::fromLatin1(list.route);
    SCOPED_TRACE(route.toStdString());
    app.router().go(route);
    QTableView* table = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
          QWidget* page = app.router().location() == route ? app.router().currentPage() : nullptr;
          table = page ? page->findChild<QTableView*>(QString::fromLatin1(list.table)) : nullptr;
          return table && table->isVisible() && table->model()->rowCount() > 0;
        },
        20000));
    drainEvents();
    const int last = table->horizontalHeader()->logicalIndex(table->model()->columnCount() - 1);
    int bottom = 0;  // the last row whole in view
    for (int row = 0; row < table->model()->rowCount(); ++row)
      if (table->visualRect(table->model()->index(row, last)).bottom() < table->viewport()->height()) bottom = row;
    for (const int row : {0, bottom}) {
      SCOPED_TRACE("row " + std::to_string(row));
      const QPoint dots = list.dots(table->visualRect(table->model()->index(row, last)));
      ASSERT_TRUE(table->viewport()->rect().contains(dots));
      // The list as the click leaves it: the pointer on the ⋮, the list holding the focus on that row.
      mouseOnTable(table, dots, QEvent::MouseMove, Qt::NoButton);
      table->setFocus(Qt::MouseFocusReason);
      table->setCurrentIndex(table->model()->index(row, last));
      drainEvents();
      const TableLook before = lookOf(table, row);

      mouseOnTable(table, dots, QEvent::MouseButtonPress, Qt::LeftButton);
      mouseOnTable(table, dots, QEvent::MouseButtonRelease, Qt::NoButton);
      QMenu* menu = nullptr;
      ASSERT_TRUE(waitUntil([&] { return (menu = openRowMenu()) && menu->isVisible(); }));
      drainEvents();
      const TableLook open = lookOf(table, row);
      EXPECT_EQ(open.columns.toStdString(), before.columns.toStdString()) << "while the menu is open";
      EXPECT_EQ(pictureChange(before.picture, open.picture).toStdString(), "") << "while the menu is open";

      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(menu, &escape);
      ASSERT_TRUE(waitUntil([] { return openRowMenu() == nullptr; }));
      drainEvents();
      EXPECT_EQ(QApplication::focusWidget(), table) << "the keyboard goes back to the list";
      const QWidget* outline = table->viewport()->findChild<QWidget*>("rowKeysMarker");
      EXPECT_TRUE(outline && outline->isVisible() &&
                  outline->geometry().top() == table->visualRect(table->model()->index(row, 0)).top())
          << "the row the keyboard is on is outlined";
      const TableLook closed = lookOf(table, row);
      EXPECT_EQ(closed.columns.toStdString(), before.columns.toStdString()) << "once the menu is closed";
      EXPECT_EQ(pictureChange(before.picture, closed.picture).toStdString(), "") << "once the menu is closed";
      walk.snap("row-menu-" + route.mid(1) + "-row-" + QString::number(row), 300);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, RowMenuWalk,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1280, 800}, std::pair{1366, 768},
                                           std::pair{1920, 1080}));

}  // namespace
}  // namespace zentrova::testing
