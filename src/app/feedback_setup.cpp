/*
 * Builds the feedback pages' services as lambdas over the app context, the session and the feature
 * providers, and routes the admin feedback screen to a fresh bundle each time the screen is made.
 * Each lambda reads its source only when it is called. Repositories, the business id and name, the
 * current user, and the settings providers' file service and image loader are therefore taken as
 * they are at that moment.
 */
#include "app/feedback_setup.h"

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "features/settings/presentation/admin_feedback_screen.h"

namespace zentrova {

FeedbackServices makeFeedbackServices(AppContext& app, SessionContext& session, FeatureProviders& providers,
                                      const MessengerKey& messenger) {
  FeedbackServices s;
  // Raw pointers are captured, so every lambda refers to the caller's objects, and those objects
  // must outlive the returned services.
  AppContext* a = &app;
  SessionContext* ss = &session;
  FeatureProviders* p = &providers;
  s.messenger = messenger;
  // Each call builds a new repository.
  s.feedbackRepository = [a] { return FeedbackRepository(a->database(), a->authService()); };
  s.inboxRepository = [a] { return FeedbackInboxRepository(a->database(), a->authService(), a->config()); };
  s.businessId = [ss] { return ss->businessUid()->get(); };
  // Returns an empty optional when the business profile stream has no data yet or the name is
  // empty, so an empty name is never handed out.
  s.businessName = [p]() -> std::optional<QString> {
    const auto& profile = p->get<SettingsProviders>().businessProfileStreamProvider()->get();
    if (!profile.hasData() || profile.value().businessName.isEmpty()) return std::nullopt;
    return profile.value().businessName;
  };
  s.currentUser = [a] { return a->authService().currentUser(); };
  s.fileService = [p]() -> FileService& { return p->get<SettingsProviders>().fileService(); };
  s.loadImage = [p](const QString& url, QObject* context, std::function<void(const QByteArray&)> done) {
    p->get<SettingsProviders>().logoImageLoader().loadFeedbackImage(url, context, std::move(done));
  };
  s.isAllowedImage = [p](const QUrl& url) { return p->get<SettingsProviders>().logoImageLoader().isAllowedFeedbackImage(url); };
  s.openUrl = [a](const QUrl& url) { return a->launcher().openUrl(url); };
  return s;
}

void installFeedback(router::AppScreens& screens, AppContext& app, SessionContext& session,
                     FeatureProviders& providers, const MessengerKey& messenger) {
  // The contexts are captured by reference and the messenger key by value, and the services are
  // rebuilt for every screen made.
  screens.pages[router::Screen::AdminFeedback] = [&app, &session, &providers, messenger](const router::RouteMatch&) {
    return new AdminFeedbackScreen(makeFeedbackServices(app, session, providers, messenger));
  };
}

}  // namespace zentrova
