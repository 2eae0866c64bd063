#pragma once

#include <QByteArray>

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
QByteArray compactEncode(const MapValue& data);
MapValue compactDecode(const QByteArray& compact);
// The top-level field `key` of a compact document into `out`; false when there is none.
bool compactField(const QByteArray& compact, const QString& key, Value& out);

}  // namespace zentrova::docstore
