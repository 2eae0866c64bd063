#pragma once

#include <QHash>
#include <QtGlobal>
#include <concepts>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/state/deferred.h"

namespace zentrova::state {

// Ends a subscription when destroyed. Safe to outlive what it subscribed to.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { reset(); }
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void reset() {
    if (auto c = std::exchange(cancel_, nullptr)) c();
  }
  explicit operator bool() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

// A value that changes over time. Subscribers hear of changes on a later event-loop turn,
// once per turn however many times the value changed, and never after their Subscription
// is gone. Owned through std::shared_ptr (make with Live<T>::create).
template <typename T>
class Live : public std::enable_shared_from_this<Live<T>> {
 public:
  using Callback = std::function<void(const T&)>;

  static std::shared_ptr<Live> create(T initial = T()) { return std::shared_ptr<Live>(new Live(std::move(initial))); }
  virtual ~Live() = default;

  const T& get() const { return value_; }

  // Replaces the value; subscribers are told on a later turn. Equal values are ignored
  // where T can be compared.
  void set(T value) {
    if constexpr (std::equality_comparable<T>) {
      if (value == value_) return;
    }
    value_ = std::move(value);
    scheduleNotify();
  }
  // Changes the value in place and notifies.
  template <typename F>
  void update(F&& change) {
    change(value_);
    scheduleNotify();
  }

  [[nodiscard]] Subscription subscribe(Callback callback) {
    auto slot = std::make_shared<Slot>(Slot{std::move(callback), true});
    slots_.push_back(slot);
    std::weak_ptr<Slot> weakSlot = slot;
    std::weak_ptr<Live> weakSelf = this->shared_from_this();
    return Subscription([weakSlot, weakSelf] {
      if (auto s = weakSlot.lock()) s->alive = false;
      if (auto self = weakSelf.lock()) self->prune();
    });
  }

 protected:
  explicit Live(T initial) : value_(std::move(initial)) {}

  // As set(), but an equal value is still taken, silently. For a value worked out again from
  // its inputs: the old one, equal, may be what keeps stale inputs' data alive (the quick
  // figures' due dates once the entries' own walk gives the same). Only the value's own
  // recomputation sets it, so no reference into the old value is being read meanwhile.
  void setWorkedOut(T value) {
    if constexpr (std::equality_comparable<T>) {
      if (value == value_) {
        value_ = std::move(value);
        return;
      }
    }
    value_ = std::move(value);
    scheduleNotify();
  }

 private:
  struct Slot {
    Callback callback;
    bool alive;
  };

  void scheduleNotify() {
    std::weak_ptr<Live> weak = this->shared_from_this();
    defer(this, [weak] {
      if (auto self = weak.lock()) self->notify();
    });
  }

  void notify() {
    // Subscribers may subscribe or unsubscribe while being told; each alive one hears the
    // value current at the moment it is called. One that throws does not keep the change
    // from the others.
    const auto slots = slots_;
    for (const auto& s : slots)
      if (s->alive) {
        auto cb = s->callback;
        try {
          cb(value_);
        } catch (const std::exception& e) {
          qWarning("a live value's subscriber threw: %s", e.what());
        } catch (...) {
          qWarning("a live value's subscriber threw");
        }
      }
  }

  void prune() {
    std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->alive; });
  }

  T value_;
  std::vector<std::shared_ptr<Slot>> slots_;
};

template <typename T>
using LivePtr = std::shared_ptr<Live<T>>;

// A value computed by a pure function of other live values, recomputed (once per turn)
// when any of them changes.
template <typename R, typename... Ts>
class Derived final : public Live<R> {
 public:
  using Fn = std::function<R(const Ts&...)>;

  static std::shared_ptr<Derived> create(Fn fn, LivePtr<Ts>... inputs) {
    std::shared_ptr<Derived> d(new Derived(std::move(fn), inputs...));
    d->connect();
    return d;
  }

 private:
  Derived(Fn fn, LivePtr<Ts>... inputs)
      : Live<R>(fn(inputs->get()...)), fn_(std::move(fn)), inputs_(std::move(inputs)...) {}

  void connect() {
    std::weak_ptr<Derived> weak = std::static_pointer_cast<Derived>(this->shared_from_this());
    auto onInput = [weak](const auto&) {
      if (auto self = weak.lock()) self->scheduleRecompute();
    };
    std::apply([&](auto&... in) { (subs_.push_back(in->subscribe(onInput)), ...); }, inputs_);
  }

  void scheduleRecompute() {
    std::weak_ptr<Derived> weak = std::static_pointer_cast<Derived>(this->shared_from_this());
    defer(&fn_, [weak] {
      if (auto self = weak.lock())
        self->setWorkedOut(std::apply([&](const auto&... in) { return self->fn_(in->get()...); }, self->inputs_));
    });
  }

  Fn fn_;
  std::tuple<LivePtr<Ts>...> inputs_;
  std::vector<Subscription> subs_;
};

// derive([](const A& a, const B& b) { return …; }, liveA, liveB)
template <typename F, typename... Ts>
auto derive(F fn, LivePtr<Ts>... inputs) {
  using R = std::decay_t<std::invoke_result_t<F&, const Ts&...>>;
  return LivePtr<R>(Derived<R, Ts...>::create(std::function<R(const Ts&...)>(std::move(fn)), std::move(inputs)...));
}

// A cache of live values keyed by an id, each built on first use and kept for the
// application's life.
template <typename K, typename V>
class Family {
 public:
  using Factory = std::function<std::shared_ptr<V>(const K&)>;
  explicit Family(Factory factory) : factory_(std::move(factory)) {}

  std::shared_ptr<V> operator()(const K& key) {
    auto it = items_.find(key);
    if (it != items_.end()) return it->second;
    auto v = factory_(key);
    items_.emplace(key, v);
    return v;
  }
  void clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }

 private:
  Factory factory_;
  std::map<K, std::shared_ptr<V>> items_;
};

}  // namespace zentrova::state
