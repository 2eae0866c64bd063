#pragma once

#include <QString>
#include <memory>

#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"

namespace zentrova {

// The composition root: owns the services every screen and repository uses.
class AppContext {
 public:
  // Opens the store in `dataDir`; throws docstore::DatabaseException naming the file on failure.
  AppContext(QString dataDir, std::shared_ptr<const Clock> clock);

  const QString& dataDir() const { return dataDir_; }
  const Clock& clock() const { return *clock_; }
  docstore::Database& database() { return *database_; }

 private:
  QString dataDir_;
  std::shared_ptr<const Clock> clock_;
  std::unique_ptr<docstore::Database> database_;
};

}  // namespace zentrova
