#include "platform/docstore/codec.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/docstore/error.h"

namespace zentrova::docstore {

namespace {

constexpr char kFormatVersion = 1;

enum Tag : unsigned char {
  TNull = 0, TFalse, TTrue, TInt, TDouble, TTimestamp, TString, TBytes, TArray, TMap,
  // Only in the compact form: a short text by its number in the process's table. The tag
  // carries the text's length in UTF-16 (TText + length, at most 24), so reading the text
  // touches no table entry.
  TText,
};
constexpr unsigned char kLastText = TText + 24;
// Only in the compact form: a longer text (25-96 bytes) by its number in the process's table
// of them.
constexpr unsigned char TLongText = kLastText + 1;
// Only in the compact form: numbers in fewer than their stored 8 bytes. Amounts, prices and
// quantities are mostly whole or in cents, and a history holds millions of them.
// An integer as a zigzag varint.
constexpr unsigned char TSmallInt = TLongText + 1;
// A double that is exactly k / 100 for a whole k (k as a zigzag varint): reading it divides
// again, which gives back the very same bits.
constexpr unsigned char TCents = TLongText + 2;
// Beyond this a zigzag varint takes 8 bytes or more: the fixed form is no longer.
constexpr std::uint64_t kShortZigzag = std::uint64_t(1) << 49;

std::uint64_t zigzag(std::int64_t v) { return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63); }
std::int64_t unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// The whole k with k / 100 == d to the bit, when there is one a short varint holds.
std::optional<std::int64_t> centsOf(double d) {
  if (!std::isfinite(d)) return std::nullopt;
  const double scaled = d * 100.0;
  if (!(std::fabs(scaled) < 0x1p48)) return std::nullopt;
  const auto k = static_cast<std::int64_t>(std::llround(scaled));
  const double back = static_cast<double>(k) / 100.0;
  if (std::bit_cast<std::uint64_t>(back) != std::bit_cast<std::uint64_t>(d)) return std::nullopt;  // -0.0 too
  return k;
}

bool isText(unsigned char tag) { return tag >= TText && tag <= kLastText; }

void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// A tag and its 8 little-endian bytes.
void putTagged(std::string& out, unsigned char tag, std::uint64_t v) {
  char b[9];
  b[0] = static_cast<char>(tag);
  for (int i = 0; i < 8; ++i) b[i + 1] = static_cast<char>((v >> (8 * i)) & 0xFF);
  out.append(b, 9);
}

void putString(std::string& out, const QString& s) {
  // Keys and most values are ASCII: those are copied across without a converted copy.
  const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n && p[i] < 0x80) ++i;
  if (i == n) {
    putVarint(out, static_cast<std::uint64_t>(n));
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    char* d = out.data() + at;
    for (qsizetype k = 0; k < n; ++k) d[k] = static_cast<char>(p[k]);
    return;
  }
  // The rest is converted straight into the buffer; a lone surrogate goes the library's way.
  std::size_t bytes = static_cast<std::size_t>(i);
  for (qsizetype k = i; k < n; ++k) {
    const char16_t c = p[k];
    if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else if (c < 0xD800 || c > 0xDFFF) {
      bytes += 3;
    } else if (c <= 0xDBFF && k + 1 < n && p[k + 1] >= 0xDC00 && p[k + 1] <= 0xDFFF) {
      bytes += 4;
      ++k;
    } else {
      const QByteArray u = s.toUtf8();
      putVarint(out, static_cast<std::uint64_t>(u.size()));
      out.append(u.constData(), static_cast<std::size_t>(u.size()));
      return;
    }
  }
  putVarint(out, bytes);
  const std::size_t at = out.size();
  out.resize(at + bytes);
  auto* d = reinterpret_cast<unsigned char*>(out.data() + at);
  for (qsizetype k = 0; k < n; ++k) {
    const char32_t c = p[k];
    if (c < 0x80) {
      *d++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      *d++ = static_cast<unsigned char>(0xC0 | (c >> 6));
      *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0xD800 || c > 0xDFFF) {
      *d++ = static_cast<unsigned char>(0xE0 | (c >> 12));
      *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[++k]) - 0xDC00);
      *d++ = static_cast<unsigned char>(0xF0 | (u >> 18));
      *d++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
      *d++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
      *d++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
    }
  }
}

void putValue(std::string& out, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: out.push_back(char(TNull)); break;
    case Value::Type::Boolean: out.push_back(char(v.toBool() ? TTrue : TFalse)); break;
    case Value::Type::Integer: putTagged(out, TInt, static_cast<std::uint64_t>(v.toInteger())); break;
    case Value::Type::Double: putTagged(out, TDouble, std::bit_cast<std::uint64_t>(v.toDouble())); break;
    case Value::Type::Timestamp: putTagged(out, TTimestamp, static_cast<std::uint64_t>(v.toTimestamp().micros)); break;
    case Value::Type::String:
      out.push_back(char(TString));
      putString(out, v.stringRef());
      break;
    case Value::Type::Bytes: {
      out.push_back(char(TBytes));
      const QByteArray b = v.toBytes();
      putVarint(out, static_cast<std::uint64_t>(b.size()));
      out.append(b.constData(), static_cast<std::size_t>(b.size()));
      break;
    }
    case Value::Type::Array:
      out.push_back(char(TArray));
      putVarint(out, v.toArray().size());
      for (const auto& e : v.toArray()) putValue(out, e);
      break;
    case Value::Type::Map:
      out.push_back(char(TMap));
      putVarint(out, v.toMap().size());
      for (const auto& [k, e] : v.toMap()) {
        putString(out, k);
        putValue(out, e);
      }
      break;
    case Value::Type::Sentinel:
      throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Özel değer saklanamaz"));
  }
}

struct Reader {
  const unsigned char* p;
  const unsigned char* end;
  int depth = 0;

  [[noreturn]] static void corrupt() {
    throw DatabaseException(ErrorCode::DataLoss, QStringLiteral("Kayıt verisi bozuk"));
  }
  unsigned char byte() {
    if (p >= end) corrupt();
    return *p++;
  }
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const unsigned char b = byte();
      v |= std::uint64_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    corrupt();
  }
  std::uint64_t fixed() {
    if (end - p < 8) corrupt();
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    p += 8;
    return v;
  }
  std::string_view bytes() {
    const std::uint64_t n = varint();
    if (n > std::uint64_t(end - p)) corrupt();
    std::string_view s(reinterpret_cast<const char*>(p), n);
    p += n;
    return s;
  }
};

