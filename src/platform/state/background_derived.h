#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/state/live.h"
#include "platform/state/pool_work.h"

namespace zentrova::state {

// A walk over this many records takes a few milliseconds or more: from here figures over a
// list are worked out on a pool thread. Smaller lists (and the tests' businesses) stay on the
// GUI thread, where their value is there at once.
inline constexpr int kWalkOffThreadFrom = 4000;

// Like Derived, for a figure whose walk over a large list takes the GUI thread tens of
// milliseconds. `prepare` runs on the GUI thread and reads what the job needs (the lists are
// shared, so copying them is cheap; "now" is read here, not on the pool); the job it returns
// runs on a pool thread when `large` says the inputs are large, else at once. One job runs at
// a time, so a calculator the job keeps is never used by two threads at once; inputs that
// change meanwhile start one more job when it ends, and the value of the job they overtook is
// dropped (a list filtered by the previous search never flashes up), unless nothing has been
// shown yet. The job counts as background work (`docstore::backgroundLoadsInFlight`) until its
// value is set.
template <typename R, typename... Ts>
class BackgroundDerived final : public Live<R> {
 public:
  using Job = std::function<R()>;
  using Prepare = std::function<Job(const Ts&...)>;
  using Large = std::function<bool(const Ts&...)>;

  static std::shared_ptr<BackgroundDerived> create(Prepare prepare, Large large, LivePtr<Ts>... inputs) {
    const bool startLarge = large(inputs->get()...);
    R initial = startLarge ? R() : prepare(inputs->get()...)();
    std::shared_ptr<BackgroundDerived> d(
        new BackgroundDerived(std::move(initial), std::move(prepare), std::move(large), inputs...));
    d->delivered_ = !startLarge;
    d->connect();
    if (startLarge) d->recompute();
    return d;
  }

 private:
  BackgroundDerived(R initial, Prepare prepare, Large large, LivePtr<Ts>... inputs)
      : Live<R>(std::move(initial)), prepare_(std::move(prepare)), large_(std::move(large)), inputs_(std::move(inputs)...) {}

  bool isLarge() const {
    return std::apply([&](const auto&... in) { return large_(in->get()...); }, inputs_);
  }
  Job job() const {
    return std::apply([&](const auto&... in) { return prepare_(in->get()...); }, inputs_);
  }

  void connect() {
    std::weak_ptr<BackgroundDerived> weak = std::static_pointer_cast<BackgroundDerived>(this->shared_from_this());
    auto onInput = [weak](const auto&) {
      if (auto self = weak.lock()) self->scheduleRecompute();
    };
    std::apply([&](auto&... in) { (subs_.push_back(in->subscribe(onInput)), ...); }, inputs_);
  }

  void scheduleRecompute() {
    std::weak_ptr<BackgroundDerived> weak = std::static_pointer_cast<BackgroundDerived>(this->shared_from_this());
    defer(&prepare_, [weak] {
      if (auto self = weak.lock()) self->recompute();
    });
  }

  void recompute() {
    if (running_) {
      again_ = true;
      return;
    }
    Job work = job();
    if (!isLarge()) {
      this->setWorkedOut(work());
      delivered_ = true;
      return;
    }
    running_ = true;
    std::weak_ptr<BackgroundDerived> weak = std::static_pointer_cast<BackgroundDerived>(this->shared_from_this());
    auto result = std::make_shared<std::optional<R>>();
    runOnPool([work = std::move(work), result] { result->emplace(work()); },
              [weak, result](bool ok) {
                auto self = weak.lock();
                if (!self) return;
                self->running_ = false;
                const bool stale = std::exchange(self->again_, false);
                if (ok && !(stale && self->delivered_)) {
                  self->setWorkedOut(std::move(**result));
                  self->delivered_ = true;
                }
                if (stale) self->scheduleRecompute();
              },
              "a figure's background work");
  }

  Prepare prepare_;
  Large large_;
  std::tuple<LivePtr<Ts>...> inputs_;
  std::vector<Subscription> subs_;
  bool running_ = false;
  bool again_ = false;
  bool delivered_ = false;  // a value of the inputs has been set: a stale one is not shown
};

// deriveInBackground([](const A& a) { return [a] { return …; }; }, [](const A& a) { return a.size() > N; }, liveA)
template <typename P, typename L, typename... Ts>
auto deriveInBackground(P prepare, L large, LivePtr<Ts>... inputs) {
  using Job = std::decay_t<std::invoke_result_t<P&, const Ts&...>>;
  using R = std::decay_t<std::invoke_result_t<Job&>>;
  using D = BackgroundDerived<R, Ts...>;
  return LivePtr<R>(D::create(typename D::Prepare(std::move(prepare)), typename D::Large(std::move(large)),
                              std::move(inputs)...));
}

}  // namespace zentrova::state
