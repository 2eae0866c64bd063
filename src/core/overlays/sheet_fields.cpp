/*
 * Builds the shared pieces of a form sheet: captions, the amount field with its hidden error line,
 * a themed date row, the save button, and the Return handling that walks the keyboard through a
 * form. The builders add widgets to a caller's column and return pointers the form keeps.
 * chainReturn, returnMovesOn and returnMovesToNextStop attach Return handlers: line edits through
 * their returnPressed signal, check boxes through an event filter object parented to the box, so
 * the filter is deleted with it.
 */
#include "core/kit/keyboard_focus.h"
#include "core/overlays/sheet_fields.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include "core/kit/amount_echo.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"

namespace zentrova {

// Plain text, so a caption never renders markup; the colour is read once from the parent's theme
// colours when the label is created.
QLabel* sheetCaption(const QString& text, QWidget* parent, int weight) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(kit::fontPx(parent->font(), 13, weight));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, kit::colorsOf(parent).neutralText);
  label->setPalette(p);
  return label;
}

// The spacing of 4 is set on the whole caller's column, so it applies between every widget in that
// column, not only the caption, field and error line added here.
SheetAmountField addSheetAmountField(QVBoxLayout* column, QWidget* parent) {
  SheetAmountField amount;
  column->setSpacing(4);
  column->addWidget(sheetCaption(QStringLiteral("Tutar (₺) *"), parent));
  amount.field = new QLineEdit(parent);
  amount.field->setObjectName(QStringLiteral("amountField"));
  amount.field->setPlaceholderText(QStringLiteral("0,00"));
  amount.field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addWidget(amount.field);
  amount.error = new QLabel(parent);
  amount.error->setObjectName(QStringLiteral("amountError"));
  amount.error->setFont(kit::fontPx(parent->font(), 12));
  QPalette ep = amount.error->palette();
  ep.setColor(QPalette::WindowText, QColor::fromRgba(kit::colorsOf(parent).scheme->error));
  amount.error->setPalette(ep);
  amount.error->hide();
  column->addWidget(amount.error);
  addAmountEcho(amount.field);
  return amount;
}

// An empty error hides the line and unmarks the field, so the same call clears a previous error;
// the text is set in both cases.
void showSheetAmountError(const SheetAmountField& amount, const QString& error) {
  amount.error->setText(error);
  amount.error->setVisible(!error.isEmpty());
  markFieldError(amount.field, !error.isEmpty());
}

namespace {

// A date row drawn as the fields around it, its calendar icon redrawn in each theme.
class SheetDateRow : public kit::OutlineBox {
 public:
  // The icon label must exist before recolour(), which draws into it; setFieldLook gives the box
  // the look of the text fields.
  SheetDateRow(QWidget* parent, const char* name) : kit::OutlineBox(parent, name) {
    setFieldLook(true);
    icon_ = new QLabel(this);
    recolour();
  }
  QLabel* icon() const { return icon_; }

 protected:
  void changeEvent(QEvent* event) override {
    kit::OutlineBox::changeEvent(event);
    // The null check covers a palette or style change that arrives in the constructor before icon_
    // is created.
    if (icon_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) recolour();
  }

 private:
  // The glyph is rendered once as a 20×20 pixmap in the current theme's neutral colour, so a theme
  // switch needs a fresh pixmap.
  void recolour() { icon_->setPixmap(glyphIcon(Glyph::CalendarMonth, kit::colorsOf(this).neutralText).pixmap(20, 20)); }

  QLabel* icon_ = nullptr;
};

}  // namespace

// StrongFocus makes the row a Tab and click stop; the caller gets the value label through `text`,
// which must point to writable storage. Only the right margin is the caller's; the left is fixed
// at 14.
kit::OutlineBox* makeSheetDateRow(QWidget* parent, const char* name, QLabel** text, int rightMargin) {
  auto* box = new SheetDateRow(parent, name);
  box->setFocusPolicy(Qt::StrongFocus);
  box->setCursor(Qt::PointingHandCursor);
  box->setMinimumHeight(52);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(14, 4, rightMargin, 4);
  row->setSpacing(10);
  *text = new QLabel(box);
  row->addWidget(box->icon());
  row->addWidget(*text, 1);
  return box;
}

