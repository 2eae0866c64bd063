#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/state/live.h"

namespace zentrova::router {

// Re-runs the router's redirect whenever a watched source changes, whatever its new value;
// changes of several sources in one turn give one refresh.
class RouterRefresh {
 public:
  explicit RouterRefresh(std::function<void()> onRefresh)
      : callback_(std::make_shared<std::function<void()>>(std::move(onRefresh))) {}
  RouterRefresh(const RouterRefresh&) = delete;
  RouterRefresh& operator=(const RouterRefresh&) = delete;

  template <typename T>
  void watch(const state::LivePtr<T>& source) {
    if (!source) return;
    subscriptions_.push_back(source->subscribe([this](const T&) { notify(); }));
  }

  // Asks for one refresh, run later in this turn of the event loop.
  void notify();

 private:
  std::shared_ptr<std::function<void()>> callback_;
  std::vector<state::Subscription> subscriptions_;
};

}  // namespace zentrova::router
