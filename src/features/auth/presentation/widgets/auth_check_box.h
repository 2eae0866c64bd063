#pragma once

#include <QCheckBox>

namespace zentrova {

// A small check box drawn in the theme's colours: a rounded square, filled with the primary
// colour and a white tick when checked. The label toggles it too.
class AuthCheckBox : public QCheckBox {
 public:
  explicit AuthCheckBox(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace zentrova
