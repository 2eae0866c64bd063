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

}  // namespace zentrova::docstore
