/*
 * Implements the document value model: typed reads with fallbacks, one total order across types
 * and the equality queries use, and the sorted field map. Ordering goes first through typeOrder,
 * then through a rule per type; numbers go through compareNumbers, so integers and doubles compare
 * exactly. MapValue keeps keys and values in parallel vectors ordered by compareUtf8. Its key
 * lists are shared copy-on-write and pooled per thread in a table keyed by the identity of the key
 * strings' buffers, which find also exploits.
 */
#include "platform/docstore/value.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/docstore/text_order.h"

namespace zentrova::docstore {

namespace {
// The static empties let toArray and toMap return a reference on a type mismatch without
// allocating; the reference stays valid for the life of the program.
const ArrayValue& emptyArray() {
  static const ArrayValue empty;
  return empty;
}
const MapValue& emptyMap() {
  static const MapValue empty;
  return empty;
}

// NaN equals NaN and sorts before every other number, which keeps the order total;
// compareDoubles(NaN, -inf) is -1.
int compareDoubles(double a, double b) {
  const bool an = std::isnan(a), bn = std::isnan(b);
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Exact comparison of an integer with a double (no rounding of large integers).
int compareIntDouble(std::int64_t i, double d) {
  // These checks come before the cast because converting NaN, or a double outside the int64 range,
  // is undefined. The bounds are ±2^63: a double at or above 2^63 exceeds every int64, and one
  // below -2^63 is under every int64. -2^63 itself is exactly int64 min and goes on to the cast.
  if (std::isnan(d)) return 1;
  if (d >= 9223372036854775808.0) return -1;
  if (d < -9223372036854775808.0) return 1;
  // Integer parts decide first, then the fraction breaks a tie. For i=3, d=3.5 the truncation is 3
  // and frac 0.5 gives -1; for i=-3, d=-3.5 it is -3 and frac -0.5 gives 1. Converting i to double
  // instead would make 2^53+1 equal 2^53.
  const double truncated = std::trunc(d);
  const auto di = static_cast<std::int64_t>(truncated);
  if (i != di) return i < di ? -1 : 1;
  const double frac = d - truncated;
  return frac > 0 ? -1 : (frac < 0 ? 1 : 0);
}

int compareNumbers(const Value& a, const Value& b) {
  if (a.isInteger() && b.isInteger()) {
    const auto x = a.toInteger(), y = b.toInteger();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.isInteger()) return compareIntDouble(a.toInteger(), b.toDouble());
  // Negated because compareIntDouble takes the integer first, and here the integer is on the
  // right.
  if (b.isInteger()) return -compareIntDouble(b.toInteger(), a.toDouble());
  return compareDoubles(a.toDouble(), b.toDouble());
}
}  // namespace

QDateTime Timestamp::toDateTime() const {
  // Floor division keeps times before 1970 right.
  std::int64_t ms = micros / 1000;
  // Division truncates toward zero, so micros=-1 gives 0 with remainder -1; the decrement turns
  // that into the floor, -1 ms.
  if (micros % 1000 < 0) --ms;
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

Value::Value(ArrayValue a) : v_(std::make_shared<const ArrayValue>(std::move(a))) {}
Value::Value(MapValue m) : v_(std::make_shared<const MapValue>(std::move(m))) {}
Value::Value(const QStringList& list) {
  ArrayValue a;
  a.reserve(static_cast<std::size_t>(list.size()));
  for (const auto& s : list) a.emplace_back(s);
  v_ = std::make_shared<const ArrayValue>(std::move(a));
}

bool Value::toBool(bool fallback) const { return isBool() ? std::get<bool>(v_) : fallback; }

std::int64_t Value::toInteger(std::int64_t fallback) const {
  if (isInteger()) return std::get<std::int64_t>(v_);
  if (isDouble()) {
    const double d = std::get<double>(v_);
    // NaN and infinities give the fallback, and finite values at or beyond ±9.2e18 clamp to the
    // int64 limits before the cast. Other values truncate toward zero, so -2.7 gives -2.
    if (!std::isfinite(d)) return fallback;
    if (d >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  return fallback;
}

double Value::toDouble(double fallback) const {
  if (isDouble()) return std::get<double>(v_);
  if (isInteger()) return static_cast<double>(std::get<std::int64_t>(v_));
  return fallback;
}

Timestamp Value::toTimestamp(Timestamp fallback) const {
  return isTimestamp() ? std::get<Timestamp>(v_) : fallback;
}

QString Value::toString(const QString& fallback) const {
  return isString() ? std::get<QString>(v_) : fallback;
}

// The static empty keeps the returned reference valid when the value is not a string.
const QString& Value::stringRef() const {
  static const QString empty;
  return isString() ? std::get<QString>(v_) : empty;
}

QByteArray Value::toBytes() const { return isBytes() ? std::get<QByteArray>(v_) : QByteArray(); }

const ArrayValue& Value::toArray() const { return isArray() ? *std::get<ArrayPtr>(v_) : emptyArray(); }

const MapValue& Value::toMap() const { return isMap() ? *std::get<MapPtr>(v_) : emptyMap(); }

const Sentinel* Value::sentinel() const { return isSentinel() ? std::get<SentinelPtr>(v_).get() : nullptr; }

QStringList Value::toStringList() const {
  QStringList out;
  // Non-string elements are skipped, so ["a", 1, "b"] gives ("a", "b").
  for (const auto& v : toArray())
    if (v.isString()) out.append(v.toString());
  return out;
}

bool Value::containsSentinel() const {
  switch (type()) {
    case Type::Sentinel:
      return true;
    case Type::Array:
      // Recurses into every element and field. A sentinel's own element list is not searched,
      // because reaching the sentinel already answers true.
      return std::any_of(toArray().begin(), toArray().end(), [](const Value& v) { return v.containsSentinel(); });
    case Type::Map:
      return std::any_of(toMap().begin(), toMap().end(),
                         [](const auto& e) { return e.second.containsSentinel(); });
    default:
      return false;
  }
}

bool operator==(const Value& a, const Value& b) {
  // Numbers are tested before the type check so that Integer 1 and Double 1.0, whose types differ,
  // still compare equal.
  if (a.isNumber() && b.isNumber()) return compareNumbers(a, b) == 0;
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::String:
      return a.stringRef() == b.stringRef();
    case Value::Type::Array: {
      const auto &x = a.toArray(), &y = b.toArray();
      return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
    }
    case Value::Type::Map:
      return a.toMap() == b.toMap();
    case Value::Type::Sentinel:
      // Sentinels compare by the address of the shared object: copies of one Value are equal,
      // while two separate FieldValue calls of the same kind are not.
      return a.sentinel() == b.sentinel();
    default:
      // Null, Boolean, Timestamp and Bytes fall back to the total order, where 0 means equal.
      return compareValues(a, b) == 0;
  }
}

int typeOrder(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return 0;
    case Value::Type::Boolean: return 1;
    case Value::Type::Integer:
    case Value::Type::Double: return 2;
    case Value::Type::Timestamp: return 3;
    case Value::Type::String: return 4;
    case Value::Type::Bytes: return 5;
    case Value::Type::Array: return 6;
    case Value::Type::Map: return 7;
    // Sentinels rank after maps. The return after the switch only serves enum values outside the
    // listed ones.
    case Value::Type::Sentinel: return 8;
  }
  return 8;
}

int compareUtf8(const QString& a, const QString& b) { return compareCodePoints<false>(a, b); }

int compareValues(const Value& a, const Value& b) {
  const int ta = typeOrder(a), tb = typeOrder(b);
  if (ta != tb) return ta < tb ? -1 : 1;
  switch (a.type()) {
    case Value::Type::Null:
    case Value::Type::Sentinel:
      return 0;
    case Value::Type::Boolean:
      // false ranks before true; false against true gives 0 - 1 = -1.
      return int(a.toBool()) - int(b.toBool());
    case Value::Type::Integer:
    case Value::Type::Double:
      return compareNumbers(a, b);
    case Value::Type::Timestamp: {
      const auto x = a.toTimestamp().micros, y = b.toTimestamp().micros;
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Value::Type::String:
      return compareUtf8(a.stringRef(), b.stringRef());
    case Value::Type::Bytes: {
      const int c = a.toBytes().compare(b.toBytes());
      // QByteArray::compare may return any magnitude, so it is folded to -1, 0 or 1 like every
      // other branch.
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case Value::Type::Array: {
      const auto &x = a.toArray(), &y = b.toArray();
      // Lexicographic: the first unequal element decides, and otherwise the shorter array sorts
      // first. So [1] < [1, 0] and [2] > [1, 9].
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (const int c = compareValues(x[i], y[i])) return c;
      return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
    case Value::Type::Map: {
      const MapValue &x = a.toMap(), &y = b.toMap();
      // Keys are sorted, so this walks the entries in key order and compares each key before its
      // value: {a:1} < {b:0} by key, and {a:1} < {a:2} by value.
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (const int c = compareUtf8(x.key(i), y.key(i))) return c;
        if (const int c = compareValues(x.valueAt(i), y.valueAt(i))) return c;
      }
      return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }
  }
  return 0;
}

QString Value::debugString() const {
  switch (type()) {
    case Type::Null: return QStringLiteral("null");
    case Type::Boolean: return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Integer: return QString::number(toInteger());
    // ".0" is appended to whole doubles, so 2.0 prints as "2.0" and can be told apart from the
    // integer 2. 17 significant digits are enough to round-trip any double.
    case Type::Double: return QString::number(toDouble(), 'g', 17) + (std::floor(toDouble()) == toDouble() ? QStringLiteral(".0") : QString());
    case Type::Timestamp: return QStringLiteral("ts(") + toTimestamp().toDateTime().toUTC().toString(Qt::ISODateWithMs) + u')';
    case Type::String: return u'"' + toString() + u'"';
    case Type::Bytes: return QStringLiteral("bytes(") + QString::fromLatin1(toBytes().toHex()) + u')';
    case Type::Array: {
      QStringList parts;
      for (const auto& v : toArray()) parts << v.debugString();
      return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case Type::Map: {
      QStringList parts;
      for (const auto& [k, v] : toMap()) parts << k + QStringLiteral(": ") + v.debugString();
      return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    case Type::Sentinel: return QStringLiteral("<sentinel>");
  }
  return {};
}

// --- MapValue ---

MapValue::MapValue(std::initializer_list<Entry> entries) {
  reserve(entries.size());
  // Goes through set, so entries may arrive in any order and a repeated key keeps its last value.
  for (const auto& e : entries) set(e.first, e.second);
}

MapValue::Keys& MapValue::mutableKeys() {
  // Copy-on-write: a shared key list is copied before it changes.
  if (!keys_) {
    keys_ = std::make_shared<Keys>();
  } else if (keys_.use_count() > 1) {
    keys_ = std::make_shared<Keys>(*keys_);
  }
  return const_cast<Keys&>(*keys_);
}

void MapValue::reserve(std::size_t n) {
  values_.reserve(n);
  mutableKeys().reserve(n);
}

// No search and no order check: a key out of order breaks lowerBound, and with it find, set and
// remove.
void MapValue::appendSorted(QString key, Value v) {
  mutableKeys().push_back(std::move(key));
  values_.push_back(std::move(v));
}

std::size_t MapValue::lowerBound(const QString& key) const {
  if (!keys_) return 0;
  // Keys must be sorted by compareUtf8, the same code-point order that compareValues uses, not by
  // QString's own operator<.
  auto it = std::lower_bound(keys_->begin(), keys_->end(), key,
                             [](const QString& a, const QString& b) { return compareUtf8(a, b) < 0; });
  return static_cast<std::size_t>(it - keys_->begin());
}

const Value* MapValue::find(const QString& key) const {
  if (!keys_) return nullptr;
  // Field names read from disk and those of queries share one copy: a pointer match is the
  // common case and needs no text comparison.
  const Keys& keys = *keys_;
  // For up to 32 keys, a scan comparing the strings' data pointers is tried first. It only hits
  // when the caller's key shares its buffer with the stored one; a miss is not final and falls
  // through to the binary search by text.
  if (keys.size() <= 32) {
    const QChar* k = key.constData();
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i].constData() == k) return &values_[i];
  }
  const std::size_t i = lowerBound(key);
  return (i < keys.size() && keys[i] == key) ? &values_[i] : nullptr;
}

Value* MapValue::findMutable(const QString& key) {
  const std::size_t i = lowerBound(key);
  // The pointer points into values_ and dangles once a later set or remove inserts or erases an
  // entry.
  return (keys_ && i < keys_->size() && (*keys_)[i] == key) ? &values_[i] : nullptr;
}

Value MapValue::value(const QString& key) const {
  const Value* v = find(key);
  return v ? *v : Value();
}

void MapValue::set(const QString& key, Value v) {
  const std::size_t i = lowerBound(key);
  // Replacing the value of an existing key touches only values_, so the key list stays shared.
  if (keys_ && i < keys_->size() && (*keys_)[i] == key) {
    values_[i] = std::move(v);
    return;
  }
  Keys& keys = mutableKeys();
  // Inserting at the lower bound keeps keys and values parallel and sorted; mutableKeys copies a
  // shared list first.
  keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(i), key);
  values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(i), std::move(v));
}

bool MapValue::remove(const QString& key) {
  const std::size_t i = lowerBound(key);
  // An absent key returns false without touching the key list, so a remove that does nothing never
  // unshares the list.
  if (!keys_ || i >= keys_->size() || (*keys_)[i] != key) return false;
  Keys& keys = mutableKeys();
  keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

namespace {
// Shared key lists, found by the identity of their (interned) names: no text is compared and
// nothing is allocated on a hit.
struct KeyListTable {
  // A multimap because different lists can hash alike; sameIdentity settles which entry matches.
  std::unordered_multimap<std::size_t, std::shared_ptr<const MapValue::Keys>> lists;
};

std::size_t identityHash(const QString* keys, std::size_t n) {
  std::size_t h = n;
  // Mixes the length and each key's data pointer, never the text. Two lists with the same names in
  // separate buffers hash apart and are not shared.
  for (std::size_t i = 0; i < n; ++i) h = h * 1000003u ^ std::hash<const void*>{}(keys[i].constData());
  return h;
}

bool sameIdentity(const MapValue::Keys& a, const QString* b, std::size_t n) {
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (a[i].constData() != b[i].constData()) return false;
  return true;
}

// The shared list of these names; a new one is made (and kept, while there is room) on a miss.
std::shared_ptr<const MapValue::Keys> sharedKeyList(const QString* keys, std::size_t n) {
  // One table per thread, so no locking is needed and lists are shared only among maps built on
  // the same thread.
  thread_local KeyListTable table;
  const std::size_t h = identityHash(keys, n);
  auto [first, last] = table.lists.equal_range(h);
  for (auto it = first; it != last; ++it)
    if (sameIdentity(*it->second, keys, n)) return it->second;
  auto made = std::make_shared<const MapValue::Keys>(keys, keys + n);
  // Once 4096 lists are kept, new lists are still returned but not stored, so later maps with
  // those names get their own copies.
  if (table.lists.size() < 4096) table.lists.emplace(h, made);
  return made;
}
}  // namespace

void MapValue::shareKeys() {
  if (!keys_ || keys_->empty()) return;
  // An empty map keeps its null or empty list, in line with keyList being null for empty maps.
  keys_ = sharedKeyList(keys_->data(), keys_->size());
}

MapValue MapValue::fromSorted(const QString* keys, std::size_t n, std::vector<Value> values) {
  MapValue m;
  // n must equal values.size(); with n == 0, keys_ stays null.
  if (n > 0) m.keys_ = sharedKeyList(keys, n);
  m.values_ = std::move(values);
  return m;
}

MapValue MapValue::fromKeyList(std::shared_ptr<const Keys> keys, std::vector<Value> values) {
  MapValue m;
  // The key list is dropped when there are no values, so an empty map built here has a null
  // keyList.
  if (!values.empty()) m.keys_ = std::move(keys);
  m.values_ = std::move(values);
  return m;
}

namespace {
Value withSharedKeys(const Value& v) {
  if (v.isMap()) {
    // Copying a MapValue copies its value vector but shares its key list, until shareKeysDeep
    // replaces that list.
    MapValue copy = v.toMap();
    copy.shareKeysDeep();
    return Value(std::move(copy));
  }
  if (v.isArray()) {
    const ArrayValue& a = v.toArray();
    // An array with no nested maps or arrays is returned as the same shared value, without a copy.
    if (std::none_of(a.begin(), a.end(), [](const Value& e) { return e.isMap() || e.isArray(); })) return v;
    ArrayValue copy;
    copy.reserve(a.size());
    for (const Value& e : a) copy.push_back(withSharedKeys(e));
    return Value(std::move(copy));
  }
  return v;
}
}  // namespace

void MapValue::shareKeysDeep() {
  // Nested values are shared first. Arrays and maps are immutable, so each one that changes is
  // rebuilt and put in place of the old value.
  for (Value& v : values_)
    if (v.isMap() || v.isArray()) v = withSharedKeys(v);
  shareKeys();
}

bool operator==(const MapValue& a, const MapValue& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The same list pointer means the same keys, so the text comparison is skipped. Values use
    // Value equality, so {a:1} equals {a:1.0}.
    if (a.keys_ != b.keys_ && a.key(i) != b.key(i)) return false;
    if (!(a.values_[i] == b.values_[i])) return false;
  }
  return true;
}

namespace FieldValue {
// Each call makes a new sentinel object, and sentinels compare by identity.
Value serverTimestamp() { return Value(Sentinel{Sentinel::Kind::ServerTimestamp, {}, {}}); }
Value deleteField() { return Value(Sentinel{Sentinel::Kind::DeleteField, {}, {}}); }
Value arrayUnion(ArrayValue elements) {
  return Value(Sentinel{Sentinel::Kind::ArrayUnion, std::make_shared<const ArrayValue>(std::move(elements)), {}});
}
Value arrayRemove(ArrayValue elements) {
  return Value(Sentinel{Sentinel::Kind::ArrayRemove, std::make_shared<const ArrayValue>(std::move(elements)), {}});
}
Value increment(Value by) {
  return Value(Sentinel{Sentinel::Kind::Increment, {}, std::make_shared<const Value>(std::move(by))});
}
}  // namespace FieldValue

}  // namespace zentrova::docstore
