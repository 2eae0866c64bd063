#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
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

// A field map kept as a vector sorted by key: compact and fast to search.
class MapValue {
 public:
  using Entry = std::pair<QString, Value>;

  MapValue() = default;
  MapValue(std::initializer_list<Entry> entries);

  const Value* find(const QString& key) const;
  Value* findMutable(const QString& key);
  bool contains(const QString& key) const { return find(key) != nullptr; }
  // The value at `key`, or null when missing.
  Value value(const QString& key) const;
  void set(const QString& key, Value v);
  bool remove(const QString& key);

  bool isEmpty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  const std::vector<Entry>& entries() const { return entries_; }
  void reserve(std::size_t n) { entries_.reserve(n); }
  // Appends without searching; the caller guarantees keys arrive in ascending order.
  void appendSorted(QString key, Value v) { entries_.emplace_back(std::move(key), std::move(v)); }

  friend bool operator==(const MapValue& a, const MapValue& b);

 private:
  std::vector<Entry> entries_;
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
