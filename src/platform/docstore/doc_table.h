#pragma once

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/docstore/snapshot.h"

namespace zentrova::docstore {

// The cached documents of one collection by id, in one open-addressed array: the thousands of
// small per-customer collections cost one allocation each, and a load adds no node per
// document. A deleted document stays as a missing one, so slots are freed only when a
// document is forgotten (erase) or the whole table is.
class DocTable {
  // A slot is the document alone: its id's hash is in the document (a third of the memory of
  // the fifty thousand small tables of the entries at five times shop scale).
  struct Slot {
    StoredDocumentPtr doc;
    std::size_t hash() const { return doc->idHash(); }
  };

 public:
  // The documents of a table as they were when it was frozen, to be read on another thread
  // while the table goes on changing: taking one counts no document in (a table shared with
  // one copies its slots on its next change instead).
  class Frozen {
   public:
    template <typename F>
    void forEach(F&& f) const {
      for (std::size_t i = 0; i < count_; ++i)
        if (slots_[i].doc) f(slots_[i].doc);
    }
    std::size_t size() const { return size_; }

   private:
    friend class DocTable;
    std::shared_ptr<const Slot[]> slots_;
    std::uint32_t count_ = 0, size_ = 0;
  };

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The document under `id`, or null.
  const StoredDocumentPtr* find(const QString& id) const;
  bool contains(const QString& id) const { return find(id) != nullptr; }
  // Puts `doc` under its id, replacing what was there. Slots move when the table changes.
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
    for (std::size_t i = 0; i < count_; ++i)
      if (slots_[i].doc) f(slots_[i].doc);
  }
  Frozen freeze() const;

 private:
  static constexpr std::size_t kNone = ~std::size_t(0);
  // Where a hash's run starts: any number of slots, not a power of two, so a loaded table is
  // sized to its documents (powers of two left the entries' small tables two thirds empty).
  std::size_t home(std::size_t hash) const { return static_cast<std::size_t>((std::uint64_t(std::uint32_t(hash)) * count_) >> 32); }
  std::size_t next(std::size_t i) const { return i + 1 == count_ ? 0 : i + 1; }
  // The slots that hold `n` documents at most three quarters full.
  static std::size_t slotsFor(std::size_t n) { return std::max<std::size_t>(4, n + (n + 2) / 3); }
  std::size_t slotOf(const QString& id) const;
  void resize(std::size_t slots);
  // Before a change: the slots become this table's own when a Frozen still reads them.
  void own();
  std::shared_ptr<Slot[]> slots_;  // count_ long, at most three quarters used
  std::uint32_t count_ = 0;
  std::uint32_t size_ = 0;
};

}  // namespace zentrova::docstore
