#include "core/kit/amount_echo.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <charconv>
#include <cmath>

#include "core/kit/kit_style.h"
#include "core/text/formatters.h"
#include "core/text/number_input.h"
#include "core/text/price_input.h"

namespace zentrova {

namespace {

// Enough decimals to show what was typed (at most six): 2.5 → 1, 0.125 → 3, 7 → 0.
int decimalsOf(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return 0;
  return static_cast<int>(std::min<std::size_t>(text.size() - point - 1, 6));
}

QLayout* layoutHolding(QLayout* layout, QWidget* widget) {
  if (!layout) return nullptr;
  if (layout->indexOf(widget) >= 0) return layout;
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout* inner = layoutHolding(layout->itemAt(i)->layout(), widget)) return inner;
  return nullptr;
}

// The field and its echo as one item of the form; it shows and hides with the field, which
// screens keep showing and hiding as before.
class EchoBox : public QWidget {
 public:
  EchoBox(QLineEdit* field, QWidget* parent) : QWidget(parent), field_(field) {}
  // Once the field sits in the box: moving it there is no show or hide of the screen's.
  void watch() { field_->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == field_) {
      if (event->type() == QEvent::HideToParent) setVisible(false);
      if (event->type() == QEvent::ShowToParent) setVisible(true);
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  QLineEdit* field_;
};

}  // namespace

QString AmountEcho::echoText(const QString& typed, EchoKind kind, bool* isError) {
  if (isError) *isError = false;
  if (kind == EchoKind::money) {
    // Money is read as every amount field reads it: "1e3" or "10,005" is refused, not echoed.
    const AmountInput money = parsePriceInput(typed);
    if (!money.value && (money.error == kNumberFormMessage || money.error == kAmountDecimalsMessage)) {
      if (isError) *isError = true;
      return money.error;
    }
  }
  const DecimalReading reading = readDecimalInput(typed);
  if (reading.ambiguous) {
    if (isError) *isError = true;
    // A rate is never in thousands: its example is one with decimals, written the Turkish way.
    return kind == EchoKind::percent ? kPercentFormMessage : kNumberFormMessage;
  }
  if (!reading.value) return {};
  const double v = *reading.value;
  switch (kind) {
    case EchoKind::money: return Formatters::currency(v);
    case EchoKind::quantity: return Formatters::number(v, decimalsOf(v));
    case EchoKind::percent: return QStringLiteral("%") + Formatters::number(v, decimalsOf(v));
  }
  return {};
}

AmountEcho::AmountEcho(QLineEdit* field, EchoKind kind, QWidget* parent) : QLabel(parent), field_(field), kind_(kind) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setFont(kit::fontPx(font(), 12));
  if (field) {
    setObjectName(field->objectName() + QStringLiteral("Echo"));
    connect(field, &QLineEdit::textChanged, this, [this] { refresh(); });
    field->installEventFilter(this);
  }
  refresh();
}

bool AmountEcho::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::DynamicPropertyChange &&
      static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "error")
    refresh();
  return QLabel::eventFilter(watched, event);
}

void AmountEcho::setKind(EchoKind kind) {
  kind_ = kind;
  refresh();
}

void AmountEcho::refresh() {
  bool error = false;
  QString text = field_ ? echoText(field_->text(), kind_, &error) : QString();
  // A field its form marked in error has its message under it already; the same refusal is
  // not said twice.
  if (error && field_->property("error").toBool()) text.clear();
  setText(text);
  if (error != error_ || palette().color(QPalette::WindowText) == QColor()) {
    error_ = error;
    recolour();
  }
  error_ = error;
}

void AmountEcho::recolour() {
  recolouring_ = true;
  const kit::KitColors c = kit::colorsOf(this);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, error_ ? QColor::fromRgba(c.scheme->error) : c.neutralText);
  setPalette(p);
  recolouring_ = false;
}

void AmountEcho::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (!recolouring_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) recolour();
}

AmountEcho* addAmountEcho(QLineEdit* field, EchoKind kind) {
  QWidget* parent = field->parentWidget();
  QLayout* layout = parent ? layoutHolding(parent->layout(), field) : nullptr;
  const bool hidden = field->isHidden();
  auto* box = new EchoBox(field, parent);
  box->setObjectName(field->objectName() + QStringLiteral("Box"));
  box->setSizePolicy(field->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
  if (layout) delete layout->replaceWidget(field, box);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(field);
  auto* echo = new AmountEcho(field, kind, box);
  column->addWidget(echo);
  if (hidden) box->setVisible(false);
  box->watch();
  return echo;
}

}  // namespace zentrova
