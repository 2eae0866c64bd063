#include "core/application/session_context.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <utility>

#include "core/application/business_scoped.h"
#include "core/data/business_scope.h"
#include "core/data/error_text.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "core/data/staff_credentials.h"

namespace zentrova {

using state::AsyncValue;

namespace {
QString noBusinessForStaffScreens() {
  return QStringLiteral("İşletme numarası için giriş yapılmış olması gerekir");
}

// Runs `then` on a later turn once `collection` is in the store's memory (read on the store's
// worker, as a listener's first load is) or its read failed, unless `guard` has gone: the
// reads `then` makes of it are then answered without a round trip to the server.
void whenInMemory(const docstore::CollectionReference& collection, QObject* guard, std::function<void()> then) {
  // The registration is kept by its own callback until the first answer, then let go.
  auto watch = std::make_shared<docstore::ListenerRegistration>();
  auto answered = std::make_shared<bool>(false);
  auto settle = [watch, answered, guard = QPointer<QObject>(guard), then = std::move(then)]() mutable {
    if (std::exchange(*answered, true)) return;
    if (!guard) {
      // Let go on a later turn: removing it here would free this very callback, and with it
      // the registration, while they run.
      QTimer::singleShot(0, QCoreApplication::instance(), [watch] { watch->remove(); });
      return;
    }
    // Not from inside the store's own notification: next turn, `then` reads while the listener
    // still keeps the collection in memory, and only then is the registration let go.
    QTimer::singleShot(0, guard.data(), [watch, then = std::move(then)] {
      then();
      watch->remove();
    });
  };
  *watch = collection.addSnapshotListener([settle](const docstore::QuerySnapshot&) mutable { settle(); },
                                          [settle](const docstore::DatabaseException&) mutable { settle(); });
}
}  // namespace

SessionContext::SessionContext(AppContext& app, Options options) : app_(app), guard_(std::make_unique<QObject>()) {
  businessRepository_ = std::make_unique<BusinessRepository>(app.database(), std::move(options.businessIdGenerator));
  staffRepository_ = std::make_unique<StaffRepository>(app.database(), app.authService(),
                                                       app.config().staffEmailDomain, app.sharedClock());
  staffProfile_ = std::make_unique<ActiveStaffProfileController>(
      app.preferences(), app.authRepository(), *staffRepository_, app.config().staffEmailDomain, options.staff);

  pendingSignupInfo_ = state::Live<std::optional<PendingSignupInfo>>::create(std::nullopt);
  resolvedBusinessId_ = state::Live<std::optional<QString>>::create(std::nullopt);
  businessBootstrap_ = state::Live<AsyncValue<bool>>::create();
  accountRefusal_ = state::Live<std::optional<QString>>::create(std::nullopt);
  // A saved session's business is settled here, before anything follows the business id: a
  // restart opens on its screen at once, and nothing is built for no business first.
  starting_ = true;
  runBusinessBootstrap();
  starting_ = false;

  businessUid_ = state::derive(
      [](const std::optional<ActiveStaffProfile>& profile, const std::optional<QString>& resolved) {
        if (profile) return isKnownBusinessId(profile->businessId) ? std::optional(profile->businessId) : std::nullopt;
        return resolved;
      },
      staffProfile_->state(), resolvedBusinessId_);

  staffBusinessId_ = state::derive(
      [](const AsyncValue<bool>& boot, const std::optional<QString>& id) {
        if (boot.hasError()) return AsyncValue<QString>::failure(boot.error());
        if (boot.isLoading()) return AsyncValue<QString>::loading();
        return id ? AsyncValue<QString>::data(*id) : AsyncValue<QString>::failure(noBusinessForStaffScreens());
      },
      businessBootstrap_, businessUid_);

  docstore::Database* db = &app.database();
  StaffRepository* staff = staffRepository_.get();
  // Without a business the list has no source and stays loading.
  const auto noStaffList = state::Live<AsyncValue<std::vector<StaffAccessEntry>>>::create();
  staffAccessList_ = businessScoped<std::vector<StaffAccessEntry>>(
      businessUid_, [staff, noStaffList](const std::optional<QString>& id) {
        return id ? staff->watchStaffAccessList(*id) : noStaffList;
      });
  defaultVatRate_ = businessScoped<double>(businessUid_, [db](const std::optional<QString>& id) {
    return DefaultVatRepository(*db, zentrova::businessIdOrAnonymous(id)).watchDefaultVatRate();
  });
  invoiceNumbering_ = businessScoped<InvoiceNumberingConfig>(businessUid_, [db](const std::optional<QString>& id) {
    return InvoiceNumberingRepository(*db, zentrova::businessIdOrAnonymous(id)).watchConfig();
  });
  disabledModules_ = businessScoped<QSet<QString>>(businessUid_, [db](const std::optional<QString>& id) {
    return ModuleVisibilityRepository(*db, zentrova::businessIdOrAnonymous(id)).watchDisabledModules();
  });

  // The bootstrap follows the account, the presence of a staff profile and the end of a
  // staff sign-in; it is run straight from the notification, so it is already loading when
  // anything else hears of the same change.
  subscriptions_.push_back(
      app.authStateChanges()->subscribe([this](const AsyncValue<auth::AuthState>&) { runBusinessBootstrap(); }));
  subscriptions_.push_back(
      staffProfile_->state()->subscribe([this](const std::optional<ActiveStaffProfile>&) { runBusinessBootstrap(); }));
  subscriptions_.push_back(staffProfile_->signInPending()->subscribe([this](bool) { runBusinessBootstrap(); }));

  staffProfile_->startPermissionSync();
}

SessionContext::~SessionContext() = default;

QString SessionContext::businessIdOrAnonymous() const {
  return zentrova::businessIdOrAnonymous(businessUid_->get());
}

DefaultVatRepository SessionContext::defaultVatRepository() const {
  return DefaultVatRepository(app_.database(), businessIdOrAnonymous());
}

InvoiceNumberingRepository SessionContext::invoiceNumberingRepository() const {
  return InvoiceNumberingRepository(app_.database(), businessIdOrAnonymous());
}

ModuleVisibilityRepository SessionContext::moduleVisibilityRepository() const {
  return ModuleVisibilityRepository(app_.database(), businessIdOrAnonymous());
}

void SessionContext::runBusinessBootstrap() {
  // Mid-way through a staff sign-in the account is the staff member's while the profile is
  // not saved yet; the splash shows anyway, and the run follows once the outcome is known.
  if (staffProfile_->signInPending()->get()) return;

  BootstrapKey key;
  key.staffDevice = staffProfile_->state()->get().has_value();
  const AsyncValue<auth::AuthState>& authState = app_.authStateChanges()->get();
  if (!key.staffDevice && authState.hasValue() && authState.value()) key.uid = authState.value()->uid();
  if (lastBootstrap_ && *lastBootstrap_ == key) return;
  lastBootstrap_ = key;
  const std::uint64_t run = ++bootstrapRun_;

  if (key.staffDevice) {
    businessBootstrap_->set(AsyncValue<bool>::data(true));
    return;
  }
  businessBootstrap_->set(AsyncValue<bool>::loading());
  if (!key.uid) {
    finishBusinessBootstrap(run, std::nullopt);
    return;
  }
  // The owner's business for this run's account: refused (a staff account), found, or made.
  auto resolve = [this, run, uid = *key.uid] {
    if (run != bootstrapRun_) return;
    const AsyncValue<auth::AuthState>& now = app_.authStateChanges()->get();
    if (!now.hasValue() || !now.value() || now.value()->uid() != uid) return;
    try {
      if (isStaffAccount(*now.value())) {
        // Only an account that is still signed in is turned away; one already signed out (a
        // staff sign-out whose notice is on its way) is followed by its own run.
        const auth::AuthState& current = app_.authService().currentUser();
        if (current && current->uid() == uid) refuseStaffAccount(run);
        return;
      }
      std::optional<QString> id = businessRepository_->resolveBusinessId(uid);
      if (id) seedTemplatesOnce(*id);
      if (!id) {
        const std::optional<PendingSignupInfo> pending = pendingSignupInfo_->get();
        id = businessRepository_->ensureBusiness(
            pending ? pending->businessName : BusinessRepository::defaultBusinessName(),
            pending ? std::optional(pending->ownerName) : std::nullopt, uid);
        if (pending) pendingSignupInfo_->set(std::nullopt);
      }
      finishBusinessBootstrap(run, id);
    } catch (...) {
      // Failed counts as finished for the router; the next change of the account tries again.
      // Nor may an earlier account's business stay in use.
      lastBootstrap_.reset();
      resolvedBusinessId_->set(std::nullopt);
      businessBootstrap_->set(AsyncValue<bool>::failure(errorText(std::current_exception())));
    }
  };
  if (!app_.config().server.postgres.isEmpty() &&
      !isStaffEmail(authState.value()->email(), app_.config().staffEmailDomain)) {
    // On the shop's server the account's memberships are a round trip away: they are read on
    // the store's worker first, so the reads above wait for nothing.
    whenInMemory(app_.database()
                     .collection(QStringLiteral("userBusinesses"))
                     .doc(*key.uid)
                     .collection(QStringLiteral("memberships")),
                 guard_.get(), std::move(resolve));
    return;
  }
  resolve();
}

void SessionContext::seedTemplatesOnce(const QString& businessId) {
  const WhatsappTemplateRepository repo(app_.database(), businessId);
  docstore::DocumentReference business = businessDocument(app_.database(), businessId);
  const docstore::CollectionReference settings = business.collection(QStringLiteral("settings"));
  // The marker is read from memory; only a business without it loads its templates to look.
  whenInMemory(settings, guard_.get(), [this, repo, settings, business] {
    try {
      if (WhatsappTemplateRepository::defaultsSeeded(settings.doc(QStringLiteral("business")).get())) return;
    } catch (...) {
      return;  // tried again at the next sign-in
    }
    whenInMemory(business.collection(QStringLiteral("whatsappTemplates")), guard_.get(), [repo] {
      try {
        repo.seedDefaultsIfEmpty();
      } catch (...) {
        qWarning("Template seeding failed: %s", qPrintable(errorText(std::current_exception())));
      }
    });
  });
}

QString SessionContext::staffAccountRefusedMessage() {
  return QStringLiteral("Bu bir personel hesabı; işletme sahibi girişinden açılamaz. "
                        "“Personel Girişi” ile işletme numarası, telefon ve şifrenle giriş yap.");
}

bool SessionContext::isStaffAccount(const auth::AuthUser& user) {
  if (isStaffEmail(user.email(), app_.config().staffEmailDomain)) return true;
  return businessRepository_->hasNonOwnerMembership(user.uid());
}

void SessionContext::refuseStaffAccount(std::uint64_t run) {
  // Nothing is claimed, and sign-up names left for a business go unused.
  pendingSignupInfo_->set(std::nullopt);
  QTimer::singleShot(0, guard_.get(), [this, run] {
    if (run != bootstrapRun_) return;
    resolvedBusinessId_->set(std::nullopt);
    // Told every time, also when the same text comes again.
    accountRefusal_->update([](std::optional<QString>& text) { text = staffAccountRefusedMessage(); });
    // The splash holds until the sign-out arrives, so the shell never shows for the account.
    try {
      app_.authRepository().signOut();
    } catch (...) {
      lastBootstrap_.reset();
      businessBootstrap_->set(AsyncValue<bool>::failure(staffAccountRefusedMessage()));
    }
  });
}

void SessionContext::finishBusinessBootstrap(std::uint64_t run, std::optional<QString> businessId) {
  if (starting_) {
    resolvedBusinessId_->set(std::move(businessId));
    businessBootstrap_->set(AsyncValue<bool>::data(true));
    return;
  }
  // Set on the next turn, never from inside the notification that started the run; a newer
  // run makes this one's result stale.
  QTimer::singleShot(0, guard_.get(), [this, run, businessId = std::move(businessId)] {
    if (run != bootstrapRun_) return;
    resolvedBusinessId_->set(businessId);
    businessBootstrap_->set(AsyncValue<bool>::data(true));
  });
}

}  // namespace zentrova
