#pragma once

#include <QHash>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/utils/name_collation.h"
#include "features/customers/data/record_list.h"
#include "platform/clock/local_time.h"
#include "platform/docstore/codec.h"
#include "platform/docstore/snapshot.h"

namespace zentrova {

// Maps query snapshots to record lists, reusing the record of every document that did not
// change since the previous snapshot, and whole chunks of records where a run of documents
// is unchanged. Stored documents are immutable and shared, so the same pointer means the same
// data: one new entry among 100,000 maps one document and builds one chunk.
// Not thread-safe; one mapper per listener.
//
// A mapper made with `parallel` maps a large batch of new documents (the first snapshot of a
// big business) on a few threads at once; its MapOne must then be safe to call from several
// threads together. The stored times named in `timeFields` are converted to local time on one
// thread before the others start (see LocalTimeBatch); a time not named is converted where it
// is read, only more slowly.
template <typename T>
class SnapshotListMapper {
 public:
  using MapOne = std::function<T(const docstore::DocumentSnapshot&)>;
  using ChunkPtr = typename RecordList<T>::ChunkPtr;
  static constexpr qsizetype kChunk = 1024;
  static constexpr std::size_t kParallelFrom = 8192;  // new documents

  explicit SnapshotListMapper(MapOne mapOne, bool parallel = false, std::vector<QString> timeFields = {})
      : mapOne_(std::move(mapOne)), parallel_(parallel), timeFields_(std::move(timeFields)) {}

  // One record per document of `snap`, in its order. A document that fails to map throws, and
  // the mapper keeps its previous state.
  RecordList<T> map(const docstore::QuerySnapshot& snap) {
    const std::vector<qsizetype> from = previousIndexes(snap);
    const auto& oldChunks = prevRecords_.chunks();
    std::vector<qsizetype> oldStarts;
    oldStarts.reserve(oldChunks.size());
    qsizetype start = 0;
    for (const auto& c : oldChunks) {
      oldStarts.push_back(start);
      start += c->size();
    }

    std::vector<std::optional<T>> mapped = parallel_ ? mapNewInParallel(snap, from) : std::vector<std::optional<T>>();
    std::vector<ChunkPtr> out;
    QList<T> pending;
    auto flush = [&] {
      if (pending.isEmpty()) return;
      out.push_back(std::make_shared<const QList<T>>(std::move(pending)));
      pending = QList<T>();
    };
    const auto& docs = snap.docs();
    const qsizetype n = static_cast<qsizetype>(docs.size());
    for (qsizetype i = 0; i < n;) {
      const qsizetype j = from[static_cast<std::size_t>(i)];
      if (j < 0) {
        if (!mapped.empty())
          pending.append(std::move(*mapped[static_cast<std::size_t>(i)]));
        else
          pending.append(mapOne_(docs[static_cast<std::size_t>(i)]));
      } else {
        const auto c = static_cast<std::size_t>(std::upper_bound(oldStarts.begin(), oldStarts.end(), j) - oldStarts.begin() - 1);
        const qsizetype len = oldChunks[c]->size();
        if (oldStarts[c] == j && i + len <= n && sameRun(from, i, j, len)) {
          // A small run of new records joins the chunk after it, so chunks stay few.
          if (!pending.isEmpty() && pending.size() < kChunk / 4 && pending.size() + len <= 2 * kChunk) {
            pending.append(*oldChunks[c]);
            flush();
          } else {
            flush();
            out.push_back(oldChunks[c]);
          }
          i += len;
          continue;
        }
        pending.append(oldChunks[c]->at(j - oldStarts[c]));
      }
      ++i;
      if (pending.size() >= kChunk) flush();
    }
    flush();
    RecordList<T> result = RecordList<T>::fromChunks(std::move(out));
    prev_ = snap;
    prevRecords_ = result;
    return result;
  }

