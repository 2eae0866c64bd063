#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QStyleFactory>

#include "app/tallora_app.h"
#include "core/application/app_context.h"
#include "core/application/session_context.h"
#include "core/application/session_redirect_sources.h"
#include "core/shell/app_shell_services.h"
#include "core/theme/app_fonts.h"
#include "core/utils/error_text.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/otp_verification_screen.h"
#include "features/splash/presentation/splash_screen.h"
#include "platform/config/data_directory.h"

namespace {

int failStart(const QString& message) {
  QMessageBox::critical(nullptr, QStringLiteral("Zentrova"),
                        QStringLiteral("Zentrova başlatılamadı.\n\n%1").arg(message));
  return 1;
}

// The router exists only once the root is built; screens reach it through this slot.
using RouterSlot = std::shared_ptr<QPointer<zentrova::router::Router>>;

zentrova::router::AppScreens appScreens(zentrova::AppContext& context, zentrova::SessionContext& session,
                                        const zentrova::MessengerKey& messenger, const RouterSlot& routerSlot) {
  using zentrova::router::RouteMatch;
  using zentrova::router::Screen;
  zentrova::router::AppScreens screens;
  screens.pages[Screen::Splash] = [](const RouteMatch&) { return new zentrova::SplashScreen; };

  auto authServices = [&context, &session, messenger, routerSlot] {
    zentrova::AuthNavigator nav;
    nav.push = [routerSlot](const QString& location) {
      if (*routerSlot) (*routerSlot)->push(location);
    };
    nav.pushPage = [routerSlot](QWidget* page) {
      if (*routerSlot)
        (*routerSlot)->pushPage(page);
      else
        delete page;
    };
    nav.pop = [routerSlot] {
      if (*routerSlot) (*routerSlot)->pop();
    };
    return zentrova::AuthScreenServices{context, messenger, session.pendingSignupInfo(), nav};
  };
  screens.pages[Screen::AuthLanding] = [authServices](const RouteMatch&) {
    return new zentrova::AuthLandingScreen(authServices());
  };
  screens.pages[Screen::OtpVerification] = [authServices](const RouteMatch& m) {
    return new zentrova::OtpVerificationScreen(authServices(), m.extra.toString());
  };
  zentrova::shell::installAppShell(screens, std::make_shared<const zentrova::shell::AppShellServices>(
                                                zentrova::shell::appShellServices(context, session)));
  return screens;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zentrova"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Screen texts are Turkish literals; the toolkit's own texts and formats stay en_US.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  zentrova::theme::applyAppFont();

  // Configuration, store and accounts open before any window shows.
  std::unique_ptr<zentrova::AppContext> context;
  std::unique_ptr<zentrova::SessionContext> session;
  try {
    zentrova::AppContext::Options options;
    options.dataDir = zentrova::dataDirectory();
    options.config = zentrova::AppConfig::load();
    context = std::make_unique<zentrova::AppContext>(std::move(options));
    session = std::make_unique<zentrova::SessionContext>(*context);
  } catch (...) {
    return failStart(zentrova::errorText(std::current_exception()));
  }

  zentrova::MessengerKey rootMessengerKey;
  auto routerSlot = std::make_shared<QPointer<zentrova::router::Router>>();
  zentrova::TalloraApp root(*context, rootMessengerKey, appScreens(*context, *session, rootMessengerKey, routerSlot),
                            zentrova::redirectSourcesFor(*context, *session));
  *routerSlot = &root.router();
  root.show();
  return QApplication::exec();
}
