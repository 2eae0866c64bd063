#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

#include "platform/docstore/snapshot.h"

namespace zentrova {

// A stored document whose fields do not have the types its record expects.
class RecordFormatError : public std::runtime_error {
 public:
  explicit RecordFormatError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

namespace record {

// Typed reads for record constructors: a missing field (or null) gives nullptr / the fallback,
// a field of another type throws RecordFormatError naming the document and the field.
const docstore::Value* field(const docstore::DocumentSnapshot& doc, const QString& name, docstore::Value::Type type);
QString string(const docstore::DocumentSnapshot& doc, const QString& name, const QString& fallback = {});
bool boolean(const docstore::DocumentSnapshot& doc, const QString& name, bool fallback = false);

// Largest value a running number may reach: beyond 2^53 a stored double can no longer tell
// neighbours apart, so a code could be handed out twice.
inline constexpr std::int64_t kMaxCounterValue = std::int64_t{1} << 53;

// The number after the counter `name` in `data` (a missing or null counter counts as 0).
// A counter that is not a whole number in [0, kMaxCounterValue) throws RecordFormatError naming
// `where`: every counter transaction fails on it rather than repeat or mangle a code.
std::int64_t nextCounterValue(const docstore::MapValue& data, const QString& name, const QString& where);

}  // namespace record
}  // namespace zentrova
