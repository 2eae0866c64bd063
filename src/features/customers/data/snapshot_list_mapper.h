#pragma once

#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/data/unreadable_records.h"
#include "core/text/name_collation.h"
#include "features/customers/data/record_list.h"
#include "platform/clock/local_time.h"
#include "platform/docstore/codec.h"
#include "platform/docstore/query_changes.h"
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
// thread of their own, a document's before it is mapped (see LocalTimeBatch); a time not named
// is converted where it is read, only more slowly.
//
// A document that fails to map (a field of another type) is left out and named in the list's
// `unreadable()`: one damaged record never takes the others with it.
template <typename T>
class SnapshotListMapper {
 public:
  using MapOne = std::function<T(const docstore::DocumentSnapshot&)>;
  using ChunkPtr = typename RecordList<T>::ChunkPtr;
  static constexpr qsizetype kChunk = 1024;
  static constexpr std::size_t kParallelFrom = 8192;  // new documents

  // The key of a document's place in an order of the mapper's own (ties keep the snapshot's
  // order). Keys are not kept between snapshots: documents that did not change keep their
  // places relative to each other, so a change keys only the new versions and the few
  // documents a search for their places meets.
  using SortKey = std::function<QString(const docstore::DocumentSnapshot&)>;

  explicit SnapshotListMapper(MapOne mapOne, bool parallel = false, std::vector<QString> timeFields = {})
      : mapOne_(std::move(mapOne)), parallel_(parallel), timeFields_(std::move(timeFields)) {}

  // Lists come in the order of `key` instead of the snapshot's (before the first map()). The
  // records are then mapped in that order and unchanged runs of them keep their chunks, so a
  // list put in another order (names in the Turkish alphabet) is not held a second time as a
  // sorted copy.
  void orderBy(SortKey key) { sortKey_ = std::move(key); }

  // For a list kept by its changes (Query::addChangeListener): whether a record is a given
  // document's, and the query's order on records (a before b).
  using IsRecordOf = std::function<bool(const T&, const docstore::DocumentSnapshot&)>;
  using Before = std::function<bool(const T&, const T&)>;

  // A whole result, mapped with nothing of the store kept: the list is then kept by
  // applyChanges() alone (no order of the mapper's own).
  RecordList<T> mapWhole(const docstore::QuerySnapshot& snap) {
    std::vector<UnreadableRecord> unreadable;
    RecordList<T> result = mapDocs(snap.docs(), Previous{}, unreadable);
    prev_ = docstore::QuerySnapshot();
    prevOrder_.clear();
    prevRuns_.clear();
    prevOrdered_ = false;
    unreadableByPath_.clear();
    for (UnreadableRecord& r : unreadable) {
      const QString path = r.path;
      unreadableByPath_.insert_or_assign(path, std::move(r));
    }
    prevRecords_ = result.withUnreadable(keptUnreadable());
    return prevRecords_;
  }

  // The last list with `changes` folded in: each changed document's record leaves, and its
  // new version comes in at its place in the order when it matches. Taking a change twice
  // leaves the list the same. Only the chunks a change falls in are made again. A document
  // that fails to map is left out and named as unreadable until it changes again.
  RecordList<T> applyChanges(const docstore::QueryChanges& changes, const IsRecordOf& isRecordOf, const Before& before) {
    if (changes.empty()) return prevRecords_;
    // A document heard more than once in one batch counts as it was last heard.
    std::vector<const docstore::QueryChange*> last;
    {
      QSet<QString> seen;
      for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
        if (changes.size() > 1) {
          const QString path = c->doc.path();
          if (seen.contains(path)) continue;
          seen.insert(path);
        }
        last.push_back(&*c);
      }
    }
    // A document that fails to map leaves the list while the rest of the batch comes in.
    std::vector<T> added;
    for (const docstore::QueryChange* c : last) {
      if (!unreadableByPath_.empty()) unreadableByPath_.erase(c->doc.path());
      if (!c->matches) continue;
      try {
        added.push_back(mapOne_(c->doc));
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception& e) {
        UnreadableRecord r = unreadableRecordOf(c->doc, e);
        const QString path = r.path;
        unreadableByPath_.insert_or_assign(path, std::move(r));
      }
    }
    std::stable_sort(added.begin(), added.end(), before);

