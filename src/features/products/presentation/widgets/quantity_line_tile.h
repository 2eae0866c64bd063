#pragma once

#include <QFrame>
#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace zentrova {

class KitIconButton;

// One product line of a cart (entry and sale sheets) or of a return: the name over a small grey line, then minus, the
// quantity, plus, the line amount and, when given a remove action, a red delete button.
class QuantityLineTile : public QFrame {
 public:
  struct Actions {
    std::function<void()> lower;
    std::function<void()> raise;
    std::function<void()> remove;  // none: no delete button
  };

  QuantityLineTile(const QString& name, const QString& detail, double quantity, const QString& amount, Actions actions,
                   QWidget* parent);

  // `quantity` is where the keyboard rests when the control it pressed can no longer act: Space
  // and Return do nothing there, so a key pressed again or held changes nothing.
  enum class Control { lower, raise, remove, quantity };

  void setStepsEnabled(bool lower, bool raise);
  // The control of the line that has the keyboard, if one does.
  std::optional<Control> focusedControl() const;
  // Gives the keyboard to `control` while it can act, else to the line's quantity.
  void takeFocus(Control control);
  KitIconButton* lowerButton() const { return lower_; }
  KitIconButton* raiseButton() const { return raise_; }
  KitIconButton* removeButton() const { return remove_; }
  QWidget* quantityLabel() const;
  QString quantityText() const;

 private:
  QLabel* quantity_ = nullptr;
  KitIconButton* lower_ = nullptr;
  KitIconButton* raise_ = nullptr;
  KitIconButton* remove_ = nullptr;
};

// Where the keyboard was among a list's line tiles before they are built again: which line, which
// of its controls, and how many lines there were.
struct LineFocus {
  int line = -1;
  int lines = 0;
  QuantityLineTile::Control control = QuantityLineTile::Control::raise;
};
LineFocus lineFocusAmong(const std::vector<QuantityLineTile*>& tiles);
// Gives the keyboard back after `tiles` were built again. A line that stayed gets it on the same
// control while that can still act (a step at its bound cannot), else on its quantity. A line that
// went hands it to the quantity of the line that took its place (or of the new last line), and
// `fallback` takes it when no line is left: never to another line's step or delete, where the
// same key pressed again would take away what the user did not aim at. Nothing moves when no
// line had the keyboard.
void restoreLineFocus(const std::vector<QuantityLineTile*>& tiles, const LineFocus& focus, QWidget* fallback);

}  // namespace zentrova
