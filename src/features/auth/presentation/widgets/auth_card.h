#pragma once

#include <QWidget>

namespace zentrova {

// A panel with rounded corners (radius 20) and a soft shadow, or, when not elevated, a plain
// transparent column. Its content goes into layout(); the shadow lives in its margins.
class AuthCard : public QWidget {
 public:
  static constexpr int kShadowMargin = 24;
  static constexpr int kRadius = 20;

  explicit AuthCard(QWidget* parent = nullptr);

  // Elevated: the card look and `padding` inside it; flat: no margins at all.
  void setElevated(bool elevated, int padding = 32);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool elevated_ = false;
};

// A one-pixel horizontal rule in the outline colour.
class HorizontalRule : public QWidget {
 public:
  explicit HorizontalRule(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zentrova