    const RecordList<T>& old = prevRecords_;
    // Where each new version goes in the old list (records that leave keep their places
    // until then, so the search over the old order holds).
    std::vector<qsizetype> at(added.size());
    for (std::size_t k = 0; k < added.size(); ++k) {
      qsizetype lo = 0, hi = old.size();
      while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (before(added[k], old.at(mid)))
          hi = mid;
        else
          lo = mid + 1;
      }
      at[k] = lo;
    }
    // The ids of the changed documents: a record is tested further only when its id is one
    // (a few are compared outright, more looked up).
    constexpr std::size_t kCompared = 8;
    QSet<QString> ids;
    if (changes.size() > kCompared)
      for (const docstore::QueryChange& c : changes) ids.insert(c.doc.id());
    auto known = [&](const QString& id) {
      if (changes.size() > kCompared) return ids.contains(id);
      for (const docstore::QueryChange& c : changes)
        if (c.doc.id() == id) return true;
      return false;
    };
    auto leaves = [&](const T& r) {
      if (!known(r.id)) return false;
      for (const docstore::QueryChange& c : changes)
        if (isRecordOf(r, c.doc)) return true;
      return false;
    };

    std::vector<ChunkPtr> out;
    std::size_t next = 0;  // the next new version to place
    qsizetype start = 0;
    for (const ChunkPtr& chunk : old.chunks()) {
      const qsizetype len = chunk->size();
      const bool inserts = next < added.size() && at[next] < start + len;
      bool removes = false;
      for (qsizetype i = 0; i < len && !removes; ++i) removes = leaves(chunk->at(i));
      if (!inserts && !removes) {
        out.push_back(chunk);
        start += len;
        continue;
      }
      QList<T> rebuilt;
      rebuilt.reserve(len + static_cast<qsizetype>(added.size() - next));
      for (qsizetype i = 0; i < len; ++i) {
        while (next < added.size() && at[next] == start + i) rebuilt.append(std::move(added[next++]));
        if (!leaves(chunk->at(i))) rebuilt.append(chunk->at(i));
      }
      start += len;
      pushSplit(out, std::move(rebuilt));
    }
    if (next < added.size()) {
      QList<T> tail;
      while (next < added.size()) tail.append(std::move(added[next++]));
      pushSplit(out, std::move(tail));
    }
    prevRecords_ = RecordList<T>::fromChunks(std::move(out)).withUnreadable(keptUnreadable());
    return prevRecords_;
  }

  // One record per document of `snap`, in its order (or the key's); the documents that fail
  // to map are left out and named in the list's unreadable().
  RecordList<T> map(const docstore::QuerySnapshot& snap) {
    std::vector<UnreadableRecord> unreadable;
    std::vector<std::size_t> skipped;
    if (!sortKey_) {
      const Previous before = prevOrdered_ ? Previous{prev_.docs().data(), prevOrder_.data(), prevOrder_.size()}
                                           : Previous{prev_.docs().data(), nullptr, prev_.size()};
      RecordList<T> result = mapDocs(snap.docs(), before, unreadable, &skipped);
      prev_ = snap;
      // The records stand for the documents that mapped: with some left out, which those are.
      prevOrdered_ = !skipped.empty();
      prevOrder_.clear();
      if (prevOrdered_) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < snap.size(); ++i) {
          if (k < skipped.size() && skipped[k] == i)
            ++k;
          else
            prevOrder_.push_back(static_cast<std::uint32_t>(i));
        }
      }
      prevRecords_ = result.withUnreadable(UnreadableRecords(std::move(unreadable)));
      return prevRecords_;
    }
    std::vector<std::uint32_t> runs;
    std::vector<std::uint32_t> order = inKeyOrder(snap.docs(), runs);
    std::vector<docstore::DocumentSnapshot> ordered;
    ordered.reserve(order.size());
    for (const std::uint32_t i : order) ordered.push_back(snap.docs()[i]);
    RecordList<T> result =
        mapDocs(ordered, Previous{prev_.docs().data(), prevOrder_.data(), prevOrder_.size()}, unreadable, &skipped);
    // The snapshot (shared with the store's listener) and where each of its documents went,
    // not a second vector of them. The documents left out leave the order: the records stand
    // for the rest. A run's mark stays the place its first member had, still one per run and
    // in the runs' order, which is all a later map asks of it.
    if (!skipped.empty()) {
      std::size_t k = 0, w = 0;
      for (std::size_t p = 0; p < order.size(); ++p) {
        if (k < skipped.size() && skipped[k] == p) {
          ++k;
          continue;
        }
        order[w] = order[p];
        runs[w] = runs[p];
        ++w;
      }
      order.resize(w);
      runs.resize(w);
    }
    prev_ = snap;
    prevOrder_ = std::move(order);
    prevRuns_ = std::move(runs);
    prevOrdered_ = true;
    prevRecords_ = result.withUnreadable(UnreadableRecords(std::move(unreadable)));
    return prevRecords_;
  }

 private:
  // The documents mapped last, in the order they were mapped.
  struct Previous {
    const docstore::DocumentSnapshot* docs = nullptr;
    const std::uint32_t* order = nullptr;  // null: in the snapshot's order
    std::size_t count = 0;
    std::size_t size() const { return count; }
    const docstore::StoredDocument* operator[](std::size_t j) const {
      return docs[order ? order[j] : j].stored().get();
    }
  };

  // The records of `docs`; those that fail to map are left out, named in `unreadable` and their
  // places in `skipped` (ascending) when asked.
  RecordList<T> mapDocs(const std::vector<docstore::DocumentSnapshot>& docs, const Previous& before,
                        std::vector<UnreadableRecord>& unreadable, std::vector<std::size_t>* skipped = nullptr) {
    const std::vector<qsizetype> from = previousIndexes(docs, before);
    const auto& oldChunks = prevRecords_.chunks();
    std::vector<qsizetype> oldStarts;
    oldStarts.reserve(oldChunks.size());
    qsizetype start = 0;
    for (const auto& c : oldChunks) {
      oldStarts.push_back(start);
      start += c->size();
    }

    std::vector<std::optional<UnreadableRecord>> failed;
    std::vector<std::optional<T>> mapped =
        parallel_ ? mapNewInParallel(docs, from, failed) : std::vector<std::optional<T>>();
    auto leaveOut = [&](qsizetype i, UnreadableRecord r) {
      unreadable.push_back(std::move(r));
      if (skipped) skipped->push_back(static_cast<std::size_t>(i));
    };
    std::vector<ChunkPtr> out;
    const qsizetype n = static_cast<qsizetype>(docs.size());
    QList<T> pending;
    auto flush = [&] {
      if (pending.isEmpty()) return;
      // A chunk lives as long as the list, so it keeps only what it holds.
      pending.squeeze();
      out.push_back(std::make_shared<const QList<T>>(std::move(pending)));
      pending = QList<T>();
    };
    // A large batch of new records (a first snapshot) takes room for a whole chunk at once:
    // growing it moved every record several times.
    const bool bulk = std::count(from.begin(), from.end(), qsizetype(-1)) >= kChunk / 4;
    for (qsizetype i = 0; i < n;) {
      if (bulk && pending.isEmpty()) pending.reserve(std::min(kChunk, n - i));
      const qsizetype j = from[static_cast<std::size_t>(i)];
      if (j < 0) {
        const auto at = static_cast<std::size_t>(i);
        if (!mapped.empty()) {
          if (mapped[at])
            pending.append(std::move(*mapped[at]));
          else
            leaveOut(i, std::move(*failed[at]));
        } else {
          try {
            pending.append(mapOne_(docs[at]));
          } catch (const std::bad_alloc&) {
            throw;
          } catch (const std::exception& e) {
            leaveOut(i, unreadableRecordOf(docs[at], e));
          }
        }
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
    return RecordList<T>::fromChunks(std::move(out));
  }

  // The documents in the order of their keys, ties in the snapshot's order; `runs` gets, in
  // that order, where each one's run of equal keys starts. A document of the last list keeps
  // its place among the others of it (its run, then its place in the snapshot), so only new
  // versions are keyed, and placed by a search that keys the few it meets; many new ones key
  // everything once instead.
  std::vector<std::uint32_t> inKeyOrder(const std::vector<docstore::DocumentSnapshot>& docs,
                                        std::vector<std::uint32_t>& runs) const {
    const std::size_t n = docs.size();
    QHash<const void*, std::uint32_t> known;
    known.reserve(static_cast<qsizetype>(prevOrder_.size()));
    for (std::size_t p = 0; p < prevOrder_.size(); ++p)
      known.insert(prev_.docs()[prevOrder_[p]].stored().get(), static_cast<std::uint32_t>(p));
    std::vector<std::uint32_t> old, added;  // snapshot indexes
    std::vector<std::uint32_t> runOf(n, 0);  // for old documents: their run in the last list
    for (std::size_t i = 0; i < n; ++i) {
      const auto it = known.constFind(docs[i].stored().get());
      if (it == known.cend()) {
        added.push_back(static_cast<std::uint32_t>(i));
      } else {
        runOf[i] = prevRuns_[*it];
        old.push_back(static_cast<std::uint32_t>(i));
      }
    }
    known = {};
    std::vector<std::uint32_t> order;
    order.reserve(n);
    std::unordered_map<std::uint32_t, QString> keyed;  // by snapshot index
    auto keyOf = [&](std::uint32_t i) -> const QString& {
      auto it = keyed.find(i);
      if (it == keyed.end()) it = keyed.emplace(i, sortKey_(docs[i])).first;
      return it->second;
    };
    std::size_t logOld = 1;
    while ((std::size_t(1) << logOld) < old.size()) ++logOld;
    if (added.size() * (logOld + 2) >= n) {
      // Mostly new (a first list): every document keyed once, sorted by key.
      std::vector<QString> all(n);
      for (std::size_t i = 0; i < n; ++i) all[i] = sortKey_(docs[i]);
      order.resize(n);
      for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
      std::stable_sort(order.begin(), order.end(), [&all](std::uint32_t a, std::uint32_t b) { return all[a] < all[b]; });
      runs.assign(n, 0);
      for (std::size_t p = 1; p < n; ++p)
        runs[p] = all[order[p]] == all[order[p - 1]] ? runs[p - 1] : static_cast<std::uint32_t>(p);
      return order;
    }
    // The old documents in their last order; equal keys (one run) by their places now.
    std::sort(old.begin(), old.end(), [&runOf](std::uint32_t a, std::uint32_t b) {
      return runOf[a] != runOf[b] ? runOf[a] < runOf[b] : a < b;
    });
    // (key, snapshot index) orders both kinds alike.
    auto before = [&](std::uint32_t a, std::uint32_t b) {
      const int c = QString::compare(keyOf(a), keyOf(b));
      return c != 0 ? c < 0 : a < b;
    };
    std::stable_sort(added.begin(), added.end(), before);
    auto from = old.begin();
    for (const std::uint32_t a : added) {
      const auto at = std::partition_point(from, old.end(), [&](std::uint32_t o) { return before(o, a); });
      order.insert(order.end(), from, at);
      order.push_back(a);
      from = at;
    }
    order.insert(order.end(), from, old.end());
    // Runs: between two old documents their last runs tell; next to a new one the keys do.
    std::vector<bool> isNew(n, false);
    for (const std::uint32_t a : added) isNew[a] = true;
    runs.assign(n, 0);
    for (std::size_t p = 1; p < n; ++p) {
      const std::uint32_t a = order[p - 1], b = order[p];
      const bool same = !isNew[a] && !isNew[b] ? runOf[a] == runOf[b] : keyOf(a) == keyOf(b);
      runs[p] = same ? runs[p - 1] : static_cast<std::uint32_t>(p);
    }
    return order;
  }

  // The records of the new documents (from[i] < 0), mapped on several threads; empty when
  // there are too few to be worth it. A document that fails to map has none, and `failed`
  // (sized alike) says why.
  std::vector<std::optional<T>> mapNewInParallel(const std::vector<docstore::DocumentSnapshot>& docs,
                                                 const std::vector<qsizetype>& from,
                                                 std::vector<std::optional<UnreadableRecord>>& failed) const {
    std::vector<std::size_t> todo;
    for (std::size_t i = 0; i < from.size(); ++i)
      if (from[i] < 0) todo.push_back(i);
    const std::size_t threads = std::min<std::size_t>(4, std::max(1u, std::thread::hardware_concurrency()));
    if (todo.size() < kParallelFrom || threads < 2) return {};
    std::vector<std::optional<T>> mapped(from.size());
    failed.assign(from.size(), std::nullopt);
    std::vector<std::exception_ptr> failures(threads);
    // The local times are worked out on a thread of their own (conversions to local time take
    // process-wide locks, so one thread does them all) while the workers map the documents whose
    // times are done: a record waits for its own times only, not for every document's.
    LocalTimeBatch times(timeFields_.empty() ? 0 : todo.size(), timeFields_.size());
    std::atomic<std::size_t> timed{timeFields_.empty() ? todo.size() : 0};  // items whose times are done
    auto convert = [&] { fillLocalTimes(times, timed, docs, todo); };
    auto work = [&](std::size_t part) {
      LocalTimeBatch::Use use(times);
      try {
        for (std::size_t k = part; k < todo.size(); k += threads) {
          // Asleep, not spinning, until the converter has told item k: it needs the cores.
          for (std::size_t told = timed.load(std::memory_order_acquire); told <= k;
               told = timed.load(std::memory_order_acquire))
            timed.wait(told, std::memory_order_acquire);
          use.item(k);
          try {
            mapped[todo[k]].emplace(mapOne_(docs[todo[k]]));
          } catch (const std::bad_alloc&) {
            throw;
          } catch (const std::exception& e) {
            failed[todo[k]].emplace(unreadableRecordOf(docs[todo[k]], e));
          }
        }
      } catch (...) {
        failures[part] = std::current_exception();
      }
    };
    std::vector<std::thread> helpers;
    std::size_t started = 1;  // parts under way; part 0 is this thread's
    bool converting = timeFields_.empty();
    try {
      if (!converting) {
        helpers.emplace_back(convert);
        converting = true;
      }
      for (; started < threads; ++started) helpers.emplace_back(work, started);
    } catch (...) {
      // No thread to be had: what was not started runs here, so every thread started is joined.
    }
    if (!converting) convert();
    for (std::size_t part = started; part < threads; ++part) work(part);
    work(0);
    for (auto& t : helpers) t.join();
    for (const auto& f : failures)
      if (f) std::rethrow_exception(f);
    return mapped;
  }

  // The local times of the documents at `todo`, item k for todo[k], told to readers through
  // `timed` a run of items at a time; every item counts as done at the end, whatever happens.
  void fillLocalTimes(LocalTimeBatch& times, std::atomic<std::size_t>& timed,
                      const std::vector<docstore::DocumentSnapshot>& docs, const std::vector<std::size_t>& todo) const noexcept {
    constexpr std::size_t kTold = 64;
    try {
      for (std::size_t k = 0; k < todo.size(); ++k) {
        times.startItem();
        try {
          const docstore::CompactMap m = docs[todo[k]].fields();
          for (const QString& key : timeFields_) {
            const docstore::CompactValue v = m.find(key);
            if (v.type() == docstore::Value::Type::Timestamp) times.add(v.toTimestamp().micros);
          }
        } catch (...) {
          // A damaged document fails where it is mapped.
        }
        if ((k + 1) % kTold == 0) {
          timed.store(k + 1, std::memory_order_release);
          timed.notify_all();
        }
      }
    } catch (...) {
      // Out of memory: the items not done convert their own times.
    }
    times.finish();
    timed.store(todo.size(), std::memory_order_release);
    timed.notify_all();
  }

  // A chunk made again, cut into chunks of the usual size when changes grew it past twice that
  // (a large import), so a later change remakes one of them, not all.
  static void pushSplit(std::vector<ChunkPtr>& out, QList<T> records) {
    if (records.isEmpty()) return;
    if (records.size() <= 2 * kChunk) {
      records.squeeze();
      out.push_back(std::make_shared<const QList<T>>(std::move(records)));
      return;
    }
    for (qsizetype at = 0; at < records.size(); at += kChunk)
      out.push_back(std::make_shared<const QList<T>>(records.sliced(at, std::min(kChunk, records.size() - at))));
  }

  static bool sameRun(const std::vector<qsizetype>& from, qsizetype i, qsizetype j, qsizetype len) {
    for (qsizetype k = 0; k < len; ++k)
      if (from[static_cast<std::size_t>(i + k)] != j + k) return false;
    return true;
  }

  // For each document of `now`, its index in `before`, or -1 when it is new or
  // changed. Snapshots mostly differ by a few documents, so a walk of both in step finds nearly
  // all; an index of the rest is built only when the walk loses its way.
  static std::vector<qsizetype> previousIndexes(const std::vector<docstore::DocumentSnapshot>& now, const Previous& before) {
    const std::size_t n1 = now.size(), n0 = before.size();
    std::vector<qsizetype> from(n1, -1);
    auto same = [&](std::size_t i, std::size_t j) { return now[i].stored().get() == before[j]; };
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
        for (std::size_t k = j; k < n0; ++k) index.insert(before[k], static_cast<qsizetype>(k));
        indexed = true;
      }
      from[i] = index.value(now[i].stored().get(), -1);
      ++i;
    }
    return from;
  }

  UnreadableRecords keptUnreadable() const {
    std::vector<UnreadableRecord> all;
    all.reserve(unreadableByPath_.size());
    for (const auto& [path, r] : unreadableByPath_) all.push_back(r);
    return UnreadableRecords(std::move(all));
  }

  MapOne mapOne_;
  bool parallel_ = false;
  std::vector<QString> timeFields_;
  SortKey sortKey_;
  docstore::QuerySnapshot prev_;
  // With a key, prev_'s documents in its order; without one, those that mapped when some did
  // not (prevOrdered_): the records stand for these.
  std::vector<std::uint32_t> prevOrder_;
  bool prevOrdered_ = false;
  // Aligned with prevOrder_: where the run of equal keys each document is in starts (keys
  // differ between runs, and runs are in the keys' order).
  std::vector<std::uint32_t> prevRuns_;
  RecordList<T> prevRecords_;
  // A list kept by its changes: the documents left out, until they change again.
  std::map<QString, UnreadableRecord> unreadableByPath_;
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
        // A chunk that keeps every record is shared as it is: records are copied only from
        // the first one left out on.
        auto filtered = chunk;
        QList<T> kept;
        bool copying = false;
        for (qsizetype i = 0; i < chunk->size(); ++i) {
          const T& r = chunk->at(i);
          const bool keep = keep_(r);
          if (!keep && !copying) {
            copying = true;
            kept.reserve(chunk->size() - 1);
            kept.append(chunk->cbegin(), chunk->cbegin() + i);
          }
          if (keep && copying) kept.append(r);
        }
        if (copying) {
          kept.squeeze();
          filtered = std::make_shared<const QList<T>>(std::move(kept));
        }
        it = cache_.emplace(chunk.get(), Entry{chunk, std::move(filtered)}).first;
      }
      out.push_back(it->second.filtered);
      next.emplace(chunk.get(), it->second);
    }
    cache_ = std::move(next);
    return RecordList<T>::fromChunks(std::move(out)).withUnreadable(source.unreadable());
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

// The key of a document's stored text `field` in the alphabetical order of names
// (nameSortKey), read in place so nothing stays decoded; no text there sorts as an empty name.
inline std::function<QString(const docstore::DocumentSnapshot&)> nameSortKeyOf(const QString& field) {
  return [name = docstore::internFieldName(field)](const docstore::DocumentSnapshot& d) {
    const docstore::CompactValue v = d.fields().find(name);
    return nameSortKey(v.type() == docstore::Value::Type::String ? v.toString() : QString());
  };
}

}  // namespace zentrova
