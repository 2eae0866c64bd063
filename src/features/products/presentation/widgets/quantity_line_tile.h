#pragma once

#include <QFrame>
#include <functional>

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

  void setStepsEnabled(bool lower, bool raise);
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

}  // namespace zentrova
