/*
 * A compact calendar for one day or a range: a typed-date field with its error line, a header of
 * previous and next buttons around a month box and a year box, the day grid, and an optional
 * Temizle / Uygula footer. The calendar holds the visible month, the start and end, and the
 * bounds; every change funnels through refresh, which sets the header boxes without their signals,
 * rewrites a one-day field, enables the arrows and Uygula, and resizes the grid. Mouse taps, keys
 * and typed days all end in onDayTap, which reports onSelectionChanged_.
 */
#include "core/kit/compact_range_calendar.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <tuple>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

// Height of the weekday names above the cells; cell rows start below it.
constexpr int kWeekdayRow = 24;
constexpr int kPadding = 12;
// The year box's side padding and its widest edge (with the focus).
constexpr int kYearPadding = 6;
constexpr int kYearEdge = 2;

const std::array<const char*, 12> kMonthNames = {"Ocak",   "Şubat",  "Mart",  "Nisan", "Mayıs",  "Haziran",
                                                 "Temmuz", "Ağustos", "Eylül", "Ekim",  "Kasım", "Aralık"};
const std::array<const char*, 7> kWeekdays = {"Pt", "Sa", "Ça", "Pe", "Cu", "Ct", "Pz"};

QDate firstOfMonth(const QDate& d) { return QDate(d.year(), d.month(), 1); }

// Years offered without bounds: far enough back for a birth date, ahead for a due date.
constexpr int kYearsBack = 130;
constexpr int kYearsAhead = 50;

// Return in a month or year choice moves on (to `next`) instead of reaching the dialog or
// sheet around it, which would take it for a confirmation.
template <typename Base>
class StepOnReturn : public Base {
 public:
  StepOnReturn(std::function<void()> next, QWidget* parent) : Base(parent), next_(std::move(next)) {
    this->setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool ret = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The base sees the key first; Return is then accepted so the dialog around never takes it,
    // and with Ctrl, Alt or Shift held the step is not taken.
    Base::keyPressEvent(event);
    if (!ret || event->modifiers() & ~Qt::KeypadModifier) return;
    event->accept();
    kit::invokeSafely(next_, "calendar step");
  }

 private:
  std::function<void()> next_;
};

}  // namespace

namespace {
// The day, month and year of a whole typed day ("12.03.1970", "12031970"), read or not.
QRegularExpressionMatch typedDateParts(const QString& text) {
  const QString t = text.trimmed();
  // The dotted form takes one or two digits for day and month ("1.3.1970"); the bare form needs
  // exactly eight digits ("01031970").
  static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
  static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
  QRegularExpressionMatch m = dotted.match(t);
  return m.hasMatch() ? m : digits.match(t);
}
}  // namespace

