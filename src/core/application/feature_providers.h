#pragma once

#include <QString>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <vector>

#include "core/application/actor_session.h"
#include "platform/clock/clock.h"
#include "platform/docstore/docstore.h"
#include "platform/state/live.h"

namespace zentrova {

class AppContext;
class SessionContext;

// What a feature's providers are built over.
struct FeatureScope {
  AppContext& app;
  SessionContext& session;
  docstore::Database& database;
  std::shared_ptr<const Clock> clock;
  // The business the providers work for; none while nobody is signed in or the business is
  // still being found.
  std::optional<QString> businessId;
};

// Providers that follow a business change without being rebuilt.
template <typename T>
concept BusinessBound = requires(T& providers, const std::optional<QString>& id) { providers.setBusinessId(id); };

// The one application-wide owner of the features' providers (repositories, streams, figures).
// Each feature adds its providers once, at start-up; from then on:
// - a change of business rebinds them (`setBusinessId`) where they can follow one, else
//   builds them again;
// - a sign-out, or another account signing in, tears them all down and builds them afresh,
//   so nothing of one session's data survives into the next.
// Screens ask for `get<T>()` when they need it and keep only the live values they got, never
// a reference to the providers beyond their own shell. GUI thread only; the AppContext and
// SessionContext must outlive it.
class FeatureProviders {
 public:
  FeatureProviders(AppContext& app, SessionContext& session);
  ~FeatureProviders();
  FeatureProviders(const FeatureProviders&) = delete;
  FeatureProviders& operator=(const FeatureProviders&) = delete;

  // Adds a feature's providers, built at once for the current business. A type is added once.
  template <typename T>
  void add(std::function<std::unique_ptr<T>(const FeatureScope&)> make) {
    Slot slot{std::type_index(typeid(T)),
              [make = std::move(make)](const FeatureScope& scope) -> std::shared_ptr<void> {
                return std::shared_ptr<T>(make(scope));
              },
              {}, nullptr};
    if constexpr (BusinessBound<T>) {
      slot.rebind = [](void* providers, const std::optional<QString>& id) { static_cast<T*>(providers)->setBusinessId(id); };
    }
    addSlot(std::move(slot));
  }

  // The providers of type T; throws std::logic_error when T was never added.
  template <typename T>
  T& get() const {
    return *static_cast<T*>(find(std::type_index(typeid(T))));
  }
  template <typename T>
  bool has() const {
    return findSlot(std::type_index(typeid(T))) != nullptr;
  }

  // The business the providers are bound to now.
  const std::optional<QString>& businessId() const { return boundBusiness_; }
  // Who posts from this device now, for resolveActorName.
  ActorSession actorSession() const;
  // The author name of entries written now (staff profile's name, or the member's name).
  std::optional<QString> actorName() const;
  // Rises by one each time the providers are torn down and built afresh (a new session).
  state::LivePtr<int> sessionNumber() const { return sessionNumber_; }

 private:
  struct Slot {
    std::type_index type;
    std::function<std::shared_ptr<void>(const FeatureScope&)> make;
    std::function<void(void*, const std::optional<QString>&)> rebind;
    std::shared_ptr<void> instance;
  };

  void addSlot(Slot slot);
  const Slot* findSlot(std::type_index type) const;
  void* find(std::type_index type) const;
  FeatureScope scope() const;
  std::optional<QString> signedInUid() const;
  // The business to bind to: none while nobody is signed in or the business bootstrap runs.
  std::optional<QString> targetBusiness() const;
  void follow();
  void rebuildAll();

  AppContext& app_;
  SessionContext& session_;
  std::vector<Slot> slots_;
  std::optional<QString> sessionUid_;
  std::optional<QString> boundBusiness_;
  state::LivePtr<int> sessionNumber_;
  std::vector<state::Subscription> subscriptions_;
};

}  // namespace zentrova