// The early return skips a needless re-polish; unpolish and polish make the style sheet evaluate
// its placeholder selector again, which a property change alone does not do.
void setSheetDateHint(QLabel* text, bool hint) {
  // The stylesheet's colour, so it follows a theme switch as the fields' placeholders do.
  if (text->property("placeholder").toBool() == hint) return;
  text->setProperty("placeholder", hint);
  text->style()->unpolish(text);
  text->style()->polish(text);
}

namespace {

// Takes Return off a check box before the box toggles on it (the application's filter passes
// it by, for the property "ownReturn") and runs `next` instead; Space still toggles.
class ReturnMovesOn : public QObject {
 public:
  // The property tells the application's filter to leave Return to this object.
  ReturnMovesOn(QAbstractButton* box, std::function<void()> next) : QObject(box), next_(std::move(next)) {
    box->setProperty("ownReturn", true);
    box->installEventFilter(this);
  }

 protected:
  // Only Return or Enter with no modifier other than the keypad one is taken, so Shift+Return or
  // Ctrl+Return still reach the box. An auto-repeated press is swallowed without running next_, so
  // holding the key moves on once.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    if (!key->isAutoRepeat() && next_) kit::invokeSafely(next_, "return");
    return true;
  }

 private:
  std::function<void()> next_;
};

bool isCheckBox(const QWidget* w) { return qobject_cast<const QCheckBox*>(w) != nullptr; }

}  // namespace

void returnMovesOn(QAbstractButton* box, std::function<void()> next) { new ReturnMovesOn(box, std::move(next)); }

void returnMovesToNextStop(QAbstractButton* box) {
  QPointer<QAbstractButton> from(box);
  returnMovesOn(box, [from] {
    if (!from) return;
    // Follows the focus chain until it wraps back to the box and focuses the first widget of the
    // same window that takes Tab, has no focus proxy, and is shown and enabled; when none
    // qualifies, focus stays where it is.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
      if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
          w->isVisible() && w->isEnabled()) {
        w->setFocus(Qt::TabFocusReason);
        return;
      }
  });
}

// Each handler captures its own index, and moveOn looks only forward from it, skipping fields that
// are gone, check boxes, and hidden or disabled fields; when none is left it runs `last`. Example:
// with {name, check box, note (hidden), phone}, Return in name lands on phone, and Return in phone
// runs last.
void chainReturn(const std::vector<QWidget*>& given, const std::function<void()>& last) {
  // A form that rebuilds a group of its fields must not leave the others pointing at them.
  std::vector<QPointer<QWidget>> fields(given.begin(), given.end());
  const auto moveOn = [fields, last](std::size_t from) {
    for (std::size_t j = from + 1; j < fields.size(); ++j)
      if (fields[j] && !isCheckBox(fields[j]) && fields[j]->isVisible() && fields[j]->isEnabled()) {
        fields[j]->setFocus(Qt::TabFocusReason);
        return;
      }
    if (last) kit::invokeSafely(last, "return");
  };
  // Only check boxes and line edits get a handler; other widgets in the list can only be landed
  // on.
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (auto* box = qobject_cast<QCheckBox*>(given[i]))
      returnMovesOn(box, [moveOn, i] { moveOn(i); });
    else if (auto* line = qobject_cast<QLineEdit*>(given[i]))
      QObject::connect(line, &QLineEdit::returnPressed, line, [moveOn, i] { moveOn(i); });
  }
}

KitButton* addSheetSaveButton(QVBoxLayout* column, const QString& label, QWidget* parent,
                              std::function<void()> onClick) {
  auto* save = new KitButton(label, KitButton::Variant::Filled, parent);
  save->setObjectName(QStringLiteral("saveButton"));
  save->setMinimumHeight(48);
  save->setOnClick(std::move(onClick));
  // The 4 px spacer adds to the column's own spacing, setting the button slightly apart from the
  // last field.
  column->addSpacing(4);
  column->addWidget(save);
  return save;
}

}  // namespace zentrova
