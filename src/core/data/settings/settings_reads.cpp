/*
 * Reads typed fields from settings documents and falls back when a value is missing or null. Each
 * reader returns the stored value or converts between integer and double; any other type goes to
 * wrongType, so a wrong type never passes silently.
 */
#include "core/data/settings/settings_reads.h"

#include <cmath>

#include "core/data/record_error.h"

namespace zentrova::settingsread {

using docstore::Value;

namespace {
// Never returns. The message names the document path and the field, so the failing record can be
// found.
[[noreturn]] void wrongType(const docstore::DocumentSnapshot& doc, const QString& name) {
  throw RecordFormatError(QStringLiteral("Kayıt okunamadı (%1): '%2' alanının türü beklenmedik").arg(doc.path(), name));
}
}  // namespace

double number(const docstore::DocumentSnapshot& doc, const QString& name, double fallback) {
  const Value* v = doc.data().find(name);
  if (!v || v->isNull()) return fallback;
  if (!v->isNumber()) wrongType(doc, name);
  return v->toDouble();
}

std::int64_t wholeNumber(const docstore::DocumentSnapshot& doc, const QString& name, std::int64_t fallback) {
  const Value* v = doc.data().find(name);
  if (!v || v->isNull()) return fallback;
  if (v->isInteger()) return v->toInteger();
  if (!v->isDouble()) wrongType(doc, name);
  const double d = v->toDouble();
  // 9.2e18 sits just under the int64 maximum of about 9.22e18, so the cast below cannot overflow.
  // 14.7 gives 14 and -3.9 gives -3, because trunc cuts toward zero.
  if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return fallback;
  return static_cast<std::int64_t>(std::trunc(d));
}

std::optional<QDateTime> dateTime(const docstore::DocumentSnapshot& doc, const QString& name) {
  const Value* v = record::field(doc, name, Value::Type::Timestamp);
  if (!v) return std::nullopt;
  return v->toTimestamp().toDateTime();
}

}  // namespace zentrova::settingsread
