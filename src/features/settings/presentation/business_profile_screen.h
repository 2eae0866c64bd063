#pragma once

#include <QImage>
#include <QPointer>

#include "core/data/settings/business_profile.h"
#include "core/overlays/overlay_dialog.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/widgets/settings_page.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QBoxLayout;

namespace zentrova {

class ElidedLabel;
class KitButton;
class KitIconButton;
class KitSwitch;

// The preview's tax line: the office with " V.D." and the number, the non-empty ones.
QString profilePreviewTaxLine(const BusinessProfile& profile);
// The preview's name: upper-cased by the plain (not Turkish) rules, or "İşletme Adı".
QString profilePreviewName(const BusinessProfile& profile);

// "İşletme Profili": the business's details, each edited in its own dialog, the logo, the
// document options and the account deletion request.
class BusinessProfileScreen : public SettingsPage {
 public:
  explicit BusinessProfileScreen(SettingsScreenServices services, QWidget* parent = nullptr);
  ~BusinessProfileScreen() override;

  // The value shown in the row labelled `label` ("Belirtilmedi" when empty).
  QString rowValue(const QString& label) const;
  // Opens the row's dialog, as its pencil does.
  void editRow(const QString& label);
  KitButton* verifyButton() const { return verify_; }
  QLabel* verifiedChip() const { return verifiedChip_; }
  QWidget* verifiedBox() const { return verifiedBox_; }
  KitSwitch* documentSwitch(const QString& key) const;
  QLabel* previewName() const { return previewName_; }
  bool hasLogoImage() const { return !logo_.isNull(); }
  OverlayDialog* waitingDialog() const { return waiting_; }

  void pickAndUploadLogo();
  void cropPickedLogo(const QString& path);
  // Uploads a cropped logo with the waiting dialog shown meanwhile.
  void uploadLogo(const QByteArray& png);
  void requestAccountDeletion();
  void verifyTaxId();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Row {
    QString label;
    QLabel* caption;
    ElidedLabel* value;
    std::function<void()> edit;
  };
  class LogoCircle;
  void build();
  void render();
  void relayout();
  QWidget* infoRow(Glyph glyph, const QString& label, std::function<void()> edit, QWidget* parent,
                   QWidget* trailing = nullptr);
  void editText(const QString& key, const QString& label, const QString& helper = {});
  void editTaxId();
  void editAddress();
  BusinessProfile current() const;
  void write(const std::function<void()>& fn, const char* what);

  SettingsScreenServices services_;
  state::LivePtr<state::AsyncValue<BusinessProfile>> profile_;
  state::Subscription sub_;
  std::vector<Row> rows_;
  std::vector<std::pair<QString, KitSwitch*>> switches_;
  QBoxLayout* identityLayout_ = nullptr;
  QWidget* identitySection_ = nullptr;
  QBoxLayout* documentLayout_ = nullptr;
  QWidget* documentSection_ = nullptr;
  QWidget* preview_ = nullptr;
  LogoCircle* logoCircle_ = nullptr;
  LogoCircle* previewLogo_ = nullptr;
  KitButton* logoButton_ = nullptr;
  KitButton* verify_ = nullptr;
  QLabel* verifiedChip_ = nullptr;
  QWidget* verifiedBox_ = nullptr;
  QLabel* verifiedDate_ = nullptr;
  QLabel* previewName_ = nullptr;
  QLabel* previewActivity_ = nullptr;
  QLabel* previewTax_ = nullptr;
  KitButton* deleteButton_ = nullptr;
  QPointer<OverlayDialog> waiting_;
  QImage logo_;
  QString logoUrl_;
};

}  // namespace zentrova
