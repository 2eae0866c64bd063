#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/application/active_staff_profile.h"
#include "core/application/active_staff_profile_controller.h"
#include "core/application/app_context.h"
#include "core/data/business_repository.h"
#include "core/data/default_vat_repository.h"
#include "core/data/invoice_numbering_repository.h"
#include "core/data/module_visibility_repository.h"
#include "core/data/staff_repository.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QObject;

namespace zentrova {

// Which business the application works for and who works in it on this device: the staff
// profile and its sign-in/sign-out, the owner's business (found or created at sign-in), the
// business id every business-scoped object follows, and the live settings and staff list of
// that business. Built once over the AppContext, which must outlive it.
class SessionContext {
 public:
  struct Options {
    // Draws candidate business numbers; random six digits when empty.
    BusinessRepository::IdGenerator businessIdGenerator;
    ActiveStaffProfileController::Options staff;
  };

  explicit SessionContext(AppContext& app, Options options = {});
  ~SessionContext();
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;

  BusinessRepository& businessRepository() { return *businessRepository_; }
  StaffRepository& staffRepository() { return *staffRepository_; }
  ActiveStaffProfileController& activeStaffProfileController() { return *staffProfile_; }

  // --- what the router watches ---
  state::LivePtr<std::optional<ActiveStaffProfile>> activeStaffProfile() const { return staffProfile_->state(); }
  state::LivePtr<state::AsyncValue<bool>> staffProfileBootstrap() const { return staffProfile_->bootstrap(); }
  state::LivePtr<bool> staffSignInPending() const { return staffProfile_->signInPending(); }
  state::LivePtr<bool> staffSignOutPending() const { return staffProfile_->signOutPending(); }
  // Loading while the owner's business is being found or created; then done (data), or
  // failed with the reason (the owner still gets in, without a business id). Runs again
  // when the signed-in account or the presence of a staff profile changes, and waits while
  // a staff sign-in is pending.
  state::LivePtr<state::AsyncValue<bool>> businessBootstrap() const { return businessBootstrap_; }

  // --- the business ---
  // The business id: the staff profile's when one is saved, else the owner's business; none
  // while unknown. Business-scoped objects rebuild when it changes (see businessScoped).
  state::LivePtr<std::optional<QString>> businessUid() const { return businessUid_; }
  // The current id, or "anonymous" while none is known (reads find nothing, writes refuse).
  QString businessIdOrAnonymous() const;
  // Sign-up hands the owner's and the business's names to the business creation here.
  state::LivePtr<std::optional<PendingSignupInfo>> pendingSignupInfo() const { return pendingSignupInfo_; }
  // The business id for the staff screens: waits for the business bootstrap, then the id, or
  // the error "İşletme numarası için giriş yapılmış olması gerekir" when there is none.
  state::LivePtr<state::AsyncValue<QString>> staffBusinessId() const { return staffBusinessId_; }
  // Why the last account was turned away at the owner's sign-in (a staff account there): the
  // text to show; subscribers hear every refusal.
  state::LivePtr<std::optional<QString>> accountRefusal() const { return accountRefusal_; }
  static QString staffAccountRefusedMessage();

  // --- live data of the current business ---
  // Loading while no business id is known.
  state::LivePtr<state::AsyncValue<std::vector<StaffAccessEntry>>> staffAccessList() const { return staffAccessList_; }
  state::LivePtr<state::AsyncValue<double>> defaultVatRate() const { return defaultVatRate_; }
  state::LivePtr<state::AsyncValue<InvoiceNumberingConfig>> invoiceNumbering() const { return invoiceNumbering_; }
  state::LivePtr<state::AsyncValue<QSet<QString>>> disabledModules() const { return disabledModules_; }

  // Settings repositories over the current business id.
  DefaultVatRepository defaultVatRepository() const;
  InvoiceNumberingRepository invoiceNumberingRepository() const;
  ModuleVisibilityRepository moduleVisibilityRepository() const;

 private:
  struct BootstrapKey {
    std::optional<QString> uid;
    bool staffDevice = false;
    friend bool operator==(const BootstrapKey&, const BootstrapKey&) = default;
  };
  void runBusinessBootstrap();
  void finishBusinessBootstrap(std::uint64_t run, std::optional<QString> businessId);
  // A staff account reached the owner's bootstrap: the staff e-mail domain, or a membership
  // in another role than owner.
  bool isStaffAccount(const auth::AuthUser& user);
  void refuseStaffAccount(std::uint64_t run);
  // The owner's business gets its default message templates once, when it has never had them
  // (made before they came with a new business, or restored from such a backup); nothing waits.
  void seedTemplatesOnce(const QString& businessId);

  AppContext& app_;
  std::unique_ptr<QObject> guard_;
  std::unique_ptr<BusinessRepository> businessRepository_;
  std::unique_ptr<StaffRepository> staffRepository_;
  std::unique_ptr<ActiveStaffProfileController> staffProfile_;

  state::LivePtr<std::optional<PendingSignupInfo>> pendingSignupInfo_;
  state::LivePtr<std::optional<QString>> resolvedBusinessId_;
  state::LivePtr<std::optional<QString>> businessUid_;
  state::LivePtr<state::AsyncValue<bool>> businessBootstrap_;
  state::LivePtr<state::AsyncValue<QString>> staffBusinessId_;
  state::LivePtr<state::AsyncValue<std::vector<StaffAccessEntry>>> staffAccessList_;
  state::LivePtr<state::AsyncValue<double>> defaultVatRate_;
  state::LivePtr<state::AsyncValue<InvoiceNumberingConfig>> invoiceNumbering_;
  state::LivePtr<state::AsyncValue<QSet<QString>>> disabledModules_;
  state::LivePtr<std::optional<QString>> accountRefusal_;

  std::optional<BootstrapKey> lastBootstrap_;
  bool starting_ = false;  // in the constructor: a run that can finish at once does
  std::uint64_t bootstrapRun_ = 0;
  std::vector<state::Subscription> subscriptions_;
};

}  // namespace zentrova
