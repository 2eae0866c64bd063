/*
 * Widget tests for the mobile filter and search bar, the filter button with its count badge, and
 * the row of active-filter chips. Each fixture builds the widget in a window's vertical layout and
 * drains events before checking. It wires the operations to counters or lists, so a test can tell
 * what a widget reports apart from what it changes itself. The search bar tests cover setting the
 * query from the screen versus typing, the clear action, the search tint and folding. The chip
 * tests rebuild the row from inside a chip's own remove callback, as a screen would.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/lists/mobile_filter_bar.h"
#include "core/widget_test_helpers.h"

namespace zentrova {
namespace {

using testing::click;
using testing::drainEvents;
using testing::makeWindow;
using testing::waitUntil;

// Sends one key press per character with an unknown key code and the character as its text. The
// line edit inserts each one separately, so every character yields its own query report.
void typeText(QWidget* target, const QString& text) {
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(target, &press);
  }
}

class MobileFilterSearchBarTest : public ::testing::Test {
 protected:
  // The stretch under the bar keeps it at its own height, so a later test can see the height grow
  // when the search field unfolds.
  void make(bool searchOpen, const QString& query) {
    window = makeWindow(420, 300);
    auto* column = new QVBoxLayout(window.get());
    MobileFilterSearchBar::Operations ops;
    ops.onFilterTap = [this] { ++filterTaps; };
    ops.onSearchToggle = [this] { ++toggles; };
    ops.onQueryChanged = [this](const QString& q) { queries.push_back(q); };
    bar = new MobileFilterSearchBar(false, searchOpen, query, QStringLiteral("Müşteri adı veya cari kodu ara"), ops);
    column->addWidget(bar);
    column->addStretch(1);
    drainEvents();
  }
  std::unique_ptr<QWidget> window;
  MobileFilterSearchBar* bar = nullptr;
  int filterTaps = 0;
  int toggles = 0;
  std::vector<QString> queries;
};

TEST_F(MobileFilterSearchBarTest, TheScreensQueryReplacesADifferentTextAndLeavesAnEqualOneAlone) {
  make(true, QStringLiteral("ayşe"));
  QLineEdit* field = bar->searchField();
  // The caret is moved off the end so the equal-query step can show that setQuery left it in
  // place.
  field->setCursorPosition(1);

  struct Step {
    QString query;
    QString text;
    int caret;
  };
  const std::vector<Step> steps = {
      {QStringLiteral("ayşe"), QStringLiteral("ayşe"), 1},        // equal: caret untouched
      {QStringLiteral("ayşe yılmaz"), QStringLiteral("ayşe yılmaz"), 11},  // different: caret at the end
      {QString(), QString(), 0},                                   // cleared from a chip: empty, caret at start
  };
  // Steps run in order on the same field: "ayşe" over "ayşe" keeps caret 1, "ayşe yılmaz" replaces
  // it with the caret at 11, and an empty query empties the field with the caret at 0.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.query.toStdString());
    bar->setQuery(s.query);
    EXPECT_EQ(field->text(), s.text);
    EXPECT_EQ(field->cursorPosition(), s.caret);
  }
  // The screen's own changes are not echoed back as edits.
  EXPECT_TRUE(queries.empty());
}

TEST_F(MobileFilterSearchBarTest, EditsAndTheClearButtonReportTheQuery) {
  make(true, QString());
  QLineEdit* field = bar->searchField();
  // The clear action shows only while the field has text, as the later checks after typing and
  // after clearing confirm.
  EXPECT_FALSE(bar->clearAction()->isVisible());
  typeText(field, QStringLiteral("çö"));
  EXPECT_EQ(queries, (std::vector<QString>{QStringLiteral("ç"), QStringLiteral("çö")}));
  EXPECT_TRUE(bar->clearAction()->isVisible());
  bar->clearAction()->trigger();
  EXPECT_EQ(queries.back(), QString());
  EXPECT_TRUE(field->text().isEmpty());
  EXPECT_FALSE(bar->clearAction()->isVisible());
}

TEST_F(MobileFilterSearchBarTest, OnlyANonBlankQueryTintsTheSearchButton) {
  // Three spaces are not a search, so no tint, yet the clear action still appears because the text
  // is not empty.
  make(true, QStringLiteral("   "));
  EXPECT_FALSE(bar->searchHighlighted());
  EXPECT_TRUE(bar->clearAction()->isVisible());  // blanks can still be cleared
  bar->setQuery(QStringLiteral(" kalem "));
  EXPECT_TRUE(bar->searchHighlighted());
  // Folding the field keeps the query, and the tint with it.
  bar->setSearchOpen(false);
  // Polls instead of checking at once, so the fold may finish after setSearchOpen returns.
  EXPECT_TRUE(waitUntil([&] { return bar->searchArea()->isHidden(); }));
  EXPECT_EQ(bar->searchField()->text(), QStringLiteral(" kalem "));
  EXPECT_TRUE(bar->searchHighlighted());
}

TEST_F(MobileFilterSearchBarTest, TheSearchFieldUnfoldsWithTheFocusAndThePillsRunTheirOperations) {
  make(false, QString());
  EXPECT_TRUE(bar->searchArea()->isHidden());
  const int closedHeight = bar->height();
  // The window is activated first so the unfolding field can actually take keyboard focus.
  window->activateWindow();
  bar->setSearchOpen(true);
  // Open means the bar grew by at least the field's height over its folded height.
  EXPECT_TRUE(waitUntil([&] { return bar->height() >= closedHeight + bar->searchField()->height(); }));
  EXPECT_TRUE(bar->searchField()->hasFocus());
  click(bar->filterPill());
  click(bar->searchButton());
  EXPECT_EQ(filterTaps, 1);
  EXPECT_EQ(toggles, 1);
  // The bar only reports: opening is the screen's decision.
  EXPECT_TRUE(bar->searchOpen());
}

TEST(FilterButtonTest, ShowsABadgeOnlyWithActiveFilters) {
  auto window = makeWindow(300, 100);
  int taps = 0;
  // Starts with zero active filters, which must show no badge.
  auto* button = new FilterButton(0, [&] { ++taps; }, window.get());
  button->show();
  EXPECT_FALSE(button->hasBadge());
  const int plainWidth = button->sizeHint().width();
  EXPECT_GE(button->sizeHint().height(), 44);
  button->setActiveCount(12);
  EXPECT_TRUE(button->hasBadge());
  // A count of 12 adds a badge, and the hint widens to make room for it.
  EXPECT_GT(button->sizeHint().width(), plainWidth);
  click(button);
  EXPECT_EQ(taps, 1);
}

class ActiveFilterChipsRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = makeWindow(360, 400);
    auto* column = new QVBoxLayout(window.get());
    // With zero margins and spacing, a hidden row shows up as the two labels touching.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    above = new QLabel(QStringLiteral("Üst"));
    below = new QLabel(QStringLiteral("Alt"));
    // The row starts with no chips and takes only the clear-all callback.
    row = new ActiveFilterChipsRow({}, [this] { ++clearAll; });
    column->addWidget(above);
    column->addWidget(row);
    column->addWidget(below);
    column->addStretch(1);
    drainEvents();
  }
  // The screen's filter: removing a chip rebuilds the row from what is left.
  void setFilters(const QStringList& labels) {
    QList<ActiveFilterChip> chips;
    for (const QString& label : labels)
      chips.push_back({label, [this, label] {
                         removed.push_back(label);
                         QStringList rest = row->chipLabels();
                         rest.removeAll(label);
                         setFilters(rest);
                       }});
    row->setChips(chips);
    drainEvents();
  }

  std::unique_ptr<QWidget> window;
  QLabel* above = nullptr;
  QLabel* below = nullptr;
  ActiveFilterChipsRow* row = nullptr;
  int clearAll = 0;
  QStringList removed;
};

TEST_F(ActiveFilterChipsRowTest, WithoutChipsItTakesNoSpace) {
  EXPECT_TRUE(row->isHidden());
  // QRect's bottom() is top + height - 1, so touching labels satisfy top == bottom() + 1.
  EXPECT_EQ(below->geometry().top(), above->geometry().bottom() + 1);
  setFilters({QStringLiteral("Borçlu")});
  EXPECT_FALSE(row->isHidden());
  EXPECT_GT(below->geometry().top(), above->geometry().bottom() + 1);
  setFilters({});
  EXPECT_EQ(below->geometry().top(), above->geometry().bottom() + 1);
}

TEST_F(ActiveFilterChipsRowTest, EachChipRemovesItsOwnFilterAndTheLinkClearsAll) {
  const QStringList labels = {QStringLiteral("Borçlu"), QStringLiteral("Etiket: Toptan"),
                              QStringLiteral("01.03.2025 → 31.03.2025"), QStringLiteral("Şehir: İzmir")};
  setFilters(labels);
  EXPECT_EQ(row->chipLabels(), labels);
  EXPECT_EQ(row->clearAllLink()->text(), QStringLiteral("Tüm filtreleri temizle"));

  // Removes the second chip, "Etiket: Toptan", leaving the other three in their order.
  click(row->removeButtons()[1]);
  EXPECT_EQ(removed, QStringList{QStringLiteral("Etiket: Toptan")});
  EXPECT_EQ(row->chipLabels(), (QStringList{labels[0], labels[2], labels[3]}));
  // Draining lets the replaced chip widgets be disposed before the next click lands on a new one.
  drainEvents();  // the old chips are gone now; the new ones still work
  click(row->removeButtons()[0]);
  EXPECT_EQ(row->chipLabels(), (QStringList{labels[2], labels[3]}));

  click(row->clearAllLink());
  EXPECT_EQ(clearAll, 1);
}

TEST_F(ActiveFilterChipsRowTest, ChipsWrapOntoMoreLinesInsteadOfWideningTheRow) {
  QStringList many;
  // Twelve chips cannot fit on one line of a 360-wide window, so they must wrap.
  for (int i = 0; i < 12; ++i) many.push_back(QStringLiteral("Filtre %1").arg(i + 1));
  setFilters(many);
  EXPECT_LE(row->width(), window->width());
  const QList<QAbstractButton*> buttons = row->removeButtons();
  // Positions are mapped into the row so the first and last remove buttons compare on the same
  // vertical scale.
  const int firstTop = buttons.front()->mapTo(row, QPoint(0, 0)).y();
  const int lastTop = buttons.back()->mapTo(row, QPoint(0, 0)).y();
  EXPECT_GT(lastTop, firstTop);
  // The clear-all link must lie fully inside the row's width even after wrapping.
  EXPECT_GE(row->clearAllLink()->geometry().left(), 0);
  EXPECT_LE(row->clearAllLink()->geometry().right(), row->width() - 1);
}

}  // namespace
}  // namespace zentrova
