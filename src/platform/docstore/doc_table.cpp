#include "platform/docstore/doc_table.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace zentrova::docstore {

std::size_t DocTable::slotOf(const QString& id) const {
  if (count_ == 0) return kNone;
  const std::size_t h = StoredDocument::hashId(id);
  for (std::size_t i = home(h);; i = next(i)) {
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
  const std::size_t oldCount = std::exchange(count_, static_cast<std::uint32_t>(slots));
  const bool shared = old && old.use_count() > 1;
  if (!shared) std::atomic_thread_fence(std::memory_order_acquire);
  for (std::size_t k = 0; k < oldCount; ++k) {
    Slot& s = old[k];
    if (!s.doc) continue;
    std::size_t i = home(s.hash());
    while (slots_[i].doc) i = next(i);
    // Slots a Frozen still reads are copied, not taken.
    slots_[i] = shared ? s : std::move(s);
  }
}

void DocTable::reserve(std::size_t n) {
  // Exactly what `n` needs: a loaded collection mostly stays as it was read.
  if (n * 4 > std::size_t(count_) * 3) resize(slotsFor(n));
}

StoredDocumentPtr DocTable::exchange(StoredDocumentPtr doc) {
  if ((std::size_t(size_) + 1) * 4 > std::size_t(count_) * 3)
    resize(slotsFor((std::size_t(size_) + 1) * 3 / 2));  // grows by half: most tables take a write now and then
  else
    own();
  const std::size_t h = doc->idHash();
  for (std::size_t i = home(h);; i = next(i)) {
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
  // Moves back every later slot of the run whose home is not between the hole and it, so each
  // stays reachable from its home without a gap.
  for (std::size_t i = next(hole); slots_[i].doc; i = next(i)) {
    const std::size_t at = home(slots_[i].hash());
    const bool stays = hole < i ? (at > hole && at <= i) : (at > hole || at <= i);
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
