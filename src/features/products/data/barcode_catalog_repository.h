#pragma once

#include <QString>
#include <optional>

#include "platform/docstore/docstore.h"

namespace zentrova {

// What the shared catalogue knows of a barcode.
struct BarcodeCatalogEntry {
  QString name;  // never empty
  std::optional<QString> unit;
  std::optional<QString> category;
  friend bool operator==(const BarcodeCatalogEntry&, const BarcodeCatalogEntry&) = default;
};

// Whether a scanned or typed code may be looked up at all: it becomes a document id and a URL
// path segment, so a code the store's path rules refuse, or one holding control characters,
// is a miss without any read, write or request.
bool isLookupBarcode(const QString& barcode);

// The barcode catalogue shared by every business: barcodeCatalog/{barcode}, a root collection.
// Whatever name one shop gave a barcode is offered to the others. Never fails.
class BarcodeCatalogRepository {
 public:
  explicit BarcodeCatalogRepository(docstore::Database& db) : db_(&db) {}

  // The entry of `barcode`; none when there is none, its name is blank, or anything fails.
  std::optional<BarcodeCatalogEntry> lookup(const QString& barcode) const;
  // Merges the name (and the unit, category and picture address when given and not empty)
  // with `source` and the server time. Without `overwrite` an existing entry is left alone.
  // Failures are dropped: a lost contribution only loses a suggestion for other shops.
  void contribute(const QString& barcode, const QString& name, const QString& source,
                  const std::optional<QString>& category = std::nullopt,
                  const std::optional<QString>& imageUrl = std::nullopt, bool overwrite = false,
                  const std::optional<QString>& unit = std::nullopt) const;

 private:
  docstore::Database* db_;
};

}  // namespace zentrova
