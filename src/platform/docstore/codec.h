#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <string_view>
#include <vector>

#include "platform/docstore/value.h"

namespace zentrova::docstore {

// How deep maps and arrays may nest, the document itself counting as the first level.
// Writes are checked against it, so nothing is stored that could not be read back.
inline constexpr int kMaxNestingDepth = 100;

// The shared copy of a field name: names read from disk and names in queries then share
// their data, and field lookups can match by pointer before comparing text.
QString internFieldName(const QString& name);

// Compact binary form of a document's fields, as stored on disk.
QByteArray encodeDocument(const MapValue& data);
// Throws data-loss when the bytes are not a valid document.
MapValue decodeDocument(const char* bytes, std::size_t size);

// The form the store keeps documents in memory: the values of the stored form, but each map
// names its keys by a shape (one shared, sorted key list per set of names) instead of
// spelling them out, so a cached document is a few hundred bytes in one allocation and is
// decoded only when read.
// From the stored form; throws data-loss when the bytes are not a valid document.
QByteArray compactFromStored(const char* bytes, std::size_t size);
// The top-level field `key` of a document in the stored form, without decoding the others;
// false when there is none. Throws data-loss when the bytes it steps over are damaged.
bool storedField(const char* bytes, std::size_t size, std::string_view key, Value& out);
// The same into a buffer of this thread, valid until its next call here: for a loader that
// copies it straight into the document's own allocation.
std::string_view compactFromStoredInPlace(const char* bytes, std::size_t size);
QByteArray compactEncode(const MapValue& data);
MapValue compactDecode(QByteArrayView compact);
// The top-level field `key` of a compact document into `out`; false when there is none.
bool compactField(QByteArrayView compact, const QString& key, Value& out);


class CompactMap;

// One value inside a compact document, read where it lies: nothing is copied or decoded
// until asked, and a text comes back as the process's shared copy when it is short.
// Valid while the document's bytes are.
class CompactValue {
 public:
  CompactValue() = default;  // a missing value
  bool isMissing() const { return p_ == nullptr; }
  // Null when missing.
  Value::Type type() const;
  bool isNull() const { return type() == Value::Type::Null; }
  bool isNumber() const {
    const Value::Type t = type();
    return t == Value::Type::Integer || t == Value::Type::Double;
  }
  // Typed reads of a value of that type (the caller checks type() first).
  bool toBool() const;
  std::int64_t toInteger() const;
  double toDouble() const;  // integers widen
  Timestamp toTimestamp() const;
  QString toString() const;
  // The text's UTF-8 bytes, without making a QString.
  std::string_view utf8() const;
  CompactMap toMap() const;
  // The number of elements of an array; read them with element().
  std::size_t arraySize() const;
  // The whole value, decoded (for the rare reader that needs a Value).
  Value decode() const;
  // Where the value lies in its document's compact form, and the value found there again by
  // a reader that keeps the document and reads the value later.
  const unsigned char* position() const { return p_; }
  static CompactValue at(const unsigned char* position, const unsigned char* end) { return CompactValue(position, end); }

 private:
  friend class CompactMap;
  friend class CompactArrayReader;
  explicit CompactValue(const unsigned char* p, const unsigned char* end) : p_(p), end_(end) {}
  const unsigned char* p_ = nullptr;  // at the tag
  const unsigned char* end_ = nullptr;
};

// The elements of a compact array, read in order.
class CompactArrayReader {
 public:
  explicit CompactArrayReader(const CompactValue& array);
  std::size_t size() const { return n_; }
  bool atEnd() const { return read_ >= n_; }
  CompactValue next();

 private:
  const unsigned char* p_ = nullptr;
  const unsigned char* end_ = nullptr;
  std::size_t n_ = 0;
  std::size_t read_ = 0;
};

// A map of a compact document, its fields found by name without decoding the map: the way
// record lists read thousands of documents without building a field map for each.
class CompactMap {
 public:
  CompactMap() = default;  // empty
  // A document's compact form (StoredDocument::compact()); throws data-loss when damaged.
  explicit CompactMap(QByteArrayView compact);
  // The field `key`, or a missing value.
  CompactValue find(const QString& key) const;

 private:
  friend class CompactValue;
  CompactMap(const unsigned char* p, const unsigned char* end);
  std::uint64_t shape_ = 0;
  const std::vector<QString>* keys_ = nullptr;  // the shape's names; null when spelled out
  const unsigned char* names_ = nullptr;       // the spelled-out names
  const unsigned char* values_ = nullptr;
  const unsigned char* end_ = nullptr;
  std::size_t n_ = 0;
  // Where each value starts, found as far as a lookup needed.
  static constexpr std::size_t kKnown = 48;
  mutable const unsigned char* at_[kKnown];  // the first known_ are set
  mutable std::size_t known_ = 0;
};

}  // namespace zentrova::docstore
