// One of many processes that open the same store at the same instant: says it is ready, waits
// at the gate (a shared flock on the gate file, held exclusively by the test until all are
// ready), opens the store, says "opened" or "refused: <why>", and keeps what it opened until
// its input closes.
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <iostream>
#include <memory>
#include <string>

#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/config/process_locale.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zentrova::pinProcessLocale();
  if (argc != 3) return 2;
  const int gate = ::open(argv[2], O_RDONLY | O_CLOEXEC);
  if (gate < 0) return 2;
  std::cout << "READY" << std::endl;
  if (::flock(gate, LOCK_SH) != 0) return 2;
  std::unique_ptr<zentrova::docstore::Database> db;
  try {
    db = zentrova::docstore::Database::openEmbedded(QFile::decodeName(argv[1]), std::make_shared<zentrova::ManualClock>());
    std::cout << "RESULT opened" << std::endl;
  } catch (const zentrova::docstore::DatabaseException& e) {
    std::cout << "RESULT refused: " << e.message().toStdString() << std::endl;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}
