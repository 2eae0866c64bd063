/*
 * Reads and writes the barcodeCatalog root collection. Each document id there is a barcode, and
 * the document holds a suggested name, unit and category shared by all businesses. isLookupBarcode
 * gates both reads and writes before any store access, and each name, unit and category is reduced
 * to one bounded plain line. Store errors are swallowed in both directions.
 */
#include "features/products/data/barcode_catalog_repository.h"

#include <algorithm>

#include "core/text/plain_text.h"
#include "features/customers/data/models/record_reads.h"

namespace zentrova {

using namespace docstore;

namespace {

const QString kCatalog = QStringLiteral("barcodeCatalog");

// Reads an optional string field with recordread, passing the document path as the location, then
// trims it.
std::optional<QString> trimmedOrNone(const MapValue& m, const QString& key, const QString& where) {
  const auto v = recordread::optString(m, key, where);
  return v ? std::optional<QString>(v->trimmed()) : std::nullopt;
}

}  // namespace

bool isLookupBarcode(const QString& barcode) {
  if (!isValidSegment(barcode)) return false;
  // Besides the path rules, any control, format, line separator or paragraph separator character
  // refuses the code.
  return std::none_of(barcode.begin(), barcode.end(), [](QChar c) {
    const QChar::Category cat = c.category();
    return cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line ||
           cat == QChar::Separator_Paragraph;
  });
}

std::optional<BarcodeCatalogEntry> BarcodeCatalogRepository::lookup(const QString& barcode) const {
  if (!isLookupBarcode(barcode)) return std::nullopt;
  try {
    const DocumentSnapshot snap = db_->collection(kCatalog).doc(barcode).get();
    if (!snap.exists()) return std::nullopt;
    const MapValue& m = snap.data();
    // An entry written before the bounds held is offered bounded too.
    const auto plain = [](const std::optional<QString>& v) {
      return v ? std::optional<QString>(plainSingleLine(*v, kMaxOutsideNameLength)) : std::nullopt;
    };
    const auto name = plain(trimmedOrNone(m, QStringLiteral("name"), snap.path()));
    // A missing or blank name makes the whole entry a miss, even when a unit or category is
    // present.
    if (!name || name->isEmpty()) return std::nullopt;
    return BarcodeCatalogEntry{*name, plain(trimmedOrNone(m, QStringLiteral("unit"), snap.path())),
                               plain(trimmedOrNone(m, QStringLiteral("category"), snap.path()))};
  } catch (...) {
    return std::nullopt;
  }
}

void BarcodeCatalogRepository::contribute(const QString& barcode, const QString& name, const QString& source,
                                          const std::optional<QString>& category,
                                          const std::optional<QString>& imageUrl, bool overwrite,
                                          const std::optional<QString>& unit) const {
  if (!isLookupBarcode(barcode)) return;
  try {
    const DocumentReference ref = db_->collection(kCatalog).doc(barcode);
    // Without overwrite, an existing document is read first and then left as it is.
    if (!overwrite && ref.get().exists()) return;
    // Shared with every shop: one plain, bounded line each, whoever contributes.
    const QString plainName = plainSingleLine(name, kMaxOutsideNameLength);
    // A name that is empty after cleaning writes nothing.
    if (plainName.isEmpty()) return;
    MapValue data{{"name", plainName}};
    const auto plain = [](const std::optional<QString>& v) {
      return v ? plainSingleLine(*v, kMaxOutsideNameLength) : QString();
    };
    if (const QString u = plain(unit); !u.isEmpty()) data.set(QStringLiteral("unit"), u);
    if (const QString c = plain(category); !c.isEmpty()) data.set(QStringLiteral("category"), c);
    if (imageUrl && !imageUrl->isEmpty()) data.set(QStringLiteral("imageUrl"), *imageUrl);
    data.set(QStringLiteral("source"), source);
    data.set(QStringLiteral("updatedAt"), FieldValue::serverTimestamp());
    // A merge leaves fields that are not sent untouched, so an entry keeps its earlier unit or
    // category when this contribution has none.
    ref.set(data, SetOptions::Merge());
  } catch (...) {
    // Dropped on purpose (see above).
  }
}

}  // namespace zentrova
