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

  enum class Control { lower, raise, remove };

  void setStepsEnabled(bool lower, bool raise);
  // The control of the line that has the keyboard, if one does.
  std::optional<Control> focusedControl() const;
  // Gives the keyboard to `control`, or to the nearest control of the line that can take it;
  // false when none can.
  bool takeFocus(Control control);
  KitIconButton* lowerButton() const { return lower_; }
  KitIconButton* raiseButton() const { return raise_; }
  KitIconButton* removeButton() const { return remove_; }
  QString quantityText() const;

 private:
  QLabel* quantity_ = nullptr;
  KitIconButton* lower_ = nullptr;
  KitIconButton* raise_ = nullptr;
  KitIconButton* remove_ = nullptr;
};

// Where the keyboard was among a list's line tiles before they are built again: which line and
// which of its controls.
struct LineFocus {
  int line = -1;
  QuantityLineTile::Control control = QuantityLineTile::Control::raise;
};
LineFocus lineFocusAmong(const std::vector<QuantityLineTile*>& tiles);
// Puts the keyboard back on the same control of the same line of the rebuilt `tiles`, or of the
// nearest line left; `fallback` takes it when no line is left. Nothing moves when no line had it.
void restoreLineFocus(const std::vector<QuantityLineTile*>& tiles, const LineFocus& focus, QWidget* fallback);

}  // namespace zentrova
