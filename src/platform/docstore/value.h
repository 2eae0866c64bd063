#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zentrova::docstore {

// A point in time with microsecond precision, UTC.
struct Timestamp {
  std::int64_t micros = 0;

  static Timestamp fromDateTime(const QDateTime& t) { return {t.toMSecsSinceEpoch() * 1000}; }
  QDateTime toDateTime() const;  // local time
  friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

class Value;
class MapValue;
using ArrayValue = std::vector<Value>;

// Write-only markers that resolve when a write commits.
struct Sentinel {
  enum class Kind { ServerTimestamp, DeleteField, ArrayUnion, ArrayRemove, Increment };
  Kind kind;
  std::shared_ptr<const ArrayValue> elements;  // ArrayUnion / ArrayRemove
  std::shared_ptr<const Value> operand;        // Increment
};

// One field value of a document. Integers and doubles stay distinct; arrays and maps are
// immutable and shared, so copying a value never copies its contents.
class Value {
 public:
  enum class Type : std::uint8_t { Null, Boolean, Integer, Double, Timestamp, String, Bytes, Array, Map, Sentinel };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  template <typename I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  Value(I i) : v_(static_cast<std::int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(Timestamp t) : v_(t) {}
  Value(const QDateTime& t) : v_(Timestamp::fromDateTime(t)) {}
  Value(const QString& s) : v_(s) {}
  Value(const char* s) : v_(QString::fromUtf8(s)) {}
  Value(const QByteArray& b) : v_(b) {}
  Value(ArrayValue a);
  Value(const QStringList& list);
  Value(MapValue m);
  explicit Value(Sentinel s) : v_(std::make_shared<const Sentinel>(std::move(s))) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Boolean; }
  bool isInteger() const { return type() == Type::Integer; }
  bool isDouble() const { return type() == Type::Double; }
  bool isNumber() const { return isInteger() || isDouble(); }
  bool isTimestamp() const { return type() == Type::Timestamp; }
  bool isString() const { return type() == Type::String; }
  bool isBytes() const { return type() == Type::Bytes; }
  bool isArray() const { return type() == Type::Array; }
  bool isMap() const { return type() == Type::Map; }
  bool isSentinel() const { return type() == Type::Sentinel; }

  // Typed reads; a value of another type gives the fallback.
  bool toBool(bool fallback = false) const;
  std::int64_t toInteger(std::int64_t fallback = 0) const;  // doubles are truncated
  double toDouble(double fallback = 0.0) const;             // integers widen
  Timestamp toTimestamp(Timestamp fallback = {}) const;
  QString toString(const QString& fallback = {}) const;
  // The string without copying; empty when not a string.
  const QString& stringRef() const;
  QByteArray toBytes() const;
  const ArrayValue& toArray() const;  // empty when not an array
  const MapValue& toMap() const;      // empty when not a map
  const Sentinel* sentinel() const;
  QStringList toStringList() const;   // the string elements of an array

  // True when this value or anything inside it is a sentinel.
  bool containsSentinel() const;

  // Equality as queries see it: 1 == 1.0, NaN == NaN, maps and arrays deep.
  friend bool operator==(const Value& a, const Value& b);
  // Human-readable form for messages and test output.
  QString debugString() const;

 private:
  using ArrayPtr = std::shared_ptr<const ArrayValue>;
  using MapPtr = std::shared_ptr<const MapValue>;
  using SentinelPtr = std::shared_ptr<const Sentinel>;
  std::variant<std::monostate, bool, std::int64_t, double, Timestamp, QString, QByteArray, ArrayPtr, MapPtr,
               SentinelPtr>
      v_;
  friend class MapValue;
};

// Total order over values: null < bool < number < timestamp < string < bytes < array < map.
// Numbers compare numerically across int/double; NaN sorts first among numbers;
// strings compare by their UTF-8 bytes.
int compareValues(const Value& a, const Value& b);
// The rank of a value's type in that order (numbers share one rank).
int typeOrder(const Value& v);
// Code-point (= UTF-8 byte) order of two strings.
int compareUtf8(const QString& a, const QString& b);

// A field map kept sorted by key. Keys and values sit in two parallel arrays; the key array
// is shared copy-on-write, so the thousands of documents of one shape (every ledger entry,
// every line item) hold one list of field names between them.
class MapValue {
 public:
  using Entry = std::pair<QString, Value>;
  using Keys = std::vector<QString>;

  // Iterates as (key, value) pairs of references.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::pair<const QString&, const Value&>;
    using reference = value_type;
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const MapValue* m, std::size_t i) : m_(m), i_(i) {}
    value_type operator*() const { return {m_->key(i_), m_->valueAt(i_)}; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }

   private:
    const MapValue* m_ = nullptr;
    std::size_t i_ = 0;
  };

  MapValue() = default;
  MapValue(std::initializer_list<Entry> entries);

  const Value* find(const QString& key) const;
  Value* findMutable(const QString& key);
  bool contains(const QString& key) const { return find(key) != nullptr; }
  // The value at `key`, or null when missing.
  Value value(const QString& key) const;
  void set(const QString& key, Value v);
  bool remove(const QString& key);

  bool isEmpty() const { return values_.empty(); }
  std::size_t size() const { return values_.size(); }
  const QString& key(std::size_t i) const { return (*keys_)[i]; }
  const Value& valueAt(std::size_t i) const { return values_[i]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, values_.size()}; }
  // Where the values live (for prefetching).
  const Value* valueData() const { return values_.data(); }
  void reserve(std::size_t n);
  // Appends without searching; the caller guarantees keys arrive in ascending order.
  void appendSorted(QString key, Value v);
  // Replaces the key list with the shared one of the same names, if there is one.
  void shareKeys();
  // A map from `n` keys in ascending order and their values, sharing the key list of an
  // earlier map of the same names when there is one.
  static MapValue fromSorted(const QString* keys, std::size_t n, std::vector<Value> values);
  // The same, for this map and every map inside it (inside arrays too).
  void shareKeysDeep();
  // A map over an existing shared key list (ascending) and one value per key.
  static MapValue fromKeyList(std::shared_ptr<const Keys> keys, std::vector<Value> values);
  // The key list, shared between maps of the same names; null for an empty map.
  const std::shared_ptr<const Keys>& keyList() const { return keys_; }

  friend bool operator==(const MapValue& a, const MapValue& b);

 private:
  Keys& mutableKeys();
  std::size_t lowerBound(const QString& key) const;

  std::shared_ptr<const Keys> keys_;
  std::vector<Value> values_;
};

// Sentinels, named as callers use them.
namespace FieldValue {
Value serverTimestamp();
Value deleteField();
Value arrayUnion(ArrayValue elements);
Value arrayRemove(ArrayValue elements);
Value increment(Value by);  // an integer or a double
}  // namespace FieldValue

}  // namespace zentrova::docstore
