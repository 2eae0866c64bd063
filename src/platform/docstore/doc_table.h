#pragma once

#include <QString>
#include <cstddef>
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
    std::size_t count_ = 0, size_ = 0;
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
  std::size_t slotOf(const QString& id) const;
  void resize(std::size_t slots);
  // Before a change: the slots become this table's own when a Frozen still reads them.
  void own();
  std::shared_ptr<Slot[]> slots_;  // count_ long, a power of two, at most three quarters used
  std::size_t count_ = 0;
  std::size_t size_ = 0;
};

}  // namespace zentrova::docstore
