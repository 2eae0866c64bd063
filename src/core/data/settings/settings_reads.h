#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/docstore/snapshot.h"

namespace zentrova::settingsread {

// Typed reads of settings documents. Missing or null gives the fallback; a value of another
// type throws RecordFormatError naming the document and the field.
//
// A number: an integer reads as the same double.
double number(const docstore::DocumentSnapshot& doc, const QString& name, double fallback);
// A whole number: a double is cut to its integer part (a non-finite or out-of-range double
// gives the fallback).
std::int64_t wholeNumber(const docstore::DocumentSnapshot& doc, const QString& name, std::int64_t fallback);
// A timestamp in local time; none when missing.
std::optional<QDateTime> dateTime(const docstore::DocumentSnapshot& doc, const QString& name);

}  // namespace zentrova::settingsread
