// A headless window on the shop's server, made as the application makes one (the store
// connecting in the background as the devices' login, the sign-in made ahead on a worker, a
// list on screen, the session checked now and then), that stays open until it is ended.
// Prints "signed-in" once it is signed in and its list has arrived, or "refused: <text>" and
// exits 3 when the sign-in was refused.
// Arguments: conninfo, device password file, e-mail, password, the collection on screen.
#include <QCoreApplication>
#include <QTimer>
#include <iostream>
#include <memory>

#include "platform/auth/auth_types.h"
#include "platform/auth/server_auth_service.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/postgres_backend.h"
#include "platform/config/process_locale.h"

int main(int argc, char** argv) {
  using namespace zentrova;
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  if (argc != 6) return 2;
  docstore::ServerOptions options;
  options.conninfo = QString::fromUtf8(argv[1]);
  options.passwordFile = QString::fromUtf8(argv[2]);
  const QString email = QString::fromUtf8(argv[3]), password = QString::fromUtf8(argv[4]),
                collection = QString::fromUtf8(argv[5]);
  auth::ServerDevice device = auth::openServerDevice(options, std::make_shared<SystemClock>());
  auth::ServerAuthService& auth = *device.auth;
  docstore::ListenerRegistration list;
  QTimer checks;
  QObject::connect(&checks, &QTimer::timeout, &app, [&] { auth.checkSessionAsync(&app, {}); });
  auth.signInWithEmailAndPasswordAsync(
      email, password, &app, [&](std::optional<auth::UserCredential>, std::exception_ptr error) {
        if (error) {
          try {
            std::rethrow_exception(error);
          } catch (const auth::AuthException& e) {
            std::cout << "refused: " << e.message().toStdString() << std::endl;
          } catch (...) {
            std::cout << "refused: ?" << std::endl;
          }
          QCoreApplication::exit(3);
          return;
        }
        list = device.db->collection(collection).addSnapshotListener([&, told = false](const docstore::QuerySnapshot&) mutable {
          if (std::exchange(told, true)) return;
          auth.checkSessionAsync(&app, {});
          checks.start(2000);
          std::cout << "signed-in" << std::endl;
        });
      });
  return app.exec();
}
