#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/docstore/background_loads.h"  // LoadHold, which a scan takes of its group
#include "platform/docstore/snapshot.h"
#include "platform/docstore/value.h"

class QObject;

namespace zentrova::docstore {

// One document of a collection group as the embedded store's file holds it: valid only
// inside the visit that is handed it.
class StoredRow {
 public:
  StoredRow(std::string_view parent, std::string_view id, const char* bytes, std::size_t size,
            std::uint64_t place = 0)
      : parent_(parent), id_(id), bytes_(bytes), size_(size), place_(place) {}
  // The top-level field `name`, nothing else decoded; false when there is none. Throws
  // data-loss when the document is damaged.
  bool field(std::string_view name, Value& out) const;
  // The whole document, read as a load reads it (into no cache).
  DocumentSnapshot snapshot() const;
  // The path of the collection holding it.
  std::string_view parent() const { return parent_; }
  // Its place in the file's order (the scan's rows are counted from 0).
  std::uint64_t place() const { return place_; }

 private:
  std::string_view parent_, id_;
  const char* bytes_;
  std::size_t size_;
  std::uint64_t place_;
};

// Reads every document of the collection group `collectionId` from the embedded store's
// file on a thread of its own and a connection of its own, beside the store's cache: nothing
// is filed there, and only what `visit` keeps stays. For the first figures, which need a few
// fields of every document before the group has loaded. The scan sees every commit made
// before it began and none after (WAL gives it one state). `visit` runs on the scanning
// thread, in the file's order, and `afterLast` there after the last row (the place to turn
// what was kept into figures); `done(ok)` then runs on `context`'s thread (not once `context`
// is gone); ok is false when the file could not be read or a visit or `afterLast` threw.
//
// With `lanes` above 1 the scanning thread only reads: rows are copied into blocks that
// `lanes` threads visit at once, `visit`'s second argument saying which (0 … lanes-1), so
// each lane keeps what it picks apart from the others and `afterLast` joins them (in the
// file's order by StoredRow::place where that matters).
void scanGroupInBackground(const QString& file, const QString& collectionId, int lanes,
                           std::function<void(const StoredRow&, int lane)> visit, std::function<void()> afterLast,
                           QObject* context, std::function<void(bool ok)> done);

}  // namespace zentrova::docstore
