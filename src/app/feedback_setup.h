#pragma once

#include "core/overlays/messenger.h"
#include "core/router/app_routes.h"
#include "features/settings/presentation/feedback_services.h"

namespace zentrova {

class AppContext;
class SessionContext;
class FeatureProviders;

// The feedback pages' services over the providers of the moment.
FeedbackServices makeFeedbackServices(AppContext& app, SessionContext& session, FeatureProviders& providers,
                                      const MessengerKey& messenger);

// "/admin/feedback" shows the inbox.
void installFeedback(router::AppScreens& screens, AppContext& app, SessionContext& session,
                     FeatureProviders& providers, const MessengerKey& messenger);

}  // namespace zentrova
