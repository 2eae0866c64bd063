#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace zentrova::state {

// Loading, error or data. An error keeps the last data so screens can go on showing it.
template <typename T>
class AsyncValue {
 public:
  AsyncValue() = default;  // loading
  static AsyncValue loading() { return {}; }
  static AsyncValue data(T value) {
    AsyncValue a;
    a.value_ = std::move(value);
    a.hasData_ = true;
    return a;
  }
  // An error that remembers whatever data this value held.
  AsyncValue withError(QString error) const {
    AsyncValue a = *this;
    a.error_ = std::move(error);
    a.hasError_ = true;
    return a;
  }
  static AsyncValue failure(QString error) { return AsyncValue().withError(std::move(error)); }

  bool isLoading() const { return !hasData_ && !hasError_; }
  bool hasError() const { return hasError_; }
  // Data is current only when there is no error; hasValue() also covers kept data.
  bool hasData() const { return hasData_ && !hasError_; }
  bool hasValue() const { return hasData_; }
  const QString& error() const { return error_; }
  const T* valueOrNull() const { return hasData_ ? &*value_ : nullptr; }
  const T& value() const { return *value_; }  // only when hasValue()

 private:
  std::optional<T> value_;
  QString error_;
  bool hasData_ = false;
  bool hasError_ = false;
};

}  // namespace zentrova::state
