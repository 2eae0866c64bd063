#pragma once

#include <QDateTime>
#include <QString>
#include <compare>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

namespace zentrova {

// An optional text in one word: reads like std::optional<QString> (32 bytes), for the
// records kept by the hundred thousand in live lists, where most optional texts are absent.
// It keeps what the QString kept, without a copy: a text in a block of its own is held by the
// block (Qt's reference count) and the few characters of spare room after it; raw data (the
// store's table of repeated texts, literals) by its address and length, owning nothing, as the
// QString did. Reading rebuilds a QString sharing the characters, no allocation. A text held
// by nothing else gives its spare room back first; one that fits neither form (characters not
// at its block's start, a long raw text) is copied once into a block that fits.
class OptionalText {
  using Data = QTypedArrayData<char16_t>;

 public:
  using value_type = QString;

  OptionalText() noexcept = default;
  OptionalText(std::nullopt_t) noexcept {}  // NOLINT: reads as an absent optional
  OptionalText(const QString& text) : w_(adopt(QString(text))) {}  // NOLINT
  OptionalText(QString&& text) : w_(adopt(std::move(text))) {}      // NOLINT
  template <typename U>
    requires(std::is_constructible_v<QString, U> && !std::is_same_v<std::remove_cvref_t<U>, QString> &&
             !std::is_same_v<std::remove_cvref_t<U>, OptionalText> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<QString>>)
  explicit(!std::is_convertible_v<U, QString>) OptionalText(U&& text) : w_(adopt(QString(std::forward<U>(text)))) {}
  OptionalText(const std::optional<QString>& text) : w_(text ? adopt(QString(*text)) : 0) {}  // NOLINT
  OptionalText(std::optional<QString>&& text) : w_(text ? adopt(std::move(*text)) : 0) {}    // NOLINT

  OptionalText(const OptionalText& other) noexcept : w_(other.w_) { ref(); }
  OptionalText(OptionalText&& other) noexcept : w_(std::exchange(other.w_, 0)) {}
  OptionalText& operator=(const OptionalText& other) noexcept {
    OptionalText copy(other);
    swap(copy);
    return *this;
  }
  OptionalText& operator=(OptionalText&& other) noexcept {
    OptionalText moved(std::move(other));
    swap(moved);
    return *this;
  }
  OptionalText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  ~OptionalText() { release(w_); }

  void swap(OptionalText& other) noexcept { std::swap(w_, other.w_); }
  void reset() noexcept { release(std::exchange(w_, 0)); }

  bool has_value() const noexcept { return w_ != 0; }
  explicit operator bool() const noexcept { return w_ != 0; }

  // The text, sharing the stored characters. Like std::optional, only when present.
  QString operator*() const { return text(); }
  QString value() const {
    if (!w_) throw std::bad_optional_access();
    return text();
  }
  template <typename U>
  QString value_or(U&& fallback) const {
    return w_ ? text() : QString(std::forward<U>(fallback));
  }

  // Holds the text for the length of the expression: `note->isEmpty()`.
  class Arrow {
   public:
    const QString* operator->() const noexcept { return &text_; }

   private:
    friend class OptionalText;
    explicit Arrow(QString text) : text_(std::move(text)) {}
    QString text_;
  };
  Arrow operator->() const { return Arrow(text()); }

