#pragma once

#include <QLabel>

namespace zentrova {

// One line of plain text that ends with an ellipsis when the label is narrower than it, at
// whatever width its layout gives it; text() keeps it whole, and so does the tooltip of a cut
// line that has no tooltip of its own.
class ElidedLine : public QLabel {
 public:
  explicit ElidedLine(const QString& text = {}, QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace zentrova
