/*
 * Helpers and editor state for the quotation form. Numbers are shown with a decimal comma and read
 * back through the shared decimal parser. Accent colours are held as ARGB and shown as six hex
 * digits. Routes are built under a root that differs for staff. QuoteEditorState holds the form's
 * text, the chosen customer and the lines: it is created by forNew or forExisting, applyDefaults
 * fills the VAT rate and logo choice once, validate gates save, and save writes input() through
 * the repository and keeps the written record in opened_, which the next update passes along.
 */
#include "features/quotes/application/quote_editor_state.h"

#include <QLocale>

#include "core/data/error_text.h"
#include "core/data/record_limits.h"
#include "core/data/stale_record.h"
#include "core/text/number_input.h"
#include "core/text/price_input.h"

namespace zentrova {

// The shortest round-trip form is used, so 12.5 gives "12,5" and 0.1 gives "0,1".
QString formatQuoteNumber(double value) {
  if (value == 0.0) return QStringLiteral("0");  // no "-0"
  // A decimal comma: the number reader takes a point for thousands.
  return QString::number(value, 'g', QLocale::FloatingPointShortest).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Blank or unparseable text counts as 0.
double quoteNumberOrZero(const QString& text) { return parseDecimalInput(text).value_or(0.0); }

QString quoteTemplateStyleDescription(QuoteTemplateStyle style) {
  switch (style) {
    case QuoteTemplateStyle::classic:
      return QStringLiteral("Beyaz zemin, sade tablo — klasik teklif görünümü");
    case QuoteTemplateStyle::darkModern:
      return QStringLiteral("Koyu renkli üst başlık, modern görünüm");
    case QuoteTemplateStyle::colorHeader:
      return QStringLiteral("Seçtiğin renkte dolu bir başlık şeridi");
    case QuoteTemplateStyle::accentFramed:
      return QStringLiteral("İnce renkli çerçeve ve alt bilgi şeridi");
  }
  return {};
}

QString accentHexText(std::int64_t argb) {
  // Only the low 24 bits are shown, uppercase and zero-padded, with alpha dropped. Example:
  // 0xFF00000A gives "#00000A".
  return QLatin1Char('#') +
         QStringLiteral("%1").arg(static_cast<quint32>(argb) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

AccentColorInput parseAccentColor(const QString& text) {
  // Blank input gives no colour and no error message.
  if (text.trimmed().isEmpty()) return {};
  QString rest = text;
  // Every '#' is removed wherever it appears, then the text is trimmed, so " #ff5733 " becomes
  // "ff5733".
  rest.remove(QLatin1Char('#'));
  rest = rest.trimmed();
  if (rest.size() != 6) return {std::nullopt, QStringLiteral("Geçersiz renk kodu — 6 haneli olmalı (ör. FF5733)")};
  // Only the six digits: no sign, "0x", blank or other letter may slip through a number parser.
  for (QChar c : rest)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
      return {std::nullopt, QStringLiteral("Geçersiz renk kodu")};
  // Alpha is forced to FF, so every parsed colour is opaque. Example: "ff5733" gives 0xFFFF5733.
  return {static_cast<std::int64_t>(0xFF000000u | rest.toUInt(nullptr, 16)), {}};
}

QString QuotePaths::root() const { return staff ? QStringLiteral("/staff-quotes") : QStringLiteral("/quotes"); }
QString QuotePaths::newQuote() const { return root() + QStringLiteral("/new"); }
QString QuotePaths::preview(const QString& id) const { return root() + QLatin1Char('/') + id; }
QString QuotePaths::edit(const QString& id) const { return preview(id) + QStringLiteral("/edit"); }

// The range runs from the first of January five years before today's year to the first of January
// five years after it.
QDate quoteFirstPickableDay(const QDate& today) { return QDate(today.year() - 5, 1, 1); }
QDate quoteLastPickableDay(const QDate& today) { return QDate(today.year() + 5, 1, 1); }

QuoteEditorState QuoteEditorState::forNew(const QDateTime& now) {
  QuoteEditorState s;
  // Only the date is set. defaultsApplied_ stays false, so applyDefaults will act on this state.
  s.date = now;
  return s;
}

QuoteEditorState QuoteEditorState::forExisting(const Quotation& q) {
  QuoteEditorState s;
  s.editingId_ = q.id;
  s.opened_ = q;
  // A quote with a customer id rebuilds the selected Customer from the stored name and phone.
  // Without an id, the stored values go into the free-text fields instead.
  if (q.customerId) {
    Customer c;
    c.id = *q.customerId;
    c.name = q.customerName;
    c.phone = q.customerPhone;
    s.customer_ = c;
  } else {
    s.customerNameText = q.customerName;
    s.customerPhoneText = q.customerPhone.value_or(QString());
  }
  s.title = q.title.value_or(QString());
  s.note = q.note.value_or(QString());
  s.discountText = formatQuoteNumber(q.discount);
  s.discountType = q.discountType;
  s.vatEnabled = q.vatEnabled;
  s.vatRateText = formatQuoteNumber(q.vatRate);
  s.showLogo = q.showLogo;
  s.showBusinessName = q.showBusinessName;
  s.showContactFooter = q.showContactFooter;
  s.items_ = q.items;
  s.date = q.date;
  s.validUntil = q.validUntil;
  s.templateStyle = q.templateStyle;
  s.accentColor = q.accentColor;
  // This marks the defaults as applied, so applyDefaults cannot overwrite the stored VAT rate and
  // logo choice.
  s.defaultsApplied_ = true;
  return s;
}

bool QuoteEditorState::applyDefaults(double defaultVatRate, const BusinessProfile& profile) {
  // The return value tells whether defaults were applied; only the first call on a new state
  // applies them.
  if (defaultsApplied_) return false;
  vatRateText = formatQuoteNumber(defaultVatRate);
  showLogo = profile.hasLogo();
  defaultsApplied_ = true;
  return true;
}

void QuoteEditorState::selectCustomer(const Customer& customer) {
  customer_ = customer;
  // The typed fields are cleared so that customerName and customerPhone read from the selected
  // customer.
  customerNameText.clear();
  customerPhoneText.clear();
}

void QuoteEditorState::replaceLine(int index, const QuoteItem& item) {
  // An out-of-range index is ignored; the same holds for removeLine.
  if (index >= 0 && index < items_.size()) items_[index] = item;
}

void QuoteEditorState::removeLine(int index) {
  if (index >= 0 && index < items_.size()) items_.removeAt(index);
}

QString QuoteEditorState::customerName() const {
  return customer_ ? customer_->name : customerNameText.trimmed();
}

std::optional<QString> QuoteEditorState::customerPhone() const {
  // The selected customer's phone is used only when it is present and non-empty; otherwise the
  // trimmed typed phone is used.
  const QString phone =
      customer_ && customer_->phone && !customer_->phone->isEmpty() ? *customer_->phone : customerPhoneText.trimmed();
  if (phone.isEmpty()) return std::nullopt;
  return phone;
}

double QuoteEditorState::discount() const {
  // A percentage is read as a plain number and rounded by roundRate.
  if (discountType == QuoteDiscountType::percent) return limits::roundRate(quoteNumberOrZero(discountText));
  // An amount is read as every amount field reads one: what it refuses counts as none here,
  // and validate() names the refusal.
  return parsePriceInput(discountText).value.value_or(0.0);
}

QString QuoteEditorState::discountError() const {
  // An error appears only for non-empty amount text that the price parser refuses.
  if (discountType == QuoteDiscountType::percent || discountText.trimmed().isEmpty()) return {};
  const AmountInput amount = parsePriceInput(discountText);
  return amount.value ? QString() : QStringLiteral("İndirim (₺): ") + amount.error;
}

QString QuoteEditorState::validate() const {
  // The checks run in order: name too long (plainLine gives none), name empty, no lines, then the
  // discount. The first failure is returned.
  const std::optional<QString> name = limits::plainLine(customerName(), limits::kMaxNameLength);
  if (!name) return limits::tooLongMessage(QStringLiteral("Müşteri adı"), limits::kMaxNameLength);
  if (name->isEmpty()) return limits::kQuoteCustomerRequiredMessage;
  if (items_.isEmpty()) return limits::kNoQuoteLinesMessage;
  return discountError();
}

QuoteInput QuoteEditorState::input() const {
  // Title and note are trimmed, and blank ones are stored as none.
  auto textOrNone = [](const QString& text) -> std::optional<QString> {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
  };
  QuoteInput in;
  in.accentColor = accentColor;
  if (customer_) in.customerId = customer_->id;
  in.customerName = customerName();
  in.customerPhone = customerPhone();
  in.date = date;
  in.discount = discount();
  in.discountType = discountType;
  in.items = items_;
  in.note = textOrNone(note);
  in.showBusinessName = showBusinessName;
  in.showContactFooter = showContactFooter;
  in.showLogo = showLogo;
  in.templateStyle = templateStyle;
  in.title = textOrNone(title);
  in.validUntil = validUntil;
  in.vatEnabled = vatEnabled;
  in.vatRate = vatRate();
  return in;
}

QuoteEditorState::SaveOutcome QuoteEditorState::save(const QuoteRepository& repository) {
  // A save requested while another is still running returns a default outcome and writes nothing.
  if (saving_) return {};
  if (const QString problem = validate(); !problem.isEmpty()) return {std::nullopt, problem};
  saving_ = true;
  SaveOutcome outcome;
  try {
    // What this save stores is what the editor knows from now on, as its own transaction left
    // it: a read after the commit could already hold another device's write, and the next
    // save would then go over that write unrefused.
    Quotation written;
    if (const std::optional<QString> id = quoteId()) {
      repository.updateQuotation(*id, input(), opened_, &written);
      outcome.id = id;
    } else {
      outcome.id = repository.addQuotation(input(), &written);
      // addedId_ keeps the id of the newly added record.
      addedId_ = outcome.id;
    }
    opened_ = std::move(written);
  } catch (...) {
    // On any exception opened_ is left unchanged, the outcome carries the stale flag and the
    // message, and saving_ is reset below either way.
    outcome.stale = isStaleRecord(std::current_exception());
    outcome.message = QStringLiteral("Teklif kaydedilemedi: ") + errorText(std::current_exception());
  }
  saving_ = false;
  return outcome;
}

}  // namespace zentrova
