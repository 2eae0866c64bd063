#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "platform/docstore/snapshot.h"

namespace zentrova::docstore {

// The cached documents of one collection by id, in one open-addressed array: the thousands of
// small per-customer collections cost one allocation each, and a load adds no node per
// document. A deleted document stays as a missing one, so slots are freed only when a
// document is forgotten (erase) or the whole table is.
class DocTable {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The document under `id`, or null.
  const StoredDocumentPtr* find(const QString& id) const;
  bool contains(const QString& id) const { return find(id) != nullptr; }
  // Puts `doc` under its id, replacing what was there. Slots move when the table grows.
  void put(StoredDocumentPtr doc) { (void)exchange(std::move(doc)); }
  // As put(), returning the document it replaced (null when there was none).
  StoredDocumentPtr exchange(StoredDocumentPtr doc);
  // Forgets the document under `id`; false when there was none.
  bool erase(const QString& id);
  void clear();
  // Room for `n` documents in all without growing.
  void reserve(std::size_t n);
  template <typename F>
  void forEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.doc) f(s.doc);
  }

 private:
  static constexpr std::size_t kNone = ~std::size_t(0);
  std::size_t slotOf(const QString& id) const;
  void resize(std::size_t slots);
  struct Slot {
    StoredDocumentPtr doc;
    std::size_t hash = 0;
  };
  std::vector<Slot> slots_;  // a power of two long, at most three quarters used
  std::size_t size_ = 0;
};

}  // namespace zentrova::docstore
