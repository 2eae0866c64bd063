#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QHeaderView>
#include <QTableView>
#include <cstdio>

#include "core/lists/floating_add_button.h"
#include "core/lists/side_panel_host.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "seeded_walk.h"
#include "table_reach.h"

namespace zentrova::testing {
namespace {

// One list: its route, its table (none for tiles), its side panel and that panel's header button.
struct ListCase {
  const char* route;
  const char* table;
  const char* side;
  const char* toggle;
};

const ListCase kLists[] = {
    {"/customers", "customerTable", "customerSidePanel", ""},
    {"/transactions", "debtorTable", "feedSidePanel", "creditPanelToggle"},
    {"/collections", "collectionTable", "collectionsSidePanel", "collectionsPanelToggle"},
    {"/products", "productTable", "productSideScroll", "productPanelToggle"},
    {"/sales", "salesTable", "salesSidePanel", "salesPanelToggle"},
    {"/expenses", "", "", ""},
    {"/quotes", "", "", ""},
};

// Every list on a seeded shop at the windows shops have, sidebar open and collapsed: at every
// wide width every column shows, whole in the table's width or reached by scrolling sideways,
// a row's actions are on screen and a click on them moves nothing sideways, the list runs
// under the add button and its last row scrolls up clear of it, and the side panel stands
// beside the table or its header button is there (and closes it beside the table too). Prints, per list,
// the columns shown, whether the table scrolls sideways, the rows in view and where the panel is; with
// ZENTROVA_SHOT_DIR (and a large shop in ZENTROVA_SEED_DIR) keeps pictures of each, light and
// dark, the panel closed and opened:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots app_tests --gtest_filter=Sizes/ListPanelsWalk.*
class ListPanelsWalk : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(ListPanelsWalk, EveryColumnAndPanelAtEveryWideWidth) {
  const auto [width, height] = GetParam();
  for (const bool dark : {false, true}) {
    if (dark && shotDirectory().isEmpty()) continue;  // the same layout: pictures only
    SeededWalk walk;
    ASSERT_EQ(walk.open(width, height, dark), QString());
    QWidget* sidebar = need<QWidget>(&walk.app().window(), "shellSidebar");
    ASSERT_NE(sidebar, nullptr);
    for (const bool collapsed : {false, true}) {
      if (collapsed) {
        QAbstractButton* toggle = nullptr;
        for (auto* b : sidebar->findChildren<QAbstractButton*>())
          if (b->toolTip() == QStringLiteral("Menüyü daralt")) toggle = b;
        ASSERT_NE(toggle, nullptr);
        toggle->click();
        ASSERT_TRUE(waitUntil([&] { return sidebar->width() == 76; }));
      }
      const QString bar = collapsed ? QStringLiteral("collapsed") : QStringLiteral("open");
      for (const ListCase& list : kLists) {
        const QString route = QString::fromLatin1(list.route);
        SCOPED_TRACE((route + " " + bar).toStdString());
        walk.app().router().go(route);
        ASSERT_TRUE(waitUntil([&] { return walk.app().router().location() == route; }));
        QWidget* page = walk.app().router().currentPage();
        const QString name = QStringLiteral("%1-%2").arg(route.mid(1), bar);
        if (!*list.table) {
          walk.snap(name, 1200);
          continue;
        }
        QTableView* table = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
              table = page->findChild<QTableView*>(QString::fromLatin1(list.table));
              return table && table->isVisible() && table->model()->rowCount() > 0;
            },
            20000));
        if (auto* customers = findIn<CustomerListScreen>(page)) customers->focusCustomer(customers->filtered()[0]->id);
        drainEvents();
        auto* host = findIn<SidePanelHost>(page);
        QWidget* side = need<QWidget>(page, QString::fromLatin1(list.side));
        auto* toggle = *list.toggle ? page->findChild<QAbstractButton*>(QString::fromLatin1(list.toggle)) : nullptr;
        ASSERT_NE(side, nullptr);
        ASSERT_NE(host, nullptr);
        const auto shownColumns = [&] {
          QStringList shown;
          for (int c = 0; c < table->model()->columnCount(); ++c) {
            const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
            if (!title.isEmpty() && !table->isColumnHidden(c)) shown << title;
          }
          return shown;
        };
        const auto hidden = [&] {
          QStringList gone;
          for (int c = 0; c < table->model()->columnCount(); ++c)
            if (table->isColumnHidden(c)) gone << table->model()->headerData(c, Qt::Horizontal).toString();
          return gone;
        };
        // Scrolled sideways, the last column comes whole into view.
        const auto sideways = [&] { return table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; };
        EXPECT_TRUE(waitUntil([&] {
          if (!unreachableColumn(table).isEmpty()) return false;
          // The table scrolls only while its panel does not stand beside it.
          if (sideways() && side->isVisible() && host->beside()) return false;
          // Beside the table, or one click away.
          if (toggle) return (side->isVisible() && host->beside()) || toggle->isVisible();
          return side->isVisible();
        })) << unreachableColumn(table).toStdString();
        // A row's actions (its last column) are on screen without scrolling sideways, and a
        // click on them does not move the table; where the table cannot hold its columns (the
        // sidebar open below ~1000 px) they open where the row is, from a right click.
        const int last = table->model()->columnCount() - 1;
        const auto actionsOnScreen = [&] {
          return table->columnViewportPosition(last) + table->columnWidth(last) <= table->viewport()->width();
        };
        if (!sideways()) {
          EXPECT_TRUE(waitUntil(actionsOnScreen)) << table->columnViewportPosition(last) + table->columnWidth(last)
                                                  << " > " << table->viewport()->width();
        } else {
          const QPoint at(table->viewport()->width() / 3, table->visualRect(table->model()->index(0, 0)).center().y());
          QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
          QApplication::sendEvent(table->viewport(), &rightClick);
          QMenu* menu = nullptr;
          EXPECT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
          if (menu) {
            EXPECT_FALSE(menu->actions().isEmpty());
            menu->hide();
            EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
          }
        }
        // What a click on the cell does: it becomes current and is scrolled into view.
        table->setCurrentIndex(table->model()->index(0, last));
        table->scrollTo(table->model()->index(0, last));
        drainEvents();
        if (!sideways()) {
          EXPECT_EQ(table->horizontalHeader()->offset(), 0);
        }
        // The list ends above the add button, and its last row scrolls whole into it.
        if (FloatingAddButton* add = findIn<FloatingAddButton>(page); add && add->isVisible()) {
          const QRect pill = add->pillGeometry();
          QScrollBar* rows = table->verticalScrollBar();
          rows->setValue(rows->maximum());
          const QRect lastRow = table->visualRect(table->model()->index(table->model()->rowCount() - 1, 0));
          const int rowBottom = table->viewport()->mapTo(page, lastRow.bottomLeft()).y();
          // The table's own bottom: a sideways scroll bar, when there is one, lies under the rows.
          const int viewBottom = table->mapTo(page, QPoint(0, table->height())).y();
          const bool under = table->viewport()->mapTo(page, QPoint(table->viewport()->width(), 0)).x() > pill.left();
          if (under) {
            EXPECT_LT(rowBottom, pill.top());
            EXPECT_LE(viewBottom, pill.top());
          }
          EXPECT_LE(rowBottom, table->viewport()->mapTo(page, QPoint(0, table->viewport()->height())).y());
          rows->setValue(0);
        }
        walk.snap(name, 1200);
        QString place = host->beside() ? QStringLiteral("beside") : QStringLiteral("over the list");
        if (toggle && toggle->isVisible()) {
          const bool shown = side->isVisible();
          if (!shown) place = QStringLiteral("header button \"") + toggle->text() + "\"";
          else place += QStringLiteral(" (button closes)");
          toggle->click();
          EXPECT_TRUE(waitUntil([&] { return side->isVisible() != shown; }));
          walk.snap(name + (shown ? "-closed" : "-panel"), 900);
          toggle->click();
          EXPECT_TRUE(waitUntil([&] { return side->isVisible() == shown; }));
        }
        int rows = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row)
          if (table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0)))) ++rows;
        if (!dark)
          std::printf("LISTS %dx%d sidebar %s %s | %s | %s | %d of %d rows in view | panel %s%s\n", width, height, qPrintable(bar),
                      qPrintable(route), hidden().isEmpty() ? "all" : qPrintable(shownColumns().join(", ")),
                      sideways() ? "scrolls sideways" : "fits", rows, table->model()->rowCount(), qPrintable(place),
                      hidden().isEmpty() ? "" : qPrintable(" | hidden: " + hidden().join(", ")));
        if (auto* customers = findIn<CustomerListScreen>(page)) customers->clearFocus();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListPanelsWalk,
                         ::testing::Values(std::make_tuple(940, 700), std::make_tuple(1024, 768), std::make_tuple(1280, 800), std::make_tuple(1366, 768),
                                           std::make_tuple(1440, 900), std::make_tuple(1920, 1080)));

}  // namespace
}  // namespace zentrova::testing
