#include "platform/docstore/snapshot.h"

#include <atomic>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/docstore/codec.h"
#include "platform/docstore/error.h"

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

// A written document, its compact form and the shared pointer's count in one allocation: an
// allocator that asks for the form's bytes on top and tells the constructor where they are.
struct StoredDocument::Tail {
  std::size_t size = 0;
  char* at = nullptr;
};

namespace {

// Documents read from the file are carved out of 64 KB slabs, one per reading thread at a
// time: a load of 90,000 documents then costs a few hundred allocations instead of 90,000.
// A slab's documents share its count (each pointer to one is an alias of the slab), so a
// document carries neither a count nor a header of its own. The slab, and every document in
// it, goes when the last pointer to any of them does; the thread carving from it holds it too.
struct Slab {
  char* end = nullptr;  // where the documents made in it end
};
constexpr std::size_t kSlabBytes = std::size_t(64) * 1024;
constexpr std::size_t kLargestFromSlab = kSlabBytes / 8;
constexpr std::size_t kSlabStart = (sizeof(Slab) + 7) & ~std::size_t(7);
static_assert(alignof(StoredDocument) <= 8 && sizeof(StoredDocument) % 8 == 0);

// A document and its compact form, as laid out in a slab.
std::size_t slabBytes(std::size_t compactSize) { return (sizeof(StoredDocument) + compactSize + 7) & ~std::size_t(7); }

struct DropSlab {
  void operator()(Slab* slab) const {
    char* p = reinterpret_cast<char*>(slab) + kSlabStart;
    while (p < slab->end) {
      auto* doc = reinterpret_cast<StoredDocument*>(p);
      p += slabBytes(static_cast<std::size_t>(doc->compact().size()));
      doc->~StoredDocument();
    }
    slab->~Slab();
    ::operator delete(static_cast<void*>(slab));
  }
};

struct SlabCursor {
  std::shared_ptr<Slab> slab;
  char* at = nullptr;
  char* end = nullptr;
  // Room for `bytes` (a multiple of 8) in the current slab, or in a new one when it is full.
  char* room(std::size_t bytes) {
    if (!slab || static_cast<std::size_t>(end - at) < bytes) {
      char* raw = static_cast<char*>(::operator new(kSlabBytes));
      Slab* made = new (raw) Slab;
      made->end = raw + kSlabStart;
      slab.reset(made, DropSlab());  // frees the slab itself when it cannot be counted
      at = raw + kSlabStart;
      end = raw + kSlabBytes;
    }
    return at;
  }
  // The document just made at room(): the slab now covers it.
  void made(std::size_t bytes) {
    at += bytes;
    slab->end = at;
  }
};

thread_local SlabCursor slabCursor;

// The tail of the document being made on this thread. The allocator holds no state of its
// own: the shared pointer keeps a copy of it in every document, and a pointer there cost
// eight bytes a document.
thread_local StoredDocument::Tail* makingTail = nullptr;

template <typename T>
struct WithTail {
  using value_type = T;
  WithTail() = default;
  template <typename U>
  WithTail(const WithTail<U>&) {}
  T* allocate(std::size_t n) {
    StoredDocument::Tail* tail = std::exchange(makingTail, nullptr);
    char* p = static_cast<char*>(::operator new(n * sizeof(T) + tail->size));
    tail->at = p + n * sizeof(T);
    return reinterpret_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { ::operator delete(static_cast<void*>(p)); }
  template <typename U>
  bool operator==(const WithTail<U>&) const { return true; }
};
static_assert(std::is_empty_v<WithTail<StoredDocument>>);

// The documents of a load arrive collection by collection: each thread shares the path of the
// last collection it made a document for, so a collection's documents hold one copy of it.
void releaseParent(const StoredDocument::SharedParent* p) {
  if (p->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p;
}

struct LastParent {
  const StoredDocument::SharedParent* shared = nullptr;
  ~LastParent() {
    if (shared) releaseParent(shared);
  }
};
thread_local LastParent lastParent;

const StoredDocument::SharedParent* shareParent(const QString& path) {
  const StoredDocument::SharedParent* p = lastParent.shared;
  if (!p || p->path != path) {
    p = new StoredDocument::SharedParent{{2}, path};  // this thread's and the document's
    if (lastParent.shared) releaseParent(lastParent.shared);
    lastParent.shared = p;
    return p;
  }
  p->refs.fetch_add(1, std::memory_order_relaxed);
  return p;
}

}  // namespace

StoredDocument::StoredDocument(const SharedParent* parentPath, QString documentId, std::uint64_t documentVersion,
                               bool doesExist, std::string_view compact, const Tail* tail, const MapValue* decoded) noexcept
    : id(std::move(documentId)), version(documentVersion), exists(doesExist), parent_(parentPath),
      idHash_(hashId(id)), decoded_(decoded) {
  if (tail && !compact.empty()) {
    // The allocator put the form's room right after this object: compactData() finds it there.
    if (tail->at != reinterpret_cast<const char*>(this + 1)) std::abort();
    std::memcpy(tail->at, compact.data(), compact.size());
    size_ = static_cast<std::uint32_t>(compact.size());
  }
}

StoredDocumentPtr StoredDocument::make(const QString& parentPath, QString documentId, std::uint64_t documentVersion,
                                       std::string_view compact, const MapValue* decoded, bool fromSlab) {
  if (compact.size() > UINT32_MAX)
    throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Kayıt çok büyük"));
  const SharedParent* parent = shareParent(parentPath);
  // Loads make documents by the thousand; a write's document goes on its own.
  const std::size_t bytes = slabBytes(compact.size());
  if (fromSlab && bytes <= kLargestFromSlab) {
    char* at = nullptr;
    try {
      at = slabCursor.room(bytes);
    } catch (...) {
      releaseParent(parent);
      throw;
    }
    const Tail tail{compact.size(), at + sizeof(StoredDocument)};
    auto* doc = new (at) StoredDocument(parent, std::move(documentId), documentVersion, true, compact, &tail, decoded);
    slabCursor.made(bytes);
    return StoredDocumentPtr(slabCursor.slab, doc);
  }
  Tail tail{compact.size(), nullptr};
  makingTail = &tail;
  try {
    return std::allocate_shared<const StoredDocument>(WithTail<StoredDocument>(), parent, std::move(documentId),
                                                      documentVersion, true, compact, &tail, decoded);
  } catch (...) {
    releaseParent(parent);
    throw;
  }
}

StoredDocumentPtr StoredDocument::missing(const QString& parentPath, QString documentId, std::uint64_t documentVersion) {
  const SharedParent* parent = shareParent(parentPath);
  try {
    return std::make_shared<const StoredDocument>(parent, std::move(documentId), documentVersion, false,
                                                  std::string_view(), nullptr, nullptr);
  } catch (...) {
    releaseParent(parent);
    throw;
  }
}

StoredDocumentPtr StoredDocument::fromStored(const QString& parentPath, QString documentId, const char* bytes,
                                             std::size_t size, std::uint64_t documentVersion) {
  return make(parentPath, std::move(documentId), documentVersion, compactFromStoredInPlace(bytes, size), nullptr, true);
}

StoredDocumentPtr StoredDocument::writtenStored(const QString& parentPath, QString documentId, const char* bytes,
                                                std::size_t size, std::uint64_t documentVersion) {
  return make(parentPath, std::move(documentId), documentVersion, compactFromStoredInPlace(bytes, size), nullptr, false);
}

StoredDocumentPtr StoredDocument::written(const QString& parentPath, QString documentId, MapValue fields,
                                          std::uint64_t documentVersion) {
  fields.shareKeysDeep();
  const QByteArray compact = compactEncode(fields);
  auto* decoded = new MapValue(std::move(fields));
  try {
    return make(parentPath, std::move(documentId), documentVersion,
                std::string_view(compact.constData(), static_cast<std::size_t>(compact.size())), decoded, false);
  } catch (...) {
    delete decoded;
    throw;
  }
}

StoredDocument::~StoredDocument() {
  delete decoded_.load(std::memory_order_acquire);
  releaseParent(parent_);
}

const MapValue& StoredDocument::data() const {
  static const MapValue empty;
  if (!exists) return empty;
  if (const MapValue* d = decoded_.load(std::memory_order_acquire)) return *d;
  // Two readers may decode at once; the first to publish wins, the other's copy goes.
  auto* made = new MapValue(compactDecode(compact()));
  const MapValue* expected = nullptr;
  if (decoded_.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
  delete made;
  return *expected;
}

MapValue StoredDocument::copyData() const {
  if (!exists) return {};
  if (const MapValue* d = decoded_.load(std::memory_order_acquire)) return *d;
  return compactDecode(compact());
}

bool StoredDocument::field(const FieldPath& f, Value& out) const {
  if (!exists) return false;
  if (const MapValue* d = decoded_.load(std::memory_order_acquire)) {
    const Value* v = lookupField(*d, f);
    if (v) out = *v;
    return v != nullptr;
  }
  const auto& segs = f.segments();
  if (segs.size() == 1) return compactField(compact(), segs[0], out);
  const MapValue m = compactDecode(compact());
  const Value* v = lookupField(m, f);
  if (v) out = *v;
  return v != nullptr;
}

namespace {

struct ReleaseAhead {
  void operator()(const std::vector<DocumentSnapshot>* result) const {
    auto* docs = const_cast<std::vector<DocumentSnapshot>*>(result);  // the last owner
    const std::size_t n = docs->size();
    // The documents lie all over the heap, in another order than the result's: ask for each
    // one's count (in front of a document of its own; a slab's documents share one) and its
    // id's a few steps before they are let go.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n)
        if (const char* d = reinterpret_cast<const char*>((*docs)[i + kAhead].stored().get())) {
          __builtin_prefetch(d - 16, 1);  // the counts of a document of its own
          __builtin_prefetch(d + 40, 1);  // the rest of the document's own fields
        }
      if (i + kAhead / 2 < n)
        if (const StoredDocument* d = (*docs)[i + kAhead / 2].stored().get(); d && d->id.data_ptr().isMutable())
          __builtin_prefetch(reinterpret_cast<const char*>(d->id.constData()) - 16, 1);  // an id not in the table
      (*docs)[i] = DocumentSnapshot();
    }
    delete docs;
  }
};

}  // namespace

std::shared_ptr<const std::vector<DocumentSnapshot>> shareResult(std::vector<DocumentSnapshot> docs) {
  if (docs.size() < 1024) return std::make_shared<const std::vector<DocumentSnapshot>>(std::move(docs));
  return std::shared_ptr<const std::vector<DocumentSnapshot>>(new std::vector<DocumentSnapshot>(std::move(docs)),
                                                              ReleaseAhead());
}

const MapValue& DocumentSnapshot::data() const {
  static const MapValue empty;
  return exists() ? doc_->data() : empty;
}

MapValue DocumentSnapshot::copyData() const { return exists() ? doc_->copyData() : MapValue(); }

CompactMap DocumentSnapshot::fields() const { return exists() ? CompactMap(doc_->compact()) : CompactMap(); }

const QString& DocumentSnapshot::id() const {
  static const QString empty;
  return doc_ ? doc_->id : empty;
}

QString DocumentSnapshot::path() const { return doc_ ? doc_->path() : QString(); }

const QString& DocumentSnapshot::parentPath() const {
  static const QString empty;
  return doc_ ? doc_->parent() : empty;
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
