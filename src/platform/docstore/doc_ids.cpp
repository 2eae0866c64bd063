#include "platform/docstore/doc_ids.h"

#include <QtGlobal>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace zentrova::docstore::doc_ids {

namespace {

// The process's seed, taken once: the same text must always land in the same slot, even if
// something later resets Qt's global seed.
std::size_t tableSeed() {
  static const std::size_t seed = QHashSeed::globalSeed();
  return seed;
}

// Entries live in 64 KB chunks; an id longer than a chunk gets several in a row of its own.
constexpr std::size_t kChunkBits = 16;
constexpr std::size_t kChunkBytes = std::size_t(1) << kChunkBits;
constexpr std::size_t kChunkUnits = kChunkBytes / sizeof(char16_t);
// An id's length takes one unit before its characters, two for one of 32,768 or more.
constexpr std::uint32_t kLongBit = 0x8000;
std::size_t headerUnits(std::size_t length) { return length < kLongBit ? 1 : 2; }

// Which 64 KB blocks of the address space hold entries: lets a QString be recognised as an
// entry without a lookup or a lock. A bit once set stays set (chunks are never freed).
class Blocks {
 public:
  bool contains(const void* p) const noexcept {
    const quintptr a = reinterpret_cast<quintptr>(p);
    if (a >> kAddressBits) return false;
    const Leaf* leaf = top_[a >> kLeafShift].load(std::memory_order_acquire);
    if (!leaf) return false;
    const std::size_t bit = (a >> kChunkBits) & (kLeafBlocks - 1);
    return (leaf->words[bit / 64].load(std::memory_order_acquire) >> (bit % 64)) & 1;
  }
  void add(const void* start, std::size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    const quintptr first = reinterpret_cast<quintptr>(start);
    if ((first + bytes) >> kAddressBits) return;  // never recognised: such ids take a lookup
    for (quintptr a = first; a < first + bytes; a += kChunkBytes) {
      std::atomic<Leaf*>& slot = top_[a >> kLeafShift];
      Leaf* leaf = slot.load(std::memory_order_relaxed);
      if (!leaf) {
        leaf = new Leaf();
        slot.store(leaf, std::memory_order_release);
      }
      const std::size_t bit = (a >> kChunkBits) & (kLeafBlocks - 1);
      leaf->words[bit / 64].fetch_or(std::uint64_t(1) << (bit % 64), std::memory_order_release);
    }
  }

 private:
  static constexpr int kAddressBits = 48;
  static constexpr int kLeafShift = 32;
  static constexpr std::size_t kLeafBlocks = std::size_t(1) << (kLeafShift - kChunkBits);
  struct Leaf {
    std::atomic<std::uint64_t> words[kLeafBlocks / 64] = {};
  };
  // Zero until used, so the pages nobody touches cost nothing.
  std::atomic<Leaf*> top_[std::size_t(1) << (kAddressBits - kLeafShift)] = {};
  std::mutex mutex_;
};

constinit Blocks blocks;

// A part of the table with a lock of its own, so decoding threads seldom wait for each other.
// Its set holds the offsets (in UTF-16 units, across its chunks) of its entries' characters.
class Shard {
 public:
  const char16_t* find(QStringView id, std::size_t hash) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ * 10 >= slots_.size() * 7) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const std::uint32_t at = slots_[i];
      if (at == 0) {
        const std::uint32_t made = add(id);
        slots_[i] = made;
        ++count_;
        return text(made);
      }
      const char16_t* t = text(at);
      if (lengthOf(t) == id.size() && std::memcmp(t, id.utf16(), std::size_t(id.size()) * sizeof(char16_t)) == 0)
        return t;
    }
  }

  Usage usage() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {count_, chunks_.size() * kChunkBytes + slots_.size() * sizeof(std::uint32_t)};
  }

 private:
  const char16_t* text(std::uint32_t at) const { return chunks_[at / kChunkUnits] + at % kChunkUnits; }

  // Copies the id in; the offset of its characters.
  std::uint32_t add(QStringView id) {
    const auto length = static_cast<std::uint32_t>(id.size());
    const std::size_t header = headerUnits(length);
    const std::size_t need = header + length;
    if (chunks_.size() * kChunkUnits - end_ < need) {
      const std::size_t n = (need + kChunkUnits - 1) / kChunkUnits;
      if ((chunks_.size() + n) * kChunkUnits > std::size_t(UINT32_MAX)) qFatal("document ids: the table is full");
      auto* memory = static_cast<char16_t*>(std::aligned_alloc(kChunkBytes, n * kChunkBytes));
      if (!memory) throw std::bad_alloc();
      blocks.add(memory, n * kChunkBytes);
      end_ = chunks_.size() * kChunkUnits;
      for (std::size_t k = 0; k < n; ++k) chunks_.push_back(memory + k * kChunkUnits);
    }
    char16_t* e = chunks_[end_ / kChunkUnits] + end_ % kChunkUnits;
    if (header == 1) {
      e[0] = char16_t(length);
    } else {
      e[0] = char16_t(length & 0xFFFF);
      e[1] = char16_t(kLongBit | length >> 16);
    }
    std::memcpy(e + header, id.utf16(), std::size_t(length) * sizeof(char16_t));
    const auto at = static_cast<std::uint32_t>(end_ + header);
    // A long id filled its chunks: the next starts a fresh one.
    end_ = need > kChunkUnits ? chunks_.size() * kChunkUnits : end_ + need;
    return at;
  }

  void grow() {
    std::vector<std::uint32_t> old(slots_.empty() ? 256 : slots_.size() * 2, 0);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint32_t at : old) {
      if (at == 0) continue;
      const char16_t* t = text(at);
      std::size_t i = qHash(QStringView(t, lengthOf(t)), tableSeed()) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = at;
    }
  }

  std::mutex mutex_;
  std::vector<char16_t*> chunks_;  // chunk k holds offsets [k × kChunkUnits, (k + 1) × kChunkUnits)
  std::size_t end_ = 0;            // where the next entry goes
  std::vector<std::uint32_t> slots_;
  std::size_t count_ = 0;
};

