#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "features/auth/presentation/widgets/auth_icons.h"

class QAction;
class QLineEdit;

namespace zentrova {

class ToneLabel;

// A caption, a text input (with an optional icon at its start) and the message of a failed
// validation under it. The message stays until the form is validated again.
class AuthTextField : public QWidget {
 public:
  AuthTextField(const QString& label, std::optional<AuthIcon> leadingIcon, QWidget* parent = nullptr);

  QLineEdit* input() const { return input_; }
  QString label() const;
  QString text() const;
  void setText(const QString& text);

  // Shows the message under the field and outlines it in the error colour; none clears both.
  void setError(const std::optional<QString>& error);
  // "" when the field has no message.
  QString errorText() const;

  // Adds an eye button at the field's end that calls `onPress`.
  void addRevealButton(std::function<void()> onPress);
  QAction* revealAction() const { return reveal_; }
  // Dots instead of the text. By default the eye shows open while the text is hidden (what a
  // press does), crossed out while it shows.
  void setObscured(bool obscured);
  bool isObscured() const;
  // The lock screen's convention: the crossed-out eye while the digits are hidden (the
  // button's state), the open eye while they show.
  void setRevealShowsState(bool state);
  // Whether the eye button shows the crossed-out eye.
  bool revealCrossed() const;
  // The leading icon turns the error colour while the field shows an error.
  void setErrorTintsIcon(bool tint);
  bool leadingIconTinted() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refreshIcons();

  ToneLabel* caption_;
  QLineEdit* input_;
  ToneLabel* error_;
  std::optional<AuthIcon> leadingIcon_;
  QAction* leading_ = nullptr;
  QAction* reveal_ = nullptr;
  bool revealShowsState_ = false;
  bool errorTintsIcon_ = false;
};

}  // namespace zentrova
