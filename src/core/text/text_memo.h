#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace zentrova {

// A value worked out once per distinct text during one walk over records that repeat their
// texts (a customer's name and id on each of its entries). The store hands out one shared copy
// of each short text, so a repeated text is found by its address and length, with no hashing
// or comparing of its characters. The memo holds each text it has seen, so no other text can
// take its address while the memo lives; a text that is not shared (one made afresh per
// record) is merely worked out again.
template <typename V>
class TextMemo {
 public:
  template <typename Make>
  const V& get(const QString& text, Make&& make) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    const QChar* at = text.constData();
    const qsizetype size = text.size();
    std::size_t i = slotOf(at, size);
    for (;; i = (i + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[i];
      if (!s.used) break;
      if (s.at == at && s.size == size) return s.value;
    }
    V value = make();  // may not touch this memo
    Slot& s = slots_[i];
    s = Slot{at, size, text, std::move(value), true};
    ++used_;
    return s.value;
  }

 private:
  struct Slot {
    const QChar* at = nullptr;
    qsizetype size = 0;
    QString text;  // held, so that its characters stay where they are
    V value{};
    bool used = false;
  };

  std::size_t slotOf(const QChar* at, qsizetype size) const {
    const auto key = reinterpret_cast<std::uintptr_t>(at) ^ (static_cast<std::uintptr_t>(size) << 48);
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    for (Slot& s : old) {
      if (!s.used) continue;
      std::size_t i = slotOf(s.at, s.size);
      while (slots_[i].used) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace zentrova
