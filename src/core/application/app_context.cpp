#include "core/application/app_context.h"

namespace zentrova {

AppContext::AppContext(QString dataDir, std::shared_ptr<const Clock> clock)
    : dataDir_(std::move(dataDir)),
      clock_(std::move(clock)),
      database_(docstore::Database::openEmbedded(dataDir_, clock_)) {}

}  // namespace zentrova
