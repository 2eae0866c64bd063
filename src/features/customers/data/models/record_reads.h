#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/data/payment_method.h"
#include "platform/docstore/snapshot.h"
#include "platform/docstore/value.h"

namespace zentrova::recordread {

// Typed reads of one field map for record constructors. A missing key and a stored null read
// alike (nullopt or the fallback); a value of another type throws RecordFormatError naming
// `where` (the document path) and the key, so a damaged document fails its stream instead
// of reading as something it is not. Numbers accept integers and doubles.
const docstore::Value* typed(const docstore::MapValue& m, const QString& key, docstore::Value::Type type,
                             const QString& where);

std::optional<QString> optString(const docstore::MapValue& m, const QString& key, const QString& where);
QString string(const docstore::MapValue& m, const QString& key, const QString& where, const QString& fallback = {});
std::optional<double> optNumber(const docstore::MapValue& m, const QString& key, const QString& where);
double number(const docstore::MapValue& m, const QString& key, const QString& where, double fallback = 0.0);
bool boolean(const docstore::MapValue& m, const QString& key, const QString& where, bool fallback);
std::optional<docstore::Timestamp> optTimestamp(const docstore::MapValue& m, const QString& key, const QString& where);
std::optional<QDateTime> optDateTime(const docstore::MapValue& m, const QString& key, const QString& where);
// A list whose elements are read as their text form (1 → "1", true → "true").
QStringList textList(const docstore::MapValue& m, const QString& key, const QString& where);

[[noreturn]] void fail(const QString& where, const QString& key);

// The same reads over a document's fields read in place (DocumentSnapshot::fields()), for
// the record lists that map every document of a large business: no field map is built, and
// the document's path is spelled out only for the error.
using docstore::CompactMap;
using docstore::DocumentSnapshot;
docstore::CompactValue typed(const CompactMap& m, const QString& key, docstore::Value::Type type, const DocumentSnapshot& doc);
std::optional<QString> optString(const CompactMap& m, const QString& key, const DocumentSnapshot& doc);
QString string(const CompactMap& m, const QString& key, const DocumentSnapshot& doc, const QString& fallback = {});
std::optional<double> optNumber(const CompactMap& m, const QString& key, const DocumentSnapshot& doc);
double number(const CompactMap& m, const QString& key, const DocumentSnapshot& doc, double fallback = 0.0);
bool boolean(const CompactMap& m, const QString& key, const DocumentSnapshot& doc, bool fallback);
std::optional<docstore::Timestamp> optTimestamp(const CompactMap& m, const QString& key, const DocumentSnapshot& doc);
std::optional<QDateTime> optDateTime(const CompactMap& m, const QString& key, const DocumentSnapshot& doc);
QStringList textList(const CompactMap& m, const QString& key, const DocumentSnapshot& doc);
// A payment method compared as stored bytes, no text made for it; an unknown name reads as cash,
// as paymentMethodFromStorage reads it.
std::optional<PaymentMethod> optPaymentMethod(const CompactMap& m, const QString& key, const DocumentSnapshot& doc);
[[noreturn]] void fail(const DocumentSnapshot& doc, const QString& key);

}  // namespace zentrova::recordread
