#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/docstore/background_loads.h"
#include "platform/docstore/docstore.h"
#include "platform/docstore/user_text.h"
#include "platform/memory/freed_memory.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"
#include "platform/threads/worker_priority.h"

namespace zentrova::state {

// A live value fed by a document or query listener through a mapper. Loading until the
// first snapshot; a listener failure or a throwing mapper becomes an error that keeps the
// last data. The error is already the user's text: record paths go to the log. The listener ends with the value.
template <typename T>
class ListenerLive final : public Live<AsyncValue<T>> {
 public:
  static std::shared_ptr<ListenerLive> create() { return std::shared_ptr<ListenerLive>(new ListenerLive()); }

  template <typename Snapshot>
  void accept(const std::function<T(const Snapshot&)>& mapper, const Snapshot& snap) {
    try {
      this->set(AsyncValue<T>::data(mapper(snap)));
    } catch (const std::exception& e) {
      this->set(this->get().withError(docstore::userText(e)));
    }
  }
  void fail(const docstore::DatabaseException& e) { this->set(this->get().withError(docstore::userText(e))); }
  void hold(docstore::ListenerRegistration reg) { registration_ = std::move(reg); }

 private:
  ListenerLive() : Live<AsyncValue<T>>(AsyncValue<T>::loading()) {}
  docstore::ListenerRegistration registration_;
};

template <typename T>
LivePtr<AsyncValue<T>> liveQuery(const docstore::Query& query,
                                 std::function<T(const docstore::QuerySnapshot&)> mapper) {
  auto live = ListenerLive<T>::create();
  std::weak_ptr<ListenerLive<T>> weak = live;
  live->hold(query.addSnapshotListener(
      [weak, mapper](const docstore::QuerySnapshot& s) {
        if (auto l = weak.lock()) l->accept(mapper, s);
      },
      [weak](const docstore::DatabaseException& e) {
        if (auto l = weak.lock()) l->fail(e);
      }));
  return live;
}

// Where a query's snapshots are mapped. A large list's first snapshot takes its mapper tens
// of milliseconds or more: `Worker` maps every snapshot, in order and one at a time, on a
// pool thread, and the value changes on the GUI thread when one is done (a snapshot that
// arrives while one is mapped replaces any other still waiting). The mapper must then be safe
// to run off the GUI thread: it may read the snapshot and its own state, nothing of a screen.
enum class MapOn { Caller, Worker };

namespace detail {

template <typename T>
class OffThreadMapper : public std::enable_shared_from_this<OffThreadMapper<T>> {
 public:
  OffThreadMapper(std::weak_ptr<ListenerLive<T>> live, std::function<T(const docstore::QuerySnapshot&)> mapper)
      : live_(std::move(live)), mapper_(std::move(mapper)) {}

  OffThreadMapper(std::weak_ptr<ListenerLive<T>> live, std::function<T(const docstore::QuerySnapshot&)> mapper,
                  std::function<T(const docstore::QueryChanges&)> changes)
      : live_(std::move(live)), mapper_(std::move(mapper)), changes_(std::move(changes)) {}

