#include "features/customers/data/models/record_reads.h"

#include <QLocale>
#include <cmath>

#include "core/data/record_error.h"

namespace zentrova::recordread {

using docstore::Value;

void fail(const QString& where, const QString& key) {
  throw RecordFormatError(QStringLiteral("Kayıt okunamadı (%1): '%2' alanının türü beklenmedik").arg(where, key));
}

const Value* typed(const docstore::MapValue& m, const QString& key, Value::Type type, const QString& where) {
  const Value* v = m.find(key);
  if (!v || v->isNull()) return nullptr;
  if (v->type() != type) fail(where, key);
  return v;
}

std::optional<QString> optString(const docstore::MapValue& m, const QString& key, const QString& where) {
  const Value* v = typed(m, key, Value::Type::String, where);
  return v ? std::optional<QString>(v->stringRef()) : std::nullopt;
}

QString string(const docstore::MapValue& m, const QString& key, const QString& where, const QString& fallback) {
  const Value* v = typed(m, key, Value::Type::String, where);
  return v ? v->stringRef() : fallback;
}

std::optional<double> optNumber(const docstore::MapValue& m, const QString& key, const QString& where) {
  const Value* v = m.find(key);
  if (!v || v->isNull()) return std::nullopt;
  if (!v->isNumber()) fail(where, key);
  return v->toDouble();
}

double number(const docstore::MapValue& m, const QString& key, const QString& where, double fallback) {
  return optNumber(m, key, where).value_or(fallback);
}

bool boolean(const docstore::MapValue& m, const QString& key, const QString& where, bool fallback) {
  const Value* v = typed(m, key, Value::Type::Boolean, where);
  return v ? v->toBool() : fallback;
}

std::optional<docstore::Timestamp> optTimestamp(const docstore::MapValue& m, const QString& key, const QString& where) {
  const Value* v = typed(m, key, Value::Type::Timestamp, where);
  return v ? std::optional<docstore::Timestamp>(v->toTimestamp()) : std::nullopt;
}

std::optional<QDateTime> optDateTime(const docstore::MapValue& m, const QString& key, const QString& where) {
  const auto t = optTimestamp(m, key, where);
  return t ? std::optional<QDateTime>(t->toDateTime()) : std::nullopt;
}

QStringList textList(const docstore::MapValue& m, const QString& key, const QString& where) {
  const Value* v = typed(m, key, Value::Type::Array, where);
  QStringList out;
  if (!v) return out;
  out.reserve(static_cast<qsizetype>(v->toArray().size()));
  for (const Value& e : v->toArray()) {
    switch (e.type()) {
      case Value::Type::String: out.append(e.stringRef()); break;
      case Value::Type::Integer: out.append(QString::number(e.toInteger())); break;
      case Value::Type::Double: {
        const double d = e.toDouble();
        QString s = QString::number(d, 'g', QLocale::FloatingPointShortest);
        if (std::isfinite(d) && std::floor(d) == d && !s.contains(u'e')) s += QStringLiteral(".0");
        out.append(s);
        break;
      }
      case Value::Type::Boolean: out.append(e.toBool() ? QStringLiteral("true") : QStringLiteral("false")); break;
      case Value::Type::Null: out.append(QStringLiteral("null")); break;
      default: out.append(e.debugString()); break;
    }
  }
  return out;
}

}  // namespace zentrova::recordread
