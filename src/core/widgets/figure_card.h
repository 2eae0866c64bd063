#pragma once

#include <QColor>
#include <QFrame>

#include "core/widgets/icons.h"

class QLabel;

namespace zentrova {

// A list screen's figure: its title beside a tinted icon, the value in large bold figures and
// a small caption. Colours follow the theme.
class FigureCard : public QFrame {
 public:
  FigureCard(const QString& title, Glyph glyph, const QColor& accent, const QString& name, QWidget* parent);

  void set(const QString& value, const QString& caption);
  QString value() const;
  QString caption() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void restyle();

  QLabel* title_;
  QLabel* value_;
  QLabel* caption_;
};

}  // namespace zentrova
