#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace zentrova {

// Keyboard use the toolkit leaves out, for every widget of the application (installed on the
// QApplication while it exists):
// - Enter and Return activate the focused button, tile, link or row, as Space does (a button
//   with the property "ownReturn" takes them itself);
// - a control reached from the keyboard (Tab, Shift+Tab, a shortcut) gets a clearly visible
//   ring: the theme's primary colour on a halo of the window colour, legible on light and
//   dark surfaces alike (the dark sidebar included). Text inputs show their own focus border,
//   and a widget with the property "ownFocusRing" draws its own;
// - a scroll area is never a Tab stop of its own (Tab goes through what it holds).
class KeyboardSupport : public QObject {
 public:
  KeyboardSupport();
  ~KeyboardSupport() override;

  // The control the ring is drawn around now, if any.
  QWidget* ringTarget() const;

  // Whether focus gained for `reason` is the keyboard's, to be shown: Tab, Shift+Tab and
  // shortcuts, and the focus a closing sheet, picker or menu gives back while keys, not the
  // mouse, are in use. Controls that draw their own ring ask this too.
  static bool isKeyboardFocus(Qt::FocusReason reason);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Ring;
  void showRing(QWidget* target);
  void hideRing();

  QPointer<Ring> ring_;
};

}  // namespace zentrova
