#pragma once

#include <exception>
#include <functional>

#include "platform/docstore/docstore.h"
#include "platform/docstore/user_text.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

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
