/*
 * Typed field reads for record constructors, in two parallel sets. One set reads a decoded field
 * map and names errors by a caller-given `where`. The other reads a document's compact fields and
 * builds the document path only when it fails. Most reads go through `typed`, which treats a
 * missing key or a stored null as absent and throws RecordFormatError through `fail` on any other
 * type. The scalar readers then turn absent into nullopt or the caller's fallback.
 */
#include "features/customers/data/models/record_reads.h"

#include <QLocale>
#include <array>
#include <string>
#include <cmath>

#include "core/data/record_error.h"
#include "platform/clock/local_time.h"

namespace zentrova::recordread {

using docstore::Value;

void fail(const QString& where, const QString& key) {
  throw RecordFormatError(QStringLiteral("Kayıt okunamadı (%1): '%2' alanının türü beklenmedik").arg(where, key));
}

// Returns nullptr for both a missing key and a stored null, so callers cannot tell the two apart.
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
  // This set converts with Timestamp::toDateTime; the compact set below uses localDateTime on the
  // microseconds.
  return t ? std::optional<QDateTime>(t->toDateTime()) : std::nullopt;
}

namespace {

// Text form of one array element. A double prints in shortest form, and a whole finite value gains
// ".0": 3.0 gives "3", then "3.0", which stays distinct from the integer 3. 1e20 prints as "1e+20"
// and is left alone because it contains 'e'. An infinity fails isfinite and is also left alone.
QString elementText(const Value& e) {
  switch (e.type()) {
    case Value::Type::String: return e.stringRef();
    case Value::Type::Integer: return QString::number(e.toInteger());
    case Value::Type::Double: {
      const double d = e.toDouble();
      QString s = QString::number(d, 'g', QLocale::FloatingPointShortest);
      if (std::isfinite(d) && std::floor(d) == d && !s.contains(u'e')) s += QStringLiteral(".0");
      return s;
    }
    case Value::Type::Boolean: return e.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Type::Null: return QStringLiteral("null");
    default: return e.debugString();
  }
}

}  // namespace

QStringList textList(const docstore::MapValue& m, const QString& key, const QString& where) {
  // A missing or null array gives an empty list. Elements of any type are accepted and turned into
  // text.
  const Value* v = typed(m, key, Value::Type::Array, where);
  QStringList out;
  if (!v) return out;
  out.reserve(static_cast<qsizetype>(v->toArray().size()));
  for (const Value& e : v->toArray()) out.append(elementText(e));
  return out;
}

// --- over fields read in place ---

using docstore::CompactValue;

// The document path is spelled out only here, on the failing path.
void fail(const DocumentSnapshot& doc, const QString& key) { fail(doc.path(), key); }

CompactValue typed(const CompactMap& m, const QString& key, Value::Type type, const DocumentSnapshot& doc) {
  // A null field becomes a default CompactValue, which the readers below test with isMissing().
  const CompactValue v = m.find(key);
  if (v.isNull()) return {};
  if (v.type() != type) fail(doc, key);
  return v;
}

std::optional<QString> optString(const CompactMap& m, const QString& key, const DocumentSnapshot& doc) {
  const CompactValue v = typed(m, key, Value::Type::String, doc);
  return v.isMissing() ? std::nullopt : std::optional<QString>(v.toString());
}

QString string(const CompactMap& m, const QString& key, const DocumentSnapshot& doc, const QString& fallback) {
  const CompactValue v = typed(m, key, Value::Type::String, doc);
  return v.isMissing() ? fallback : v.toString();
}

std::optional<double> optNumber(const CompactMap& m, const QString& key, const DocumentSnapshot& doc) {
  const CompactValue v = m.find(key);
  if (v.isNull()) return std::nullopt;
  if (!v.isNumber()) fail(doc, key);
  return v.toDouble();
}

double number(const CompactMap& m, const QString& key, const DocumentSnapshot& doc, double fallback) {
  return optNumber(m, key, doc).value_or(fallback);
}

bool boolean(const CompactMap& m, const QString& key, const DocumentSnapshot& doc, bool fallback) {
  const CompactValue v = typed(m, key, Value::Type::Boolean, doc);
  return v.isMissing() ? fallback : v.toBool();
}

std::optional<docstore::Timestamp> optTimestamp(const CompactMap& m, const QString& key, const DocumentSnapshot& doc) {
  const CompactValue v = typed(m, key, Value::Type::Timestamp, doc);
  return v.isMissing() ? std::nullopt : std::optional<docstore::Timestamp>(v.toTimestamp());
}

std::optional<QDateTime> optDateTime(const CompactMap& m, const QString& key, const DocumentSnapshot& doc) {
  const auto t = optTimestamp(m, key, doc);
  return t ? std::optional<QDateTime>(localDateTime(t->micros)) : std::nullopt;
}

QStringList textList(const CompactMap& m, const QString& key, const DocumentSnapshot& doc) {
  const CompactValue v = typed(m, key, Value::Type::Array, doc);
  QStringList out;
  if (v.isMissing()) return out;
  docstore::CompactArrayReader elements(v);
  out.reserve(static_cast<qsizetype>(elements.size()));
  while (!elements.atEnd()) {
    const CompactValue e = elements.next();
    // String elements are read straight from the compact bytes. Any other element is decoded to a
    // Value and passed to elementText, so both sets produce the same text.
    out.append(e.type() == Value::Type::String ? e.toString() : elementText(e.decode()));
  }
  return out;
}

std::optional<PaymentMethod> optPaymentMethod(const CompactMap& m, const QString& key, const DocumentSnapshot& doc) {
  // The stored names are built once, as UTF-8 std::strings, so each read compares bytes without
  // making a QString.
  static const auto names = [] {
    std::array<std::string, kPaymentMethods.size()> out;
    for (std::size_t i = 0; i < kPaymentMethods.size(); ++i) out[i] = storageName(kPaymentMethods[i]).toStdString();
    return out;
  }();
  const docstore::CompactValue v = typed(m, key, docstore::Value::Type::String, doc);
  if (v.isMissing()) return std::nullopt;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (v.utf8() == names[i]) return kPaymentMethods[i];
  // Any unrecognised name reads as cash. A missing or null field gave nullopt above, and a
  // non-string value threw in `typed`.
  return PaymentMethod::cash;
}

}  // namespace zentrova::recordread
