/*
 * Assembles the shell's services from the running application and the signed-in session, and puts
 * the shell builder on both shell routes. The business card follows the settings document of the
 * session's business. One logo loader is shared by every copy of the services. The sign-out and
 * permission-sync callbacks reach the session's staff profile controller only when they are
 * called.
 */
#include "core/shell/app_shell_services.h"

#include "core/application/app_context.h"
#include "core/application/business_scoped.h"
#include "core/application/session_context.h"
#include "core/data/business_scope.h"
#include "core/data/default_vat_repository.h"
#include "core/services/logo_image_loader.h"
#include "platform/state/live_docstore.h"

namespace zentrova::shell {

BusinessCard businessCardFrom(const docstore::DocumentSnapshot& settings) {
  return {settings.getString(QStringLiteral("businessName")), settings.getString(QStringLiteral("logoUrl"))};
}

AppShellServices appShellServices(AppContext& app, SessionContext& session) {
  AppShellServices services;
  services.staffProfile = session.activeStaffProfile();
  services.disabledModules = session.disabledModules();
  docstore::Database* db = &app.database();
  // The factory gets the session's business id, which may be absent, and reads the settings
  // document for it, or for businessIdOrAnonymous's substitute when absent; the database is held
  // by pointer.
  services.businessCard = businessScoped<BusinessCard>(session.businessUid(), [db](const std::optional<QString>& id) {
    return state::liveDocument<BusinessCard>(businessSettingsDocument(*db, businessIdOrAnonymous(id)),
                                             &businessCardFrom);
  });
  // Held through a shared_ptr, so every copy of `loadLogo` uses this one loader, and it lives as
  // long as any copy does.
  auto logos = std::make_shared<LogoImageLoader>(app.dataDir(), app.config().fileServiceBaseUrl);
  services.loadLogo = [logos](const QString& url, QObject* context, std::function<void(const QByteArray&)> done) {
    logos->load(url, context, std::move(done));
  };
  services.preferences = &app.preferences();
  services.storeOnline = app.storeOnline();
  services.storeProblem = app.storeProblem();
  services.commitNotice = app.commitNotice();
  // The controller is looked up through the session on each call, not once at assembly.
  SessionContext* s = &session;
  services.staffSignOut = [s](std::function<void(const std::optional<QString>&)> done) {
    s->activeStaffProfileController().staffSignOut(std::move(done));
  };
  services.startStaffPermissionSync = [s] { s->activeStaffProfileController().startPermissionSync(); };
  // Desktop notifications arrive with their own module; until then the shell keeps nothing alive.
  services.notificationPollerLifecycle = [] { return state::Subscription(); };
  return services;
}

void installAppShell(router::AppScreens& screens, std::shared_ptr<const AppShellServices> services) {
  // Both routes share the same services object: the first builder copies the pointer, and the
  // second takes it by move.
  screens.ownerShell = appShellBuilder(services);
  screens.staffShell = appShellBuilder(std::move(services));
}

}  // namespace zentrova::shell