constexpr std::size_t kShards = 64;

Shard* shards() {
  static auto* all = new Shard[kShards];  // outlives every document
  return all;
}

const char16_t* find(QStringView id) {
  if (id.isEmpty()) return nullptr;
  const std::size_t h = qHash(id, tableSeed());
  // The set takes the low bits of the hash, the shard the high ones.
  return shards()[(h >> 40) % kShards].find(id, h);
}

QString over(const char16_t* entry) {
  static const char16_t empty[1] = {u'\0'};
  if (!entry) return QString::fromRawData(reinterpret_cast<const QChar*>(empty), 0);
  return QString::fromRawData(reinterpret_cast<const QChar*>(entry), lengthOf(entry));
}

}  // namespace

bool isEntry(const char16_t* text, qsizetype size) noexcept {
  // Every entry's characters sit at least its header past the start of their chunk.
  const std::size_t inChunk = reinterpret_cast<quintptr>(text) & (kChunkBytes - 1);
  if (!text || size <= 0 || inChunk < headerUnits(std::size_t(size)) * sizeof(char16_t)) return false;
  return blocks.contains(text) && lengthOf(text) == size;
}

const char16_t* entryOf(QStringView id) { return find(id); }

const char16_t* entryOf(const QString& id) {
  const auto* text = reinterpret_cast<const char16_t*>(id.constData());
  if (!id.data_ptr().isMutable() && isEntry(text, id.size())) return text;
  return find(QStringView(id));
}

QString intern(QStringView id) { return over(find(id)); }

QString intern(const QString& id) {
  if (!id.data_ptr().isMutable() && isEntry(reinterpret_cast<const char16_t*>(id.constData()), id.size())) return id;
  return over(find(QStringView(id)));
}

QString internUtf8(std::string_view utf8) {
  // Ids are mostly short ASCII: widened on the stack, without a QString of their own.
  constexpr std::size_t kOnStack = 128;
  if (utf8.size() <= kOnStack) {
    char16_t wide[kOnStack];
    bool ascii = true;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      ascii &= c < 0x80;
      wide[i] = c;
    }
    if (ascii) return over(find(QStringView(wide, static_cast<qsizetype>(utf8.size()))));
  }
  return over(find(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))));
}

Usage usage() {
  Usage all;
  for (std::size_t i = 0; i < kShards; ++i) {
    const Usage u = shards()[i].usage();
    all.ids += u.ids;
    all.bytes += u.bytes;
  }
  return all;
}

}  // namespace zentrova::docstore::doc_ids
