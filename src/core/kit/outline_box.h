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
  // Delete or Backspace on the box (a date row's clearing, whose × the keyboard does not stop on).
  std::function<void()> onClear;
  // Drawn as a text field is (its ground, edge, corners and focus ring), for a box that stands
  // among fields, such as a date row; else a bare outline.
  void setFieldLook(bool field) {
    field_ = field;
    update();
  }
  bool fieldLook() const { return field_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const char* name_;
  bool field_ = false;
};

}  // namespace zentrova::kit
