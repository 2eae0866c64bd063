#pragma once

#include "core/overlays/messenger.h"

namespace zentrova {

class AppContext;
class FeatureProviders;

// What the expense screens and sheet need from the application; `app` and `providers` must
// outlive them. The repository and the list are asked of `providers` at the moment of use.
struct ExpenseScreenServices {
  AppContext& app;
  FeatureProviders& providers;
  MessengerKey messenger;
};

}  // namespace zentrova
