/*
 * Typed field reads for record constructors, and the counter step used for numbering. field is the
 * shared check behind string and boolean: a missing or null field gives the fallback, and a field
 * of the wrong type throws RecordFormatError naming the document path.
 */
#include "core/data/record_error.h"

#include <cmath>

namespace zentrova::record {

using docstore::Value;

const Value* field(const docstore::DocumentSnapshot& doc, const QString& name, Value::Type type) {
  const Value* v = doc.data().find(name);
  if (!v || v->isNull()) return nullptr;
  // The type must match exactly, so an integer stored where a string is expected throws rather
  // than being converted.
  if (v->type() != type)
    throw RecordFormatError(QStringLiteral("Kayıt okunamadı (%1): '%2' alanının türü beklenmedik").arg(doc.path(), name));
  return v;
}

QString string(const docstore::DocumentSnapshot& doc, const QString& name, const QString& fallback) {
  const Value* v = field(doc, name, Value::Type::String);
  return v ? v->toString() : fallback;
}

bool boolean(const docstore::DocumentSnapshot& doc, const QString& name, bool fallback) {
  const Value* v = field(doc, name, Value::Type::Boolean);
  return v ? v->toBool() : fallback;
}

std::int64_t nextCounterValue(const docstore::MapValue& data, const QString& name, const QString& where) {
  const Value* v = data.find(name);
  if (!v || v->isNull()) return 1;
  const auto damaged = [&] {
    return RecordFormatError(
        QStringLiteral("Sayaç bozuk (%1): '%2' geçerli bir sıra numarası değil").arg(where, name));
  };
  std::int64_t current = 0;
  if (v->type() == Value::Type::Integer) {
    current = v->toInteger();
  } else if (v->type() == Value::Type::Double) {
    const double d = v->toDouble();
    // A double counter must be whole, non-negative and below 2^53: 41.0 reads as 41, while 41.5 or
    // NaN throws.
    if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d >= static_cast<double>(kMaxCounterValue)) throw damaged();
    current = static_cast<std::int64_t>(d);
  } else {
    throw damaged();
  }
  // The upper check leaves room for the +1, so the returned value stays below kMaxCounterValue;
  // the lower check also catches a negative integer counter.
  if (current < 0 || current >= kMaxCounterValue - 1) throw damaged();
  return current + 1;
}

}  // namespace zentrova::record
