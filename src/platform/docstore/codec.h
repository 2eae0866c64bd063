#pragma once

#include <QByteArray>

#include "platform/docstore/value.h"

namespace zentrova::docstore {

// Compact binary form of a document's fields, as stored on disk.
QByteArray encodeDocument(const MapValue& data);
// Throws data-loss when the bytes are not a valid document.
MapValue decodeDocument(const char* bytes, std::size_t size);

}  // namespace zentrova::docstore
