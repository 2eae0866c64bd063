#include "platform/docstore/doc_table.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace zentrova::docstore {

std::size_t DocTable::slotOf(const QString& id) const {
  if (count_ == 0) return kNone;
  const std::size_t h = StoredDocument::hashId(id), mask = count_ - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.doc) return kNone;
    if (s.hash() == h && s.doc->id == id) return i;
  }
}

const StoredDocumentPtr* DocTable::find(const QString& id) const {
  const std::size_t i = slotOf(id);
  return i == kNone ? nullptr : &slots_[i].doc;
}

DocTable::Frozen DocTable::freeze() const {
  Frozen f;
  f.slots_ = slots_;
  f.count_ = count_;
  f.size_ = size_;
  return f;
}

void DocTable::own() {
  if (!slots_ || slots_.use_count() == 1) {
    // A reader on another thread let go: its reads happened before this change.
    std::atomic_thread_fence(std::memory_order_acquire);
    return;
  }
  std::shared_ptr<Slot[]> copy = std::make_shared<Slot[]>(count_);
  for (std::size_t i = 0; i < count_; ++i) copy[i] = slots_[i];
  slots_ = std::move(copy);
}

void DocTable::resize(std::size_t slots) {
  std::shared_ptr<Slot[]> old = std::make_shared<Slot[]>(slots);
  old.swap(slots_);
  const std::size_t oldCount = std::exchange(count_, slots);
  const bool shared = old && old.use_count() > 1;
  if (!shared) std::atomic_thread_fence(std::memory_order_acquire);
  const std::size_t mask = count_ - 1;
  for (std::size_t k = 0; k < oldCount; ++k) {
    Slot& s = old[k];
    if (!s.doc) continue;
    std::size_t i = s.hash() & mask;
    while (slots_[i].doc) i = (i + 1) & mask;
    // Slots a Frozen still reads are copied, not taken.
    slots_[i] = shared ? s : std::move(s);
  }
}

void DocTable::reserve(std::size_t n) {
  std::size_t slots = std::max<std::size_t>(8, count_);
  while (n * 4 > slots * 3) slots *= 2;
  if (slots != count_) resize(slots);
}

StoredDocumentPtr DocTable::exchange(StoredDocumentPtr doc) {
  if ((size_ + 1) * 4 > count_ * 3)
    resize(std::max<std::size_t>(8, count_ * 2));
  else
    own();
  const std::size_t h = doc->idHash(), mask = count_ - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (!s.doc) {
      s.doc = std::move(doc);
      ++size_;
      return nullptr;
    }
    if (s.hash() == h && s.doc->id == doc->id) {
      std::swap(s.doc, doc);
      return doc;
    }
  }
}

bool DocTable::erase(const QString& id) {
  std::size_t hole = slotOf(id);
  if (hole == kNone) return false;
  own();
  const std::size_t mask = count_ - 1;
  // Moves back every later slot of the run whose home is not between the hole and it, so each
  // stays reachable from its home without a gap.
  for (std::size_t i = (hole + 1) & mask; slots_[i].doc; i = (i + 1) & mask) {
    const std::size_t home = slots_[i].hash() & mask;
    const bool stays = hole < i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (stays) continue;
    slots_[hole] = std::move(slots_[i]);
    hole = i;
  }
  slots_[hole] = Slot{};
  --size_;
  return true;
}

void DocTable::clear() {
  slots_.reset();
  count_ = 0;
  size_ = 0;
}

}  // namespace zentrova::docstore
