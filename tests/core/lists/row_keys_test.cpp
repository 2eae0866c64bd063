/*
 * Checks installRowKeys and TileListView from the keyboard. Each test builds a window holding a
 * line edit, a list view over a three-by-three model and a second line edit. It then tabs in from
 * the first edit and sends keys, recording which RowKeyActions callback fired, and with which row,
 * in heard. build must run before any key press, because it shows and activates the window and
 * waits for focus to settle. focus() reads the application's focus widget each time, so every key
 * press goes wherever focus has moved.
 */
#include "core/lists/row_keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QAbstractTableModel>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "core/lists/tile_list_view.h"
#include "core/widget_test_helpers.h"

namespace zentrova::testing {
namespace {

// Three rows of three cells, rebuilt whole as the list screens rebuild theirs.
class Rows : public QAbstractTableModel {
 public:
  // Only the root has rows and columns; a valid parent means a child index, which gets none, so
  // the table stays flat.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    // Each cell shows its row and column, e.g. row 1 column 2 reads 1/2; any other role returns an
    // empty QVariant.
    return role == Qt::DisplayRole ? QVariant(QString("%1/%2").arg(index.row()).arg(index.column())) : QVariant();
  }
  // A reset with nothing changed between begin and end, so views drop their current index as on a
  // real rebuild; the second test relies on this to check the keyboard's row survives it.
  void rebuild() {
    beginResetModel();
    endResetModel();
  }
};

// A field, a list and a field, in an active window.
class RowKeysTest : public ::testing::Test {
 protected:
  // Lays out before, view and after in one column so the Tab order runs through the view; actions
  // are installed only when given, leaving a view's own keys to be tested.
  template <typename View>
  View* build(std::optional<RowKeyActions> actions) {
    auto* column = new QVBoxLayout(&window);
    before = new QLineEdit(&window);
    auto* view = new View(&window);
    view->setModel(&model);
    if (actions) installRowKeys(view, std::move(*actions));
    after = new QLineEdit(&window);
    column->addWidget(before);
    column->addWidget(view);
    column->addWidget(after);
    window.resize(500, 400);
    window.show();
    window.activateWindow();
    // Focus requests take effect only in the active window, so activation is awaited before before
    // is focused.
    EXPECT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    before->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(waitUntil([&] { return before->hasFocus(); }));
    return view;
  }
  QWidget* focus() const { return QApplication::focusWidget(); }

  // Declared before window so it is destroyed after the window and the view, which hold a pointer
  // to it.
  Rows model;
  QWidget window;
  QLineEdit* before = nullptr;
  QLineEdit* after = nullptr;
  std::vector<QString> heard;
};

TEST_F(RowKeysTest, ATableIsOneTabStopWhoseKeysActOnTheCurrentRow) {
  RowKeyActions keys;
  keys.open = [&](int row) { heard.push_back(QString("open %1").arg(row)); };
  keys.toggle = [&](int row) { heard.push_back(QString("tick %1").arg(row)); };
  keys.remove = [&](int row) { heard.push_back(QString("remove %1").arg(row)); };
  keys.menu = [&](int row, const QPoint&) { heard.push_back(QString("menu %1").arg(row)); };
  auto* table = build<QTableView>(std::move(keys));

  // Tab from before lands on the table as a single stop.
  pressKey(focus(), Qt::Key_Tab);
  ASSERT_EQ(focus(), table);
  EXPECT_EQ(table->currentIndex().row(), 0) << "the keyboard comes in on the first row";
  // Down moves to row 1, so each action key that follows reports row 1.
  pressKey(focus(), Qt::Key_Down);
  pressKey(focus(), Qt::Key_Return);
  pressKey(focus(), Qt::Key_Space);
  pressKey(focus(), Qt::Key_Delete);
  pressKey(focus(), Qt::Key_Menu);
  EXPECT_EQ(heard, (std::vector<QString>{"open 1", "tick 1", "remove 1", "menu 1"}));

  // The keyboard's row is outlined while the table has the focus.
  auto* marker = need<QWidget>(table->viewport(), "rowKeysMarker");
  // need finds the viewport's child named rowKeysMarker; its top must match row 1's cells and its
  // width must reach the last column's right edge, so it spans the whole row.
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->isVisible());
  EXPECT_EQ(marker->geometry().top(), table->visualRect(model.index(1, 0)).top());
  EXPECT_GE(marker->width(), table->visualRect(model.index(1, 2)).right() - 1);

  // A second Tab goes to after rather than to the next cell, and the marker hides once the table
  // loses focus.
  pressKey(focus(), Qt::Key_Tab);
  EXPECT_EQ(focus(), after) << "Tab leaves the table instead of walking its cells";
  EXPECT_FALSE(marker->isVisible());
}

TEST_F(RowKeysTest, ARebuiltListKeepsTheKeyboardsPlace) {
  RowKeyActions keys;
  // Ticking rebuilds the rows, as the list screens do.
  keys.toggle = [&](int row) {
    heard.push_back(QString("tick %1").arg(row));
    // The model is reset inside the callback, while the key press is still being handled.
    model.rebuild();
  };
  auto* table = build<QTableView>(std::move(keys));
  pressKey(focus(), Qt::Key_Tab);
  pressKey(focus(), Qt::Key_Down);
  pressKey(focus(), Qt::Key_Down);
  pressKey(focus(), Qt::Key_Space);
  // After the reset the current row is still 2, and Up from there reaches row 1, so the place is
  // kept across each rebuild.
  EXPECT_EQ(table->currentIndex().row(), 2);
  pressKey(focus(), Qt::Key_Up);
  pressKey(focus(), Qt::Key_Space);
  EXPECT_EQ(heard, (std::vector<QString>{"tick 2", "tick 1"}));
}

TEST_F(RowKeysTest, TilesOpenWithEnterAndALeftOutKeyIsTheViews) {
  // No RowKeyActions are installed; Enter goes through the view's own open member, and End and Tab
  // are left to the view.
  auto* tiles = build<TileListView>(std::nullopt);
  tiles->open = [&](int row) { heard.push_back(QString("open %1").arg(row)); };
  pressKey(focus(), Qt::Key_Tab);
  ASSERT_EQ(focus(), tiles);
  // End moves to the last of the three rows, so Enter then opens row 2.
  pressKey(focus(), Qt::Key_End);
  pressKey(focus(), Qt::Key_Enter);
  EXPECT_EQ(heard, std::vector<QString>{"open 2"});
  pressKey(focus(), Qt::Key_Tab);
  EXPECT_EQ(focus(), after);
}

}  // namespace
}  // namespace zentrova::testing
