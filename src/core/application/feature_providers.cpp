/*
 * Keeps each feature's providers in type-keyed slots and reacts through follow() to four live
 * values: auth state, business id, business bootstrap and staff profile. When the signed-in
 * account changes, every slot is torn down newest first, all are built again and sessionNumber
 * rises. When only the target business changes, slots that can rebind are rebound and the rest are
 * rebuilt.
 */
#include "core/application/feature_providers.h"

#include "core/application/app_context.h"
#include "core/application/session_context.h"

namespace zentrova {

FeatureProviders::FeatureProviders(AppContext& app, SessionContext& session)
    : app_(app), session_(session), sessionNumber_(state::Live<int>::create(0)) {
  // The account and business at construction are recorded; nothing is built yet because no slots
  // exist.
  sessionUid_ = signedInUid();
  boundBusiness_ = targetBusiness();
  subscriptions_.push_back(app_.authStateChanges()->subscribe([this](const auto&) { follow(); }));
  subscriptions_.push_back(session_.businessUid()->subscribe([this](const auto&) { follow(); }));
  subscriptions_.push_back(session_.businessBootstrap()->subscribe([this](const auto&) { follow(); }));
  subscriptions_.push_back(session_.activeStaffProfile()->subscribe([this](const auto&) { follow(); }));
}

FeatureProviders::~FeatureProviders() {
  subscriptions_.clear();
  // Newest first: a later feature may read an earlier one's values.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) it->instance.reset();
}

void FeatureProviders::addSlot(Slot slot) {
  // A duplicate type throws before make runs, so the existing slot is left as it was.
  if (findSlot(slot.type)) throw std::logic_error("feature providers added twice");
  slot.instance = slot.make(scope());
  slots_.push_back(std::move(slot));
}

const FeatureProviders::Slot* FeatureProviders::findSlot(std::type_index type) const {
  for (const Slot& slot : slots_)
    if (slot.type == type) return &slot;
  return nullptr;
}

void* FeatureProviders::find(std::type_index type) const {
  const Slot* slot = findSlot(type);
  if (!slot) throw std::logic_error(std::string("feature providers not added: ") + type.name());
  return slot->instance.get();
}

FeatureScope FeatureProviders::scope() const {
  return FeatureScope{app_, session_, app_.database(), app_.sharedClock(), boundBusiness_};
}

std::optional<QString> FeatureProviders::signedInUid() const {
  const auto& state = app_.authStateChanges()->get();
  if (!state.hasValue() || !state.value()) return std::nullopt;
  return state.value()->uid();
}

std::optional<QString> FeatureProviders::targetBusiness() const {
  // While the business bootstrap is loading, the target is none even if a business id is already
  // known, so providers bind to no business until the bootstrap has finished.
  if (!signedInUid() || session_.businessBootstrap()->get().isLoading()) return std::nullopt;
  return session_.businessUid()->get();
}

void FeatureProviders::follow() {
  const std::optional<QString> uid = signedInUid();
  if (uid != sessionUid_) {
    // Signed out, or someone else signed in: nothing of the last session stays.
    sessionUid_ = uid;
    boundBusiness_ = targetBusiness();
    rebuildAll();
    return;
  }
  const std::optional<QString> business = targetBusiness();
  // Staff profile changes also reach follow(). An unchanged account and business return here
  // without touching any slot.
  if (business == boundBusiness_) return;
  boundBusiness_ = business;
  const FeatureScope current = scope();
  for (Slot& slot : slots_) {
    if (slot.rebind)
      slot.rebind(slot.instance.get(), business);
    else
      slot.instance = slot.make(current);
  }
}

void FeatureProviders::rebuildAll() {
  // Every old instance is released before any new one is built, newest first as in the destructor,
  // so no new provider exists alongside the last session's.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) it->instance.reset();
  const FeatureScope current = scope();
  for (Slot& slot : slots_) slot.instance = slot.make(current);
  sessionNumber_->set(sessionNumber_->get() + 1);
}

ActorSession FeatureProviders::actorSession() const {
  ActorSession actor;
  if (const auto& profile = session_.activeStaffProfile()->get()) actor.staffProfileName = profile->name;
  actor.businessId = boundBusiness_;
  actor.uid = signedInUid();
  return actor;
}

std::optional<QString> FeatureProviders::actorName() const {
  return resolveActorName(app_.database(), actorSession());
}

}  // namespace zentrova
