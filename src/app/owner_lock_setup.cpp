/*
 * Wires the owner lock into the running application. The constructor fills the shared
 * OwnerLockServices and installs a lock-button factory and an unreadable-record removal hook, and
 * the destructor clears both. Pages are reached through a shared router slot that may be empty,
 * and each opener checks it: it then does nothing, deletes the built page or runs the close
 * callback. PIN and privacy settings pages open through openLockSettings, and addScreens registers
 * the lock screen with services built by screenServices. startIdleWatcher is a separate call made
 * once the window exists.
 */
#include "app/owner_lock_setup.h"

#include "features/settings/presentation/help_center_screen.h"

#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/application/business_scoped.h"
#include "core/data/business_scope.h"
#include "core/data/default_vat_repository.h"
#include "platform/state/live_docstore.h"
#include "core/application/session_context.h"
#include "core/shell/app_shell_services.h"
#include "core/lock/app_lock_button.h"
#include "core/kit/lock_button_slot.h"
#include "core/lists/unreadable_notice.h"
#include "core/lock/owner_password_confirm_dialog.h"
#include "core/overlays/messenger.h"
#include "core/window/detail_pane.h"
#include "core/services/logo_image_loader.h"
#include "features/auth/presentation/owner_login_screen.h"
#include "features/auth/presentation/owner_password_screen.h"
#include "features/auth/presentation/privacy_mode_screen.h"

