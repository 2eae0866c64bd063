#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSpinBox>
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
#include "core/overlays/overlay_route.h"
#include "core/widget_test_helpers.h"
#include "live_theme.h"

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

// Every picker opens with the keyboard in its date field, the day shown selected: a day typed
// there and Return take it; an impossible one is refused where it was typed, saying the day
// does not exist, and the picker stays open with the keyboard there. A range takes its two
// days typed, and Return in the emptied field applies it.
TEST_F(PickerWindowTest, PickersTakeADayTypedFromTheStart) {
  const auto type = [&](const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
  };
  const auto enter = [&] { testing::pressKey(QApplication::focusWidget(), Qt::Key_Return); };
  window->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

  std::vector<std::optional<QDate>> heard;
  OverlayDialog* dialog = showDatePicker(window.get(), QDate(2026, 3, 1), QDate(2028, 3, 1), QDate(2026, 3, 2),
                                         "Ödeme Tarihi Seç", [&](std::optional<QDate> d) { heard.push_back(d); });
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QLineEdit*>("datePickerChosen");
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; })) << "the keyboard is not in the date field";
  EXPECT_EQ(field->selectedText(), "02.03.2026") << "the day shown is selected, so typing replaces it";
  struct Refused {
    const char* typed;
    const char* said;
  };
  const Refused refused[] = {
      {"31.02.2026", "31.02.2026 diye bir gün yok: Şubat 2026 28 gün."},
      {"29022027", "29.02.2027 diye bir gün yok: Şubat 2027 28 gün."},
      {"12.13.2026", "12.13.2026 diye bir gün yok: ay 01 ile 12 arasında olur."},
      {"00.05.2026", "00.05.2026 diye bir gün yok: Mayıs 2026 31 gün."},
      {"24.12.20", "Tarihi gg.aa.yyyy olarak yaz (ör. 12.03.1970)."},
      {"24.12.2030", "Bu tarih seçilemez."},
  };
  auto* error = dialog->findChild<QLabel*>("calendarDateError");
  ASSERT_NE(error, nullptr);
  for (const Refused& r : refused) {
    field->selectAll();
    type(QString::fromLatin1(r.typed));
    enter();
    drainEvents();
    EXPECT_TRUE(heard.empty()) << r.typed << " was taken";
    EXPECT_EQ(error->text().toStdString(), r.said) << r.typed;
    EXPECT_EQ(QApplication::focusWidget(), field) << r.typed;
  }
  field->selectAll();
  type("24.12.2026");
  EXPECT_TRUE(error->isHidden()) << "a whole day clears the word";
  enter();
  ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; }));
  EXPECT_EQ(heard[0], QDate(2026, 12, 24));

  // A range: two days typed, then Return in the empty field applies them.
  std::optional<DateRange> applied;
  auto* host = new QWidget(window.get());
  new QVBoxLayout(host);
  auto* range = new CompactRangeCalendar(std::nullopt, [&](DateRange r) { applied = r; }, {}, host, QDate(2026, 3, 1));
  host->layout()->addWidget(range);
  host->show();
  range->focusDateField();
  ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == range->dateField(); }));
  type("01.12.2026");
  enter();
  type("24.12.2026");
  enter();
  EXPECT_FALSE(applied.has_value());
  enter();
  ASSERT_TRUE(applied.has_value());
  EXPECT_EQ(*applied, (DateRange{QDate(2026, 12, 1), QDate(2026, 12, 24)}));
  delete host;
}

// The year box shows its four digits whole, in both themes, with the keyboard in it or not, in
// the day picker and in a range calendar (the fields' wide padding left "20" and a cut digit).
TEST_F(PickerWindowTest, TheYearShowsAllFourDigits) {
  testing::LiveTheme theme;
  for (const auto brightness : {theme::Brightness::Light, theme::Brightness::Dark}) {
    theme.apply(brightness);
    OverlayDialog* dialog = showDatePicker(window.get(), QDate(1900, 1, 1), QDate(2027, 12, 31), QDate(2026, 12, 24),
                                           "Doğum Günü", [](std::optional<QDate>) {});
    ASSERT_TRUE(waitUntil([&] { return !dialog->isAnimating(); }));
    auto* host = new QWidget(window.get());
    new QVBoxLayout(host);
    auto* range = new CompactRangeCalendar(DateRange{QDate(2026, 12, 1), QDate(2026, 12, 24)}, {}, {}, host);
    host->layout()->addWidget(range);
    host->show();
    drainEvents();
    for (CompactRangeCalendar* calendar : {findWidget<CompactRangeCalendar>(dialog), range}) {
      QSpinBox* year = calendar->yearChoice();
      for (const bool focused : {false, true}) {
        if (focused) year->setFocus(Qt::TabFocusReason);
        drainEvents();
        auto* edit = year->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "2026");
        const int needed = QFontMetrics(edit->font()).horizontalAdvance(edit->text()) + 4;
        EXPECT_GE(edit->width(), needed) << (brightness == theme::Brightness::Dark ? "dark" : "light")
                                         << (focused ? ", focused" : "");
        EXPECT_TRUE(year->rect().contains(edit->geometry())) << "the digits stand inside the box";
      }
    }
    delete host;
    dialog->pop();
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(window.get()) == nullptr; }));
  }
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
  auto* chosen = need<QLineEdit>(dialog, "datePickerChosen");
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(window->focusWidget(), chosen) << "the keyboard starts in the date field";
  // Tab goes on over the month, the year and the arrows to the days.
  for (int i = 0; i < 8 && window->focusWidget() != calendar->dayGrid(); ++i)
    testing::pressKey(window->focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(window->focusWidget(), calendar->dayGrid());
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
