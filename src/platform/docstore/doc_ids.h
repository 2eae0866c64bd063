#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zentrova::docstore {

// The ids of documents, kept once each for the whole process: a loaded document's id is a
// QString over its entry (no heap of its own, copied without a reference count), and a
// record keeps an 8-byte DocId instead of a QString. Entries are never freed, so the ids of
// documents deleted during a session stay until it ends; a re-read of the same documents adds
// nothing. Safe from any thread.
//
// An entry is its length (one UTF-16 unit, two past 32,767) and its characters, unterminated,
// in chunks that never move. Nothing may write through an id's characters: a QString over an
// entry detaches before any write (and before utf16()), as Qt does for raw data.
namespace doc_ids {

// The id in the table, added when missing.
QString intern(QStringView id);
QString internUtf8(std::string_view utf8);
// `id` itself when it already is a text of the table (no lookup), else as intern(QStringView).
QString intern(const QString& id);

// The entry's characters: what a DocId keeps; null for an empty id.
const char16_t* entryOf(QStringView id);
const char16_t* entryOf(const QString& id);

// Whether `text` (with `size` units) starts an entry of the table; never reads outside it.
bool isEntry(const char16_t* text, qsizetype size) noexcept;

// The entry's length, kept just before its characters.
inline qsizetype lengthOf(const char16_t* entry) noexcept {
  if (!entry) return 0;
  const std::uint32_t last = entry[-1];
  return last < 0x8000 ? qsizetype(last) : qsizetype((last & 0x7FFF) << 16 | std::uint32_t(entry[-2]));
}

// For tests and traces: the number of ids kept and the bytes the table holds.
struct Usage {
  std::size_t ids = 0;
  std::size_t bytes = 0;
};
Usage usage();

}  // namespace doc_ids

// A document's id in 8 bytes: a pointer to its entry in the id table, so two ids are equal
// exactly when their pointers are. Made from a QString, it adds the text to the table when it
// is not there yet; read as a QString, it costs nothing. The empty id is the null pointer.
class DocId {
 public:
  DocId() noexcept = default;
  DocId(const QString& id) : e_(doc_ids::entryOf(id)) {}  // NOLINT: records take ids as QStrings
  DocId(QStringView id) : e_(doc_ids::entryOf(id)) {}     // NOLINT
  DocId(const char16_t* id) : DocId(QStringView(id)) {}   // NOLINT: literals in tests
  DocId(const char* utf8) : DocId(QString::fromUtf8(utf8)) {}  // NOLINT

  QString toString() const { return e_ ? QString::fromRawData(reinterpret_cast<const QChar*>(e_), size()) : QString(); }
  operator QString() const { return toString(); }  // NOLINT: readers take ids as QStrings
  QStringView view() const noexcept { return {e_, size()}; }
  const QChar* constData() const noexcept { return reinterpret_cast<const QChar*>(e_); }
  qsizetype size() const noexcept { return doc_ids::lengthOf(e_); }
  bool isEmpty() const noexcept { return e_ == nullptr; }

  friend bool operator==(DocId a, DocId b) noexcept { return a.e_ == b.e_; }
  friend bool operator==(DocId a, const QString& b) noexcept { return a.view() == QStringView(b); }
  friend bool operator==(DocId a, QStringView b) noexcept { return a.view() == b; }
  friend bool operator==(DocId a, QLatin1StringView b) noexcept { return a.view() == b; }
  friend bool operator==(DocId a, const char16_t* b) noexcept { return a.view() == QStringView(b); }
  friend bool operator==(DocId a, const char* b) { return a.view() == QString::fromUtf8(b); }
  // By text, as QString orders.
  friend std::strong_ordering operator<=>(DocId a, DocId b) noexcept {
    if (a.e_ == b.e_) return std::strong_ordering::equal;
    const int c = a.view().compare(b.view());
    return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
  }

  // By address: equal ids share one.
  friend std::size_t qHash(DocId id, std::size_t seed = 0) noexcept {
    return ::qHash(reinterpret_cast<quintptr>(id.e_), seed);
  }

 private:
  const char16_t* e_ = nullptr;
};

static_assert(sizeof(DocId) == 8);

}  // namespace zentrova::docstore
