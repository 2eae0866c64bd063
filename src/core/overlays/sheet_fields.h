#pragma once

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

#include "core/kit/outline_box.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace zentrova {

class KitButton;

// A field's caption in a form sheet: 13 px in the neutral text colour.
QLabel* sheetCaption(const QString& text, QWidget* parent, int weight = QFont::Medium);

// The money amount of a form sheet, added to `column` (already in its widget's layout):
// "Tutar (₺) *", the field ("amountField") with its echo, and the error line ("amountError")
// that stays hidden until an error is shown.
struct SheetAmountField {
  QLineEdit* field = nullptr;
  QLabel* error = nullptr;
};
SheetAmountField addSheetAmountField(QVBoxLayout* column, QWidget* parent);
// Shows `error` under the field and marks the field, or clears both for an empty text.
void showSheetAmountError(const SheetAmountField& amount, const QString& error);

// A date row of a form sheet, drawn as the text fields beside it, with a calendar icon and
// `text`; a tap, Space or Enter calls its onTap. `name` is the box's name in error reports.
kit::OutlineBox* makeSheetDateRow(QWidget* parent, const char* name, QLabel** text, int rightMargin);
// The row's text as a hint (the fields' placeholder colour) or as a value.
void setSheetDateHint(QLabel* text, bool hint);

// Return in one of the one-line `fields` moves the keyboard on to the next of them that shows
// (a hidden group is passed over; a text of more lines takes its Return as a new line), and in
// the last one that shows runs `last`: it saves, or it puts the keyboard on the save button.
// Never on a cancel or close button. A check box among them is no stop of Return, but Return
// on it moves on as from a field instead of toggling it (Space still toggles).
void chainReturn(const std::vector<QWidget*>& fields, const std::function<void()>& last);

// Return on `box` runs `next` (it moves on in its form) instead of toggling the box.
void returnMovesOn(QAbstractButton* box, std::function<void()> next);
// Return on `box` moves the keyboard to the next stop of Tab instead of toggling the box (a page
// of switches with no save of its own: each switch writes at once).
void returnMovesToNextStop(QAbstractButton* box);

// The filled save button at the foot of a form sheet, a little apart from the fields.
KitButton* addSheetSaveButton(QVBoxLayout* column, const QString& label, QWidget* parent,
                              std::function<void()> onClick);

}  // namespace zentrova