// A field name is UTF-8, as the server checks: read leniently, two names of other bytes would
// read alike. Checked where a name is first met; the tables of names met before hold no other.
void checkName(std::string_view s) {
  if (!QByteArrayView(s.data(), static_cast<qsizetype>(s.size())).isValidUtf8()) Reader::corrupt();
}

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TextTable = std::unordered_map<std::string, QString, TextHash, std::equal_to<>>;

// One table of field names for the whole process, so a name found by one thread matches
// another's by pointer (records mapped on several threads find their fields that way). Split
// in parts with a lock each; every thread keeps the names it met in front of it.
class SharedTexts {
 public:
  SharedTexts(std::size_t capacity) : capacity_(capacity) {}

  QString get(std::string_view s, std::size_t hash) {
    Part& part = parts_[hash % kParts];
    std::lock_guard<std::mutex> lock(part.mutex);
    if (auto it = part.table.find(s); it != part.table.end()) return it->second;
    checkName(s);
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    if (count_.load(std::memory_order_relaxed) < capacity_) {
      count_.fetch_add(1, std::memory_order_relaxed);
      part.table.emplace(std::string(s), q);
    }
    return q;
  }

 private:
  static constexpr std::size_t kParts = 64;
  struct Part {
    std::mutex mutex;
    TextTable table;
  };
  const std::size_t capacity_;
  std::atomic<std::size_t> count_{0};
  Part parts_[kParts];
};

SharedTexts& sharedKeys() {
  static auto* texts = new SharedTexts(4096);  // outlives every document
  return *texts;
}

// Field names repeat across every document: share one QString per name. Each thread keeps
// the names it met in front of the shared table.
struct KeyInterner {
  TextTable keys;
  QString get(std::string_view s) {
    auto it = keys.find(s);
    if (it != keys.end()) return it->second;
    QString q = sharedKeys().get(s, TextHash{}(s));
    if (keys.size() < 4096) keys.emplace(std::string(s), q);
    return q;
  }
};

thread_local KeyInterner interner;

// Short texts repeat across thousands of documents (business ids, types, units, names): the
// process keeps one copy of each, never freed, and the compact form names it by number. A text
// read from it is a QString over that copy, which copies without a reference count, so the
// threads that map records never bounce a shared count between their caches. A text gets its
// copy on its second sighting in a document: most short texts are seen once (a phone, a sale's
// number, a barcode) and cost less kept in their document. Longer texts are mostly unique and
// stay inline, as do texts met once the table is full.
class ShortTexts {
 public:
  static constexpr std::size_t kMaxLength = 24;
  // An entry: what a lookup by bytes compares, followed by the text's UTF-8 and then its
  // UTF-16, as long as they are (most texts are far shorter than the longest).
  struct Bytes {
    std::uint32_t hash = 0;
    std::uint8_t size = 0;
    std::uint8_t length = 0;  // in UTF-16 units
    const char* utf8() const { return reinterpret_cast<const char*>(this + 1); }
    const char16_t* utf16() const { return reinterpret_cast<const char16_t*>(utf8() + ((size + 1) & ~1)); }
    static std::size_t bytesFor(std::size_t size, std::size_t length) {
      return (sizeof(Bytes) + ((size + 1) & ~std::size_t(1)) + (length + 1) * sizeof(char16_t) + 3) & ~std::size_t(3);
    }
  };

  static ShortTexts& get() {
    static auto* texts = new ShortTexts;  // outlives every document
    return *texts;
  }

  const Bytes* bytes(std::uint64_t id) const {
    const Chunk* c = chunk(id);
    return c ? c->entries[id & (kChunk - 1)] : nullptr;
  }
  // The UTF-16 of the text numbered `id`, or null when there is none.
  const char16_t* utf16(std::uint64_t id) const {
    const Bytes* b = bytes(id);
    return b ? b->utf16() : nullptr;
  }

  // The number of `s` (at most kMaxLength bytes), or 0 when it has none. A sighting (a text of
  // a document being made) numbers a text met before; a first one only marks it as seen.
  // Lookups take no lock: a slot only ever goes from empty to a mark, and from empty or a mark
  // to a number.
  std::uint32_t find(std::string_view s, std::uint64_t h, bool sighting) {
    const std::uint32_t mark = kMark | static_cast<std::uint32_t>(h >> 33);
    for (std::size_t i = h & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
      std::uint32_t v = slots_[i].load(std::memory_order_acquire);
      if (v == 0) {
        if (!sighting || marked_.load(std::memory_order_relaxed) >= kMaxMarked) return 0;
        if (slots_[i].compare_exchange_strong(v, mark, std::memory_order_acq_rel)) {
          marked_.fetch_add(1, std::memory_order_relaxed);
          return 0;
        }
        // Another thread took the slot meanwhile (perhaps for this very text): `v` is what it put.
      }
      if (v == mark) return sighting ? number(s, h, i) : 0;
      if (!(v & kMark) && same(*bytes(v), h, s)) return v;
    }
  }

  static std::uint64_t hash(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ s.size();
    const char* p = s.data();
    for (std::size_t n = s.size(); n > 0;) {
      std::uint64_t w = 0;
      const std::size_t k = n < 8 ? n : 8;
      std::memcpy(&w, p, k);
      p += k;
      n -= k;
      h = (h ^ w) * 0xBF58476D1CE4E5B9ULL;
      h ^= h >> 29;
    }
    return h ^ (h >> 32);
  }

 private:
  static constexpr std::uint32_t kCapacity = 1 << 18;
  static constexpr std::size_t kSlots = std::size_t(kCapacity) * 2;
  // A slot holds a text's number, or a mark for a text seen once: this bit and 31 of its hash
  // (two texts of one mark make the second one numbered a sighting early, no more).
  static constexpr std::uint32_t kMark = std::uint32_t(1) << 31;
  // Marks stop there (a number only ever takes a mark's slot), so a chain always ends at an
  // empty slot and stays short.
  static constexpr std::size_t kMaxMarked = kSlots * 3 / 4;
  static_assert(kCapacity < kMark);

