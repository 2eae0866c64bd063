/*
 * Queues the refresh callback through a weak pointer, so a refresh still pending after this object
 * is destroyed does nothing.
 */
#include "core/router/router_refresh.h"

#include "platform/state/deferred.h"

namespace zentrova::router {

void RouterRefresh::notify() {
  std::weak_ptr<std::function<void()>> weak = callback_;
  state::defer(callback_.get(), [weak] {
    if (auto callback = weak.lock()) (*callback)();
  });
}

}  // namespace zentrova::router
