#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/docstore/path.h"
#include "platform/docstore/value.h"

namespace zentrova::docstore {

using DocData = std::shared_ptr<const MapValue>;

// The field at `path` inside `data`, or nullptr when any step is missing.
const Value* lookupField(const MapValue& data, const FieldPath& path);

// An immutable read of one document; cheap to copy (its data is shared).
class DocumentSnapshot {
 public:
  DocumentSnapshot() = default;
  DocumentSnapshot(QString path, QString id, DocData data, std::uint64_t version)
      : path_(std::move(path)), id_(std::move(id)), data_(std::move(data)), version_(version) {}

  bool exists() const { return data_ != nullptr; }
  const QString& id() const { return id_; }
  const QString& path() const { return path_; }
  // Empty map when the document does not exist.
  const MapValue& data() const;
  const DocData& sharedData() const { return data_; }
  // Changes each time the document is written; 0 for a document never seen.
  std::uint64_t version() const { return version_; }

  const Value* get(const FieldPath& field) const { return data_ ? lookupField(*data_, field) : nullptr; }
  bool contains(const FieldPath& field) const { return get(field) != nullptr; }
  // The value at `field`, null when missing.
  Value value(const FieldPath& field) const;

  // Typed getters: a missing field or one of another type gives the fallback.
  QString getString(const FieldPath& field, const QString& fallback = {}) const;
  double getDouble(const FieldPath& field, double fallback = 0.0) const;  // ints widen
  std::int64_t getInt(const FieldPath& field, std::int64_t fallback = 0) const;
  bool getBool(const FieldPath& field, bool fallback = false) const;
  std::optional<Timestamp> getTimestamp(const FieldPath& field) const;
  QDateTime getDateTime(const FieldPath& field) const;  // invalid when missing
  QStringList getStringList(const FieldPath& field) const;
  const ArrayValue& getArray(const FieldPath& field) const;
  const MapValue& getMap(const FieldPath& field) const;

 private:
  QString path_;
  QString id_;
  DocData data_;
  std::uint64_t version_ = 0;
};

// The result of a query: documents in query order, shared and immutable.
class QuerySnapshot {
 public:
  QuerySnapshot() : docs_(std::make_shared<const std::vector<DocumentSnapshot>>()) {}
  explicit QuerySnapshot(std::shared_ptr<const std::vector<DocumentSnapshot>> docs) : docs_(std::move(docs)) {}

  const std::vector<DocumentSnapshot>& docs() const { return *docs_; }
  std::size_t size() const { return docs_->size(); }
  bool empty() const { return docs_->empty(); }
  auto begin() const { return docs_->begin(); }
  auto end() const { return docs_->end(); }
  const DocumentSnapshot& operator[](std::size_t i) const { return (*docs_)[i]; }

 private:
  std::shared_ptr<const std::vector<DocumentSnapshot>> docs_;
};

}  // namespace zentrova::docstore
