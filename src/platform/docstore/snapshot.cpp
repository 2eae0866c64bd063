#include "platform/docstore/snapshot.h"

namespace zentrova::docstore {

const Value* lookupField(const MapValue& data, const FieldPath& path) {
  const auto& segs = path.segments();
  const MapValue* current = &data;
  for (qsizetype i = 0; i < segs.size(); ++i) {
    const Value* v = current->find(segs[i]);
    if (!v) return nullptr;
    if (i + 1 == segs.size()) return v;
    if (!v->isMap()) return nullptr;
    current = &v->toMap();
  }
  return nullptr;
}

const MapValue& DocumentSnapshot::data() const {
  static const MapValue empty;
  return exists() ? doc_->data : empty;
}

const QString& DocumentSnapshot::id() const {
  static const QString empty;
  return doc_ ? doc_->id : empty;
}

const QString& DocumentSnapshot::path() const {
  static const QString empty;
  return doc_ ? doc_->path : empty;
}

Value DocumentSnapshot::value(const FieldPath& field) const {
  const Value* v = get(field);
  return v ? *v : Value();
}

QString DocumentSnapshot::getString(const FieldPath& field, const QString& fallback) const {
  const Value* v = get(field);
  return v ? v->toString(fallback) : fallback;
}

double DocumentSnapshot::getDouble(const FieldPath& field, double fallback) const {
  const Value* v = get(field);
  return v ? v->toDouble(fallback) : fallback;
}

std::int64_t DocumentSnapshot::getInt(const FieldPath& field, std::int64_t fallback) const {
  const Value* v = get(field);
  return v ? v->toInteger(fallback) : fallback;
}

bool DocumentSnapshot::getBool(const FieldPath& field, bool fallback) const {
  const Value* v = get(field);
  return v ? v->toBool(fallback) : fallback;
}

std::optional<Timestamp> DocumentSnapshot::getTimestamp(const FieldPath& field) const {
  const Value* v = get(field);
  if (!v || !v->isTimestamp()) return std::nullopt;
  return v->toTimestamp();
}

QDateTime DocumentSnapshot::getDateTime(const FieldPath& field) const {
  const auto t = getTimestamp(field);
  return t ? t->toDateTime() : QDateTime();
}

QStringList DocumentSnapshot::getStringList(const FieldPath& field) const {
  const Value* v = get(field);
  return v ? v->toStringList() : QStringList();
}

const ArrayValue& DocumentSnapshot::getArray(const FieldPath& field) const {
  static const ArrayValue empty;
  const Value* v = get(field);
  return v ? v->toArray() : empty;
}

const MapValue& DocumentSnapshot::getMap(const FieldPath& field) const {
  static const MapValue empty;
  const Value* v = get(field);
  return v ? v->toMap() : empty;
}

}  // namespace zentrova::docstore
