#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/docstore/path.h"
#include "platform/docstore/snapshot.h"
#include "platform/docstore/value.h"

namespace zentrova::docstore {

// One queued write of a batch or transaction.
struct Write {
  enum class Kind { Set, Merge, Update, Delete };
  Kind kind = Kind::Set;
  ResourcePath path;
  MapValue data;                                    // Set / Merge
  std::vector<std::pair<FieldPath, Value>> fields;  // Update
};

// Builders that validate the data before anything is queued (invalid-argument otherwise).
Write makeSet(const ResourcePath& path, MapValue data, bool merge);
Write makeUpdate(const ResourcePath& path, const MapValue& dottedFields);
Write makeUpdate(const ResourcePath& path, std::vector<std::pair<FieldPath, Value>> fields);
Write makeDelete(const ResourcePath& path);

// The document after `w` is applied to `base` (nullopt = missing); nullopt means deleted.
// Sentinels resolve here; `commitMicros` is the server time. Throws not-found for an
// update of a missing document.
std::optional<MapValue> applyWrite(const Write& w, std::optional<MapValue> base, std::int64_t commitMicros);

}  // namespace zentrova::docstore
