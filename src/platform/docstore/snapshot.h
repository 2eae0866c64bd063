#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/docstore/codec.h"
#include "platform/docstore/path.h"
#include "platform/docstore/value.h"

namespace zentrova::docstore {

// One stored version of a document. Immutable and shared: a snapshot or a query result
// copies one pointer per document, never the fields. The fields are kept in the compact form
// (codec.h), in the same allocation as the document and its reference count, and decoded
// when first read as a map; queries read single fields without that.
class StoredDocument;
using StoredDocumentPtr = std::shared_ptr<const StoredDocument>;

class StoredDocument {
 public:
  // A document known to be missing.
  static StoredDocumentPtr missing(const QString& parentPath, QString documentId, std::uint64_t documentVersion = 0);
  // A document read from the file, from its stored form; throws data-loss when damaged.
  static StoredDocumentPtr fromStored(const QString& parentPath, QString documentId, const char* bytes, std::size_t size,
                                      std::uint64_t documentVersion);
  // A document just written.
  static StoredDocumentPtr written(const QString& parentPath, QString documentId, MapValue fields,
                                   std::uint64_t documentVersion);
  // A document just written, from the stored form the file got (read as a load reads it).
  static StoredDocumentPtr writtenStored(const QString& parentPath, QString documentId, const char* bytes,
                                         std::size_t size, std::uint64_t documentVersion);
  ~StoredDocument();
  StoredDocument(const StoredDocument&) = delete;
  StoredDocument& operator=(const StoredDocument&) = delete;

  const QString id;
  const std::uint64_t version : 63;  // changes with every write; 0 for a document never seen
  const bool exists : 1;

  // The collection's path: one copy shared by the documents of a collection made together.
  const QString& parent() const { return parent_->path; }
  // Whether `other` is in the same collection, mostly without comparing the paths.
  bool sameParent(const StoredDocument& other) const {
    return parent_ == other.parent_ || parent_->path == other.parent_->path;
  }

  // The id's hash, made with the document (a load makes it on the decoding threads).
  std::uint32_t idHash() const { return idHash_; }
  static std::uint32_t hashId(const QString& id) { return static_cast<std::uint32_t>(qHash(id)); }

  QString path() const { return parent() + u'/' + id; }
  // The fields, decoded on first use and kept; empty when the document does not exist.
  const MapValue& data() const;
  // The fields as a map of its own, leaving nothing behind in the document.
  MapValue copyData() const;
  // The value at `field` into `out`, decoding no more than it must; false when missing.
  bool field(const FieldPath& field, Value& out) const;
  // Where the compact form lives (for prefetching): right after this object, in its
  // allocation, so its address is not stored.
  const char* compactData() const { return reinterpret_cast<const char*>(this + 1); }
  // The compact form itself; empty when the document does not exist.
  QByteArrayView compact() const { return {compactData(), static_cast<qsizetype>(size_)}; }

  // A collection path shared by documents (a document holds a pointer, not a QString).
  struct SharedParent {
    mutable std::atomic<std::uint32_t> refs{1};
    const QString path;
  };
  // Only for the factories above (std::allocate_shared needs them public).
  struct Tail;
  StoredDocument(const SharedParent* parentPath, QString documentId, std::uint64_t documentVersion, bool exists,
                 std::string_view compact, const Tail* tail, const MapValue* decoded) noexcept;

 private:
  static StoredDocumentPtr make(const QString& parentPath, QString documentId, std::uint64_t documentVersion,
                                std::string_view compact, const MapValue* decoded, bool fromSlab);

  const SharedParent* parent_;  // holds a count of it
  std::uint32_t size_ = 0;      // a stored value is at most 1 GB
  std::uint32_t idHash_ = 0;
  mutable std::atomic<const MapValue*> decoded_{nullptr};
};
// The field at `path` inside `data`, or nullptr when any step is missing.
const Value* lookupField(const MapValue& data, const FieldPath& path);

// An immutable read of one document; cheap to copy (its data is shared).
class DocumentSnapshot {
 public:
  DocumentSnapshot() = default;
  explicit DocumentSnapshot(StoredDocumentPtr doc) : doc_(std::move(doc)) {}

