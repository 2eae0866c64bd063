#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/auth/auth_service.h"
#include "platform/clock/clock.h"
#include "support/test_support.h"

namespace zentrova::auth::testing {

// A data directory, a settable clock and cheap password hashing.
class AuthFixture : public ::testing::Test {
 protected:
  std::unique_ptr<AuthService> openService() {
    return std::make_unique<AuthService>(dir.path(), AuthOptions::minimalForTests(), clock);
  }

  zentrova::testing::TempDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

// The code of the AuthException `f` throws; "" when it throws none.
inline QString failureCode(const std::function<void()>& f) {
  try {
    f();
  } catch (const AuthException& e) {
    return e.code();
  }
  return {};
}

}  // namespace zentrova::auth::testing
