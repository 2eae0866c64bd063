#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/kit/compact_range_calendar.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/date_picker.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_visibility.h"
#include "core/widget_test_helpers.h"

using zentrova::testing::need;

namespace zentrova {
namespace {

using testing::click;
using testing::clickAt;
using testing::drainEvents;
using testing::findWidget;
using testing::makeWindow;
using testing::waitUntil;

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
  EXPECT_EQ(calendar->start(), today.addDays(-1));
  EXPECT_EQ(calendar->visibleMonth(), QDate(today.addDays(-1).year(), today.addDays(-1).month(), 1));
  EXPECT_FALSE(calendar->previousButton()->isEnabled() && calendar->visibleMonth() <= QDate(today.year() - 1, 1, 1));
  auto* title = findWidget<QLabel>(dialog);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Ödeme Tarihi Seç");

  // Two taps in a row pick one day each (no range), and "Tamam" reports the last.
  ASSERT_TRUE(waitUntil([&] { return !dialog->isAnimating(); }));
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
  ok->click();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], picked);

  // What the field shows is what "Tamam" picks: a half-typed or impossible day is refused with
  // a word and picks nothing, a whole day typed without Return is the one picked.
  dialog = showDatePicker(window.get(), QDate(1900, 1, 1), today, today, "Doğum Tarihi", record);
  ASSERT_TRUE(waitUntil([&] { return !dialog->isAnimating(); }));
  calendar = findWidget<CompactRangeCalendar>(dialog);
  for (const char* typed : {"12.03.197", "31.02.1970"}) {
    calendar->dateField()->setText(QString::fromLatin1(typed));
    for (auto* b : dialog->findChildren<KitButton*>())
      if (b->text() == "Tamam") b->click();
    drainEvents();
    EXPECT_EQ(heard.size(), 1u) << typed << " was picked as another day";
  }
  calendar->dateField()->setText(QStringLiteral("12.03.1970"));
  for (auto* b : dialog->findChildren<KitButton*>())
    if (b->text() == "Tamam") b->click();
  ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard[1], QDate(1970, 3, 12));

  // Esc is a cancel.
  dialog = showDatePicker(window.get(), today, today.addDays(10), today, "Tarih", record);
  testing::pressKey(dialog, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return heard.size() == 3; }));
  EXPECT_EQ(heard[2], std::nullopt);

  // No window: nothing opens and none is heard at once.
  EXPECT_EQ(showDatePicker(nullptr, today, today, today, "Tarih", record), nullptr);
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[3], std::nullopt);
}

// A month of six weeks grows the card rather than scroll inside it, so "İptal" and "Tamam"
// stay in view; the arrows move the day within the offered ones, across months, and Enter
// picks it.
TEST_F(PickerWindowTest, DatePickerShowsSixWeekMonthsWholeAndTakesTheArrowKeys) {
  std::vector<std::optional<QDate>> heard;
  OverlayDialog* dialog = showDatePicker(window.get(), QDate(2026, 10, 2), QDate(2027, 1, 31), QDate(2026, 10, 15),
                                         "Tarih", [&](std::optional<QDate> d) { heard.push_back(d); });
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !dialog->isAnimating(); }));
  auto* calendar = findWidget<CompactRangeCalendar>(dialog);
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(window->focusWidget(), calendar->dayGrid()) << "the days take the arrows from the start";
  auto* chosen = need<QLineEdit>(dialog, "datePickerChosen");
  ASSERT_NE(chosen, nullptr);
  const auto press = [&](int key) { testing::pressKey(window->focusWidget(), key); };
  struct Step {
    int key;
    QDate day;
  };
  // Kasım 2026 starts on a Sunday: six rows of weeks.
  const Step steps[] = {{Qt::Key_Down, QDate(2026, 10, 22)}, {Qt::Key_Down, QDate(2026, 10, 29)},
                        {Qt::Key_Down, QDate(2026, 11, 5)},  {Qt::Key_Right, QDate(2026, 11, 6)},
                        {Qt::Key_Left, QDate(2026, 11, 5)},  {Qt::Key_PageDown, QDate(2026, 12, 5)},
                        {Qt::Key_PageUp, QDate(2026, 11, 5)}, {Qt::Key_Up, QDate(2026, 10, 29)},
                        {Qt::Key_PageUp, QDate(2026, 10, 29)}, // 29 September is not offered
                        {Qt::Key_PageDown, QDate(2026, 11, 29)}};
  for (const Step& step : steps) {
    press(step.key);
    EXPECT_EQ(calendar->start(), step.day) << step.key;
    EXPECT_EQ(calendar->visibleMonth(), QDate(step.day.year(), step.day.month(), 1));
    EXPECT_EQ(window->focusWidget(), calendar->dayGrid()) << "an arrow moved the focus away";
  }
  EXPECT_EQ(chosen->text(), "29.11.2026");
  EXPECT_EQ(calendar->monthTitle(), "Kasım 2026");
  testing::drainEvents();
  for (auto* scroll : dialog->findChildren<QScrollArea*>()) EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  for (auto* b : dialog->findChildren<KitButton*>()) {
    if (b->text() != "İptal" && b->text() != "Tamam") continue;
    EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << b->text().toStdString() << " cut";
    EXPECT_TRUE(window->rect().contains(QRect(b->mapTo(window.get(), QPoint()), b->size())));
  }
  press(Qt::Key_Return);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], QDate(2026, 11, 29));
}

