#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <vector>

#include "core/kit/window_width.h"
#include "features/staff/presentation/staff_screen_services.h"
#include "platform/state/live.h"

class QLabel;
class QCheckBox;

namespace zentrova {

class AppMenuButton;
class KitIconButton;

// One large counter job of the staff home: a tinted tile with its icon in a filled circle.
class StaffHomeTileButton : public QAbstractButton {
 public:
  StaffHomeTileButton(const StaffHomeTile& tile, QWidget* parent = nullptr);
  StaffHomeAction action() const { return tile_.action; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  StaffHomeTile tile_;
};

// "/staff-home": the counter jobs the member may do, the scan-beep switch and the staff sign-out.
class StaffHomeScreen : public QWidget {
 public:
  static constexpr int kWideMinWidth = kWideWindowFrom;

  explicit StaffHomeScreen(StaffScreenServices services, QWidget* parent = nullptr);
  ~StaffHomeScreen() override;

  QString title() const;
  // The tiles shown, in order.
  std::vector<StaffHomeAction> shownActions() const;
  int columns() const { return columns_; }
  bool menuButtonShown() const;
  // The note shown when no job of the home page is open; empty while tiles show.
  QString emptyText() const;
  KitIconButton* signOutButton() const { return signOut_; }

  void runAction(StaffHomeAction action);
  // Opens "Ses Ayarları".
  void showSoundSettings();
  // Asks first; then the staff sign-out protocol, going to "/splash" at once.
  void signOut();
  void confirmedSignOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refreshProfile();
  void refreshSound();
  void layoutTiles();

  StaffScreenServices services_;
  QLabel* title_;
  AppMenuButton* menu_;
  KitIconButton* sound_;
  KitIconButton* signOut_;
  QWidget* grid_;
  QLabel* empty_;
  std::vector<StaffHomeTileButton*> tiles_;
  PermissionMap shownFor_;
  bool haveTiles_ = false;
  int columns_ = 2;
  state::Subscription profileSubscription_;
  state::Subscription soundSubscription_;
};

}  // namespace zentrova
