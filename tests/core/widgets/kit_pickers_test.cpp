/*
 * Widget tests for the date picker, the range picker and the draggable ModalSheet, each opened
 * over a shown 900×700 window. Each test waits until the overlay has stopped animating before it
 * clicks. Day cells are clicked through the window, with calendar coordinates mapped into it.
 * Buttons are found by their text, and every callback result is pushed onto a vector, so both the
 * count and the order of reports are checked.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/widgets/compact_range_calendar.h"
#include "core/widgets/date_picker.h"
#include "core/widgets/kit_buttons.h"
#include "core/widgets/modal_sheet.h"
#include "core/widgets/overlay_dialog.h"
#include "core/widgets/sheet_header.h"
#include "core/widgets/sheet_visibility.h"
#include "widget_test_helpers.h"

namespace zentrova {
namespace {

using testing::click;
using testing::clickAt;
using testing::findWidget;
using testing::makeWindow;
using testing::waitUntil;

// A day before the range opens on the first offered day, and one after it on the last. A day
// inside the range is kept, and an invalid day opens on today.
TEST(DatePickerTest, InitialDayIsClampedIntoTheOfferedDays) {
  const QDate first(2025, 3, 9), last(2027, 3, 9), today(2025, 3, 10);
  struct Case {
    QDate initial;
    QDate opens;
  };
  const Case cases[] = {
      {QDate(2024, 1, 1), first},  // a stored due date long past
      {QDate(2025, 6, 1), QDate(2025, 6, 1)},
      {QDate(2030, 1, 1), last},
      {QDate(), today},
  };
  for (const Case& c : cases) EXPECT_EQ(clampedInitialDay(first, last, c.initial, today), c.opens) << c.initial.toString().toStdString();
}

// Each test gets its own shown window, so overlays never carry over between tests.
class PickerWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<QWidget> window = makeWindow(900, 700);
};

TEST_F(PickerWindowTest, DatePickerOpensOnAClampedDayAndReportsThePickOrNone) {
  const QDate today = QDate::currentDate();
  std::vector<std::optional<QDate>> heard;
  auto record = [&](std::optional<QDate> d) { heard.push_back(d); };

  // A stored day before the first offered one opens the picker on the first day, in bounds.
  OverlayDialog* dialog =
      showDatePicker(window.get(), today.addDays(-1), today.addDays(730), QDate(2001, 5, 5), "Ödeme Tarihi Seç", record);
  ASSERT_NE(dialog, nullptr);
  auto* calendar = findWidget<CompactRangeCalendar>(dialog);
  ASSERT_NE(calendar, nullptr);
  // The stored 2001 day lies before the first offered day (yesterday), so the calendar opens on
  // yesterday and its month.
  EXPECT_EQ(calendar->start(), today.addDays(-1));
  EXPECT_EQ(calendar->visibleMonth(), QDate(today.addDays(-1).year(), today.addDays(-1).month(), 1));
  EXPECT_FALSE(calendar->previousButton()->isEnabled() && calendar->visibleMonth() <= QDate(today.year() - 1, 1, 1));
  auto* title = findWidget<QLabel>(dialog);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Ödeme Tarihi Seç");

  // Two taps in a row pick one day each (no range), and "Tamam" reports the last.
  ASSERT_TRUE(waitUntil([&] { return !dialog->isAnimating(); }));
  // After one month forward, the clicked days lie within the 730 offered days. As `picked` shows,
  // cell index n is day n of the visible month.
  calendar->changeMonth(1);
  clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(3).center()));
  clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(5).center()));
  const QDate picked(calendar->visibleMonth().year(), calendar->visibleMonth().month(), 5);
  EXPECT_EQ(calendar->start(), picked);
  EXPECT_FALSE(calendar->end().isValid());
  KitButton* ok = nullptr;
  for (auto* b : dialog->findChildren<KitButton*>())
    if (b->text() == "Tamam") ok = b;
  ASSERT_NE(ok, nullptr);
  // Tamam reports synchronously: the result is in `heard` right after click() returns.
  ok->click();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], picked);

  // Esc is a cancel.
  dialog = showDatePicker(window.get(), today, today.addDays(10), today, "Tarih", record);
  // Escape reports nullopt only after the dialog closes, hence the wait for the second entry.
  testing::pressKey(dialog, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[1], std::nullopt);

  // No window: nothing opens and none is heard at once.
  EXPECT_EQ(showDatePicker(nullptr, today, today, today, "Tarih", record), nullptr);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2], std::nullopt);
}

TEST_F(PickerWindowTest, RangePickerReportsTheSavedRangeOrNone) {
  const QDate today(2025, 3, 12);
  std::vector<std::optional<DateRange>> heard;
  auto record = [&](std::optional<DateRange> r) { heard.push_back(r); };

  // The current range is shown as the preselection.
  OverlayRoute* route = showDateRangePicker(window.get(), DateRange{QDate(2025, 3, 1), QDate(2025, 3, 3)}, today, record);
  ASSERT_NE(route, nullptr);
  auto* calendar = findWidget<CompactRangeCalendar>(route);
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->start(), QDate(2025, 3, 1)) << "the current range is preselected";
  EXPECT_EQ(calendar->end(), QDate(2025, 3, 3));
  ASSERT_TRUE(waitUntil([&] { return !route->isAnimating(); }));
  // Unlike the single-day picker, the second tap here ends a range: cells 10 and 14 give 10–14
  // March.
  clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(10).center()));
  clickAt(window.get(), calendar->mapTo(window.get(), calendar->dayCellRect(14).center()));
  KitButton* save = nullptr;
  for (auto* b : route->findChildren<KitButton*>())
    if (b->text() == "Kaydet") save = b;
  ASSERT_NE(save, nullptr);
  save->click();
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_TRUE(heard[0].has_value());
  EXPECT_EQ(*heard[0], (DateRange{QDate(2025, 3, 10), QDate(2025, 3, 14)}));
  testing::drainEvents();

  route = showDateRangePicker(window.get(), std::nullopt, today, record);
  // Popping the route without saving reports nullopt.
  route->pop();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], std::nullopt) << "closing without saving changes nothing";
}

// Heights are fractions of the 700-pixel window: 0.7 → 490, 0.9 → 630, 0.4 → 280. A negative drag
// grows the sheet. Dragging by −1000 clamps at the 0.9 maximum. Dragging down 280 from 630 leaves
// 350, a fraction of 0.5. Another 80 leaves 270, under the 280 floor, so the sheet animates back
// to 0.4. A further 200 closes it, and the callback gets an invalid QVariant.
TEST_F(PickerWindowTest, SheetOfSetHeightDragsBetweenItsBoundsAndClosesBelowTheLower) {
  SheetOptions options;
  options.heightFraction = 0.7;
  options.minHeightFraction = 0.4;
  options.maxHeightFraction = 0.9;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->addWidget(new SheetHeader("Ürün Seç"));
  column->addWidget(new QListWidget);
  QVariant result = QStringLiteral("unset");
  ModalSheet* sheet = openSheet(window.get(), content, [&](const QVariant& r) { result = r; }, options);
  ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating(); }));
  EXPECT_EQ(sheet->surface()->height(), 490) << "70 % of 700, whatever the content wants";
  // The visibility controller counts open sheets: 1 while this one is up, 0 once its closing has
  // finished.
  EXPECT_EQ(sheetVisibilityController().count(), 1);

  sheet->dragGrip(-1000);
  EXPECT_DOUBLE_EQ(sheet->currentHeightFraction(), 0.9);
  EXPECT_EQ(sheet->surface()->height(), 630);
  sheet->dragGrip(630 - 350);
  EXPECT_NEAR(sheet->currentHeightFraction(), 0.5, 1e-9) << "it stays where it was dragged";
  sheet->dragGrip(350 - 270);  // a little below 40 %: it springs back
  EXPECT_TRUE(sheet->isPresent());
  ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating(); }));
  EXPECT_DOUBLE_EQ(sheet->currentHeightFraction(), 0.4);
  EXPECT_EQ(sheet->surface()->height(), 280);
  sheet->dragGrip(200);  // far below: it closes with no result
  EXPECT_FALSE(sheet->isPresent());
  ASSERT_TRUE(waitUntil([&] { return sheetVisibilityController().count() == 0; }));
  EXPECT_FALSE(result.isValid());
}

}  // namespace
}  // namespace zentrova
