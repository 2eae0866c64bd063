// A headless device on the shop's server, made as the application makes one: the store
// connecting in the background as the devices' login, sign-ins made ahead on the sign-in's own
// connection. It signs in and out `rounds` times, then leaves main at once, with the store's
// connection to the devices' login still being made on its worker. Exits 0 when everything
// went through; whatever ends it otherwise (an abort on the way out) shows in its status.
// Arguments: conninfo, device password file, e-mail, password, rounds.
#include <QCoreApplication>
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
  const QString email = QString::fromUtf8(argv[3]), password = QString::fromUtf8(argv[4]);
  const int rounds = QByteArray(argv[5]).toInt();
  try {
    auth::ServerDevice device = auth::openServerDevice(options, std::make_shared<SystemClock>());
    for (int i = 0; i < rounds; ++i) {
      device.auth->signInWithEmailAndPassword(email, password);
      device.auth->signOut();
    }
  } catch (const auth::AuthException& e) {
    std::cerr << "sign-in failed: " << e.message().toStdString() << std::endl;
    return 3;
  } catch (const docstore::DatabaseException& e) {
    std::cerr << "store failed: " << e.message().toStdString() << std::endl;
    return 3;
  }
  return 0;
}