// A sheet opens with the first control below its header focused (never its close button), or
// the field its content chose; Tab walks the sheet's own controls in the order they stand, a
// line added after it opened in its place, both ways round, however many widgets the window
// holds before it.
TEST_F(PickerWindowTest, SheetFocusesItsFirstFieldAndTabGoesRoundItsOwnControls) {
  auto* screens = new QWidget(window.get());
  auto* screensColumn = new QVBoxLayout(screens);
  for (int i = 0; i < 2500; ++i) screensColumn->addWidget(new QLineEdit(screens));
  screens->hide();

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* header = new SheetHeader("Satış Ekle");
  column->addWidget(header);
  auto* first = new QLineEdit;
  column->addWidget(first);
  auto* lines = new QWidget;
  auto* linesColumn = new QVBoxLayout(lines);
  column->addWidget(lines);
  auto* save = new QPushButton("Kaydet");
  column->addWidget(save);
  ModalSheet* sheet = openSheet(window.get(), content);
  ASSERT_TRUE(waitUntil([&] { return window->focusWidget() == first; }))
      << (window->focusWidget() ? typeid(*window->focusWidget()).name() : "none") << " " << sheet->tabStops().size();

  auto* line = new QWidget(lines);
  auto* lineRow = new QHBoxLayout(line);
  auto* quantity = new QLineEdit(line);
  auto* remove = new QPushButton("Sil", line);
  lineRow->addWidget(quantity);
  lineRow->addWidget(remove);
  linesColumn->addWidget(line);
  line->show();
  testing::drainEvents();

  QWidget* const close = header->closeButton();
  const std::vector<QWidget*> round = {close, first, quantity, remove, save};
  EXPECT_EQ(sheet->tabStops(), round);
  for (std::size_t i = 0; i < round.size(); ++i) {
    round[i]->setFocus();
    testing::pressKey(round[i], Qt::Key_Tab);
    EXPECT_EQ(window->focusWidget(), round[(i + 1) % round.size()]) << "Tab from stop " << i;
    round[i]->setFocus();
    testing::pressKey(round[i], Qt::Key_Backtab);
    EXPECT_EQ(window->focusWidget(), round[(i + round.size() - 1) % round.size()]) << "Shift+Tab from stop " << i;
  }
  sheet->dismissNow();

  // A content that focuses a field of its own keeps it.
  auto* own = new QWidget;
  auto* ownColumn = new QVBoxLayout(own);
  ownColumn->addWidget(new SheetHeader("Borç Ekle"));
  ownColumn->addWidget(new QPushButton("Sadece Tutar"));
  auto* amount = new QLineEdit;
  ownColumn->addWidget(amount);
  QTimer::singleShot(0, amount, [amount] { amount->setFocus(); });
  openSheet(window.get(), own);
  testing::drainEvents();
  EXPECT_EQ(window->focusWidget(), amount);
}

TEST_F(PickerWindowTest, RangePickerReportsTheSavedRangeOrNone) {
  const QDate today(2025, 3, 12);
  std::vector<std::optional<DateRange>> heard;
  auto record = [&](std::optional<DateRange> r) { heard.push_back(r); };

  OverlayRoute* route = showDateRangePicker(window.get(), DateRange{QDate(2025, 3, 1), QDate(2025, 3, 3)}, today, record);
  ASSERT_NE(route, nullptr);
  auto* calendar = findWidget<CompactRangeCalendar>(route);
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->start(), QDate(2025, 3, 1)) << "the current range is preselected";
  EXPECT_EQ(calendar->end(), QDate(2025, 3, 3));
  ASSERT_TRUE(waitUntil([&] { return !route->isAnimating(); }));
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
  route->pop();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1], std::nullopt) << "closing without saving changes nothing";
}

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
