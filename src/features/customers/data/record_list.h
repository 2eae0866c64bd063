#pragma once

#include <QList>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "core/data/unreadable_records.h"

namespace zentrova {

// An immutable list of records kept in shared chunks. Copying a list copies one pointer, and a
// list made from the previous one after a small change shares every chunk the change did not
// touch: a live list of 100,000 ledger entries that gains one entry costs a chunk, not the
// whole list. Reads like a QList (size, index, iteration in order). A list also names the
// stored documents it could not read (`unreadable()`): it holds every other record, and the
// screens say how many were left out.
template <typename T>
class RecordList {
 public:
  using Chunk = QList<T>;
  using ChunkPtr = std::shared_ptr<const Chunk>;
  using value_type = T;

  RecordList() = default;
  RecordList(QList<T> records) { *this = fromChunks({std::make_shared<const Chunk>(std::move(records))}); }  // NOLINT
  RecordList(std::initializer_list<T> records) : RecordList(QList<T>(records)) {}

  static RecordList fromChunks(std::vector<ChunkPtr> chunks) {
    RecordList list;
    auto d = std::make_shared<Data>();
    for (auto& c : chunks) {
      if (!c || c->isEmpty()) continue;
      d->starts.push_back(d->size);
      d->size += c->size();
      d->chunks.push_back(std::move(c));
    }
    if (d->size > 0) list.d_ = std::move(d);
    return list;
  }

  qsizetype size() const { return d_ ? d_->size : 0; }
  qsizetype count() const { return size(); }
  bool isEmpty() const { return size() == 0; }
  const std::vector<ChunkPtr>& chunks() const { return d_ ? d_->chunks : emptyChunks(); }

  const UnreadableRecords& unreadable() const {
    static const UnreadableRecords none;
    return d_ ? d_->unreadable : none;
  }
  // The same records, naming `unreadable` as left out.
  RecordList withUnreadable(UnreadableRecords unreadable) const {
    if (unreadable == this->unreadable()) return *this;
    RecordList list;
    auto d = d_ ? std::make_shared<Data>(*d_) : std::make_shared<Data>();
    d->unreadable = std::move(unreadable);
    if (d->size > 0 || !d->unreadable.isEmpty()) list.d_ = std::move(d);
    return list;
  }

  const T& at(qsizetype i) const {
    const auto& starts = d_->starts;
    const auto c = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin() - 1);
    return d_->chunks[c]->at(i - starts[c]);
  }
  const T& operator[](qsizetype i) const { return at(i); }
  const T& first() const { return d_->chunks.front()->first(); }
  const T& last() const { return d_->chunks.back()->last(); }

  QList<T> toList() const {
    QList<T> out;
    out.reserve(size());
    for (const auto& c : chunks()) out.append(*c);
    return out;
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    const_iterator(const std::vector<ChunkPtr>* chunks, std::size_t chunk) : chunks_(chunks), chunk_(chunk) {}
    reference operator*() const { return (*(*chunks_)[chunk_])[index_]; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++index_ == (*chunks_)[chunk_]->size()) {
        ++chunk_;
        index_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      auto copy = *this;
      ++*this;
      return copy;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.chunk_ == b.chunk_ && a.index_ == b.index_;
    }

   private:
    const std::vector<ChunkPtr>* chunks_ = nullptr;
    std::size_t chunk_ = 0;
    qsizetype index_ = 0;
  };
  const_iterator begin() const { return const_iterator(&chunks(), 0); }
  const_iterator end() const { return const_iterator(&chunks(), chunks().size()); }

  // Equal records in the same order, however they are chunked, and the same left out. Shared
  // chunks compare by pointer.
  friend bool operator==(const RecordList& a, const RecordList& b) {
    if (a.d_ == b.d_) return true;
    if (!(a.unreadable() == b.unreadable())) return false;
    if (a.size() != b.size()) return false;
    if (a.chunks().size() == b.chunks().size() &&
        std::equal(a.chunks().begin(), a.chunks().end(), b.chunks().begin()))
      return true;
    return std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  struct Data {
    std::vector<ChunkPtr> chunks;
    std::vector<qsizetype> starts;
    qsizetype size = 0;
    UnreadableRecords unreadable;
  };
  static const std::vector<ChunkPtr>& emptyChunks() {
    static const std::vector<ChunkPtr> none;
    return none;
  }
  // The records and the names of those left out; none for an empty list without any.
  std::shared_ptr<const Data> d_;
};

}  // namespace zentrova
