#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>

#include "core/widgets/icons.h"

namespace zentrova {

// The wide layout's add button of a list screen: an extended floating button with an icon
// and a label, floating over the screen's bottom right corner.
class FloatingAddButton : public QAbstractButton {
 public:
  // Empty space under the button, so it clears what sits at the page's bottom edge.
  static constexpr int kLift = 64;
  static constexpr int kMargin = 16;

  FloatingAddButton(const QString& label, Glyph icon, std::function<void()> onTap, QWidget* parent = nullptr);

  // Floats the button over `page`: kMargin from its right edge and kMargin + kLift from its
  // bottom, following its size.
  void attachTo(QWidget* page);

  // The button's pill (without its shadow) in the page's coordinates.
  QRect pillGeometry() const { return pillRect().translated(pos()); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  QRect pillRect() const;

  Glyph icon_;
  std::function<void()> onTap_;
  QPointer<QWidget> page_;
};

}  // namespace zentrova
