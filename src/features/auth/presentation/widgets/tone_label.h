#pragma once

#include <QLabel>
#include <QPalette>

namespace zentrova {

// A label whose text takes the colour of one palette role (PlaceholderText for grey
// secondary text, BrightText for errors) and follows theme changes.
class ToneLabel : public QLabel {
 public:
  ToneLabel(const QString& text, QPalette::ColorRole role, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyTone();

  QPalette::ColorRole role_;
  bool applying_ = false;
};

}  // namespace zentrova