  // The number of `s` on its second sighting, its mark having been found at slot `i`.
  std::uint32_t number(std::string_view s, std::uint64_t h, std::size_t i) {
    const std::uint32_t mark = kMark | static_cast<std::uint32_t>(h >> 33);
    std::lock_guard<std::mutex> lock(mutex_);
    // Whatever was numbered meanwhile on this chain lies at `i` or after it.
    for (;; i = (i + 1) & (kSlots - 1)) {
      const std::uint32_t v = slots_[i].load(std::memory_order_relaxed);
      if (v == 0) return 0;  // the mark was another text's, numbered meanwhile: a first sighting after all
      if (v == mark) break;
      if (!(v & kMark) && same(*bytes(v), h, s)) return v;
    }
    const std::uint32_t id = count_.load(std::memory_order_relaxed);
    if (id >= kCapacity) return 0;
    Chunk* c = chunks_[id >> kChunkBits].load(std::memory_order_relaxed);
    if (!c) {
      c = new Chunk;
      chunks_[id >> kChunkBits].store(c, std::memory_order_release);
    }
    // Damaged UTF-8 turns into one replacement character per byte at most, so it fits.
    const QString decoded = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    const std::size_t need = Bytes::bytesFor(s.size(), static_cast<std::size_t>(decoded.size()));
    if (static_cast<std::size_t>(arenaEnd_ - arena_) < need) {
      arena_ = static_cast<char*>(::operator new(kArenaBytes));  // never freed, like every entry
      arenaEnd_ = arena_ + kArenaBytes;
    }
    auto* b = new (arena_) Bytes;
    arena_ += need;
    b->hash = static_cast<std::uint32_t>(h);
    b->size = static_cast<std::uint8_t>(s.size());
    b->length = static_cast<std::uint8_t>(decoded.size());
    char* at = const_cast<char*>(b->utf8());
    std::memcpy(at, s.data(), s.size());
    auto* utf16 = const_cast<char16_t*>(b->utf16());
    std::memcpy(utf16, decoded.constData(), static_cast<std::size_t>(decoded.size()) * sizeof(char16_t));
    utf16[decoded.size()] = 0;
    c->entries[id & (kChunk - 1)] = b;
    count_.store(id + 1, std::memory_order_release);
    slots_[i].store(id, std::memory_order_release);
    return id;
  }
  static constexpr unsigned kChunkBits = 12;
  static constexpr std::size_t kChunk = std::size_t(1) << kChunkBits;

  ShortTexts() : slots_(new std::atomic<std::uint32_t>[kSlots]) {
    for (std::size_t i = 0; i < kSlots; ++i) slots_[i].store(0, std::memory_order_relaxed);
    for (auto& c : chunks_) c.store(nullptr, std::memory_order_relaxed);
  }
  // Where each entry of a run of numbers lies. A text is made over its UTF-16 when read (no
  // QString per entry: the table holds 262,144).
  struct Chunk {
    const Bytes* entries[kChunk];
  };
  static constexpr std::size_t kArenaBytes = std::size_t(64) * 1024;

  const Chunk* chunk(std::uint64_t id) const {
    if (id == 0 || id >= count_.load(std::memory_order_acquire)) return nullptr;
    return chunks_[id >> kChunkBits].load(std::memory_order_acquire);
  }
  static bool same(const Bytes& b, std::uint64_t h, std::string_view s) {
    return b.hash == static_cast<std::uint32_t>(h) && b.size == s.size() && std::memcmp(b.utf8(), s.data(), s.size()) == 0;
  }

  std::unique_ptr<std::atomic<std::uint32_t>[]> slots_;
  std::atomic<Chunk*> chunks_[kCapacity / kChunk];
  std::atomic<std::uint32_t> count_{1};  // 0 means "not in the table"
  std::atomic<std::size_t> marked_{0};
  std::mutex mutex_;
  char* arena_ = nullptr;  // entries are carved from here, under the lock
  char* arenaEnd_ = nullptr;
};

static_assert(kLastText - TText == ShortTexts::kMaxLength);

// The text of a reference as a QString over the table's copy, without reading its entry.
QString textOfRef(std::uint64_t ref) {
  const char16_t* utf16 = ShortTexts::get().utf16(ref >> 5);
  const auto size = static_cast<qsizetype>(ref & 31);
  if (!utf16 || size > qsizetype(ShortTexts::kMaxLength)) Reader::corrupt();
  return QString::fromRawData(reinterpret_cast<const QChar*>(utf16), size);
}

// The texts a thread met last, in front of the table: a load meets the same names, units and
// ids over and over, and the table is too large to stay in the cache.
struct RecentText {
  std::uint32_t ref = 0;  // none
  std::uint8_t size = 0;
  char bytes[ShortTexts::kMaxLength];
};
constexpr std::size_t kRecentTexts = 4096;

// The reference of a short text in the table (its number << 5 | its UTF-16 length), or 0 for
// a text that stays inline. Only a sighting (a text of a document being made) numbers a text.
std::uint32_t shortTextRef(std::string_view s, bool sighting) {
  if (s.size() > ShortTexts::kMaxLength) return 0;
  const std::uint64_t h = ShortTexts::hash(s);
  thread_local std::unique_ptr<RecentText[]> recent;
  if (!recent) recent = std::make_unique<RecentText[]>(kRecentTexts);
  RecentText& r = recent[(h >> 24) & (kRecentTexts - 1)];
  if (r.ref != 0 && r.size == s.size() && std::memcmp(r.bytes, s.data(), s.size()) == 0) return r.ref;
  ShortTexts& table = ShortTexts::get();
  const std::uint32_t id = table.find(s, h, sighting);
  if (id == 0) return 0;
  const std::uint32_t ref = id << 5 | static_cast<std::uint32_t>(table.bytes(id)->length);
  r.ref = ref;
  r.size = static_cast<std::uint8_t>(s.size());
  std::memcpy(r.bytes, s.data(), s.size());
  return ref;
}

// Longer texts repeat as well (a product's name on each of its sale lines): each is numbered
// on first sight, process-wide, and the compact form names it by that number, so 450,000 lines
// hold one copy per product, read shared, instead of its bytes per line. Bounded (a text past
// the bound stays inline and is made afresh when read) and never freed, like the short texts.
class LongTexts {
 public:
  static constexpr std::size_t kMaxLength = 96;  // bytes; longer ones are notes, rarely repeated
  struct Entry {
    QByteArray utf8;
    QString text;
  };

  static LongTexts& get() {
    static LongTexts* table = new LongTexts;  // outlives every thread that reads
    return *table;
  }

