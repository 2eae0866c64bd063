/*
 * Keeps one entry per open tracked sheet, holding a unique id and a guarded pointer to the widget
 * it was opened from, and publishes the number of entries through a live count. track adds the
 * entry before calling the opener and hands it a one-shot completion that removes the entry before
 * `done` runs. Closing pops the top overlay route of an origin's window; the popped sheet's
 * completion then removes its own entry.
 */
#include "core/overlays/sheet_visibility.h"

#include <memory>

#include "core/overlays/overlay_route.h"

namespace zentrova {

SheetVisibilityController::SheetVisibilityController() : count_(state::Live<int>::create(0)) {}

void SheetVisibilityController::track(QWidget* origin, const Opener& open, Done done) {
  const std::uint64_t id = nextId_++;
  entries_.push_back({id, origin});
  count_->set(static_cast<int>(entries_.size()));
  // Shared by the completion and the catch below, so the entry is removed and `done` called at
  // most once, even if the completion runs twice or runs after the opener threw.
  auto completed = std::make_shared<bool>(false);
  auto completion = [this, id, completed, done = std::move(done)](const QVariant& result) {
    if (*completed) return;
    *completed = true;
    remove(id);
    if (done) done(result);
  };
  try {
    open(completion);
  } catch (...) {
    if (!*completed) {
      *completed = true;
      remove(id);
    }
    throw;
  }
}

void SheetVisibilityController::remove(std::uint64_t id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  count_->set(static_cast<int>(entries_.size()));
}

std::vector<QWidget*> SheetVisibilityController::origins() const {
  std::vector<QWidget*> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.origin.data());
  return out;
}

void SheetVisibilityController::popTopRouteOf(QWidget* origin) {
  if (!origin) return;
  if (OverlayRoute* top = OverlayRoute::topOf(origin)) top->pop();
}

void SheetVisibilityController::closeTopmost() {
  if (entries_.empty()) return;
  // The newest entry is last, because track appends and remove keeps the order.
  popTopRouteOf(entries_.back().origin.data());
}

void SheetVisibilityController::closeAll() {
  // A popped sheet removes its own entry; work on a copy, newest first.
  std::vector<QPointer<QWidget>> origins;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) origins.push_back(it->origin);
  for (const auto& origin : origins) popTopRouteOf(origin.data());
}

void SheetVisibilityController::reset() {
  entries_.clear();
  count_->set(0);
}

SheetVisibilityController& sheetVisibilityController() {
  static SheetVisibilityController controller;
  return controller;
}

}  // namespace zentrova