  // A whole result: what waits before it is moot.
  void submit(const docstore::QuerySnapshot& snap) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    queue_.push_back(Item{snap, {}});
    start();
  }
  // Changes wait their turn: each builds on the value before it.
  void submitChanges(docstore::QueryChanges changes) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Item{std::nullopt, std::move(changes)});
    start();
  }

 private:
  struct Item {
    std::optional<docstore::QuerySnapshot> whole;
    docstore::QueryChanges changes;
  };

  // Under mutex_.
  void start() {
    if (running_) return;
    running_ = true;
    docstore::addBackgroundLoads(1);
    auto self = this->shared_from_this();
    runOnBackgroundPool([self] { self->drain(); });
  }

  void drain() {
    for (;;) {
      Item item;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty() || live_.expired()) {
          queue_.clear();
          running_ = false;
          deliver(nullptr);
          return;
        }
        item = std::move(queue_.front());
        queue_.pop_front();
      }
      std::shared_ptr<std::function<void(ListenerLive<T>&)>> apply;
      bool trim = false;
      try {
        auto value = std::make_shared<T>(item.whole ? mapper_(*item.whole) : changes_(item.changes));
        // A large first mapping leaves its working memory free in every arena: give it back
        // once, here off the GUI thread, so it does not stay resident all day (after the
        // value is handed over: the screen waiting for it does not wait for the trim).
        trim = !trimmed_ && item.whole && item.whole->docs().size() >= kTrimFrom;
        trimmed_ = trimmed_ || trim;
        apply = std::make_shared<std::function<void(ListenerLive<T>&)>>(
            [value](ListenerLive<T>& l) { l.set(AsyncValue<T>::data(std::move(*value))); });
      } catch (const std::exception& e) {
        const QString message = docstore::userText(e);
        apply = std::make_shared<std::function<void(ListenerLive<T>&)>>(
            [message](ListenerLive<T>& l) { l.set(l.get().withError(message)); });
      } catch (...) {
        apply = std::make_shared<std::function<void(ListenerLive<T>&)>>(
            [](ListenerLive<T>& l) { l.set(l.get().withError(QStringLiteral("Beklenmeyen bir hata oluştu"))); });
      }
      deliver(std::move(apply));
      item = Item();
      if (trim) returnFreedMemory();
    }
  }

  // Posts one result to the GUI thread, or with none the end of the run (after its results,
  // since posted calls keep their order): background work counts until then.
  void deliver(std::shared_ptr<std::function<void(ListenerLive<T>&)>> apply) {
    std::weak_ptr<ListenerLive<T>> weak = live_;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;  // the application is closing
    QMetaObject::invokeMethod(
        app,
        [weak, apply] {
          if (!apply)
            docstore::addBackgroundLoads(-1);
          else if (auto l = weak.lock())
            (*apply)(*l);
        },
        Qt::QueuedConnection);
  }

  std::weak_ptr<ListenerLive<T>> live_;
  std::function<T(const docstore::QuerySnapshot&)> mapper_;
  std::function<T(const docstore::QueryChanges&)> changes_;
  std::mutex mutex_;
  std::deque<Item> queue_;
  bool running_ = false;
  static constexpr std::size_t kTrimFrom = 4096;
  bool trimmed_ = false;  // only the mapping thread reads it
};

}  // namespace detail

template <typename T>
LivePtr<AsyncValue<T>> liveQuery(const docstore::Query& query, std::function<T(const docstore::QuerySnapshot&)> mapper,
                                 MapOn where) {
  if (where == MapOn::Caller) return liveQuery<T>(query, std::move(mapper));
  auto live = ListenerLive<T>::create();
  auto offThread = std::make_shared<detail::OffThreadMapper<T>>(live, std::move(mapper));
  std::weak_ptr<ListenerLive<T>> weak = live;
  live->hold(query.addSnapshotListener([offThread](const docstore::QuerySnapshot& s) { offThread->submit(s); },
                                       [weak](const docstore::DatabaseException& e) {
                                         if (auto l = weak.lock()) l->fail(e);
                                       }));
  return live;
}

// A live value kept by a query's changes (Query::addChangeListener): `whole` maps a whole
// result, `changes` folds changes into the value before, both on a pool thread and in order.
// The store keeps nothing of the result for it, so a list of every ledger entry is held once.
template <typename T>
LivePtr<AsyncValue<T>> liveChanges(const docstore::Query& query, std::function<T(const docstore::QuerySnapshot&)> whole,
                                   std::function<T(const docstore::QueryChanges&)> changes) {
  auto live = ListenerLive<T>::create();
  auto offThread = std::make_shared<detail::OffThreadMapper<T>>(live, std::move(whole), std::move(changes));
  std::weak_ptr<ListenerLive<T>> weak = live;
  live->hold(query.addChangeListener([offThread](const docstore::QuerySnapshot& s) { offThread->submit(s); },
                                     [offThread](const docstore::QueryChanges& c) { offThread->submitChanges(c); },
                                     [weak](const docstore::DatabaseException& e) {
                                       if (auto l = weak.lock()) l->fail(e);
                                     }));
  return live;
}

template <typename T>
LivePtr<AsyncValue<T>> liveDocument(const docstore::DocumentReference& ref,
                                    std::function<T(const docstore::DocumentSnapshot&)> mapper) {
  auto live = ListenerLive<T>::create();
  std::weak_ptr<ListenerLive<T>> weak = live;
  live->hold(ref.addSnapshotListener(
      [weak, mapper](const docstore::DocumentSnapshot& s) {
        if (auto l = weak.lock()) l->accept(mapper, s);
      },
      [weak](const docstore::DatabaseException& e) {
        if (auto l = weak.lock()) l->fail(e);
      }));
  return live;
}

}  // namespace zentrova::state
