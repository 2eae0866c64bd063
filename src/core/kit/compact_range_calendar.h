#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace zentrova {

class KitButton;
class KitIconButton;

// A range of calendar days, both ends included.
struct DateRange {
  QDate start;
  QDate end;
  friend bool operator==(const DateRange&, const DateRange&) = default;
};

// "Ocak 2025".
QString turkishMonthYear(const QDate& month);
// A typed day: "12.03.1970" (one-digit day and month too) or its eight digits "12031970";
// invalid for anything else.
QDate parseTypedDate(const QString& text);
// Why a whole typed day is not one: "31.02.2026" names the month's last day; empty when the
// text is a day, or not yet whole.
QString impossibleTypedDate(const QString& text);
// Why `text` is not a day parseTypedDate reads: a day that is not in the calendar though
// written in the form ("31.02.2026"), else the form to write it in. Empty for a day.
QString typedDateProblem(const QString& text);

// One month of days to pick a range from, Monday-first Turkish weeks. A first tap picks the
// start; the next picks the end (or, before the start, a new start); a tap after a full range
// starts over. Nothing is reported before "Uygula" or "Temizle". The keyboard moves over the
// days with the arrows and picks with Space or Enter. A month and a year are chosen directly
// above the days, and a day typed as dd.MM.yyyy is picked with Return (a date picker's typed
// day is its choice as soon as it is whole); Return in the empty field confirms the range.
class CompactRangeCalendar : public QWidget {
 public:
  static constexpr int kWidth = 300;

  struct Options {
    // Days outside these bounds (when valid) cannot be picked and months beyond them not shown.
    QDate firstDate;
    QDate lastDate;
    // The "Temizle" / "Uygula" row; a host with buttons of its own turns it off.
    bool footer = true;
    // The calendar's fixed width.
    int width = kWidth;
    // Every tap picks one day (the selection is that day alone), for a date picker.
    bool singleDay = false;
  };

  CompactRangeCalendar(std::optional<DateRange> initial, std::function<void(DateRange)> onApply,
                       std::function<void()> onClear, QWidget* parent = nullptr,
                       QDate today = QDate::currentDate());
  CompactRangeCalendar(std::optional<DateRange> initial, std::function<void(DateRange)> onApply,
                       std::function<void()> onClear, const Options& options, QWidget* parent = nullptr,
                       QDate today = QDate::currentDate());

  // Empty cells before the 1st of `month` in a Monday-first week: 0 for a Monday, 6 for a Sunday.
  static int leadingBlankDays(const QDate& month);
  // The selection after a tap on `day`.
  static std::pair<QDate, QDate> afterTap(const QDate& start, const QDate& end, const QDate& day);

  QDate visibleMonth() const { return visibleMonth_; }
  QDate start() const { return start_; }
  QDate end() const { return end_; }
  // The range "Uygula" gives: start to end, or start to start; none without a start.
  std::optional<DateRange> selection() const;
  // Blank cells plus day cells of the visible month.
  int cellCount() const;

  // Told after every tap that changes the selection.
  void setOnSelectionChanged(std::function<void()> callback) { onSelectionChanged_ = std::move(callback); }
  // Told when Enter picks the day the keyboard is on (a date picker confirms with it).
  void setOnDayActivated(std::function<void()> callback) { onDayActivated_ = std::move(callback); }
  // Gives the keyboard to the days: arrows move the day, Space picks it, Enter picks it too.
  void focusDays();
  // Gives the keyboard to the date field, its text selected: a day typed replaces the one shown,
  // and Return takes it. Where every picker opens.
  void focusDateField();
  // Told when Return in an empty date field confirms a range already chosen (a host without the
  // "Uygula" row saves with it).
  void setOnConfirm(std::function<void()> callback) { onConfirm_ = std::move(callback); }
  QWidget* dayGrid() const;

  // Moves the visible month by `delta` months.
  void changeMonth(int delta);
  // Where a day of the visible month is drawn, in this widget's coordinates (empty for others).
  QRect dayCellRect(int day) const;
  QString monthTitle() const;
  // A new fixed width (the full-window picker follows its window).
  void setCalendarWidth(int width);

  KitButton* applyButton() const { return apply_; }
  KitButton* clearButton() const { return clear_; }
  KitIconButton* previousButton() const { return previous_; }
  KitIconButton* nextButton() const { return next_; }
  QComboBox* monthChoice() const { return month_; }
  QSpinBox* yearChoice() const { return year_; }
  QLineEdit* dateField() const { return typed_; }
  // Turns to `month` (kept within the offered months).
  void setVisibleMonth(const QDate& month);
  // Takes a day typed in the date field and not yet taken, as Return would; false (the field
  // saying why) when the field holds what is not a day that can be chosen. A confirm calls it
  // first, so what is chosen is what the field shows.
  bool acceptTyped();

  QSize sizeHint() const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  class DayGrid;
  friend class DayGrid;
  void onDayTap(const QDate& day);
  // Turns to the month of `day`.
  void showDay(const QDate& day);
  void refresh();
  bool inBounds(const QDate& day) const;
  // What the date field holds: a whole day turns the calendar to it (and, for one day, picks
  // it); Return picks it as a tap would, and a date picker's Return confirms it.
  void typedChanged();
  void typedReturn();
  void showTypedError(const QString& text);

  Options options_;
  std::function<void(DateRange)> onApply_;
  std::function<void()> onClear_;
  std::function<void()> onSelectionChanged_;
  std::function<void()> onDayActivated_;
  std::function<void()> onConfirm_;
  QDate today_;
  QDate visibleMonth_;
  QDate start_;
  QDate end_;
  QComboBox* month_;
  QSpinBox* year_;
  QLineEdit* typed_;
  QLabel* typedError_;
  KitIconButton* previous_;
  KitIconButton* next_;
  DayGrid* grid_;
  KitButton* clear_ = nullptr;
  KitButton* apply_ = nullptr;
  // The date field holds what is being typed, not (yet) the day chosen.
  bool typing_ = false;
};

}  // namespace zentrova