  bool exists() const { return doc_ && doc_->exists; }
  const QString& id() const;
  QString path() const;
  // The path of the collection the document is in.
  const QString& parentPath() const;
  // Empty map when the document does not exist.
  const MapValue& data() const;
  // The fields as a map of its own: decoded for this call when nothing has decoded them yet,
  // so a reader that takes each document once (a record list) leaves nothing behind in the
  // store's cache.
  MapValue copyData() const;
  // The fields read in place from the compact form, decoding nothing: for a reader that
  // takes a few fields of each of many documents. Valid while this snapshot is.
  CompactMap fields() const;
  // Changes each time the document is written; 0 for a document never seen.
  std::uint64_t version() const { return doc_ ? doc_->version : 0; }
  const StoredDocumentPtr& stored() const { return doc_; }

  const Value* get(const FieldPath& field) const { return exists() ? lookupField(doc_->data(), field) : nullptr; }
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
  StoredDocumentPtr doc_;
};

// A query's documents, shared: a large result is let go with the documents ahead fetched
// into the cache, as dropping the last result of a closed store frees every document in it.
std::shared_ptr<const std::vector<DocumentSnapshot>> shareResult(std::vector<DocumentSnapshot> docs);

// The result of a query: documents in query order, shared and immutable.
class QuerySnapshot {
 public:
  // Walks the documents in query order, fetching the ones a few steps ahead into the cache:
  // a result's documents lie all over the heap, in another order than the result's.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = DocumentSnapshot;
    using difference_type = std::ptrdiff_t;
    using pointer = const DocumentSnapshot*;
    using reference = const DocumentSnapshot&;

    const_iterator() = default;
    const_iterator(const DocumentSnapshot* at, const DocumentSnapshot* end) : p_(at), end_(end) {}
    reference operator*() const { return *p_; }
    pointer operator->() const { return p_; }
    reference operator[](difference_type n) const { return p_[n]; }
    const_iterator& operator++() {
      ++p_;
      constexpr difference_type kFar = 16, kNear = 8;
      const difference_type left = end_ - p_;
      // Written out here: GCC drops the prefetches of a helper that does nothing else.
      if (left > kFar)
        if (const char* d = reinterpret_cast<const char*>(p_[kFar].stored().get())) {
          // The document's own fields span two lines; its compact form follows them.
          __builtin_prefetch(d);
          __builtin_prefetch(d + 64);
        }
      if (left > kNear)
        if (const StoredDocument* d = p_[kNear].stored().get())
          if (const char* c = d->compactData())
            for (qsizetype at = 0; at < d->compact().size() && at < 256; at += 64) __builtin_prefetch(c + at);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--() {
      --p_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --p_;
      return old;
    }
    const_iterator& operator+=(difference_type n) {
      p_ += n;
      return *this;
    }
    const_iterator& operator-=(difference_type n) {
      p_ -= n;
      return *this;
    }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.p_ - b.p_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.p_ == b.p_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.p_ <=> b.p_; }

   private:
    const DocumentSnapshot* p_ = nullptr;
    const DocumentSnapshot* end_ = nullptr;
  };

  QuerySnapshot() : docs_(std::make_shared<const std::vector<DocumentSnapshot>>()) {}
  explicit QuerySnapshot(std::shared_ptr<const std::vector<DocumentSnapshot>> docs) : docs_(std::move(docs)) {}

  const std::vector<DocumentSnapshot>& docs() const { return *docs_; }
  std::size_t size() const { return docs_->size(); }
  bool empty() const { return docs_->empty(); }
  const_iterator begin() const { return {docs_->data(), docs_->data() + docs_->size()}; }
  const_iterator end() const { return {docs_->data() + docs_->size(), docs_->data() + docs_->size()}; }
  const DocumentSnapshot& operator[](std::size_t i) const { return (*docs_)[i]; }

 private:
  std::shared_ptr<const std::vector<DocumentSnapshot>> docs_;
};

}  // namespace zentrova::docstore
