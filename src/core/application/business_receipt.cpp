/*
 * Prints a business receipt once the business profile is available. The current profile is used at
 * once if present; otherwise a one-shot subscription waits for the first data or error. The parent
 * is tracked with QPointer, so the print is dropped if the widget is destroyed meanwhile.
 */
#include "core/application/business_receipt.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/application/settings_providers.h"
#include "core/data/error_text.h"

namespace zentrova {

namespace {

// Runs `deliver` with the business profile once it has arrived (a failed read counts as an
// empty profile), while `parent` lives; a throw reaches `done` as a failure.
void withBusinessProfile(QWidget* parent, SettingsProviders& settings, ReceiptActionCallback done,
                         std::function<void(QWidget*, const BusinessProfile&, LogoImageLoader&)> deliver) {
  QPointer<QWidget> guard(parent);
  LogoImageLoader* loader = &settings.logoImageLoader();
  auto build = [guard, loader, done, deliver](const BusinessProfile& profile) {
    if (!guard) return;
    try {
      deliver(guard, profile, *loader);
    } catch (...) {
      // A throw while building or printing reaches done as a failed outcome carrying its error
      // text.
      if (done) done({ShareOutcome::failed, errorText(std::current_exception())});
    }
  };
  auto profileLive = settings.businessProfileStreamProvider();
  const auto& current = profileLive->get();
  if (current.hasValue()) {
    build(current.value());
    return;
  }
  // The subscription is kept alive by the shared pointer it captures itself. Resetting it on the
  // first data or error ends that cycle, so build runs only once.
  auto waiting = std::make_shared<state::Subscription>();
  *waiting = profileLive->subscribe([waiting, build](const state::AsyncValue<BusinessProfile>& v) {
    if (!v.hasValue() && !v.hasError()) return;
    const BusinessProfile profile = v.hasValue() ? v.value() : BusinessProfile{};
    waiting->reset();
    build(profile);
  });
}

}  // namespace

void printBusinessReceipt(QWidget* parent, const ReceiptData& data, SettingsProviders& settings, PrintService& printer,
                          ReceiptActionCallback done) {
  withBusinessProfile(parent, settings, done,
                      [data, &printer, done](QWidget* from, const BusinessProfile& profile, LogoImageLoader& loader) {
                        printReceipt(from, data, profile, loader, printer, done);
                      });
}

}  // namespace zentrova
