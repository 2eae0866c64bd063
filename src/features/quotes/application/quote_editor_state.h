#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "core/data/settings/business_profile.h"
#include "features/customers/data/models/customer.h"
#include "features/quotes/data/models/quotation.h"
#include "features/quotes/data/quote_repository.h"

namespace zentrova {

// A number written into a field: whole numbers without decimals (20), others in their
// shortest form with a point (12.5, 0.25).
QString formatQuoteNumber(double value);

// Reads a number field of the editor: the strict reader's number, or 0 when it does not read.
double quoteNumberOrZero(const QString& text);

// The ten accent swatches, the default first.
inline constexpr std::array<std::int64_t, 10> kQuoteAccentSwatches = {
    0xFF1565C0, 0xFFD32F2F, 0xFF2E7D32, 0xFF6A1B9A, 0xFF37474F,
    0xFFEF6C00, 0xFF00838F, 0xFFAD1457, 0xFF4E342E, 0xFF212121};

// The one-line description of a template style under its name.
QString quoteTemplateStyleDescription(QuoteTemplateStyle style);

// "#" and the six upper-case hex digits of the colour's red, green and blue.
QString accentHexText(std::int64_t argb);

// What a typed colour code gives: a colour, a refusal with its message, or nothing to do (an
// empty answer). Every "#" is dropped and the rest trimmed; exactly six hex digits are needed.
struct AccentColorInput {
  std::optional<std::int64_t> color;
  QString error;
};
AccentColorInput parseAccentColor(const QString& text);

// The paths of the quotation screens: "/staff-quotes…" while a staff member is signed in on
// the device, else "/quotes…".
struct QuotePaths {
  bool staff = false;
  QString root() const;
  QString newQuote() const;
  QString preview(const QString& id) const;
  QString edit(const QString& id) const;
};

// The first and last day the editor's date pickers offer around `today`: 1 January five years
// before and five years after.
QDate quoteFirstPickableDay(const QDate& today);
QDate quoteLastPickableDay(const QDate& today);

// Everything typed into one quotation until it is saved. Pure: the screen shows it and the
// repository writes what input() gives.
class QuoteEditorState {
 public:
  // A new quotation dated `now`, waiting for the business defaults.
  static QuoteEditorState forNew(const QDateTime& now);
  // The stored quotation; the business defaults never apply to it.
  static QuoteEditorState forExisting(const Quotation& quote);

  bool isEditing() const { return editingId_.has_value(); }

  // Once, and only to a new quotation: the default VAT rate text and whether the logo shows.
  // Returns whether it applied them.
  bool applyDefaults(double defaultVatRate, const BusinessProfile& profile);
  bool defaultsApplied() const { return defaultsApplied_; }

  // The texts of the fields, as typed.
  QString customerNameText, customerPhoneText, title, note;
  QString discountText = QStringLiteral("0");
  QString vatRateText = QStringLiteral("20");
  QuoteDiscountType discountType = QuoteDiscountType::amount;
  bool vatEnabled = true;
  bool showLogo = true;
  bool showBusinessName = true;
  bool showContactFooter = false;
  QDateTime date;
  std::optional<QDateTime> validUntil;
  QuoteTemplateStyle templateStyle = QuoteTemplateStyle::classic;
  std::int64_t accentColor = Quotation::kDefaultAccentColor;

  const std::optional<Customer>& selectedCustomer() const { return customer_; }
  // A saved customer replaces the typed name and phone.
  void selectCustomer(const Customer& customer);
  void clearCustomer() { customer_.reset(); }

  const QList<QuoteItem>& items() const { return items_; }
  void addLine(const QuoteItem& item) { items_.append(item); }
  void replaceLine(int index, const QuoteItem& item);
  void removeLine(int index);

  // As the repository stores it: a rate to two decimals, an amount as the amount reader takes it
  // (0 for what it refuses: "1e3", "10,005").
  double discount() const;
  // The refusal of a typed amount discount, "İndirim (₺): " and the reader's message; empty
  // for a percentage, a blank field or an amount that reads.
  QString discountError() const;
  double vatRate() const { return quoteNumberOrZero(vatRateText); }
  QuoteTotals totals() const { return quoteTotals(items_, discount(), discountType, vatEnabled); }
  // The saved customer's name, else the trimmed typed one.
  QString customerName() const;
  // The saved customer's phone when it has one, else the trimmed typed one; none when empty.
  std::optional<QString> customerPhone() const;

  // "Müşteri adı gerekli", "En az bir ürün/hizmet ekle", the discount's refusal, or empty when
  // it may be saved.
  QString validate() const;
  QuoteInput input() const;

  bool saving() const { return saving_; }
  // The quotation this editor writes to: the edited one, or the new one once it was added.
  std::optional<QString> quoteId() const { return editingId_ ? editingId_ : addedId_; }

  // The outcome of save(): the id written, or the message to show (none when nothing is shown:
  // a save was already running). `stale`: refused because the stored quotation is no longer
  // the one this editor was opened on (or last saved).
  struct SaveOutcome {
    std::optional<QString> id;
    QString message;
    bool stale = false;
  };
  // Checks, then adds the quotation (it gets its number) or updates the edited one. Runs once at
  // a time: a call while one runs does nothing, and once a new quotation is added, saving again
  // updates it instead of adding a second. An update carries the quotation as this editor last
  // knew it, so a change made since (another editor, the preview, the trash, another device) is
  // never written over. A failure leaves every field as it was, with "Teklif kaydedilemedi: "
  // and the error as the message.
  SaveOutcome save(const QuoteRepository& repository);

 private:
  std::optional<QString> editingId_;
  std::optional<QString> addedId_;
  std::optional<Quotation> opened_;  // the stored quotation as this editor knows it
  std::optional<Customer> customer_;
  QList<QuoteItem> items_;
  bool defaultsApplied_ = false;
  bool saving_ = false;
};

}  // namespace zentrova
