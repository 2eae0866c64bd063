#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace zentrova {

// A plain-text label at `px` pixels; grey ones take the placeholder colour of the theme.
QLabel* notificationText(const QString& value, QWidget* parent, qreal px = 14, int weight = QFont::Normal,
                         bool grey = false);

// One line that ends with an ellipsis when its width is too small; text() keeps it whole.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zentrova
