#pragma once

#include <QSize>
#include <memory>

#include "app/application.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {

// A fresh shop's window at `size` with its owner just signed up and on Ana Sayfa; false when
// it never gets there.
inline bool startSignedUpOwner(std::unique_ptr<Application>& app, const TempDir& dir, QSize size) {
  app = std::make_unique<Application>(appTestOptions(dir));
  app->window().resize(size);
  app->window().show();
  app->window().activateWindow();
  if (!waitUntil([&] { return app->router().location() == "/login"; })) return false;
  app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
  if (!waitUntil([&] { return app->router().location() == "/home"; })) return false;
  drainEvents();
  return true;
}

}  // namespace zentrova::testing
