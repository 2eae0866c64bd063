/*
 * Provides a live value that follows the current business id. Each id change drops the old source
 * and its subscription, asks the factory for a new source, forwards that source's updates and
 * copies its present value at once. Listeners of this value stay subscribed across rebuilds; only
 * the inner source is replaced.
 */
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "core/data/error_text.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// A live value of the current business: built by `factory` for the business id, and built
// again (its listeners re-subscribed) whenever the id changes. Between the two it shows what
// the new source shows, usually loading. A factory that throws gives an error.
template <typename T>
class BusinessScopedLive final : public state::Live<state::AsyncValue<T>> {
 public:
  using Value = state::AsyncValue<T>;
  using BusinessId = std::optional<QString>;
  using Factory = std::function<state::LivePtr<Value>(const BusinessId&)>;

  static std::shared_ptr<BusinessScopedLive> create(state::LivePtr<BusinessId> businessUid, Factory factory) {
    std::shared_ptr<BusinessScopedLive> live(new BusinessScopedLive(std::move(businessUid), std::move(factory)));
    // The first source is built from the current id before the id subscription exists.
    live->rebuild(live->businessUid_->get());
    std::weak_ptr<BusinessScopedLive> weak = live;
    live->idSubscription_ = live->businessUid_->subscribe([weak](const BusinessId& id) {
      // Comparing with builtFor_ skips repeated deliveries of the same id, so an unchanged id does
      // not throw away a working source.
      if (auto self = weak.lock(); self && id != self->builtFor_) self->rebuild(id);
    });
    return live;
  }

 private:
  BusinessScopedLive(state::LivePtr<BusinessId> businessUid, Factory factory)
      : state::Live<Value>(Value::loading()), businessUid_(std::move(businessUid)), factory_(std::move(factory)) {}

  void rebuild(const BusinessId& id) {
    builtFor_ = id;
    // The old source's subscription is dropped first, so its updates no longer reach this value.
    sourceSubscription_.reset();
    source_.reset();
    try {
      source_ = factory_(id);
    } catch (...) {
      // The old source is already gone, so a throwing factory leaves this value in error until the
      // next id change.
      this->set(Value::failure(errorText(std::current_exception())));
      return;
    }
    std::weak_ptr<BusinessScopedLive> weak = std::static_pointer_cast<BusinessScopedLive>(this->shared_from_this());
    sourceSubscription_ = source_->subscribe([weak](const Value& v) {
      if (auto self = weak.lock()) self->set(v);
    });
    this->set(source_->get());
  }

  state::LivePtr<BusinessId> businessUid_;
  Factory factory_;
  BusinessId builtFor_;
  state::LivePtr<Value> source_;
  state::Subscription sourceSubscription_;
  state::Subscription idSubscription_;
};

template <typename T>
state::LivePtr<state::AsyncValue<T>> businessScoped(state::LivePtr<std::optional<QString>> businessUid,
                                                    typename BusinessScopedLive<T>::Factory factory) {
  return BusinessScopedLive<T>::create(std::move(businessUid), std::move(factory));
}

}  // namespace zentrova