  // The number of `s` (longer than a short text, at most kMaxLength bytes), made on its
  // second sighting; 0 before that, when it is not a sighting, or when the table is full.
  std::uint32_t find(std::string_view s, std::uint64_t h, bool sighting) {
    const QByteArray key = QByteArray::fromRawData(s.data(), static_cast<qsizetype>(s.size()));
    Shard& shard = shards_[h & (kShards - 1)];
    std::lock_guard<std::mutex> lock(shard.mutex);
    if (const auto it = shard.ids.constFind(key); it != shard.ids.cend()) return *it;
    if (!sighting || shard.ids.size() >= qsizetype(kPerShard)) return 0;
    // Seen once so far: remembered by its hash (a colliding one is numbered a sighting early).
    // A full set starts over, so texts met late still get their turn.
    if (!shard.seen.contains(h)) {
      if (shard.seen.size() >= qsizetype(kSeenPerShard)) shard.seen.clear();
      shard.seen.insert(h);
      return 0;
    }
    shard.seen.remove(h);
    const std::uint32_t id = count_.fetch_add(1, std::memory_order_relaxed) + 1;
    auto* e = new Entry{QByteArray(s.data(), key.size()), QString::fromUtf8(s.data(), key.size())};
    entries_[id].store(e, std::memory_order_release);
    shard.ids.insert(e->utf8, id);
    return id;
  }
  // The text numbered `id`, or null when there is none.
  const Entry* entry(std::uint64_t id) const {
    return id == 0 || id > kCapacity ? nullptr : entries_[id].load(std::memory_order_acquire);
  }

 private:
  static constexpr std::size_t kShards = 64;
  static constexpr std::size_t kPerShard = 512;  // 32,768 texts, a few MB at most
  static constexpr std::size_t kCapacity = kShards * kPerShard;
  LongTexts() {
    for (auto& e : entries_) e.store(nullptr, std::memory_order_relaxed);
  }
  static constexpr std::size_t kSeenPerShard = 1024;
  struct Shard {
    std::mutex mutex;
    QHash<QByteArray, std::uint32_t> ids;
    QSet<std::uint64_t> seen;
  };
  Shard shards_[kShards];
  std::atomic<Entry*> entries_[kCapacity + 1];
  std::atomic<std::uint32_t> count_{0};
};

// The texts a thread numbered last, in front of the table's locks.
struct RecentLongText {
  std::string bytes;
  std::uint32_t id = 0;
};
constexpr std::size_t kRecentLongTexts = 1024;

// The number of a longer text in the table, or 0 for a text that stays inline. Only a
// sighting numbers a text.
std::uint32_t longTextRef(std::string_view s, bool sighting) {
  if (s.size() <= ShortTexts::kMaxLength || s.size() > LongTexts::kMaxLength) return 0;
  const std::uint64_t h = ShortTexts::hash(s);
  thread_local std::unique_ptr<RecentLongText[]> recent;
  if (!recent) recent = std::make_unique<RecentLongText[]>(kRecentLongTexts);
  RecentLongText& r = recent[(h >> 24) & (kRecentLongTexts - 1)];
  if (r.id == 0 || r.bytes != s) {
    const std::uint32_t id = LongTexts::get().find(s, h, sighting);
    if (id == 0) return 0;
    r.bytes.assign(s);
    r.id = id;
  }
  return r.id;
}

const LongTexts::Entry& longTextAt(std::uint64_t id) {
  const LongTexts::Entry* e = LongTexts::get().entry(id);
  if (!e) Reader::corrupt();
  return *e;
}

// A text kept inline as a QString: the table's copy when the text has one. Reading it is no
// sighting: a document read again and again would number its own texts.
QString textOf(std::string_view s) {
  if (const std::uint32_t ref = shortTextRef(s, false)) return textOfRef(ref);
  if (const std::uint32_t id = longTextRef(s, false)) return longTextAt(id).text;
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

Value readValue(Reader& r);

MapValue readMapBody(Reader& r) {
  if (++r.depth > kMaxNestingDepth) Reader::corrupt();
  const std::uint64_t n = r.varint();
  if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
  // Names go to a small buffer first, so a map of a known shape allocates no key list.
  constexpr std::size_t kInline = 32;
  QString inlineKeys[kInline];
  std::vector<QString> spillKeys;
  if (n > kInline) spillKeys.resize(n);
  QString* keys = n > kInline ? spillKeys.data() : inlineKeys;
  std::vector<Value> values;
  values.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    keys[i] = interner.get(r.bytes());
    if (i > 0 && compareUtf8(keys[i - 1], keys[i]) >= 0) Reader::corrupt();
    values.push_back(readValue(r));
  }
  --r.depth;
  return MapValue::fromSorted(keys, n, std::move(values));
}

// The values both forms spell alike (all but arrays, maps and short texts); corrupt for any
// other tag.
Value readScalar(Reader& r, unsigned char tag) {
  switch (tag) {
    case TNull: return Value();
    case TFalse: return Value(false);
    case TTrue: return Value(true);
    case TInt: return Value(static_cast<std::int64_t>(r.fixed()));
    case TDouble: {
      const std::uint64_t bits = r.fixed();
      double d;
      std::memcpy(&d, &bits, 8);
      return Value(d);
    }
    case TTimestamp: return Value(Timestamp{static_cast<std::int64_t>(r.fixed())});
    case TString: return Value(textOf(r.bytes()));
    case TBytes: {
      const auto s = r.bytes();
      return Value(QByteArray(s.data(), static_cast<qsizetype>(s.size())));
    }
    default: Reader::corrupt();
  }
}

Value readValue(Reader& r) {
  const unsigned char tag = r.byte();
  switch (tag) {
    case TArray: {
      if (++r.depth > kMaxNestingDepth) Reader::corrupt();
      const std::uint64_t n = r.varint();
      if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
      ArrayValue a;
      a.reserve(n);
      for (std::uint64_t i = 0; i < n; ++i) a.push_back(readValue(r));
      --r.depth;
      return Value(std::move(a));
    }
    case TMap: return Value(readMapBody(r));
    default: return readScalar(r, tag);
  }
}

// --- the compact in-memory form ---

// A set of field names, sorted, with the key list every decoded map of these names shares.
struct Shape {
  std::shared_ptr<const MapValue::Keys> keys;
  std::vector<std::string> utf8;
};

// Every shape met, numbered from 1 (0 marks a map that spells its keys out, when the table
// is full). Append-only and never freed, so a number read from any document stays valid; a
// reader on another thread sees a shape once its number has been published.
class ShapeTable {
 public:
  static ShapeTable& get() {
    static auto* table = new ShapeTable;  // outlives every document
    return *table;
  }

