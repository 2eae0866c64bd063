#pragma once

#include <QCheckBox>
#include <functional>

namespace zentrova {

// A small check box drawn in the theme's colours: a rounded square, filled with the primary
// colour and a white tick when checked. The label toggles it too. Space toggles it; Return and
// Enter run the form's action instead, as they do in the form's fields.
class AuthCheckBox : public QCheckBox {
 public:
  AuthCheckBox(const QString& text, std::function<void()> onReturn, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  std::function<void()> onReturn_;
};

}  // namespace zentrova
