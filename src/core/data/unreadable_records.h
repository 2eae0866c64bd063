#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/docstore/snapshot.h"

namespace zentrova {

namespace docstore {
class Database;
}

// A stored document a list could not read as its record (a field of another type): where it
// is, the version that was read and why, in the owner's words.
struct UnreadableRecord {
  QString path;
  std::uint64_t version = 0;
  QString why;
  friend bool operator==(const UnreadableRecord&, const UnreadableRecord&) = default;
};

// The documents a list left out, each path once, in path order; shared and immutable, so a
// list carries them for one pointer (none for nearly every list).
class UnreadableRecords {
 public:
  UnreadableRecords() = default;
  explicit UnreadableRecords(std::vector<UnreadableRecord> records);

  qsizetype size() const { return d_ ? static_cast<qsizetype>(d_->size()) : 0; }
  bool isEmpty() const { return size() == 0; }
  const std::vector<UnreadableRecord>& records() const;

  // The records of all of them, each path once.
  static UnreadableRecords merged(std::initializer_list<UnreadableRecords> parts);

  friend bool operator==(const UnreadableRecords& a, const UnreadableRecords& b) {
    return a.d_ == b.d_ || a.records() == b.records();
  }

 private:
  std::shared_ptr<const std::vector<UnreadableRecord>> d_;
};

// The record of `doc` that failed to read with `error`: its reason without the path it names.
UnreadableRecord unreadableRecordOf(const docstore::DocumentSnapshot& doc, const std::exception& error);

// Removes each document that still holds the version that was read, in one transaction; one
// written since (mended on another computer) is kept. Returns how many were removed.
int removeUnreadableRecords(docstore::Database& db, const UnreadableRecords& records);

}  // namespace zentrova
