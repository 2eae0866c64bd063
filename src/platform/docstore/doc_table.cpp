#include "platform/docstore/doc_table.h"

#include <algorithm>

namespace zentrova::docstore {

std::size_t DocTable::slotOf(const QString& id) const {
  if (slots_.empty()) return kNone;
  const std::size_t h = StoredDocument::hashId(id), mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (!s.doc) return kNone;
    if (s.hash == h && s.doc->id == id) return i;
  }
}

const StoredDocumentPtr* DocTable::find(const QString& id) const {
  const std::size_t i = slotOf(id);
  return i == kNone ? nullptr : &slots_[i].doc;
}

void DocTable::resize(std::size_t slots) {
  std::vector<Slot> old(slots);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (Slot& s : old) {
    if (!s.doc) continue;
    std::size_t i = s.hash & mask;
    while (slots_[i].doc) i = (i + 1) & mask;
    slots_[i] = std::move(s);
  }
}

void DocTable::reserve(std::size_t n) {
  std::size_t slots = std::max<std::size_t>(8, slots_.size());
  while (n * 4 > slots * 3) slots *= 2;
  if (slots != slots_.size()) resize(slots);
}

StoredDocumentPtr DocTable::exchange(StoredDocumentPtr doc) {
  if ((size_ + 1) * 4 > slots_.size() * 3) resize(std::max<std::size_t>(8, slots_.size() * 2));
  const std::size_t h = doc->idHash(), mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (!s.doc) {
      s = {std::move(doc), h};
      ++size_;
      return nullptr;
    }
    if (s.hash == h && s.doc->id == doc->id) {
      std::swap(s.doc, doc);
      return doc;
    }
  }
}

bool DocTable::erase(const QString& id) {
  std::size_t hole = slotOf(id);
  if (hole == kNone) return false;
  const std::size_t mask = slots_.size() - 1;
  // Moves back every later slot of the run whose home is not between the hole and it, so each
  // stays reachable from its home without a gap.
  for (std::size_t i = (hole + 1) & mask; slots_[i].doc; i = (i + 1) & mask) {
    const std::size_t home = slots_[i].hash & mask;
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
  std::vector<Slot>().swap(slots_);
  size_ = 0;
}

}  // namespace zentrova::docstore