  const Shape* at(std::uint64_t id) const {
    if (id == 0 || id >= count_.load(std::memory_order_acquire)) return nullptr;
    return slots_[id].load(std::memory_order_acquire);
  }

  // The number of the shape of these names (ascending), made on first sight; 0 when full.
  std::uint32_t find(const std::string_view* names, std::size_t n) {
    std::string joined;
    for (std::size_t i = 0; i < n; ++i) {
      const auto len = static_cast<std::uint32_t>(names[i].size());
      joined.append(reinterpret_cast<const char*>(&len), sizeof len);
      joined.append(names[i]);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = byNames_.find(joined); it != byNames_.end()) return it->second;
    for (std::size_t i = 0; i < n; ++i) checkName(names[i]);
    const std::uint32_t id = count_.load(std::memory_order_relaxed);
    if (id >= kCapacity) return 0;
    auto* shape = new Shape;
    std::vector<QString> keys;
    keys.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      shape->utf8.emplace_back(names[i]);
      keys.push_back(internFieldName(QString::fromUtf8(names[i].data(), static_cast<qsizetype>(names[i].size()))));
    }
    shape->keys = std::make_shared<const MapValue::Keys>(std::move(keys));
    slots_[id].store(shape, std::memory_order_release);
    count_.store(id + 1, std::memory_order_release);
    byNames_.emplace(std::move(joined), id);
    return id;
  }

 private:
  static constexpr std::uint32_t kCapacity = 1 << 16;
  ShapeTable() : slots_(new std::atomic<const Shape*>[kCapacity]) {
    for (std::uint32_t i = 0; i < kCapacity; ++i) slots_[i].store(nullptr, std::memory_order_relaxed);
  }
  std::unique_ptr<std::atomic<const Shape*>[]> slots_;
  std::atomic<std::uint32_t> count_{1};
  std::mutex mutex_;
  std::unordered_map<std::string, std::uint32_t> byNames_;
};

// Maps of one document mostly repeat the shapes of the document before: try the few last
// shapes of the same size before asking the table.
struct ShapeGuess {
  static constexpr std::size_t kSizes = 64, kWays = 4;
  std::uint32_t ids[kSizes][kWays] = {};

  std::uint32_t find(const std::string_view* names, std::size_t n) {
    ShapeTable& table = ShapeTable::get();
    std::uint32_t* row = ids[n < kSizes ? n : kSizes - 1];
    for (std::size_t w = 0; w < kWays; ++w) {
      const Shape* shape = table.at(row[w]);
      if (!shape || shape->utf8.size() != n) continue;
      bool same = true;
      for (std::size_t i = 0; i < n && same; ++i) same = shape->utf8[i] == names[i];
      if (!same) continue;
      const std::uint32_t id = row[w];
      for (std::size_t k = w; k > 0; --k) row[k] = row[k - 1];
      row[0] = id;
      return id;
    }
    const std::uint32_t id = table.find(names, n);
    if (id != 0) {
      for (std::size_t k = kWays - 1; k > 0; --k) row[k] = row[k - 1];
      row[0] = id;
    }
    return id;
  }
};

thread_local ShapeGuess shapeGuess;

// A stored number (its tag and its 8 bytes) in the compact form.
void putCompactNumber(std::string& to, unsigned char tag, std::uint64_t raw) {
  if (tag == TInt) {
    const std::uint64_t z = zigzag(static_cast<std::int64_t>(raw));
    if (z < kShortZigzag) {
      to.push_back(static_cast<char>(TSmallInt));
      putVarint(to, z);
      return;
    }
  } else if (tag == TDouble) {
    if (const auto k = centsOf(std::bit_cast<double>(raw))) {
      to.push_back(static_cast<char>(TCents));
      putVarint(to, zigzag(*k));
      return;
    }
  }
  to.push_back(static_cast<char>(tag));
  for (int i = 0; i < 8; ++i) to.push_back(static_cast<char>((raw >> (8 * i)) & 0xFF));
}

void putShapedKeys(std::string& out, const std::string_view* names, std::size_t n) {
  const std::uint32_t id = shapeGuess.find(names, n);
  putVarint(out, id);
  if (id != 0) return;
  putVarint(out, n);
  for (std::size_t i = 0; i < n; ++i) {
    putVarint(out, names[i].size());
    out.append(names[i]);
  }
}

// A text by its number in a table in place of the TString tag just written at the end of
// `to`; false (nothing changed) for a text that stays inline.
bool putTextRef(std::string& to, std::string_view text) {
  if (const std::uint32_t ref = shortTextRef(text, true)) {
    to.back() = static_cast<char>(TText + (ref & 31));
    putVarint(to, ref >> 5);
    return true;
  }
  if (const std::uint32_t id = longTextRef(text, true)) {
    to.back() = static_cast<char>(TLongText);
    putVarint(to, id);
    return true;
  }
  return false;
}

// Stored form → compact form, checking everything decodeDocument checks.
struct Transcoder {
  Reader r;
  // Per nesting level: the names of the map being read and its values, written aside until
  // its shape is known.
  std::vector<std::vector<std::string_view>> names = std::vector<std::vector<std::string_view>>(kMaxNestingDepth + 2);
  std::vector<std::string> values = std::vector<std::string>(kMaxNestingDepth + 2);

  void value(std::string& to) {
    const unsigned char tag = r.byte();
    to.push_back(static_cast<char>(tag));
    switch (tag) {
      case TNull:
      case TFalse:
      case TTrue:
        return;
      case TInt:
      case TDouble:
        to.pop_back();
        putCompactNumber(to, tag, r.fixed());
        return;
      case TTimestamp: {
        if (r.end - r.p < 8) Reader::corrupt();
        to.append(reinterpret_cast<const char*>(r.p), 8);
        r.p += 8;
        return;
      }
      case TString:
      case TBytes: {
        const auto b = r.bytes();
        if (tag == TString && putTextRef(to, b)) return;
        putVarint(to, b.size());
        to.append(b);
        return;
      }
      case TArray: {
        if (++r.depth > kMaxNestingDepth) Reader::corrupt();
        const auto level = static_cast<std::size_t>(r.depth);
        const std::uint64_t n = r.varint();
        if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
        std::string& body = values[level];
        body.clear();
        putVarint(body, n);
        for (std::uint64_t i = 0; i < n; ++i) value(body);
        putVarint(to, body.size());
        to.append(body);
        --r.depth;
        return;
      }
      case TMap: {
        std::string& body = map();
        putVarint(to, body.size());
        to.append(body);
        return;
      }
      default:
        Reader::corrupt();
    }
  }

