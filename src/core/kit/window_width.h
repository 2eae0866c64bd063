#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace zentrova {

// The one width rule of the application: a window from 900 pixels wide lays out wide (sidebar,
// tables, page headers with their own add buttons), a narrower one narrow. Screens ask their
// window, never their own width, so they agree with the shell whatever the sidebar takes.
inline constexpr int kWideWindowFrom = 900;
inline bool isWideWidth(int windowWidth) {
  return windowWidth >= kWideWindowFrom;
}
// Whether `widget`'s window is wide (a widget without a parent is its own window).
bool isWideWindow(const QWidget* widget);

// Calls `apply(wide)` once the screen is shown or resized and whenever its window crosses the
// width rule afterwards. It watches the screen and its current window (re-found after a
// re-parenting), so a screen behind another page of a stack learns the change when shown.
class WideLayoutWatch : public QObject {
 public:
  WideLayoutWatch(QWidget* screen, std::function<void(bool)> apply);

  // The state last handed to `apply`, or the window's state when none was yet.
  bool isWide() const;
  // Evaluates now and calls `apply` if the state changed (or was never given).
  void update();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow();

  QWidget* screen_;
  QPointer<QWidget> window_;
  std::function<void(bool)> apply_;
  bool known_ = false;
  bool wide_ = false;
};

}  // namespace zentrova
