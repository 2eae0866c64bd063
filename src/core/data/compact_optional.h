#pragma once

#include <QDateTime>
#include <QString>
#include <compare>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>

namespace zentrova {

// An optional text in one pointer: reads like std::optional<QString> (32 bytes), for the
// records kept by the hundred thousand in live lists, where most optional texts are absent.
// It holds the text's own shared block, trimmed so the characters start at the block's start
// and fill it exactly; the block then tells where the characters are and how many, so reading
// rebuilds a QString sharing them (a reference count, no allocation). A text that does not
// fit that shape (literals, raw data, slack capacity that cannot be given back) is copied once
// into one that does.
class OptionalText {
  using Data = QTypedArrayData<char16_t>;

 public:
  using value_type = QString;

  OptionalText() noexcept = default;
  OptionalText(std::nullopt_t) noexcept {}  // NOLINT: reads as an absent optional
  OptionalText(const QString& text) : d_(adopt(QString(text))) {}  // NOLINT
  OptionalText(QString&& text) : d_(adopt(std::move(text))) {}      // NOLINT
  template <typename U>
    requires(std::is_constructible_v<QString, U> && !std::is_same_v<std::remove_cvref_t<U>, QString> &&
             !std::is_same_v<std::remove_cvref_t<U>, OptionalText> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
             !std::is_same_v<std::remove_cvref_t<U>, std::optional<QString>>)
  explicit(!std::is_convertible_v<U, QString>) OptionalText(U&& text) : d_(adopt(QString(std::forward<U>(text)))) {}
  OptionalText(const std::optional<QString>& text) : d_(text ? adopt(QString(*text)) : nullptr) {}  // NOLINT
  OptionalText(std::optional<QString>&& text) : d_(text ? adopt(std::move(*text)) : nullptr) {}    // NOLINT

  OptionalText(const OptionalText& other) noexcept : d_(other.d_) { ref(); }
  OptionalText(OptionalText&& other) noexcept : d_(std::exchange(other.d_, nullptr)) {}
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
  ~OptionalText() { release(d_); }

  void swap(OptionalText& other) noexcept { std::swap(d_, other.d_); }
  void reset() noexcept { release(std::exchange(d_, nullptr)); }

  bool has_value() const noexcept { return d_ != nullptr; }
  explicit operator bool() const noexcept { return d_ != nullptr; }

  // The text, sharing the stored characters. Like std::optional, only when present.
  QString operator*() const { return text(); }
  QString value() const {
    if (!d_) throw std::bad_optional_access();
    return text();
  }
  template <typename U>
  QString value_or(U&& fallback) const {
    return d_ ? text() : QString(std::forward<U>(fallback));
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

  std::optional<QString> toOptional() const { return d_ ? std::optional<QString>(text()) : std::nullopt; }
  operator std::optional<QString>() const { return toOptional(); }  // NOLINT: for readers that take one

  friend bool operator==(const OptionalText& a, const OptionalText& b) {
    if (a.d_ == b.d_) return true;
    if (!a.d_ || !b.d_) return false;
    return a.view() == b.view();
  }
  friend bool operator==(const OptionalText& a, const std::optional<QString>& b) {
    return a.has_value() == b.has_value() && (!a || a.view() == QStringView(*b));
  }
  friend bool operator==(const OptionalText& a, const QString& b) { return a.d_ && a.view() == QStringView(b); }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.d_; }
  // Other texts a QString compares with (a literal, a view), as std::optional compares them.
  template <typename U>
    requires(!std::is_same_v<U, QString> && !std::is_same_v<U, OptionalText> &&
             !std::is_same_v<U, std::optional<QString>> && !std::is_same_v<U, std::nullopt_t> &&
             requires(const QString& s, const U& u) { s == u; })
  friend bool operator==(const OptionalText& a, const U& b) {
    return a.has_value() && a.text() == b;
  }

  // The characters in place, valid while this holds them; empty when absent.
  QStringView view() const noexcept {
    if (!d_ || isEmptyMarker(d_)) return {};
    return {chars(d_), d_->constAllocatedCapacity()};
  }

 private:
  QArrayData* d_ = nullptr;  // nullptr: absent; a block of no capacity: an empty text

  // Any block of capacity 0 marks an empty text (a real block always holds characters), so the
  // marker works whichever copy of it a library links.
  static inline constinit QArrayData emptyBlock_{};
  static QArrayData* emptyMarker() noexcept { return &emptyBlock_; }
  static bool isEmptyMarker(const QArrayData* d) noexcept { return d->constAllocatedCapacity() == 0; }
  static char16_t* chars(QArrayData* d) noexcept {
    return Data::dataStart(d, alignof(Data::AlignmentDummy));
  }
  static bool fits(QString::DataPointer& p) noexcept {
    QArrayData* d = p.d_ptr();
    return d && p.data() == chars(d) && d->constAllocatedCapacity() == p.size;
  }
  static QArrayData* adopt(QString text) {
    if (text.isEmpty()) return emptyMarker();
    QString::DataPointer& p = text.data_ptr();
    if (!fits(p)) {
      text.squeeze();  // gives back the slack in place when not shared, else copies exactly
      if (!fits(p)) {
        // Raw data (literals): no block of its own yet.
        QString::DataPointer copy(Data::allocate(p.size, QArrayData::KeepSize), p.size);
        std::memcpy(copy.data(), p.data(), static_cast<std::size_t>(p.size) * sizeof(char16_t));
        copy.data()[p.size] = u'\0';
        p.swap(copy);
      }
    }
    QArrayData* d = p.d_ptr();
    d->ref();
    return d;
  }
  static void release(QArrayData* d) noexcept {
    if (!d || isEmptyMarker(d)) return;
    // Handed to a pointer that owns it, which frees it as Qt does when this was the last hold.
    QString::DataPointer owner(static_cast<Data*>(d), chars(d), d->constAllocatedCapacity());
  }
  void ref() const noexcept {
    if (d_ && !isEmptyMarker(d_)) d_->ref();
  }
  QString text() const {
    if (isEmptyMarker(d_)) return QString(QString::DataPointer::fromRawData(u"", 0));
    d_->ref();
    return QString(QString::DataPointer(static_cast<Data*>(d_), chars(d_), d_->constAllocatedCapacity()));
  }
};

static_assert(sizeof(OptionalText) == sizeof(void*));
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