QDate parseTypedDate(const QString& text) {
  const QRegularExpressionMatch m = typedDateParts(text);
  if (!m.hasMatch()) return {};
  // An impossible day gives an invalid QDate, so "31.02.2024" is read as no date rather than
  // rolled into March.
  return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

// Empty when the text is in neither form or names a real day; otherwise a sentence saying why that
// day does not exist.
QString impossibleTypedDate(const QString& text) {
  const QRegularExpressionMatch m = typedDateParts(text);
  if (!m.hasMatch()) return {};
  const int day = m.captured(1).toInt(), month = m.captured(2).toInt(), year = m.captured(3).toInt();
  // The day is quoted padded: "1.13.2024" comes back as "01.13.2024" with the month range.
  const QString written = QStringLiteral("%1.%2.%3")
                              .arg(day, 2, 10, QLatin1Char('0'))
                              .arg(month, 2, 10, QLatin1Char('0'))
                              .arg(year, 4, 10, QLatin1Char('0'));
  if (month < 1 || month > 12) return written + QStringLiteral(" diye bir gün yok: ay 01 ile 12 arasında olur.");
  const QDate first(year, month, 1);
  if (!first.isValid()) return written + QStringLiteral(" diye bir gün yok.");
  // The day is checked against its month: "30.02.2023" reports Şubat 2023 with its 28 days.
  if (day < 1 || day > first.daysInMonth())
    return written + QStringLiteral(" diye bir gün yok: ") + turkishMonthYear(first) + QLatin1Char(' ') +
           QString::number(first.daysInMonth()) + QStringLiteral(" gün.");
  return {};
}

QString typedDateProblem(const QString& text) {
  // A half-typed text such as "12.03" is no impossible day, so it gets the form hint instead.
  if (parseTypedDate(text).isValid()) return {};
  const QString impossible = impossibleTypedDate(text);
  return impossible.isEmpty() ? QStringLiteral("Tarihi gg.aa.yyyy olarak yaz (ör. 12.03.1970).") : impossible;
}

QString turkishMonthYear(const QDate& month) {
  if (!month.isValid()) return {};
  // A valid date's month is 1 to 12, so the index stays within the twelve names; the year is
  // padded to four digits with zeros.
  return QString::fromUtf8(kMonthNames[static_cast<std::size_t>(month.month() - 1)]) + QLatin1Char(' ') +
         QString::number(month.year()).rightJustified(4, QLatin1Char('0'));
}

// The weekday row and the day cells of the visible month.
class CompactRangeCalendar::DayGrid : public QWidget {
 public:
  // Hover and mouse tracking deliver moves with no button held, for the hover circle and the
  // pointing cursor.
  explicit DayGrid(CompactRangeCalendar* calendar) : QWidget(calendar), calendar_(calendar) {
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }

  // The day the keyboard is on: the selection's start, else today, kept in the visible month.
  QDate cursor() const {
    const QDate month = calendar_->visibleMonth_;
    // A cursor set by keys or a press wins only while it lies in the visible month; otherwise the
    // start, then today, then the month's first day.
    if (cursor_.isValid() && cursor_.year() == month.year() && cursor_.month() == month.month()) return cursor_;
    if (calendar_->start_.isValid() && calendar_->start_.year() == month.year() && calendar_->start_.month() == month.month())
      return calendar_->start_;
    QDate day = calendar_->today_.year() == month.year() && calendar_->today_.month() == month.month() ? calendar_->today_ : month;
    // A fallback day outside the bounds steps one day at a time toward them, forward when before
    // firstDate, at most a month's days: March shown with firstDate 10 March and today elsewhere
    // walks from 1 to 10 March.
    for (int i = 0; i < month.daysInMonth() && !calendar_->inBounds(day); ++i)
      day = day.addDays(day < calendar_->options_.firstDate ? 1 : -1);
    return day;
  }

  // Rows round up: a month starting on Sunday has 6 blanks, and with 31 days 37 cells make (37 +
  // 6) / 7 = 6 rows.
  int rows() const { return (calendar_->cellCount() + 6) / 7; }
  // Square cells filling the width, up to a size that keeps a wide grid compact.
  static qreal cellFor(int width) { return std::min(width / 7.0, 52.0); }
  qreal cell() const { return cellFor(width()); }
  // Half the width the seven cells leave over, so the grid sits centred once cells hit their 52 px
  // cap.
  qreal left() const { return (width() - 7 * cell()) / 2.0; }
  // Height for a given width, so refresh can fix the grid's size before the grid has that width.
  int heightFor(int w) const { return kWeekdayRow + static_cast<int>(std::ceil(rows() * cellFor(w))); }

  QRectF cellRect(int index) const {
    const qreal c = cell();
    // Cells run row by row from the Monday column: index 9 is the third column of the second row.
    return {left() + (index % 7) * c, kWeekdayRow + (index / 7) * c, c, c};
  }

  // The day under `pos`, or an invalid date.
  QDate dayAt(const QPointF& pos) const {
    const QDate month = calendar_->visibleMonth_;
    // Blank cells before day 1 never match, so a press there gives an invalid date and no tap.
    const int blanks = CompactRangeCalendar::leadingBlankDays(month);
    for (int day = 1; day <= month.daysInMonth(); ++day)
      if (cellRect(blanks + day - 1).contains(pos)) return QDate(month.year(), month.month(), day);
    return {};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors colors = kit::colorsOf(this);
    const qreal c = cell();

    p.setFont(kit::fontPx(font(), 10.5, 600));
    p.setPen(colors.neutralText);
    for (int i = 0; i < 7; ++i)
      p.drawText(QRectF(left() + i * c, 0, c, kWeekdayRow), Qt::AlignCenter, QString::fromUtf8(kWeekdays[static_cast<std::size_t>(i)]));

    const QDate month = calendar_->visibleMonth_;
    const QDate start = calendar_->start_;
    const QDate end = calendar_->end_;
    const int blanks = CompactRangeCalendar::leadingBlankDays(month);
    const QColor teal = QColor::fromRgba(kit::kBrandTeal);
    p.setFont(kit::fontPx(font(), 12, 500));
    for (int day = 1; day <= month.daysInMonth(); ++day) {
      const QDate date(month.year(), month.month(), day);
      const QRectF r = cellRect(blanks + day - 1);
      // Day circles shrink with small cells and stop at 36 px on wide ones.
      const qreal d = std::min(c - 4, 36.0);
      const QRectF circle(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
      const bool edge = date == start || date == end;
      const bool inside = start.isValid() && end.isValid() && date >= start && date <= end;
      const bool enabled = calendar_->inBounds(date);
      p.setPen(Qt::NoPen);
      // The selection's ends win over its inside, which wins over hover; hover shows only on days
      // that can be chosen.
      if (edge) {
        p.setBrush(teal);
        p.drawEllipse(circle);
      } else if (inside) {
        p.setBrush(kit::withAlpha(teal, 0.15));
        p.drawEllipse(circle);
      } else if (enabled && date == hovered_) {
        p.setBrush(kit::withAlpha(colors.strongText, 0.08));
        p.drawEllipse(circle);
      }
      QColor text = edge ? QColor(Qt::white) : colors.strongText;
      // Days outside the bounds are still drawn, but at 38% alpha.
      if (!enabled) text = kit::withAlpha(colors.strongText, 0.38);
      p.setPen(text);
      p.drawText(circle, Qt::AlignCenter, QString::number(day));
    }
    // The keyboard's day gets a ring a little larger than the day circles, only while the grid has
    // focus.
    if (hasFocus()) {
      const QDate at = cursor();
      const QRectF r = cellRect(blanks + at.day() - 1);
      const qreal d = std::min(c - 2, 40.0);
      p.setPen(QPen(QColor::fromRgba(colors.scheme->primary), 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    }
  }

  // Arrows move the day (a week up and down, a month with Page Up / Page Down), Space picks
  // it and Enter picks it and confirms.
  void keyPressEvent(QKeyEvent* event) override {
    // With Ctrl, Alt or Meta held the key goes to the base, so the dialog's shortcuts still work.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return QWidget::keyPressEvent(event);
    const QDate at = cursor();
    QDate to;
    switch (event->key()) {
      // Left and Right follow the layout direction: right to left, Left moves to the next day.
      case Qt::Key_Left: to = at.addDays(layoutDirection() == Qt::RightToLeft ? 1 : -1); break;
      case Qt::Key_Right: to = at.addDays(layoutDirection() == Qt::RightToLeft ? -1 : 1); break;
      case Qt::Key_Up: to = at.addDays(-7); break;
      case Qt::Key_Down: to = at.addDays(7); break;
      // addMonths keeps the day inside the new month: 31 January plus one month is the last day of
      // February.
      case Qt::Key_PageUp: to = at.addMonths(-1); break;
      case Qt::Key_PageDown: to = at.addMonths(1); break;
      case Qt::Key_Space:
        if (calendar_->inBounds(at)) calendar_->onDayTap(at);
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (!calendar_->inBounds(at)) return;
        // Enter on the one day already chosen does not choose it again; either way onDayActivated_
        // then confirms.
        if (!calendar_->options_.singleDay || calendar_->start_ != at) calendar_->onDayTap(at);
        kit::invokeSafely(calendar_->onDayActivated_, "calendar day");
        return;
      default: return QWidget::keyPressEvent(event);
    }
    event->accept();
    // A move past the bounds is taken but ignored, so the cursor stays on the last day allowed.
    if (!calendar_->inBounds(to)) return;
    cursor_ = to;
    // Crossing into another month turns the page to it.
    calendar_->showDay(to);
    // A date picker's selection is the day the keyboard is on.
    if (calendar_->options_.singleDay) calendar_->onDayTap(to);
    update();
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }

  void mousePressEvent(QMouseEvent* event) override {
    // Only a left press starts a tap, and it also puts the keyboard cursor on that day.
    pressed_ = event->button() == Qt::LeftButton ? dayAt(event->position()) : QDate();
    if (pressed_.isValid()) cursor_ = pressed_;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    const QDate day = dayAt(event->position());
    const QDate pressed = std::exchange(pressed_, QDate());
    // A tap needs press and release on the same enabled day; releasing elsewhere cancels it, and
    // pressed_ is cleared either way.
    if (day.isValid() && day == pressed && calendar_->inBounds(day)) calendar_->onDayTap(day);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QDate day = dayAt(event->position());
    // Repaints and resets the cursor shape only when the hovered day changes, not on every move.
    if (day != hovered_) {
      hovered_ = day;
      setCursor(day.isValid() && calendar_->inBounds(day) ? Qt::PointingHandCursor : Qt::ArrowCursor);
      update();
    }
  }
  void leaveEvent(QEvent*) override {
    // Leaving clears the hover circle, which would otherwise stay on the last day.
    hovered_ = QDate();
    update();
  }

 private:
  CompactRangeCalendar* calendar_;
  QDate pressed_;
  QDate hovered_;
  QDate cursor_;
};

CompactRangeCalendar::CompactRangeCalendar(std::optional<DateRange> initial, std::function<void(DateRange)> onApply,
                                           std::function<void()> onClear, QWidget* parent, QDate today)
    : CompactRangeCalendar(std::move(initial), std::move(onApply), std::move(onClear), Options{}, parent, today) {}

CompactRangeCalendar::CompactRangeCalendar(std::optional<DateRange> initial, std::function<void(DateRange)> onApply,
                                           std::function<void()> onClear, const Options& options, QWidget* parent,
                                           QDate today)
    : QWidget(parent), options_(options), onApply_(std::move(onApply)), onClear_(std::move(onClear)), today_(today) {
  if (initial) {
    start_ = initial->start;
    // One day's picker keeps only the start of the initial range.
    end_ = options_.singleDay ? QDate() : initial->end;
  }
  // Opens on the start's month, else today's.
  visibleMonth_ = firstOfMonth(start_.isValid() ? start_ : today);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, 10, kPadding, kPadding);
  column->setSpacing(6);

  // A day typed out, for one far from the month shown.
  typed_ = new QLineEdit(this);
  typed_->setObjectName(QStringLiteral("calendarDateField"));
  typed_->setPlaceholderText(QStringLiteral("gg.aa.yyyy"));
  typed_->setAccessibleName(QStringLiteral("Tarih"));
  typed_->setToolTip(QStringLiteral("Tarihi gg.aa.yyyy olarak yaz, Enter ile seç"));
  // The validator admits only prefixes of the two forms, two, two and four digits with dots, or up
  // to eight bare digits, so letters never enter the field.
  typed_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?|\\d{0,8}")), typed_));
  // textEdited, not textChanged, so the setText in refresh never counts as typing.
  connect(typed_, &QLineEdit::textEdited, this, [this] { typedChanged(); });
  connect(typed_, &QLineEdit::returnPressed, this, [this] { typedReturn(); });
  column->addWidget(typed_);
  typedError_ = new QLabel(this);
  typedError_->setObjectName(QStringLiteral("calendarDateError"));
  typedError_->setWordWrap(true);
  typedError_->hide();
  column->addWidget(typedError_);

  auto* header = new QHBoxLayout;
  header->setSpacing(4);
  // Made in the order they stand: Tab walks a sheet's or dialog's controls in that order.
  previous_ = new KitIconButton(Glyph::ChevronLeft, QStringLiteral("Önceki ay"), true, this);
  previous_->setOnClick([this] { changeMonth(-1); });
  // Return in the month box steps to the year box, and in the year box to the day grid.
  auto* month = new StepOnReturn<QComboBox>([this] { year_->setFocus(Qt::TabFocusReason); }, this);
  month_ = month;
  month_->setObjectName(QStringLiteral("calendarMonth"));
  month_->setAccessibleName(QStringLiteral("Ay"));
  for (const char* name : kMonthNames) month_->addItem(QString::fromUtf8(name));
  auto* year = new StepOnReturn<QSpinBox>([this] { focusDays(); }, this);
  year_ = year;
  year_->setObjectName(QStringLiteral("calendarYear"));
  year_->setAccessibleName(QStringLiteral("Yıl"));
  year_->setKeyboardTracking(false);  // 1970 typed is one change, not 1, 19, 197 and 1970
  year_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  year_->setAlignment(Qt::AlignCenter);
  // On focus the padding loses a pixel, matching the focus edge's extra pixel, so the digits do
  // not shift.
  year_->setStyleSheet(QStringLiteral("QSpinBox { padding: 13px %1px; } QSpinBox:focus { padding: 12px %2px; }")
                           .arg(kYearPadding)
                           .arg(kYearPadding - 1));
  // Years follow the bounds where set, else 130 back and 50 ahead of today.
  year_->setRange(options_.firstDate.isValid() ? options_.firstDate.year() : today.year() - kYearsBack,
                  options_.lastDate.isValid() ? options_.lastDate.year() : today.year() + kYearsAhead);
  next_ = new KitIconButton(Glyph::ChevronRight, QStringLiteral("Sonraki ay"), true, this);
  next_->setOnClick([this] { changeMonth(1); });
  connect(month_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Index -1 from a cleared box is ignored; the year is kept and setVisibleMonth clamps to the
    // bounds.
    if (index >= 0) setVisibleMonth(QDate(visibleMonth_.year(), index + 1, 1));
  });
  connect(year_, &QSpinBox::valueChanged, this, [this](int y) { setVisibleMonth(QDate(y, visibleMonth_.month(), 1)); });
  header->addWidget(previous_);
  header->addStretch(1);
  header->addWidget(month_);
  header->addWidget(year_);
  header->addStretch(1);
  header->addWidget(next_);
  column->addLayout(header);

  grid_ = new DayGrid(this);
  column->addWidget(grid_);

  if (options_.footer) {
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    clear_ = new KitButton(QStringLiteral("Temizle"), KitButton::Variant::Outlined, this);
    apply_ = new KitButton(QStringLiteral("Uygula"), KitButton::Variant::Filled, this);
    apply_->setFillColor(QColor::fromRgba(kit::kBrandTeal));
    clear_->setOnClick([this] { kit::invokeSafely(onClear_, "calendar clear"); });
    apply_->setOnClick([this] {
      // A typed day is taken first; when its text is wrong the error shows and nothing is applied.
      if (!acceptTyped()) return;
      // A start with no end is applied as a one-day range.
      if (const auto range = selection()) {
        const DateRange chosen = *range;
        kit::invokeSafely([&] { if (onApply_) onApply_(chosen); }, "calendar apply");
      }
    });
    footer->addWidget(clear_, 1);
    footer->addWidget(apply_, 1);
    column->addSpacing(4);
    column->addLayout(footer);
  }
  // The width is fixed, and refresh derives the grid's width from it.
  setFixedWidth(options_.width);
  refresh();
}

int CompactRangeCalendar::leadingBlankDays(const QDate& month) {
  // Qt counts Monday as 1, so a month starting on Wednesday (3) has 2 blank cells.
  return firstOfMonth(month).dayOfWeek() - 1;  // Qt counts Monday as 1
}

std::pair<QDate, QDate> CompactRangeCalendar::afterTap(const QDate& start, const QDate& end, const QDate& day) {
  // Start 5, no end: a tap on 12 gives 5 to 12, a tap on 3 starts over at 3; once both ends are
  // set any tap starts over.
  if (!start.isValid() || end.isValid()) return {day, QDate()};
  if (day < start) return {day, QDate()};
  return {start, day};
}

std::optional<DateRange> CompactRangeCalendar::selection() const {
  if (!start_.isValid()) return std::nullopt;
  // A start alone stands for a one-day range.
  return DateRange{start_, end_.isValid() ? end_ : start_};
}

int CompactRangeCalendar::cellCount() const { return leadingBlankDays(visibleMonth_) + visibleMonth_.daysInMonth(); }

bool CompactRangeCalendar::inBounds(const QDate& day) const {
  if (options_.firstDate.isValid() && day < options_.firstDate) return false;
  if (options_.lastDate.isValid() && day > options_.lastDate) return false;
  return true;
}

void CompactRangeCalendar::changeMonth(int delta) {
  const QDate target = visibleMonth_.addMonths(delta);
  // Buttons refuse a month past the bounds, where setVisibleMonth clamps instead.
  if (options_.firstDate.isValid() && target < firstOfMonth(options_.firstDate)) return;
  if (options_.lastDate.isValid() && target > firstOfMonth(options_.lastDate)) return;
  visibleMonth_ = target;
  refresh();
}

void CompactRangeCalendar::setVisibleMonth(const QDate& month) {
  if (!month.isValid()) return;
  QDate target = firstOfMonth(month);
  if (options_.firstDate.isValid()) target = std::max(target, firstOfMonth(options_.firstDate));
  if (options_.lastDate.isValid()) target = std::min(target, firstOfMonth(options_.lastDate));
  visibleMonth_ = target;
  refresh();
}

void CompactRangeCalendar::showTypedError(const QString& text) {
  typedError_->setText(text);
  // An empty text hides the line and its space.
  typedError_->setVisible(!text.isEmpty());
}

void CompactRangeCalendar::typedChanged() {
  // While typing_ holds, refresh leaves the field's text alone.
  typing_ = true;
  // Only an impossible day is named while typing; a half-typed text clears the error.
  showTypedError(impossibleTypedDate(typed_->text()));
  const QDate day = parseTypedDate(typed_->text());
  if (!day.isValid() || !inBounds(day)) return;
  showDay(day);
  // One day's picker takes the day as soon as it reads; a range waits for Return or Uygula.
  if (options_.singleDay && day != start_) {
    start_ = day;
    end_ = QDate();
    refresh();
    kit::invokeSafely(onSelectionChanged_, "calendar selection");
  }
}

namespace {
QString dayOutOfBounds() { return QStringLiteral("Bu tarih seçilemez."); }
}  // namespace

// True when there is nothing to take or the typed day was taken; false leaves the error shown and
// focus in the field.
bool CompactRangeCalendar::acceptTyped() {
  const QString text = typed_->text().trimmed();
  if (text.isEmpty()) return true;
  const QDate day = parseTypedDate(text);
  // The day typed is already the one chosen, so there is no tap to repeat.
  if (options_.singleDay && day.isValid() && day == start_) return true;
  if (!day.isValid()) {
    showTypedError(typedDateProblem(text));
  } else if (!inBounds(day)) {
    showTypedError(dayOutOfBounds());
  } else {
    showTypedError({});
    showDay(day);
    onDayTap(day);
    // A range empties the field for the next day; one day's field keeps showing it.
    if (!options_.singleDay) typed_->clear();
    return true;
  }
  typed_->setFocus(Qt::OtherFocusReason);
  return false;
}

void CompactRangeCalendar::typedReturn() {
  // An empty field confirms what is chosen: one day's picker the day on the grid, a range its
  // range (as "Uygula" does).
  if (typed_->text().trimmed().isEmpty() && start_.isValid()) {
    if (options_.singleDay) return kit::invokeSafely(onDayActivated_, "calendar day");
    if (apply_) return apply_->click();
    if (onConfirm_) return kit::invokeSafely(onConfirm_, "calendar confirm");
  }
  const QDate day = parseTypedDate(typed_->text());
  if (!day.isValid()) return showTypedError(typedDateProblem(typed_->text()));
  if (!inBounds(day)) return showTypedError(dayOutOfBounds());
  showTypedError({});
  showDay(day);
  if (options_.singleDay) {
    if (day != start_) onDayTap(day);
    kit::invokeSafely(onDayActivated_, "calendar day");
    return;
  }
  // A range takes typed days as taps: the start, then the end; the field is ready for the next.
  onDayTap(day);
  typed_->clear();
}

void CompactRangeCalendar::showDay(const QDate& day) {
  const QDate month = firstOfMonth(day);
  // Already on that month: no refresh is needed.
  if (month == visibleMonth_) return;
  visibleMonth_ = month;
  refresh();
}

void CompactRangeCalendar::focusDays() { grid_->setFocus(Qt::OtherFocusReason); }

void CompactRangeCalendar::focusDateField() {
  typed_->setFocus(Qt::OtherFocusReason);
  typed_->selectAll();
}

QWidget* CompactRangeCalendar::dayGrid() const { return grid_; }

void CompactRangeCalendar::onDayTap(const QDate& day) {
  typing_ = false;  // a day chosen: the field shows it
  // One day's picker sets the start and clears the end on every tap; a range goes through
  // afterTap.
  if (options_.singleDay)
    std::tie(start_, end_) = std::pair<QDate, QDate>{day, QDate()};
  else
    std::tie(start_, end_) = afterTap(start_, end_, day);
  refresh();
  kit::invokeSafely(onSelectionChanged_, "calendar selection");
}

QRect CompactRangeCalendar::dayCellRect(int day) const {
  // Days outside the visible month give an empty rect; the grid's rect is moved into the
  // calendar's coordinates.
  if (day < 1 || day > visibleMonth_.daysInMonth()) return {};
  const QRectF r = grid_->cellRect(leadingBlankDays(visibleMonth_) + day - 1);
  return r.toAlignedRect().translated(grid_->pos());
}

QString CompactRangeCalendar::monthTitle() const { return turkishMonthYear(visibleMonth_); }

// The width is the fixed option; only the height comes from the layout.
QSize CompactRangeCalendar::sizeHint() const { return {options_.width, QWidget::sizeHint().height()}; }

void CompactRangeCalendar::setCalendarWidth(int width) {
  // The same width changes nothing and skips the refresh.
  if (width == options_.width) return;
  options_.width = width;
  setFixedWidth(width);
  refresh();
}

void CompactRangeCalendar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Fonts and the error colour are set in refresh, so they follow palette and font changes.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) refresh();
}

