#pragma once

#include <QString>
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

}  // namespace record
}  // namespace zentrova
