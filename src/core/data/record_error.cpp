#include "core/data/record_error.h"

namespace zentrova::record {

using docstore::Value;

const Value* field(const docstore::DocumentSnapshot& doc, const QString& name, Value::Type type) {
  const Value* v = doc.data().find(name);
  if (!v || v->isNull()) return nullptr;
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

}  // namespace zentrova::record