namespace zentrova {

namespace {
// Shows a PIN or privacy settings page as the other settings detail screens are shown: above
// the detail screen it was asked from (privacy → PIN), else as a detail screen of its own, so
// the narrow layout's bottom bar and add button are not over it. Its back leaves it the same
// way. Without a page to open it from, it goes on the router. `made` hears the page.
template <typename Page>
void openLockSettings(QWidget* from, const OwnerLockSetup::RouterSlot& slot, OwnerLockScreenServices services,
                      const std::function<void(QWidget*)>& made = {}) {
  // With no source page the page goes on the router. If the slot is empty, the page is deleted
  // after `made` has already seen it.
  if (!from) {
    services.pop = [slot] {
      if (*slot) (*slot)->pop();
    };
    auto* page = new Page(services);
    if (made) made(page);
    if (*slot)
      (*slot)->pushPage(page);
    else
      delete page;
    return;
  }
  // `shown` lets the pop lambda reach a page that is built later. The QPointer clears when the
  // page is destroyed, so pop then does nothing.
  auto shown = std::make_shared<QPointer<QWidget>>();
  services.pop = [shown] {
    if (*shown) popDetailScreen(*shown);
  };
  const PageBuilder build = [services, shown, made]() -> QWidget* {
    auto* page = new Page(services);
    *shown = page;
    if (made) made(page);
    return page;
  };
  // Inside a detail pane the page is built at once and pushed there. Otherwise openDetailScreen
  // receives the builder.
  if (DetailPane::of(from))
    pushDetailPage(from, build());
  else
    openDetailScreen(from, build);
}

// Asks for the owner PIN, then removes `records` (those written since are kept) and says how
// many went.
void removeUnreadable(QWidget* from, const OwnerLockServices& lock, AppContext* context,
                      const UnreadableRecords& records) {
  // Staff are refused before the PIN is asked for, and the callback checks again, since who is
  // signed in can change while the dialog is open.
  if (lock.staffSignedIn()) {
    lock.showSnackBar(QStringLiteral("Kalıcı silme yalnızca işletme sahibine açık"));
    return;
  }
  const QString question = QStringLiteral(
                               "Okunamayan %1 kayıt kalıcı olarak silinsin mi? Bu işlem geri alınamaz. Devam etmek "
                               "için İşletme Şifresi'ni gir.")
                               .arg(records.size());
  confirmWithOwnerPassword(from, lock, question, [lock, context, records](bool ok) {
    if (!ok || lock.staffSignedIn()) return;
    // The count is shared between the background job that sets it and the success callback that
    // reads it.
    auto removed = std::make_shared<int>(0);
    BackgroundCallbacks callbacks;
    callbacks.onSuccess = [lock, removed, asked = records.size()] {
      QString text = QStringLiteral("%1 kayıt silindi").arg(*removed);
      // Fewer removed than asked means some records changed in the meantime, e.g. 5 asked and 3
      // removed adds that 2 were not deleted.
      if (*removed < asked)
        text += QStringLiteral("; %1 kayıt bu arada değiştiği için silinmedi").arg(asked - *removed);
      lock.showSnackBar(text);
    };
    runInBackground(
        lock.messenger,
        [context, records, removed] { *removed = removeUnreadableRecords(context->database(), records); },
        QStringLiteral("Kayıtlar silinemedi"), std::move(callbacks));
  });
}

}  // namespace

OwnerLockSetup::OwnerLockSetup(AppContext& app, SessionContext& session, const MessengerKey& messenger,
                               RouterSlot router)
    : app_(app), session_(session), router_(std::move(router)) {
  services_.ownerAuth = &app.ownerAuth();
  services_.privacy = &app.privacyMode();
  services_.staffProfile = session.activeStaffProfile();
  services_.messenger = messenger;
  // A copy of the shared slot, so the lambda sees whatever router is later placed in it.
  RouterSlot slot = router_;
  AppContext* context = &app;
  // The owner PIN settings, from the page that asks for them; `closed` when it goes.
  services_.openOwnerPasswordScreen = [slot, context, this](QWidget* from, std::function<void()> closed) {
    // With no router the page cannot open, so `closed` runs at once and the caller is not left
    // waiting.
    if (!*slot) {
      if (closed) closed();
      return;
    }
    OwnerLockScreenServices screen;
    // The services are copied when the opener is called, so the page sees services_ as it is then.
    screen.lock = services_;
    screen.idleLockReload = context->idleLockReload();
    openLockSettings<OwnerPasswordScreen>(from, slot, screen, [closed](QWidget* page) {
      // `closed` runs when the page is destroyed, whichever way it was shown.
      if (closed) QObject::connect(page, &QObject::destroyed, [closed] { closed(); });
    });
  };
  // The factory and removal hook keep this copy, so later changes to services_ do not reach them.
  const OwnerLockServices buttons = services_;
  setLockButtonsFactory([buttons](QWidget* parent) { return makeOwnerLockButtons(buttons, parent); });
  // Records no list can read are removed as anything is deleted for good: by the owner, after
  // the PIN.
  setUnreadableRemoval({[buttons] { return !buttons.staffSignedIn(); },
                        [buttons, context](QWidget* from, const UnreadableRecords& records) {
                          removeUnreadable(from, buttons, context, records);
                        }});
}

// Clears the hooks the constructor installed, then stops the idle watcher.
OwnerLockSetup::~OwnerLockSetup() {
  setUnreadableRemoval({});
  setLockButtonsFactory({});
  watcher_.reset();
}

void OwnerLockSetup::startIdleWatcher() {
  watcher_ = std::make_unique<IdleLockWatcher>(services_, app_.idleLockReload(), app_.sharedClock());
}

OwnerLockScreenServices OwnerLockSetup::screenServices() const {
  RouterSlot slot = router_;
  OwnerLockScreenServices base;
  base.lock = services_;
  base.idleLockReload = app_.idleLockReload();
  // pop and pushPage both go through the router slot, and pushPage deletes the page when no router
  // is set.
  base.pop = [slot] {
    if (*slot) (*slot)->pop();
  };
  base.pushPage = [slot](QWidget* page) {
    if (*slot)
      (*slot)->pushPage(page);
    else
      delete page;
  };
  base.openHelpCenter = [slot] {
    if (!*slot) return;
    auto* help = new HelpCenterScreen;
    help->setOnBack([slot] {
      if (*slot) (*slot)->pop();
    });
    (*slot)->pushPage(help);
  };
  // The feedback builder is copied when screenServices runs, so setFeedbackScreen must come before
  // addScreens or privacyModeOpener for them to see it.
  base.openFeedback = [slot, feedback = feedbackScreen_] {
    if (feedback && *slot) (*slot)->pushPage(feedback());
  };
  return base;
}

void OwnerLockSetup::addScreens(router::AppScreens& screens) const {
  OwnerLockScreenServices base = screenServices();
  docstore::Database* db = &app_.database();
  // The business card follows the session's business uid and reads that business's settings
  // document, or the anonymous one when no id is present.
  base.business = businessScoped<shell::BusinessCard>(session_.businessUid(), [db](const std::optional<QString>& id) {
    return state::liveDocument<shell::BusinessCard>(businessSettingsDocument(*db, businessIdOrAnonymous(id)),
                                                    &shell::businessCardFrom);
  });
  // One loader is shared by every copy of `base`, and it lives as long as the last copy.
  auto logos = std::make_shared<LogoImageLoader>(app_.dataDir(), app_.config().fileServiceBaseUrl);
  base.loadLogo = [logos](const QString& url, QObject* context, std::function<void(const QByteArray&)> done) {
    logos->load(url, context, std::move(done));
  };
  screens.pages[router::Screen::OwnerLogin] = [base](const router::RouteMatch&) { return new OwnerLoginScreen(base); };
}

std::function<void(QWidget*)> OwnerLockSetup::ownerPasswordOpener() const {
  // Opens the PIN page with no close callback.
  return [services = services_](QWidget* from) {
    if (services.openOwnerPasswordScreen) services.openOwnerPasswordScreen(from, {});
  };
}

std::function<void(QWidget*)> OwnerLockSetup::privacyModeOpener() const {
  return [base = screenServices(), slot = router_](QWidget* from) {
    openLockSettings<PrivacyModeScreen>(from, slot, base);
  };
}

}  // namespace zentrova