  // Reads a map's body (its entry count first); returns its compact form, shape first.
  std::string& map() {
    if (++r.depth > kMaxNestingDepth) Reader::corrupt();
    const auto level = static_cast<std::size_t>(r.depth);
    const std::uint64_t n = r.varint();
    if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
    auto& keys = names[level];
    std::string& body = values[level];
    keys.clear();
    body.clear();
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::string_view name = r.bytes();
      if (i > 0 && !(keys.back() < name)) Reader::corrupt();
      keys.push_back(name);
      value(body);
    }
    std::string head;
    putShapedKeys(head, keys.data(), keys.size());
    body.insert(0, head);
    --r.depth;
    return body;
  }
};

thread_local Transcoder transcoder;

// The compact form of a map written by this process (writes are few: plainly recursive).
struct CompactWriter {
  static void value(std::string& out, const Value& v) {
    if (v.type() == Value::Type::Map) {
      out.push_back(char(TMap));
      std::string body;
      map(body, v.toMap());
      putVarint(out, body.size());
      out.append(body);
    } else if (v.type() == Value::Type::Array) {
      out.push_back(char(TArray));
      std::string body;
      putVarint(body, v.toArray().size());
      for (const auto& e : v.toArray()) value(body, e);
      putVarint(out, body.size());
      out.append(body);
    } else if (v.type() == Value::Type::String) {
      // The same form as a text read from the file.
      const QByteArray u = v.stringRef().toUtf8();
      const std::string_view b(u.constData(), static_cast<std::size_t>(u.size()));
      out.push_back(char(TString));
      if (!putTextRef(out, b)) {
        putVarint(out, b.size());
        out.append(b);
      }
    } else if (v.type() == Value::Type::Integer) {
      putCompactNumber(out, TInt, static_cast<std::uint64_t>(v.toInteger()));
    } else if (v.type() == Value::Type::Double) {
      putCompactNumber(out, TDouble, std::bit_cast<std::uint64_t>(v.toDouble()));
    } else {
      putValue(out, v);
    }
  }

  static void map(std::string& out, const MapValue& m) {
    std::vector<std::string> utf8;
    utf8.reserve(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) utf8.push_back(m.key(i).toStdString());
    std::vector<std::string_view> names(utf8.begin(), utf8.end());
    putShapedKeys(out, names.data(), names.size());
    for (std::size_t i = 0; i < m.size(); ++i) value(out, m.valueAt(i));
  }
};

Value readCompactValue(Reader& r);

MapValue readCompactMap(Reader& r) {
  const std::uint64_t id = r.varint();
  if (id == 0) {
    const std::uint64_t n = r.varint();
    if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
    std::vector<QString> keys(n);
    for (std::uint64_t i = 0; i < n; ++i) keys[i] = interner.get(r.bytes());
    std::vector<Value> values;
    values.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) values.push_back(readCompactValue(r));
    return MapValue::fromSorted(keys.data(), n, std::move(values));
  }
  const Shape* shape = ShapeTable::get().at(id);
  if (!shape) Reader::corrupt();
  const std::size_t n = shape->keys->size();
  std::vector<Value> values;
  values.reserve(n);
  for (std::size_t i = 0; i < n; ++i) values.push_back(readCompactValue(r));
  return MapValue::fromKeyList(shape->keys, std::move(values));
}

Value readCompactValue(Reader& r) {
  const unsigned char tag = r.byte();
  switch (tag) {
    case TArray: {
      (void)r.varint();  // byte length
      const std::uint64_t n = r.varint();
      if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
      ArrayValue a;
      a.reserve(n);
      for (std::uint64_t i = 0; i < n; ++i) a.push_back(readCompactValue(r));
      return Value(std::move(a));
    }
    case TMap:
      (void)r.varint();  // byte length
      return Value(readCompactMap(r));
    case TSmallInt: return Value(unzigzag(r.varint()));
    case TCents: return Value(static_cast<double>(unzigzag(r.varint())) / 100.0);
    default:
      if (isText(tag)) return Value(textOfRef(r.varint() << 5 | (tag - TText)));
      if (tag == TLongText) return Value(longTextAt(r.varint()).text);
      return readScalar(r, tag);
  }
}

void skipCompactValue(Reader& r) {
  const unsigned char tag = r.byte();
  switch (tag) {
    case TNull:
    case TFalse:
    case TTrue:
      return;
    case TInt:
    case TDouble:
    case TTimestamp:
      (void)r.fixed();
      return;
    case TSmallInt:
    case TCents:
      (void)r.varint();
      return;
    case TString:
    case TBytes:
    case TArray:
    case TMap:
      (void)r.bytes();  // containers carry their byte length too
      return;
    default:
      if (isText(tag) || tag == TLongText) {
        (void)r.varint();
        return;
      }
      Reader::corrupt();
  }
}

Reader readerOf(QByteArrayView compact) {
  const auto* p = reinterpret_cast<const unsigned char*>(compact.constData());
  return Reader{p, p + compact.size()};
}

}  // namespace

