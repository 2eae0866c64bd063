#pragma once

#include <QWidget>
#include <functional>

namespace zentrova::kit {

// A bordered, rounded box that acts on a click, Space or Enter when `onTap` is set; the border
// takes the primary colour while it has the focus. Sheets use it for rows such as a date field.
class OutlineBox : public QWidget {
 public:
  explicit OutlineBox(QWidget* parent, const char* name = "outline box") : QWidget(parent), name_(name) {}
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const char* name_;
};

}  // namespace zentrova::kit