 private:
  // The records of the new documents (from[i] < 0), mapped on several threads; empty when
  // there are too few to be worth it. The first failure is rethrown here.
  std::vector<std::optional<T>> mapNewInParallel(const docstore::QuerySnapshot& snap, const std::vector<qsizetype>& from) const {
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < from.size(); ++i)
      if (from[i] < 0) todo.push_back(i);
    const std::size_t threads = std::min<std::size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
    if (todo.size() < kParallelFrom || threads < 2) return {};
    std::vector<std::optional<T>> mapped(from.size());
    std::vector<std::exception_ptr> failures(threads);
    const auto& docs = snap.docs();
    const LocalTimeBatch times = localTimesOf(docs, todo);
    auto work = [&](std::size_t part) {
      LocalTimeBatch::Use use(times);
      try {
        for (std::size_t k = part; k < todo.size(); k += threads) {
          use.item(k);
          mapped[todo[k]].emplace(mapOne_(docs[todo[k]]));
        }
      } catch (...) {
        failures[part] = std::current_exception();
      }
    };
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < threads; ++part) helpers.emplace_back(work, part);
    work(0);
    for (auto& t : helpers) t.join();
    for (const auto& f : failures)
      if (f) std::rethrow_exception(f);
    return mapped;
  }

  // The local times of the documents at `todo`, item k for todo[k].
  LocalTimeBatch localTimesOf(const std::vector<docstore::DocumentSnapshot>& docs, const std::vector<std::size_t>& todo) const {
    LocalTimeBatch times;
    if (timeFields_.empty()) return times;
    for (std::size_t i : todo) {
      times.startItem();
      try {
        const docstore::CompactMap m = docs[i].fields();
        for (const QString& key : timeFields_) {
          const docstore::CompactValue v = m.find(key);
          if (v.type() == docstore::Value::Type::Timestamp) times.add(v.toTimestamp().micros);
        }
      } catch (...) {
        // A damaged document fails where it is mapped.
      }
    }
    return times;
  }

  static bool sameRun(const std::vector<qsizetype>& from, qsizetype i, qsizetype j, qsizetype len) {
    for (qsizetype k = 0; k < len; ++k)
      if (from[static_cast<std::size_t>(i + k)] != j + k) return false;
    return true;
  }

  // For each document of `snap`, its index in the previous snapshot, or -1 when it is new or
  // changed. Snapshots mostly differ by a few documents, so a walk of both in step finds nearly
  // all; an index of the rest is built only when the walk loses its way.
  std::vector<qsizetype> previousIndexes(const docstore::QuerySnapshot& snap) const {
    const auto& now = snap.docs();
    const auto& before = prev_.docs();
    const std::size_t n1 = now.size(), n0 = before.size();
    std::vector<qsizetype> from(n1, -1);
    auto same = [&](std::size_t i, std::size_t j) { return now[i].stored() == before[j].stored(); };
    QHash<const void*, qsizetype> index;
    bool indexed = false;
    std::size_t i = 0, j = 0;
    while (i < n1) {
      if (!indexed) {
        if (j < n0 && same(i, j)) {
          from[i++] = static_cast<qsizetype>(j++);
          continue;
        }
        if (j >= n0 || (i + 1 < n1 && same(i + 1, j))) {  // inserted
          ++i;
          continue;
        }
        if (j + 1 < n0 && same(i, j + 1)) {  // removed
          ++j;
          continue;
        }
        if ((i + 1 < n1 && j + 1 < n0 && same(i + 1, j + 1)) || (i + 1 == n1 && j + 1 == n0)) {  // replaced
          ++i, ++j;
          continue;
        }
        index.reserve(static_cast<qsizetype>(n0 - j));
        for (std::size_t k = j; k < n0; ++k) index.insert(before[k].stored().get(), static_cast<qsizetype>(k));
        indexed = true;
      }
      from[i] = index.value(now[i].stored().get(), -1);
      ++i;
    }
    return from;
  }

  MapOne mapOne_;
  bool parallel_ = false;
  std::vector<QString> timeFields_;
  docstore::QuerySnapshot prev_;
  RecordList<T> prevRecords_;
};

// Keeps the records of a list that pass a test, chunk by chunk, reusing the result for every
// chunk that the list shares with the one filtered last time.
template <typename T>
class ChunkFilter {
 public:
  using Keep = std::function<bool(const T&)>;
  explicit ChunkFilter(Keep keep) : keep_(std::move(keep)) {}

