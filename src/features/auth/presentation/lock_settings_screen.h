#pragma once

#include <QWidget>

#include "features/auth/presentation/owner_lock_screen_services.h"

class QVBoxLayout;

namespace zentrova {

class AuthAppBar;

// The frame of the owner's lock settings screens (the PIN, privacy mode): an app bar, a
// spinner until the first load, then a scrolling column no wider than the screen's content.
class LockSettingsScreen : public QWidget {
 public:
  bool isLoading() const { return loading_; }
  bool hasPin() const { return hasPin_; }

 protected:
  LockSettingsScreen(OwnerLockScreenServices services, const QString& objectName, QWidget* parent);

  // Builds the frame; the screen's cards go into the returned column.
  QVBoxLayout* buildFrame(const QString& title, int maxContentWidth);
  // The spinner while loading, else the content.
  void showLoadingOrContent();
  // Whether the column is at least `width` wide.
  bool columnAtLeast(int width) const;
  // Lays the cards out for the current width.
  virtual void applyLayout() = 0;

  void resizeEvent(QResizeEvent* event) override;

  OwnerLockScreenServices services_;
  bool loading_ = true;
  bool hasPin_ = false;
  bool filling_ = false;
  AuthAppBar* appBar_ = nullptr;

 private:
  int maxContentWidth_ = 0;
  QWidget* loadingView_ = nullptr;
  QWidget* content_ = nullptr;
};

}  // namespace zentrova