  std::optional<QString> toOptional() const { return w_ ? std::optional<QString>(text()) : std::nullopt; }
  operator std::optional<QString>() const { return toOptional(); }  // NOLINT: for readers that take one

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    if (a.w_ == b.w_) return true;
    if (!a.w_ || !b.w_) return false;
    return a.view() == b.view();
  }
  friend bool operator==(const OptionalText& a, const std::optional<QString>& b) {
    return a.has_value() == b.has_value() && (!a || a.view() == QStringView(*b));
  }
  friend bool operator==(const OptionalText& a, const QString& b) { return a.w_ && a.view() == QStringView(b); }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.w_; }
  // Other texts a QString compares with (a literal, a view), as std::optional compares them.
  template <typename U>
    requires(!std::is_same_v<U, QString> && !std::is_same_v<U, OptionalText> &&
             !std::is_same_v<U, std::optional<QString>> && !std::is_same_v<U, std::nullopt_t> &&
             requires(const QString& s, const U& u) { s == u; })
  friend bool operator==(const OptionalText& a, const U& b) {
    return a.has_value() && a.text() == b;
  }

  // The characters in place, valid while this holds them; empty when absent.
  QStringView view() const noexcept { return w_ ? QStringView(chars(), size()) : QStringView(); }

 private:
  // 0: absent. Else the low 48 bits are an address and the 15 above them a count: with the
  // top bit set, raw characters and their length; without it, a block and its spare room.
  // User-space addresses fit in 48 bits on x86-64 and AArch64; raw text or a block at one that
  // does not is copied.
  static constexpr int kAddressBits = 48;
  static constexpr quintptr kAddressMask = (quintptr(1) << kAddressBits) - 1;
  static constexpr quintptr kRaw = quintptr(1) << 63;
  static constexpr qsizetype kMaxCount = (qsizetype(1) << 15) - 1;
  quintptr w_ = 0;

  bool raw() const noexcept { return w_ & kRaw; }
  qsizetype count() const noexcept { return qsizetype((w_ & ~kRaw) >> kAddressBits); }
  Data* block() const noexcept { return reinterpret_cast<Data*>(w_ & kAddressMask); }
  static char16_t* start(Data* d) noexcept { return Data::dataStart(d, alignof(Data::AlignmentDummy)); }
  char16_t* chars() const noexcept {
    return raw() ? reinterpret_cast<char16_t*>(w_ & kAddressMask) : start(block());
  }
  qsizetype size() const noexcept { return raw() ? count() : block()->constAllocatedCapacity() - count(); }
  static bool fitsAddress(const void* p) noexcept { return (quintptr(p) & ~kAddressMask) == 0; }

  static quintptr pack(const void* address, qsizetype n, bool isRaw) noexcept {
    return quintptr(address) | quintptr(n) << kAddressBits | (isRaw ? kRaw : 0);
  }
  static quintptr adopt(QString text) {
    static const char16_t empty[1] = {u'\0'};
    if (text.isEmpty()) return pack(empty, 0, true);
    QString::DataPointer& p = text.data_ptr();
    if (!p.d_ptr()) {
      if (p.size <= kMaxCount && fitsAddress(p.data())) return pack(p.data(), p.size, true);
    } else {
      if (!p.isShared() && p.constAllocatedCapacity() != p.size) text.squeeze();  // spare room given back in place
      Data* d = p.d_ptr();
      const qsizetype spare = d->constAllocatedCapacity() - p.size;
      if (p.data() == start(d) && spare <= kMaxCount && fitsAddress(d)) {
        d->ref();
        return pack(d, spare, false);
      }
    }
    QString::DataPointer copy(Data::allocate(p.size, QArrayData::KeepSize), p.size);
    std::memcpy(copy.data(), p.data(), static_cast<std::size_t>(p.size) * sizeof(char16_t));
    copy.data()[p.size] = u'\0';
    Data* d = copy.d_ptr();
    // The allocator's addresses fit on the platforms we build for; a tagged one could not be kept.
    if (!fitsAddress(d)) qFatal("OptionalText: a heap address above 48 bits");
    d->ref();
    return pack(d, d->constAllocatedCapacity() - p.size, false);
  }
  static void release(quintptr w) noexcept {
    if (!w || (w & kRaw)) return;
    // Handed to a pointer that owns it, which frees it as Qt does when this was the last hold.
    OptionalText t;
    t.w_ = w;
    QString::DataPointer owner(t.block(), t.chars(), t.size());
    t.w_ = 0;
  }
  void ref() const noexcept {
    if (w_ && !raw()) block()->ref();
  }
  QString text() const {
    if (raw()) return QString(QString::DataPointer::fromRawData(chars(), size()));
    block()->ref();
    return QString(QString::DataPointer(block(), chars(), size()));
  }
};

static_assert(sizeof(OptionalText) == sizeof(void*) && sizeof(void*) == 8);
// What the shared-block reading relies on (Qt 6): a QString is a QArrayDataPointer of char16_t,
// the block's header is QArrayData with its capacity in elements, the characters follow it.
static_assert(std::is_same_v<QString::DataPointer, QArrayDataPointer<char16_t>>);
static_assert(sizeof(QTypedArrayData<char16_t>) == sizeof(QArrayData));

// An optional date-time in the 8 bytes of a QDateTime: absent is the invalid QDateTime. Records
// read a time from a stored timestamp (always a valid date-time) or nothing, so no present time
// is ever invalid; assigning an invalid one makes the time absent.
class OptionalTime {
 public:
  using value_type = QDateTime;

  OptionalTime() noexcept = default;
  OptionalTime(std::nullopt_t) noexcept {}                              // NOLINT
  OptionalTime(const QDateTime& time) : t_(time) {}                      // NOLINT
  OptionalTime(QDateTime&& time) noexcept : t_(std::move(time)) {}       // NOLINT
  OptionalTime(const std::optional<QDateTime>& time) : t_(time ? *time : QDateTime()) {}  // NOLINT
  OptionalTime& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }

  void reset() noexcept { t_ = QDateTime(); }
  bool has_value() const noexcept { return t_.isValid(); }
  explicit operator bool() const noexcept { return t_.isValid(); }

  const QDateTime& operator*() const noexcept { return t_; }
  const QDateTime* operator->() const noexcept { return &t_; }
  const QDateTime& value() const {
    if (!has_value()) throw std::bad_optional_access();
    return t_;
  }
  template <typename U>
  QDateTime value_or(U&& fallback) const {
    return has_value() ? t_ : QDateTime(std::forward<U>(fallback));
  }

  std::optional<QDateTime> toOptional() const { return has_value() ? std::optional<QDateTime>(t_) : std::nullopt; }
  operator std::optional<QDateTime>() const { return toOptional(); }  // NOLINT: for readers that take one

  friend bool operator==(const OptionalTime& a, const OptionalTime& b) {
    return a.has_value() == b.has_value() && (!a || a.t_ == b.t_);
  }
  friend bool operator==(const OptionalTime& a, const std::optional<QDateTime>& b) {
    return a.has_value() == b.has_value() && (!a || a.t_ == *b);
  }
  friend bool operator==(const OptionalTime& a, const QDateTime& b) { return a.has_value() && a.t_ == b; }
  friend bool operator==(const OptionalTime& a, std::nullopt_t) noexcept { return !a.has_value(); }

 private:
  QDateTime t_;
};

static_assert(sizeof(OptionalTime) == sizeof(QDateTime));

}  // namespace zentrova