QString internFieldName(const QString& name) {
  // Field names are mostly short and ASCII: narrowed on the stack.
  const char16_t* p = reinterpret_cast<const char16_t*>(name.constData());
  const qsizetype n = name.size();
  if (char narrow[64]; n <= qsizetype(sizeof narrow)) {
    qsizetype i = 0;
    for (; i < n && p[i] < 0x80; ++i) narrow[i] = static_cast<char>(p[i]);
    if (i == n) return interner.get(std::string_view(narrow, static_cast<std::size_t>(n)));
  }
  const QByteArray utf8 = name.toUtf8();
  return interner.get(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QByteArray encodeDocument(const MapValue& data) {
  // One buffer per thread, kept between documents: appending costs no allocation.
  thread_local std::string out;
  out.clear();
  out.push_back(static_cast<char>(kFormatVersion));
  putVarint(out, data.size());
  for (const auto& [k, v] : data) {
    putString(out, k);
    putValue(out, v);
  }
  QByteArray bytes(out.data(), static_cast<qsizetype>(out.size()));
  if (out.capacity() > (std::size_t(1) << 20)) std::string().swap(out);  // a rare large one is not kept
  return bytes;
}

MapValue decodeDocument(const char* bytes, std::size_t size) {
  Reader r{reinterpret_cast<const unsigned char*>(bytes), reinterpret_cast<const unsigned char*>(bytes) + size};
  if (r.byte() != kFormatVersion) Reader::corrupt();
  MapValue m = readMapBody(r);
  if (r.p != r.end) Reader::corrupt();
  return m;
}

namespace {

// Steps over one value of the stored form, checking only what stepping needs.
void skipStored(Reader& r) {
  switch (r.byte()) {
    case TNull:
    case TFalse:
    case TTrue: return;
    case TInt:
    case TDouble:
    case TTimestamp: r.fixed(); return;
    case TString:
    case TBytes: r.bytes(); return;
    case TArray: {
      if (++r.depth > kMaxNestingDepth) Reader::corrupt();
      const std::uint64_t n = r.varint();
      if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
      for (std::uint64_t i = 0; i < n; ++i) skipStored(r);
      --r.depth;
      return;
    }
    case TMap: {
      if (++r.depth > kMaxNestingDepth) Reader::corrupt();
      const std::uint64_t n = r.varint();
      if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
      for (std::uint64_t i = 0; i < n; ++i) {
        r.bytes();
        skipStored(r);
      }
      --r.depth;
      return;
    }
    default: Reader::corrupt();
  }
}

}  // namespace

bool storedField(const char* bytes, std::size_t size, std::string_view key, Value& out) {
  Reader r{reinterpret_cast<const unsigned char*>(bytes), reinterpret_cast<const unsigned char*>(bytes) + size};
  if (r.byte() != kFormatVersion) Reader::corrupt();
  const std::uint64_t n = r.varint();
  if (n > std::uint64_t(r.end - r.p)) Reader::corrupt();
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::string_view name = r.bytes();
    if (name == key) {
      out = readValue(r);
      return true;
    }
    // Names are sorted by their bytes: past the key's place it is not there.
    if (name > key) return false;
    skipStored(r);
  }
  return false;
}

std::string_view compactFromStoredInPlace(const char* bytes, std::size_t size) {
  Transcoder& t = transcoder;
  t.r = Reader{reinterpret_cast<const unsigned char*>(bytes), reinterpret_cast<const unsigned char*>(bytes) + size};
  if (t.r.byte() != kFormatVersion) Reader::corrupt();
  const std::string& body = t.map();
  if (t.r.p != t.r.end) Reader::corrupt();
  return body;
}

QByteArray compactFromStored(const char* bytes, std::size_t size) {
  const std::string_view body = compactFromStoredInPlace(bytes, size);
  return QByteArray(body.data(), static_cast<qsizetype>(body.size()));
}

QByteArray compactEncode(const MapValue& data) {
  std::string out;
  CompactWriter::map(out, data);
  return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

MapValue compactDecode(QByteArrayView compact) {
  Reader r = readerOf(compact);
  MapValue m = readCompactMap(r);
  if (r.p != r.end) Reader::corrupt();
  return m;
}

bool compactField(QByteArrayView compact, const QString& key, Value& out) {
  Reader r = readerOf(compact);
  const std::uint64_t id = r.varint();
  std::uint64_t n = 0, index = 0;
  if (id == 0) {
    n = r.varint();
    const QByteArray wanted = key.toUtf8();
    const std::string_view w(wanted.constData(), static_cast<std::size_t>(wanted.size()));
    bool found = false;
    for (std::uint64_t i = 0; i < n; ++i) {
      const std::string_view name = r.bytes();  // every name is read, to reach the values
      if (!found && name == w) {
        found = true;
        index = i;
      }
    }
    if (!found) return false;
  } else {
    // Queries ask for the same few names of the same few shapes over and over.
    // Holding the name keeps its text alive, so the same text pointer means the same name.
    struct Lookup {
      std::uint64_t shape = 0;
      QString name;
      std::int64_t index = -1;
    };
    thread_local Lookup recent[8];
    thread_local unsigned next = 0;
    std::int64_t found = -2;
    for (const Lookup& l : recent)
      if (l.shape == id && l.name.constData() == key.constData() && l.name.size() == key.size()) {
        found = l.index;
        break;
      }
    if (found == -2) {
      const Shape* shape = ShapeTable::get().at(id);
      if (!shape) Reader::corrupt();
      const auto& keys = *shape->keys;
      const auto it = std::lower_bound(keys.begin(), keys.end(), key,
                                       [](const QString& a, const QString& b) { return compareUtf8(a, b) < 0; });
      found = (it == keys.end() || *it != key) ? -1 : static_cast<std::int64_t>(it - keys.begin());
      recent[next++ % 8] = {id, key, found};
    }
    if (found < 0) return false;
    index = static_cast<std::uint64_t>(found);
  }
  for (std::uint64_t i = 0; i < index; ++i) skipCompactValue(r);
  out = readCompactValue(r);
  return true;
}

}  // namespace zentrova::docstore

namespace zentrova::docstore {

namespace {

// Which value of a shape holds a name: the same few names of the same few shapes are asked
// for over and over. Holding the name keeps its text alive, so the same text pointer means
// the same name.
std::int64_t shapeIndex(std::uint64_t shape, const std::vector<QString>& keys, const QString& key) {
  // A name the caller interned is the shape's own copy: found by pointer, touching nothing
  // shared. Other names (and names the shape lacks) go through this thread's slots.
  if (keys.size() <= 32)
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i].constData() == key.constData() && keys[i].size() == key.size()) return static_cast<std::int64_t>(i);
  struct Slot {
    std::uint64_t shape = 0;
    QString name;
    std::int64_t index = -1;
  };
  static constexpr std::size_t kSlots = 256;
  thread_local std::unique_ptr<Slot[]> slots = std::make_unique<Slot[]>(kSlots);
  const auto ptr = reinterpret_cast<std::uintptr_t>(key.constData());
  Slot& slot = slots[(ptr / 8 ^ shape * 0x9E3779B97F4A7C15ULL) % kSlots];
  if (slot.shape == shape && slot.name.constData() == key.constData() && slot.name.size() == key.size())
    return slot.index;
  std::int64_t found = -1;
  const auto it = std::lower_bound(keys.begin(), keys.end(), key,
                                   [](const QString& a, const QString& b) { return compareUtf8(a, b) < 0; });
  if (it != keys.end() && *it == key) found = static_cast<std::int64_t>(it - keys.begin());
  slot = {shape, key, found};
  return found;
}

std::uint64_t fixedAt(const unsigned char* p, const unsigned char* end) {
  Reader r{p, end};
  return r.fixed();
}

}  // namespace

