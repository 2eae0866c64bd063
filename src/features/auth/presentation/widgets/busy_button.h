#pragma once

#include <QPushButton>
#include <optional>

#include "core/kit/icons.h"
#include "features/auth/presentation/widgets/auth_icons.h"

namespace zentrova {

class CircularProgressIndicator;

// The filled submit button of a form. While busy it cannot be pressed and shows a small
// progress ring (on-primary: white on the light theme) in place of its label, keeping its
// colour.
class BusyButton : public QPushButton {
 public:
  explicit BusyButton(const QString& text, QWidget* parent = nullptr);

  // An icon after the label ("Giriş Yap →").
  void setTrailingIcon(AuthIcon icon);
  // A glyph before the label, in the on-primary colour ("⎆ Giriş Yap").
  void setLeadingGlyph(std::optional<Glyph> glyph);
  std::optional<Glyph> leadingGlyph() const { return leading_; }
  void setLabel(const QString& text);
  QString label() const { return label_; }

  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  QString label_;
  std::optional<AuthIcon> trailing_;
  std::optional<Glyph> leading_;
  CircularProgressIndicator* ring_;
  bool busy_ = false;
  bool refreshing_ = false;
  bool refocusWhenDone_ = false;
};

}  // namespace zentrova
