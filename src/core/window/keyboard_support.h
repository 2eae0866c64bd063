#pragma once

#include <QObject>
#include <QPointer>
#include <map>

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
// - a scroll area is never a Tab stop of its own (Tab goes through what it holds);
// - a control that is disabled while it has the keyboard (a save button while it saves) hands
//   it to its sheet or dialog, where no key acts, and takes it back when it is enabled again,
//   rather than to the next control (a close button whose Return would drop the form);
// - a held Space or Return acts once on a button: the presses its repeats make (marked as
//   repeats or not, as the platform tells them) never reach a button, so a step that made the
//   line's next press a removal does not run on into it.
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

  // Tracks a press key (Space, Return, Enter, Select) held down; true when `key` is one of its
  // repeats, to be kept from the button it reaches.
  bool isHeldRepeat(QObject* watched, const QKeyEvent* key);

  void parkFocus(QWidget* disabled);
  void unparkFocus(QWidget* enabled);

  QPointer<Ring> ring_;
  QPointer<QWidget> focusNow_;
  QPointer<QWidget> focusBefore_;
  QPointer<QWidget> parkedFrom_;
  QPointer<QWidget> parkedOn_;
  struct Hold {
    bool down = false;
    quint64 releasedAt = 0;
    bool swallowing = false;
  };
  std::map<int, Hold> holds_;
  const QEvent* lastKeyEvent_ = nullptr;
  int lastKeyType_ = 0;
  QPointer<QWidget> lastKeyTarget_;
  bool lastKeyEventHeld_ = false;
};

}  // namespace zentrova