Value::Type CompactValue::type() const {
  if (!p_) return Value::Type::Null;
  switch (*p_) {
    case TNull: return Value::Type::Null;
    case TFalse:
    case TTrue: return Value::Type::Boolean;
    case TInt: return Value::Type::Integer;
    case TDouble: return Value::Type::Double;
    case TTimestamp: return Value::Type::Timestamp;
    case TString: return Value::Type::String;
    case TBytes: return Value::Type::Bytes;
    case TArray: return Value::Type::Array;
    case TMap: return Value::Type::Map;
    case TSmallInt: return Value::Type::Integer;
    case TCents: return Value::Type::Double;
    default:
      if (isText(*p_) || *p_ == TLongText) return Value::Type::String;
      Reader::corrupt();
  }
}

bool CompactValue::toBool() const { return p_ && *p_ == TTrue; }

std::int64_t CompactValue::toInteger() const {
  if (!p_) return 0;
  switch (*p_) {
    case TSmallInt: return unzigzag(Reader{p_ + 1, end_}.varint());
    case TInt: return static_cast<std::int64_t>(fixedAt(p_ + 1, end_));
    case TDouble:
    case TCents: return static_cast<std::int64_t>(toDouble());
    default: return 0;
  }
}

double CompactValue::toDouble() const {
  if (!p_) return 0.0;
  switch (*p_) {
    case TCents: return static_cast<double>(unzigzag(Reader{p_ + 1, end_}.varint())) / 100.0;
    case TDouble: return std::bit_cast<double>(fixedAt(p_ + 1, end_));
    case TSmallInt:
    case TInt: return static_cast<double>(toInteger());
    default: return 0.0;
  }
}

Timestamp CompactValue::toTimestamp() const {
  return p_ && *p_ == TTimestamp ? Timestamp{static_cast<std::int64_t>(fixedAt(p_ + 1, end_))} : Timestamp{};
}

std::string_view CompactValue::utf8() const {
  if (!p_) return {};
  Reader r{p_ + 1, end_};
  if (isText(*p_)) {
    const ShortTexts::Bytes* b = ShortTexts::get().bytes(r.varint());
    if (!b) Reader::corrupt();
    return {b->utf8(), b->size};
  }
  if (*p_ == TLongText) {
    const QByteArray& b = longTextAt(r.varint()).utf8;
    return {b.constData(), static_cast<std::size_t>(b.size())};
  }
  return *p_ == TString ? r.bytes() : std::string_view();
}

QString CompactValue::toString() const {
  if (!p_) return {};
  Reader r{p_ + 1, end_};
  if (isText(*p_)) return textOfRef(r.varint() << 5 | (*p_ - TText));
  if (*p_ == TLongText) return longTextAt(r.varint()).text;
  return *p_ == TString ? textOf(r.bytes()) : QString();
}

CompactMap CompactValue::toMap() const {
  if (!p_ || *p_ != TMap) return {};
  Reader r{p_ + 1, end_};
  const std::uint64_t len = r.varint();
  if (len > std::uint64_t(r.end - r.p)) Reader::corrupt();
  return CompactMap(r.p, r.p + len);
}

std::size_t CompactValue::arraySize() const { return CompactArrayReader(*this).size(); }

Value CompactValue::decode() const {
  if (!p_) return Value();
  Reader r{p_, end_};
  return readCompactValue(r);
}

CompactArrayReader::CompactArrayReader(const CompactValue& array) {
  if (!array.p_ || *array.p_ != TArray) return;
  Reader r{array.p_ + 1, array.end_};
  const std::uint64_t len = r.varint();
  if (len > std::uint64_t(r.end - r.p)) Reader::corrupt();
  end_ = r.p + len;
  r.end = end_;
  n_ = r.varint();
  if (n_ > std::uint64_t(r.end - r.p)) Reader::corrupt();
  p_ = r.p;
}

CompactValue CompactArrayReader::next() {
  if (read_ >= n_) Reader::corrupt();
  const CompactValue v(p_, end_);
  Reader r{p_, end_};
  skipCompactValue(r);
  p_ = r.p;
  ++read_;
  return v;
}

CompactMap::CompactMap(QByteArrayView compact)
    : CompactMap(reinterpret_cast<const unsigned char*>(compact.constData()),
                 reinterpret_cast<const unsigned char*>(compact.constData()) + compact.size()) {}

CompactMap::CompactMap(const unsigned char* p, const unsigned char* end) : end_(end) {
  if (p == end) return;  // a document that does not exist
  Reader r{p, end};
  shape_ = r.varint();
  if (shape_ == 0) {
    n_ = r.varint();
    if (n_ > std::uint64_t(r.end - r.p)) Reader::corrupt();
    names_ = r.p;
    for (std::size_t i = 0; i < n_; ++i) (void)r.bytes();
  } else {
    const Shape* shape = ShapeTable::get().at(shape_);
    if (!shape) Reader::corrupt();
    keys_ = shape->keys.get();
    n_ = keys_->size();
  }
  values_ = r.p;
  at_[0] = values_;
  known_ = 1;
}

CompactValue CompactMap::find(const QString& key) const {
  if (!values_ || n_ == 0) return {};
  std::size_t index = 0;
  if (keys_) {
    const std::int64_t i = shapeIndex(shape_, *keys_, key);
    if (i < 0) return {};
    index = static_cast<std::size_t>(i);
  } else {
    const QByteArray wanted = key.toUtf8();
    const std::string_view w(wanted.constData(), static_cast<std::size_t>(wanted.size()));
    Reader r{names_, end_};
    bool found = false;
    for (std::size_t i = 0; i < n_ && !found; ++i)
      if (r.bytes() == w) {
        found = true;
        index = i;
      }
    if (!found) return {};
  }
  if (index < known_) return CompactValue(at_[index], end_);
  std::size_t i = known_ - 1;
  Reader r{at_[i], end_};
  while (i < index) {
    skipCompactValue(r);
    ++i;
    if (i < kKnown) {
      at_[i] = r.p;
      known_ = i + 1;
    }
  }
  return CompactValue(r.p, end_);
}

}  // namespace zentrova::docstore
