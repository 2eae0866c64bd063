#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/state/async_value.h"
#include "platform/state/deferred.h"
#include "platform/state/live.h"

namespace zentrova::state {

// Hands `done` the first settled value of `live` (data or an error), on a later turn: the
// current one when it has settled already, else the first that arrives. Nothing reaches
// `done` once `context` is gone.
template <typename T>
void firstValue(const LivePtr<AsyncValue<T>>& live, QObject* context, std::function<void(const AsyncValue<T>&)> done) {
  QPointer<QObject> guard(context);
  auto holder = std::make_shared<Subscription>();
  auto settled = [](const AsyncValue<T>& v) { return v.hasValue() || v.hasError(); };
  if (settled(live->get())) {
    defer([guard, live, done = std::move(done)] {
      if (guard) done(live->get());
    });
    return;
  }
  *holder = live->subscribe([guard, holder, settled, done = std::move(done)](const AsyncValue<T>& v) {
    if (!settled(v) || !*holder) return;
    Subscription ending = std::move(*holder);
    if (guard) done(v);
  });
}

}  // namespace zentrova::state
