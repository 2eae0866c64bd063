#include "core/application/business_receipt.h"

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/application/settings_providers.h"
#include "core/utils/error_text.h"

namespace zentrova {

void shareBusinessReceipt(QWidget* parent, const ReceiptData& data, SettingsProviders& settings, ShareService& share,
                          ReceiptActionCallback done) {
  QPointer<QWidget> guard(parent);
  LogoImageLoader* loader = &settings.logoImageLoader();
  auto build = [guard, data, loader, &share, done](const BusinessProfile& profile) {
    if (!guard) return;
    try {
      shareReceiptPdf(guard, data, profile, *loader, share, done);
    } catch (...) {
      if (done) done({ShareOutcome::failed, errorText(std::current_exception())});
    }
  };
  auto profileLive = settings.businessProfileStreamProvider();
  const auto& current = profileLive->get();
  if (current.hasValue()) {
    build(current.value());
    return;
  }
  auto waiting = std::make_shared<state::Subscription>();
  *waiting = profileLive->subscribe([waiting, build](const state::AsyncValue<BusinessProfile>& v) {
    if (!v.hasValue() && !v.hasError()) return;
    const BusinessProfile profile = v.hasValue() ? v.value() : BusinessProfile{};
    waiting->reset();
    build(profile);
  });
}

}  // namespace zentrova
