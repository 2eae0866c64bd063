#pragma once

#include <QWidget>
#include <optional>

#include "core/data/settings/business_profile.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace zentrova {

class PageHeaderBar;

// What the business header card of the settings hub shows.
struct SettingsHeaderCardData {
  QString name;
  QString subtitle;
  std::optional<QString> logoUrl;
  bool tappable = false;

  // The card of a loaded profile; the placeholder while it loads or failed.
  static SettingsHeaderCardData from(const state::AsyncValue<BusinessProfile>& profile);
};

// "/settings": the business at the top, every settings screen in three sections, sign-out.
class SettingsScreen : public QWidget {
 public:
  explicit SettingsScreen(SettingsScreenServices services, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  // The tile with `title`, for tests and the keyboard.
  QAbstractButton* tile(const QString& title) const;
  QAbstractButton* signOutButton() const { return signOut_; }
  const SettingsHeaderCardData& headerData() const { return header_; }
  bool isWideLayout() const { return wide_; }

  // Opens the screen of the tile with `title`, as a tap would.
  void openTile(const QString& title);
  // Asks "Çıkış Yap"; only "yes" signs the owner out.
  void confirmSignOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class HeaderCard;
  void build();
  void renderHeader();
  void refreshLayout();

  SettingsScreenServices services_;
  state::LivePtr<state::AsyncValue<BusinessProfile>> profile_;
  state::Subscription profileSub_;
  SettingsHeaderCardData header_;
  QWidget* appBar_ = nullptr;
  PageHeaderBar* pageHeader_ = nullptr;
  HeaderCard* card_ = nullptr;
  QAbstractButton* signOut_ = nullptr;
  std::vector<std::pair<QString, QAbstractButton*>> tiles_;
  bool wide_ = false;
  QString loadedLogoUrl_;
};

}  // namespace zentrova
