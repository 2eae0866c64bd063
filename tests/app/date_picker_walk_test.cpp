/*
 * Checks that the compact range calendar in the single-date picker dialog and in the range picker
 * route shows its typed date field, month box, year box and day grid whole, at each window size
 * and theme in the list below. Each run opens a seeded walk, shows one picker, waits for its
 * opening animation to end, and checks that the typed-day field holds the keyboard and that
 * cutControl finds nothing. It then saves a picture and closes the overlays before the next
 * picker. cutControl returns the first problem as a short reason, so a failure names the control
 * that broke.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "core/kit/compact_range_calendar.h"
#include "core/overlays/date_picker.h"
#include "core/overlays/overlay_dialog.h"
#include "core/window/shell_overlays.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// Why a control of `calendar` is not seen whole inside the window (empty when each is).
QString cutControl(CompactRangeCalendar* calendar) {
  QWidget* window = calendar->window();
  for (QWidget* w : {static_cast<QWidget*>(calendar->dateField()), static_cast<QWidget*>(calendar->monthChoice()),
                     static_cast<QWidget*>(calendar->yearChoice()), calendar->dayGrid()}) {
    // Checks run in order for each control: hidden, then clipped by a parent or sibling (the
    // visible region's bounds differ from its own rect), then reaching past the window.
    if (!w->isVisible()) return w->objectName() + " hidden";
    if (w->visibleRegion().boundingRect() != w->rect()) return w->objectName() + " cut";
    if (!window->rect().contains(QRect(w->mapTo(window, QPoint()), w->size()))) return w->objectName() + " outside";
  }
  // The month and the year show whole in their boxes.
  const QComboBox* month = calendar->monthChoice();
  // The measured month name must fit in the box's width less 24 px; a 120 px box leaves 96 px for
  // the text.
  if (month->fontMetrics().horizontalAdvance(QStringLiteral("Ağustos")) > month->width() - 24)
    return QStringLiteral("month %1 px").arg(month->width());
  // The year's digits stand in the box's text area, inside its padding.
  const QSpinBox* year = calendar->yearChoice();
  // The spin box's inner line edit holds the digits; if none is found, the reason reports 0 px.
  const auto* digits = year->findChild<QLineEdit*>();
  if (!digits || digits->fontMetrics().horizontalAdvance(digits->text()) > digits->width() - 4)
    return QStringLiteral("year %1 px of text area").arg(digits ? digits->width() : 0);
  return {};
}

// The form date picker and the full range picker, with their month, year and typed day, whole
// at every window size, light and dark. Pictures:
//   ZENTROVA_SHOT_DIR=/tmp/shots app_tests --gtest_filter='Sizes/DatePickerWalk.*'
class DatePickerWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(DatePickerWalk, PickersShowTheirChoicesWhole) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  QWidget* window = &walk.app().window();
  const QDate today = QDate::currentDate();

  // The range runs from 1 January 110 years back to today, and the picker starts on 12 March 1970;
  // the chosen date is dropped.
  OverlayDialog* dialog = showDatePicker(window, QDate(today.year() - 110, 1, 1), today, QDate(1970, 3, 12),
                                         QStringLiteral("Doğum Günü"), [](std::optional<QDate>) {});
  ASSERT_NE(dialog, nullptr);
  auto* calendar = findIn<CompactRangeCalendar>(dialog);
  ASSERT_NE(calendar, nullptr);
  // Geometry is checked only after the dialog's animation ends, since mid-animation sizes would be
  // measured otherwise.
  ASSERT_TRUE(waitUntil([&] { return !dialog->isAnimating(); }));
  EXPECT_EQ(calendar->dateField()->text(), "12.03.1970");
  EXPECT_EQ(window->focusWidget(), calendar->dateField()) << "days are typed from the start";
  EXPECT_EQ(cutControl(calendar).toStdString(), "");
  walk.snap("date-picker", 300);
  // Closing and draining events leaves the window without the first picker before the range picker
  // opens.
  closeWindowOverlays(window);
  drainEvents();

  // The range covers the ten days before today up to today.
  OverlayRoute* route = showDateRangePicker(window, DateRange{today.addDays(-10), today}, today, {});
  ASSERT_NE(route, nullptr);
  calendar = findIn<CompactRangeCalendar>(route);
  ASSERT_NE(calendar, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !route->isAnimating(); }));
  EXPECT_EQ(window->focusWidget(), calendar->dateField()) << "days are typed from the start";
  EXPECT_EQ(cutControl(calendar).toStdString(), "");
  walk.snap("date-range-picker", 300);
  closeWindowOverlays(window);
  drainEvents();
}

INSTANTIATE_TEST_SUITE_P(Sizes, DatePickerWalk,
                         ::testing::Values(std::make_tuple(1366, 768, false), std::make_tuple(1366, 768, true),
                                           std::make_tuple(1280, 800, false), std::make_tuple(1024, 768, false),
                                           std::make_tuple(1024, 768, true), std::make_tuple(900, 700, false),
                                           std::make_tuple(600, 900, false), std::make_tuple(600, 900, true)));

}  // namespace
}  // namespace zentrova::testing
