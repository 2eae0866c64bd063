#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace zentrova {

// The handle of the narrow shell's frame (the one with the drawer). The shell attaches its
// frame while the narrow layout is on screen; the menu buttons of app bars open the drawer
// through it.
class AppShellScaffoldKey {
 public:
  void attach(QWidget* scaffold, std::function<void()> openDrawer);
  void detach(const QWidget* scaffold);
  // A frame is attached, alive and on screen.
  bool isAttached() const;
  // Opens the drawer; false (and nothing happens) when no frame is attached.
  bool openDrawer() const;

 private:
  QPointer<QWidget> scaffold_;
  std::function<void()> openDrawer_;
};

// The application's one key.
AppShellScaffoldKey& appShellScaffoldKey();

}  // namespace zentrova
