#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "platform/docstore/user_text.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// A stream provider: one live value that outlives the repository feeding it. When the business
// changes, bind() swaps the source; until the new source delivers its first value the last one
// goes on counting, and a failing source keeps it too (as an error carrying the last data).
template <typename T>
class StreamProvider {
 public:
  using LiveValue = state::LivePtr<state::AsyncValue<T>>;
  using Source = std::function<LiveValue()>;

  StreamProvider() : value_(makeLoading()) {}

  const LiveValue& live() const { return value_; }

  // Subscribes to a fresh source. A source that cannot be built (a bad id) becomes an error.
  void bind(const Source& makeSource) {
    subscription_.reset();
    source_.reset();
    try {
      source_ = makeSource();
    } catch (const std::exception& e) {
      value_->set(value_->get().withError(docstore::userText(e)));
      return;
    }
    std::weak_ptr<state::Live<state::AsyncValue<T>>> weak = value_;
    subscription_ = source_->subscribe([weak](const state::AsyncValue<T>& v) {
      auto out = weak.lock();
      if (!out) return;
      if (v.hasError())
        out->set(out->get().withError(v.error()));
      else if (v.hasValue())
        out->set(v);
    });
  }

 private:
  // Copies a shared loading value: destroying a fresh one here makes GCC 12 at -O3 report a
  // false "may be used uninitialized".
  static LiveValue makeLoading() {
    static const state::AsyncValue<T> loading;
    return state::Live<state::AsyncValue<T>>::create(loading);
  }
  LiveValue value_;
  LiveValue source_;
  state::Subscription subscription_;
};

// The data of a stream as a figure counts it: the last list delivered, or an empty one.
template <typename T>
const T& dataOrEmpty(const state::AsyncValue<T>& v) {
  static const T empty{};
  return v.hasValue() ? v.value() : empty;
}

}  // namespace zentrova
