#pragma once

#include <memory>

#include "core/application/app_context.h"
#include "recording_launcher.h"
#include "recording_services.h"
#include "test_support.h"

namespace zentrova::testing {

// An application over `dir` with a settable clock, a recording launcher and the cheapest
// password hashing libsodium allows.
inline AppContext::Options appTestOptions(const TempDir& dir,
                                          std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>()) {
  AppContext::Options o;
  o.dataDir = dir.path();
  o.config.passwordHash = {1, 8192};
  o.clock = std::move(clock);
  o.launcher = std::make_shared<RecordingLauncher>();
  o.share = std::make_shared<RecordingShareService>();
  o.print = std::make_shared<RecordingPrintService>(dir.file("printed.pdf"));
  return o;
}

}  // namespace zentrova::testing
