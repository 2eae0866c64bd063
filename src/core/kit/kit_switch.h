#pragma once

#include <QCheckBox>

namespace zentrova {

// An on/off switch drawn as a track and a knob, in the theme's primary colour when on.
class KitSwitch : public QCheckBox {
 public:
  explicit KitSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {52, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace zentrova
