/*
 * Checks the right-hand filter panel, its chrome, the compact range calendar, the date range
 * field, typed-date reading and the look of filter chips, each by driving real widgets in a window
 * from makeWindow. Each test opens the widget under test, lets events settle with drainEvents or
 * waitUntil, then acts through synthetic clicks and key presses and reads back geometry, texts and
 * callback results. The calendar and field fixtures collect every callback in members, so a test
 * can check both how many reports came and what each one held. kToday is passed to every calendar
 * and field so their opening month and browsing bounds do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "core/kit/kit_buttons.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_visibility.h"
#include "core/widget_test_helpers.h"
#include "live_theme.h"

namespace zentrova {
namespace {

using testing::click;
using testing::clickAt;
using testing::drainEvents;
using testing::makeWindow;
using testing::waitUntil;

// The fixed "today" behind every month title and bound below: calendars open on March 2025, and
// the full picker's range runs from January 2020 to January 2026.
const QDate kToday(2025, 3, 14);

// Each case pairs a window width with the expected panel width: 639 gives a full-width 639 panel,
// while 640 and above give 400.
TEST(RightFilterPanelTest, Is400PixelsWideFrom640PixelsAndFullWidthBelow) {
  struct Case {
    int window;
    int panel;
  };
  for (const Case c : {Case{639, 639}, Case{640, 400}, Case{1280, 400}, Case{360, 360}}) {
    SCOPED_TRACE(c.window);
    auto window = makeWindow(c.window, 700);
    RightFilterPanel* panel = openRightFilterPanel(window.get(), [] { return new QLabel(QStringLiteral("İçerik")); });
    // Geometry is read only once the slide-in has stopped, so the checks see the panel at rest.
    ASSERT_TRUE(waitUntil([&] { return !panel->isAnimating(); }));
    const QRect r = panel->panel()->geometry();
    EXPECT_EQ(r.width(), c.panel);
    // QRect::right() is left + width - 1, so a right edge of window - 1 means the panel sits flush
    // against the window's right side.
    EXPECT_EQ(r.right(), c.window - 1);
    EXPECT_EQ(r.height(), 700);
    // It follows the window across the threshold.
    window->resize(c.window >= 640 ? 639 : 640, 700);
    drainEvents();
    EXPECT_EQ(panel->panel()->width(), c.window >= 640 ? 639 : 400);
    EXPECT_EQ(sheetVisibilityController().count(), 0);  // the panel is not a tracked sheet
  }
}

TEST(RightFilterPanelTest, ClosesWithTheContentsResultOrWithNone) {
  enum class Way { Apply, CloseButton, Barrier };
  for (Way way : {Way::Apply, Way::CloseButton, Way::Barrier}) {
    SCOPED_TRACE(static_cast<int>(way));
    auto window = makeWindow(1000, 700);
    FilterPanelChrome* chrome = nullptr;
    int results = 0;
    QVariant result;
    RightFilterPanel* panel = openRightFilterPanel(
        window.get(),
        [&] {
          // The chrome's apply callback closes the sheet with a string; that string is what the
          // result callback should receive. The chrome pointer is captured by reference and is set
          // by the time apply can be clicked.
          chrome = new FilterPanelChrome(QStringLiteral("Filtrele"), nullptr, 2, {},
                                         [&] { closeSheet(chrome, QStringLiteral("çalışma kopyası")); });
          return chrome;
        },
        [&](const QVariant& r) {
          ++results;
          result = r;
        });
    ASSERT_TRUE(waitUntil([&] { return !panel->isAnimating(); }));
    switch (way) {
      case Way::Apply: click(chrome->applyButton()); break;
      case Way::CloseButton: click(chrome->closeButton()); break;
      // At x = 20 in a 1000-wide window the click lands left of the 400-wide panel, on the
      // barrier.
      case Way::Barrier: clickAt(window.get(), QPoint(20, 300)); break;
    }
    // Every way of closing reports exactly once; only Apply carries a value, and the other two
    // report an empty QVariant.
    EXPECT_EQ(results, 1);
    EXPECT_EQ(result, way == Way::Apply ? QVariant(QStringLiteral("çalışma kopyası")) : QVariant());
    EXPECT_FALSE(panel->isPresent());
  }
}

// A builder that throws lets the exception through, a null window is refused with
// invalid_argument, and in neither case does a route stay on the window.
TEST(RightFilterPanelTest, AFailingBuilderOpensNothing) {
  auto window = makeWindow(1000, 700);
  EXPECT_THROW(openRightFilterPanel(window.get(), []() -> QWidget* { throw std::runtime_error("x"); }),
               std::runtime_error);
  EXPECT_THROW(openRightFilterPanel(nullptr, [] { return new QLabel; }), std::invalid_argument);
  EXPECT_TRUE(OverlayRoute::presentRoutes(window.get()).isEmpty());
}

TEST(FilterPanelChromeTest, TheApplyButtonCountsActiveFiltersAndTheFooterRunsItsOperations) {
  // A count of zero or below gives the bare title, and a positive count appends it in brackets: 3
  // gives "Filtrele (3)".
  for (const auto& [count, label] : std::vector<std::pair<int, QString>>{
           {0, QStringLiteral("Filtrele")}, {-1, QStringLiteral("Filtrele")}, {3, QStringLiteral("Filtrele (3)")}}) {
    EXPECT_EQ(FilterPanelChrome::applyLabel(count), label);
  }
  auto window = makeWindow(400, 600);
  int cleared = 0, applied = 0;
  auto* chrome = new FilterPanelChrome(QStringLiteral("Filtrele"), nullptr, 0, [&] { ++cleared; }, [&] { ++applied; },
                                       window.get());
  chrome->resize(400, 600);
  chrome->show();
  EXPECT_EQ(chrome->applyButton()->text(), QStringLiteral("Filtrele"));
  chrome->setActiveCount(3);
  EXPECT_EQ(chrome->applyButton()->text(), QStringLiteral("Filtrele (3)"));
  click(chrome->clearButton());
  click(chrome->applyButton());
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(applied, 1);
  // The footer splits its width one to two.
  EXPECT_NEAR(chrome->applyButton()->width(), 2 * chrome->clearButton()->width(), 2);
}

// ---------------------------------------------------------------------------------------------

class RangeCalendarTest : public ::testing::Test {
 protected:
  // The lambdas append each applied range and count clears, so a test can check how many reports
  // came and what they held.
  void open(std::optional<DateRange> initial = std::nullopt) {
    window = makeWindow(400, 500);
    calendar = new CompactRangeCalendar(
        initial, [this](DateRange r) { applied.push_back(r); }, [this] { ++cleared; }, window.get(), kToday);
    calendar->show();
    drainEvents();
  }
  // The day's cell is mapped from calendar to window coordinates and clicked there, so the tap
  // goes through the window's own hit testing.
  void tap(int day) { clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(day).center())); }
  QDate march(int day) const { return QDate(2025, 3, day); }

  std::unique_ptr<QWidget> window;
  CompactRangeCalendar* calendar = nullptr;
  std::vector<DateRange> applied;
  int cleared = 0;
};

TEST_F(RangeCalendarTest, TapsPickAStartThenAnEndAndStartOverAfterAFullRange) {
  open();
  EXPECT_EQ(calendar->visibleMonth(), QDate(2025, 3, 1));
  EXPECT_EQ(calendar->monthTitle(), QStringLiteral("Mart 2025"));
  EXPECT_FALSE(calendar->applyButton()->isEnabled());

  struct Step {
    int day;
    QDate start;
    QDate end;
  };
  // Each step gives the tapped day and the start and end expected afterwards; apply must be
  // enabled once a start exists.
  const std::vector<Step> steps = {
      {10, march(10), QDate()},     // first tap: the start
      {5, march(5), QDate()},       // before the start: a new start, still no end
      {12, march(5), march(12)},    // after it: the end
      {20, march(20), QDate()},     // after a full range: starts over
      {20, march(20), march(20)},   // the same day again: a one-day range
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.day);
    tap(s.day);
    EXPECT_EQ(calendar->start(), s.start);
    EXPECT_EQ(calendar->end(), s.end);
    EXPECT_TRUE(calendar->applyButton()->isEnabled());
  }
  click(calendar->applyButton());
  ASSERT_EQ(applied.size(), 1u);
  // Only the final one-day range 20–20 is applied, and only once.
  EXPECT_EQ(applied[0], (DateRange{march(20), march(20)}));
}

TEST_F(RangeCalendarTest, ApplyingWithOnlyAStartGivesAOneDayRangeAndClearReportsAtOnce) {
  // A range across the new year opens on its start's month, December 2024.
  open(DateRange{QDate(2024, 12, 30), QDate(2025, 1, 2)});
  EXPECT_EQ(calendar->visibleMonth(), QDate(2024, 12, 1));  // opens on the range's month
  tap(7);
  EXPECT_EQ(calendar->start(), QDate(2024, 12, 7));
  click(calendar->applyButton());
  ASSERT_EQ(applied.size(), 1u);
  // Applying with a start but no end gives a range of that single day.
  EXPECT_EQ(applied[0], (DateRange{QDate(2024, 12, 7), QDate(2024, 12, 7)}));
  click(calendar->clearButton());
  EXPECT_EQ(cleared, 1);
}

TEST_F(RangeCalendarTest, MonthsStartOnMondayWithBlanksBeforeTheFirst) {
  struct Case {
    QDate month;
    int blanks;
    int cells;
  };
  // Weeks start on Monday: 1 September 2024 is a Sunday, so 6 blanks come before it and 6 + 30 =
  // 36 cells follow.
  const std::vector<Case> cases = {
      {QDate(2024, 9, 1), 6, 36},   // starts on a Sunday
      {QDate(2025, 9, 1), 0, 30},   // starts on a Monday
      {QDate(2024, 2, 1), 3, 32},   // leap February, a Thursday: 29 days
      {QDate(2025, 2, 1), 5, 33},   // plain February, a Saturday
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(CompactRangeCalendar::leadingBlankDays(c.month), c.blanks);
    // Month distance from the visible month to the case's month: from March 2025 to September 2024
    // it is (2024 - 2025) * 12 + 9 - 3 = -6.
    const int delta = (c.month.year() - calendar->visibleMonth().year()) * 12 + c.month.month() -
                      calendar->visibleMonth().month();
    calendar->changeMonth(delta);
    ASSERT_EQ(calendar->visibleMonth(), c.month);
    EXPECT_EQ(calendar->cellCount(), c.cells);
    // The 1st sits after the blanks, counted from the Monday column; the last day in the last row.
    const QRect first = calendar->dayCellRect(1);
    // The first day that falls in the Monday column: 6 blanks give day 1 + 1 % 7 = 2, and 0 blanks
    // give 1 + 7 % 7 = 1.
    const QRect monday = calendar->dayCellRect(1 + (7 - c.blanks) % 7);
    // Day 8 sits one row below day 1, so this is the row step; the column offset is divided by it
    // too, which treats the cells as square.
    const double pitch = calendar->dayCellRect(8).top() - first.top();
    EXPECT_EQ(qRound((first.left() - monday.left()) / pitch), c.blanks);
    const QRect last = calendar->dayCellRect(c.month.daysInMonth());
    // The last day sits (cells - 1) / 7 rows below the first: 36 cells give 5 rows.
    EXPECT_EQ(qRound((last.top() - first.top()) / pitch), (c.cells - 1) / 7);
    // A day past the month's end has no cell.
    EXPECT_TRUE(calendar->dayCellRect(c.month.daysInMonth() + 1).isEmpty());
  }
}

// From January 2025, one step back gives December 2024 and two steps forward give February 2025.
TEST_F(RangeCalendarTest, TheChevronsCrossYearBoundaries) {
  open(DateRange{QDate(2025, 1, 10), QDate(2025, 1, 12)});
  click(calendar->previousButton());
  EXPECT_EQ(calendar->monthTitle(), QStringLiteral("Aralık 2024"));
  click(calendar->nextButton());
  click(calendar->nextButton());
  EXPECT_EQ(calendar->monthTitle(), QStringLiteral("Şubat 2025"));
  // The chosen range stays while browsing.
  EXPECT_EQ(calendar->start(), QDate(2025, 1, 10));
}

// ---------------------------------------------------------------------------------------------

class DateRangeFieldTest : public ::testing::Test {
 protected:
  void open(int windowWidth, std::optional<DateRange> range) {
    window = makeWindow(windowWidth, 800);
    // Every change the field reports, including a clear (nullopt), is appended to changes.
    field = new FilterDateRangeField(range, [this](std::optional<DateRange> r) { changes.push_back(r); }, window.get());
    field->setToday(kToday);
    field->setGeometry(20, 40, 300, 44);
    field->show();
    drainEvents();
  }
  std::unique_ptr<QWidget> window;
  FilterDateRangeField* field = nullptr;
  std::vector<std::optional<DateRange>> changes;
};

TEST_F(DateRangeFieldTest, OpensTheCompactCalendarFrom640PixelsAndTheFullPickerBelow) {
  for (int width : {640, 639}) {
    SCOPED_TRACE(width);
    open(width, std::nullopt);
    click(field);
    // At 640 and wider a popup opens; below, a full picker route opens instead, never both.
    EXPECT_EQ(field->popup() != nullptr, width >= 640);
    EXPECT_EQ(field->pickerRoute() != nullptr, width < 640);
    if (field->popup()) {
      // Anchored under the field's left edge, 6 pixels below it.
      const QRect calendar = field->popupCalendar()->geometry().translated(field->popupCalendar()->parentWidget()->pos());
      EXPECT_GE(calendar.top(), field->geometry().bottom() + 6);
      EXPECT_LE(calendar.top(), field->geometry().bottom() + 20);
    }
  }
}

TEST_F(DateRangeFieldTest, ATapOutsideThePopupClosesItWithoutAChange) {
  open(1000, DateRange{QDate(2025, 3, 1), QDate(2025, 3, 5)});
  EXPECT_EQ(field->displayText(), QStringLiteral("01.03.2025 → 05.03.2025"));
  click(field);
  ASSERT_NE(field->popup(), nullptr);
  CompactRangeCalendar* calendar = field->popupCalendar();
  // Tapping a day moves the calendar's own start, but nothing is reported yet.
  clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(20).center()));
  EXPECT_EQ(calendar->start(), QDate(2025, 3, 20));
  // The point (900, 700) lies far right of and below the popup anchored under the field, which
  // spans x 20 to 320.
  clickAt(window.get(), QPoint(900, 700));
  EXPECT_TRUE(waitUntil([&] { return field->popup() == nullptr; }));
  EXPECT_TRUE(changes.empty());
}

TEST_F(DateRangeFieldTest, UygulaReportsTheRangeAndTheCloseIconClearsAtOnce) {
  open(1000, std::nullopt);
  // With no range the field shows its placeholder text and hides its clear icon.
  EXPECT_EQ(field->displayText(), QStringLiteral("Başlangıç → Bitiş"));
  EXPECT_FALSE(field->clearButton()->isVisibleTo(field));
  click(field);
  CompactRangeCalendar* calendar = field->popupCalendar();
  ASSERT_NE(calendar, nullptr);
  clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(3).center()));
  clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(9).center()));
  click(calendar->applyButton());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (DateRange{QDate(2025, 3, 3), QDate(2025, 3, 9)}));
  EXPECT_EQ(field->popup(), nullptr);

  // The test feeds the reported range back into the field, after which it shows dd.MM.yyyy dates
  // and its clear icon.
  field->setRange(changes[0]);
  EXPECT_EQ(field->displayText(), QStringLiteral("03.03.2025 → 09.03.2025"));
  ASSERT_TRUE(field->clearButton()->isVisibleTo(field));
  click(field->clearButton());
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[1], std::nullopt);
  EXPECT_EQ(field->popup(), nullptr);  // the icon does not open the picker
}

TEST_F(DateRangeFieldTest, TheFieldGoingAwayTakesItsPopupAlong) {
  open(1000, std::nullopt);
  click(field);
  // The popup is tracked through a QPointer, which becomes null once the widget is destroyed.
  QPointer<QWidget> popup = field->popup();
  ASSERT_TRUE(popup);
  delete field;
  EXPECT_FALSE(popup);
}

TEST_F(DateRangeFieldTest, TheFullPickerKeepsItsBoundsAndSavesTheChosenDays) {
  // A range older than the picker can show must not break it: it opens empty.
  open(500, DateRange{QDate(2015, 1, 1), QDate(2015, 1, 3)});
  click(field);
  OverlayRoute* route = field->pickerRoute();
  ASSERT_NE(route, nullptr);
  auto* calendar = testing::findWidget<CompactRangeCalendar>(route);
  ASSERT_NE(calendar, nullptr);
  EXPECT_FALSE(calendar->start().isValid());
  EXPECT_EQ(calendar->visibleMonth(), QDate(2025, 3, 1));
  ASSERT_TRUE(waitUntil([&] { return !route->isAnimating(); }));
  clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(4).center()));
  auto* save = testing::findWidget<KitButton>(route);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->text(), QStringLiteral("Kaydet"));
  click(save);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (DateRange{QDate(2025, 3, 4), QDate(2025, 3, 4)}));
  EXPECT_FALSE(route->isPresent());

  // Five years back to the next new year, and no further.
  click(field);
  route = field->pickerRoute();
  calendar = testing::findWidget<CompactRangeCalendar>(route);
  calendar->changeMonth(-1000);
  // March 2025 minus 62 months is January 2020, whether or not the move of -1000 months before it
  // was clamped; the back chevron is then disabled.
  calendar->changeMonth(-(2025 - 2020) * 12 - 2);
  EXPECT_EQ(calendar->visibleMonth(), QDate(2020, 1, 1));
  EXPECT_FALSE(calendar->previousButton()->isEnabled());
  // Seventy-two months on from January 2020 gives January 2026, where the forward chevron is
  // disabled.
  calendar->changeMonth(12 * 6);
  EXPECT_EQ(calendar->visibleMonth(), QDate(2026, 1, 1));
  EXPECT_FALSE(calendar->nextButton()->isEnabled());
}

// Both range pickers open with the keyboard in their date field; two days typed with Return
// make the range, Return in the emptied field saves it, and a year chosen directly turns the
// calendar to it at once.
TEST_F(DateRangeFieldTest, RangePickersOpenInTheDateFieldAndTakeTypedDaysAndAYear) {
  for (const int width : {1000, 500}) {
    SCOPED_TRACE(width);
    open(width, std::nullopt);
    click(field);
    CompactRangeCalendar* calendar =
        width >= 640 ? field->popupCalendar() : testing::findWidget<CompactRangeCalendar>(field->pickerRoute());
    ASSERT_NE(calendar, nullptr);
    QLineEdit* typed = calendar->dateField();
    ASSERT_TRUE(waitUntil([&] { return window->focusWidget() == typed; })) << "not in the date field";
    // The first Return sets the start and the second sets the end; unpadded "9.2.2021" is read
    // like a padded date, and the calendar turns to the month of the last typed day.
    for (const char* day : {"02.01.2021", "9.2.2021"}) {
      typed->setText(QString::fromLatin1(day));
      testing::pressKey(typed, Qt::Key_Return);
    }
    EXPECT_EQ(calendar->selection(), (DateRange{QDate(2021, 1, 2), QDate(2021, 2, 9)}));
    EXPECT_EQ(calendar->visibleMonth(), QDate(2021, 2, 1));
    EXPECT_TRUE(changes.empty()) << "a range is saved by its confirmation only";
    // Choosing a year keeps the month: February 2021 becomes February 2022. Month index 11 of the
    // zero-based list is December.
    calendar->yearChoice()->setValue(2022);
    EXPECT_EQ(calendar->visibleMonth(), QDate(2022, 2, 1));
    EXPECT_EQ(calendar->monthTitle(), QStringLiteral("Şubat 2022"));
    calendar->monthChoice()->setCurrentIndex(11);
    EXPECT_EQ(calendar->visibleMonth(), QDate(2022, 12, 1));
    // Tab goes round the picker's own controls, never to what lies under it.
    for (int i = 0; i < 12; ++i) {
      testing::pressKey(window->focusWidget(), Qt::Key_Tab);
      QWidget* holder = width >= 640 ? static_cast<QWidget*>(calendar) : field->pickerRoute();
      ASSERT_TRUE(window->focusWidget() && holder->isAncestorOf(window->focusWidget())) << "Tab " << i;
    }
    // Return in the emptied date field saves the range chosen.
    typed->setFocus(Qt::TabFocusReason);
    // Emptying the field and pressing Return saves the range already chosen and reports it once.
    typed->clear();
    testing::pressKey(typed, Qt::Key_Return);
    ASSERT_EQ(changes.size(), 1u) << "Return in the empty field saves the range";
    EXPECT_EQ(changes.back(), (std::optional<DateRange>(DateRange{QDate(2021, 1, 2), QDate(2021, 2, 9)})));
    changes.clear();
    // Overlays are closed before the next width opens a new window.
    closeWindowOverlays(window.get());
    drainEvents();
  }
}

// What is wrong with a typed day is said: a day the calendar does not have is not told to use
// the form it already uses.
TEST(TypedDate, ADayNotInTheCalendarIsToldSoAndAnyOtherTextTheForm) {
  const QString form = QStringLiteral("Tarihi gg.aa.yyyy olarak yaz (ör. 12.03.1970).");
  // A day that cannot exist names its month's length, or the valid month range; text in any other
  // shape gets the form hint; a valid day gets an empty string. Eight digits are regrouped with
  // dots, and surrounding spaces are trimmed.
  const std::pair<const char*, QString> cases[] = {
      {"31.02.2026", QStringLiteral("31.02.2026 diye bir gün yok: Şubat 2026 28 gün.")},
      {" 29.02.2023 ", QStringLiteral("29.02.2023 diye bir gün yok: Şubat 2023 28 gün.")},
      {"12.13.2026", QStringLiteral("12.13.2026 diye bir gün yok: ay 01 ile 12 arasında olur.")},
      {"31042026", QStringLiteral("31.04.2026 diye bir gün yok: Nisan 2026 30 gün.")},
      {"12.03.70", form}, {"12/03/1970", form}, {"yarın", form},
      {"29.02.2024", QString()}, {"1.3.1970", QString()},
  };
  for (const auto& [text, problem] : cases) EXPECT_EQ(typedDateProblem(QString::fromUtf8(text)), problem) << text;
}

TEST_F(RangeCalendarTest, ReturnOnADayNotInTheCalendarSaysSoUnderTheField) {
  open();
  QLineEdit* typed = calendar->dateField();
  typed->setFocus();
  // 31 February 2026 is written correctly but does not exist, so Return shows the reason under the
  // field and the start stays unset.
  typed->setText(QStringLiteral("31.02.2026"));
  testing::pressKey(typed, Qt::Key_Return);
  bool said = false;
  for (auto* l : calendar->findChildren<QLabel*>())
    said = said || (!l->isHidden() && l->text() == QStringLiteral("31.02.2026 diye bir gün yok: Şubat 2026 28 gün."));
  EXPECT_TRUE(said);
  EXPECT_EQ(calendar->start(), QDate());
}

TEST(TypedDate, ReadsDaysWithDotsOrAsEightDigitsAndNothingElse) {
  // Dotted days with one or two digits, or exactly eight digits, are read; a two-digit year,
  // slashes, seven digits, empty text and 29 February of a non-leap year all give an invalid
  // QDate.
  const std::pair<const char*, QDate> cases[] = {
      {"12.03.1970", QDate(1970, 3, 12)}, {"1.3.1970", QDate(1970, 3, 1)}, {"12031970", QDate(1970, 3, 12)},
      {" 29.02.2024 ", QDate(2024, 2, 29)}, {"29.02.2023", QDate()},      {"12.03.70", QDate()},
      {"12/03/1970", QDate()},             {"", QDate()},                 {"1203197", QDate()}};
  for (const auto& [text, day] : cases) EXPECT_EQ(parseTypedDate(QString::fromLatin1(text)), day) << text;
}

}  // namespace
}  // namespace zentrova

namespace zentrova::testing {
namespace {

// The ground of a chip, left of its icon or text.
QColor chipGround(QWidget* chip) {
  // The colour is sampled 5 px in from the left on the middle row, where the ground shows before
  // any icon or text.
  const QImage image = chip->grab().toImage();
  return image.pixelColor(5, image.height() / 2);
}

// A chosen chip stands out from the others in both themes: in the dark one its ground is
// brighter than theirs, never dimmer.
TEST(FilterChipLookTest, AChosenChipIsNeverDimmerThanTheOthers) {
  // The theme is applied before the chips are made, and new chips are made for each theme.
  LiveTheme live;
  for (const theme::Brightness brightness : {theme::Brightness::Light, theme::Brightness::Dark}) {
    const bool dark = brightness == theme::Brightness::Dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    live.apply(brightness);
    QWidget page;
    page.resize(400, 100);
    auto* quickOn = new FilterQuickChip(Glyph::Check, QStringLiteral("Bugün"), true, [] {}, &page);
    auto* quickOff = new FilterQuickChip(Glyph::Check, QStringLiteral("Bugün"), false, [] {}, &page);
    // Each kind of chip is made twice, the same except for its chosen flag, so their grounds
    // differ only by that state.
    auto* multiOn = new FilterMultiSelectChip(QStringLiteral("Nakit"), QColor(0x2E, 0x7D, 0x32), true, [] {}, &page);
    auto* multiOff = new FilterMultiSelectChip(QStringLiteral("Nakit"), QColor(0x2E, 0x7D, 0x32), false, [] {}, &page);
    for (QWidget* chip : {static_cast<QWidget*>(quickOn), static_cast<QWidget*>(quickOff), static_cast<QWidget*>(multiOn),
                          static_cast<QWidget*>(multiOff)})
      chip->resize(chip->sizeHint());
    page.show();
    drainEvents();
    for (const auto& [on, off] : {std::pair<QWidget*, QWidget*>{quickOn, quickOff}, {multiOn, multiOff}}) {
      const QColor chosen = chipGround(on);
      const QColor other = chipGround(off);
      // In both themes the chosen ground must differ; only in the dark theme must it also be
      // lighter.
      EXPECT_NE(chosen, other);
      if (dark) {
        EXPECT_GT(chosen.lightnessF(), other.lightnessF()) << chosen.name().toStdString() << " vs " << other.name().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace zentrova::testing