  RecordList<T> filter(const RecordList<T>& source) {
    Cache next;
    std::vector<typename RecordList<T>::ChunkPtr> out;
    for (const auto& chunk : source.chunks()) {
      auto it = cache_.find(chunk.get());
      if (it == cache_.end()) {
        QList<T> kept;
        for (const T& r : *chunk)
          if (keep_(r)) kept.append(r);
        // A chunk that keeps every record is shared as it is rather than copied.
        auto filtered = kept.size() == chunk->size() ? chunk : std::make_shared<const QList<T>>(std::move(kept));
        it = cache_.emplace(chunk.get(), Entry{chunk, std::move(filtered)}).first;
      }
      out.push_back(it->second.filtered);
      next.emplace(chunk.get(), it->second);
    }
    cache_ = std::move(next);
    return RecordList<T>::fromChunks(std::move(out));
  }

 private:
  struct Entry {
    typename RecordList<T>::ChunkPtr source;  // held so that its address is not reused
    typename RecordList<T>::ChunkPtr filtered;
  };
  using Cache = std::unordered_map<const QList<T>*, Entry>;
  Keep keep_;
  Cache cache_;
};

// Puts a list in the alphabetical order of its records' names (nameSortKey), keying each
// chunk once and keeping the keys of every chunk the next list shares. A list already in
// order is passed on as it is, chunks and all.
template <typename T>
class NameOrder {
 public:
  using NameOf = std::function<QString(const T&)>;
  explicit NameOrder(NameOf nameOf) : nameOf_(std::move(nameOf)) {}

  RecordList<T> order(const RecordList<T>& source) {
    if (!lastSource_.isEmpty() && source.chunks() == lastSource_.chunks()) return lastResult_;
    Cache next;
    struct Ref {
      const QString* key;
      const T* record;
    };
    std::vector<Ref> refs;
    refs.reserve(static_cast<std::size_t>(source.size()));
    for (const auto& chunk : source.chunks()) {
      auto it = cache_.find(chunk.get());
      if (it == cache_.end()) {
        auto keys = std::make_shared<std::vector<QString>>();
        keys->reserve(static_cast<std::size_t>(chunk->size()));
        for (const T& r : *chunk) keys->push_back(nameSortKey(nameOf_(r)));
        it = cache_.emplace(chunk.get(), Entry{chunk, std::move(keys)}).first;
      }
      const Entry& entry = next.emplace(chunk.get(), it->second).first->second;
      for (qsizetype i = 0; i < chunk->size(); ++i)
        refs.push_back({&(*entry.keys)[static_cast<std::size_t>(i)], &chunk->at(i)});
    }
    cache_ = std::move(next);
    const auto before = [](const Ref& a, const Ref& b) { return *a.key < *b.key; };
    RecordList<T> result = source;
    if (!std::is_sorted(refs.begin(), refs.end(), before)) {
      std::stable_sort(refs.begin(), refs.end(), before);
      std::vector<typename RecordList<T>::ChunkPtr> chunks;
      QList<T> pending;
      for (const Ref& r : refs) {
        pending.append(*r.record);
        if (pending.size() == SnapshotListMapper<T>::kChunk) {
          chunks.push_back(std::make_shared<const QList<T>>(std::move(pending)));
          pending = QList<T>();
        }
      }
      if (!pending.isEmpty()) chunks.push_back(std::make_shared<const QList<T>>(std::move(pending)));
      result = RecordList<T>::fromChunks(std::move(chunks));
    }
    lastSource_ = source;
    lastResult_ = result;
    return result;
  }

 private:
  struct Entry {
    typename RecordList<T>::ChunkPtr source;  // held so that its address is not reused
    std::shared_ptr<const std::vector<QString>> keys;
  };
  using Cache = std::unordered_map<const QList<T>*, Entry>;
  NameOf nameOf_;
  Cache cache_;
  RecordList<T> lastSource_;
  RecordList<T> lastResult_;
};

}  // namespace zentrova
