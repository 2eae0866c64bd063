#pragma once

#include <QColor>
#include <QFrame>

#include "core/kit/icons.h"

class QLabel;

namespace zentrova {

// A list screen's figure: its title beside a tinted icon, the value in large bold figures and
// a small caption. Colours follow the theme. A narrow card (five in a row of a small window)
// keeps a smaller icon and wraps its title and caption rather than cut them.
class FigureCard : public QFrame {
 public:
  FigureCard(const QString& title, Glyph glyph, const QColor& accent, const QString& name, QWidget* parent);

  void set(const QString& value, const QString& caption);
  // Until the records its figure is worked out from have arrived: a placeholder, never a
  // figure that is not yet true (an overdue total of 0 while the debts are still walked).
  void setPending();
  bool isPending() const { return pending_; }
  QString value() const;
  QString caption() const;

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void restyle();
  void sizeIcon();

  QLabel* title_;
  QLabel* value_;
  QLabel* caption_;
  QLabel* icon_;
  Glyph glyph_;
  QColor accent_;
  bool compact_ = false;
  bool pending_ = false;
};

}  // namespace zentrova