void CompactRangeCalendar::refresh() {
  {
    // Blocked so setting the boxes does not feed back into setVisibleMonth.
    const QSignalBlocker quietMonth(month_), quietYear(year_);
    month_->setCurrentIndex(visibleMonth_.month() - 1);
    year_->setValue(visibleMonth_.year());
  }
  const QFont title = kit::fontPx(font(), 13.5, 700);
  month_->setFont(title);
  year_->setFont(title);
  // The fields' padding would leave two digits of the four: the box keeps a narrow one of its
  // own (the fields' ground, edge and focus edge stay) and is as wide as its widest year.
  year_->setFixedWidth(QFontMetrics(title).horizontalAdvance(QString::number(year_->maximum())) + 2 * kYearPadding +
                       2 * kYearEdge + 8);
  QPalette ep = typedError_->palette();
  ep.setColor(QPalette::WindowText, QColor::fromRgba(kit::colorsOf(this).scheme->error));
  typedError_->setPalette(ep);
  typedError_->setFont(kit::fontPx(font(), 12));
  // One day's field shows the day chosen, unless a day is being typed there; with the keyboard
  // in it the day stands selected, so the next one typed replaces it.
  if (options_.singleDay && !typing_) {
    const QString shown = start_.isValid() ? start_.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    if (typed_->text() != shown) {
      typed_->setText(shown);
      // With focus in the field the day stands selected, so the next key typed replaces it.
      if (typed_->hasFocus()) typed_->selectAll();
    }
  }
  // The arrows are disabled only where a bound is set; without one they stay enabled.
  if (options_.firstDate.isValid()) previous_->setEnabled(visibleMonth_ > firstOfMonth(options_.firstDate));
  if (options_.lastDate.isValid()) next_->setEnabled(visibleMonth_ < firstOfMonth(options_.lastDate));
  if (apply_) apply_->setEnabled(start_.isValid());
  // Rows come and go with the month: the grid's height is set, not negotiated.
  const int gridWidth = options_.width - 2 * kPadding;
  // The grid's height follows its rows: 6 rows need more than 5, so it is set on every refresh.
  grid_->setFixedSize(gridWidth, grid_->heightFor(gridWidth));
  grid_->update();
}

}  // namespace zentrova
