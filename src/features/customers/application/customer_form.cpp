/*
 * Moves customer data between the stored record and the edit form's text fields.
 * `customerFormFrom` fills the form, `customerFormError` checks it, and `newCustomerFrom` or
 * `customerChangesFrom` turns it back into a new record or a set of changes. Text is trimmed on
 * the way back. A new customer gets no value for a blank field, while changes carry an empty
 * string. Company-only fields are dropped for other customer types, and delivery fields are
 * dropped when delivery matches billing.
 */
#include "features/customers/application/customer_form.h"

#include <cmath>
#include <limits>

#include "core/data/record_limits.h"
#include "core/text/number_input.h"
#include "core/text/quantity_format.h"

namespace zentrova {

namespace {

// Whitespace-only input becomes no value.
std::optional<QString> orNone(const QString& text) {
  const QString t = text.trimmed();
  return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Gives no value for unreadable text or for a whole number outside int's range, so the cast below
// never narrows.
std::optional<int> dueDays(const QString& text) {
  const auto v = parseWholeNumberInput(text.trimmed());
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*v);
}

// When WhatsApp is marked as the same as the phone, the phone is used and any typed WhatsApp text
// is ignored.
QString whatsappOf(const CustomerForm& f) { return (f.sameWhatsapp ? f.phone : f.whatsapp).trimmed(); }

bool isCompany(const CustomerForm& f) { return f.customerType == CustomerType::company; }

}  // namespace

QString numberFieldText(std::optional<double> value) {
  if (!value) return {};
  return formatBoundForEditing(*value);
}

// A null customer gives a form with the form's own defaults.
CustomerForm customerFormFrom(const Customer* c) {
  CustomerForm f;
  if (!c) return f;
  auto text = [](const std::optional<QString>& v) { return v.value_or(QString()); };
  f.name = c->name;
  f.taxId = text(c->taxId);
  f.phone = text(c->phone);
  f.email = text(c->email);
  f.whatsapp = text(c->whatsapp);
  // Marked as the same when the customer has no WhatsApp number, an empty one, or one equal to the
  // phone.
  f.sameWhatsapp = !c->whatsapp || c->whatsapp->isEmpty() || c->whatsapp == c->phone;
  f.workPhone = text(c->workPhone);
  f.province = text(c->province);
  f.district = text(c->district);
  f.neighborhood = text(c->neighborhood);
  f.postalCode = text(c->postalCode);
  f.address = text(c->address);
  f.deliverySameAsBilling = c->deliverySameAsBilling;
  f.deliveryProvince = text(c->deliveryProvince);
  f.deliveryDistrict = text(c->deliveryDistrict);
  f.deliveryNeighborhood = text(c->deliveryNeighborhood);
  f.deliveryPostalCode = text(c->deliveryPostalCode);
  f.deliveryAddress = text(c->deliveryAddress);
  f.referralSource = text(c->referralSource);
  f.note = text(c->note);
  f.creditLimit = numberFieldText(c->creditLimit);
  // A customer with no due days shows 30.
  f.defaultDueDays = QString::number(c->defaultDueDays.value_or(30));
  f.discountRate = numberFieldText(c->discountRate);
  f.taxOffice = text(c->taxOffice);
  f.mersisNo = text(c->mersisNo);
  f.authorizedPerson = text(c->authorizedPerson);
  f.iban = text(c->iban);
  f.customerType = c->customerType;
  f.birthDate = c->birthDate;
  f.tags = c->tags;
  f.riskLevel = c->riskLevel;
  f.preferredContactMethod = c->preferredContactMethod;
  return f;
}

// Checks in a fixed order and returns the first message: name, credit limit, the limit's decimals,
// discount rate, then due days. No value means the form passes.
std::optional<QString> customerFormError(const CustomerForm& form) {
  // The name as the store keeps it: a name of control characters or marks only is no name.
  const std::optional<QString> name = limits::plainLine(form.name, limits::kMaxNameLength);
  if (!name) return limits::tooLongMessage(QStringLiteral("İsim"), limits::kMaxNameLength);
  if (name->isEmpty()) return limits::kCustomerNameRequiredMessage;
  // A number typed that does not read would otherwise be saved as no limit at all; one that
  // reads must be within what the store takes.
  const auto number = [](const QString& text, const QString& what, bool (*within)(double),
                         const QString& outside) -> std::optional<QString> {
    // A blank field passes and means no value.
    if (text.trimmed().isEmpty()) return std::nullopt;
    const DecimalReading r = readDecimalInput(text);
    // An ambiguous reading gets kNumberFormMessage, and any other unreadable text gets the plain
    // "enter a number" message.
    if (!r.value) return what + QStringLiteral(": ") + (r.ambiguous ? kNumberFormMessage : QStringLiteral("bir sayı girin"));
    if (!within(*r.value)) return outside;
    return std::nullopt;
  };
  if (auto e = number(form.creditLimit, QStringLiteral("Veresiye Limiti"), limits::isPrice, limits::kInvalidCreditLimitMessage))
    return e;
  // A limit is money, typed to the kuruş as a price is.
  if (const auto limit = parseDecimalInput(form.creditLimit); limit && limits::roundToKurus(*limit) != *limit)
    return QStringLiteral("Veresiye Limiti: en fazla 2 ondalık yazın");
  if (auto e = number(form.discountRate, QStringLiteral("İndirim Oranı"), limits::isRate, limits::kInvalidDiscountRateMessage))
    return e;
  // Blank due days pass; otherwise the text must read as a whole number that limits::isDueDays
  // accepts.
  if (!form.defaultDueDays.trimmed().isEmpty()) {
    const auto days = parseWholeNumberInput(form.defaultDueDays.trimmed());
    if (!days || !limits::isDueDays(*days)) return limits::kInvalidDueDaysMessage;
  }
  return std::nullopt;
}

NewCustomer newCustomerFrom(const CustomerForm& f) {
  NewCustomer n;
  n.name = f.name.trimmed();
  n.customerType = f.customerType;
  n.phone = orNone(f.phone);
  n.whatsapp = orNone(whatsappOf(f));
  n.taxId = orNone(f.taxId);
  n.email = orNone(f.email);
  n.note = orNone(f.note);
  n.address = orNone(f.address);
  n.province = orNone(f.province);
  n.district = orNone(f.district);
  n.neighborhood = orNone(f.neighborhood);
  n.postalCode = orNone(f.postalCode);
  n.workPhone = orNone(f.workPhone);
  n.taxOffice = orNone(f.taxOffice);
  // Company-only fields are set only for company customers, whatever the form still holds.
  n.mersisNo = isCompany(f) ? orNone(f.mersisNo) : std::nullopt;
  n.authorizedPerson = isCompany(f) ? orNone(f.authorizedPerson) : std::nullopt;
  n.iban = orNone(f.iban);
  n.referralSource = orNone(f.referralSource);
  n.deliverySameAsBilling = f.deliverySameAsBilling;
  // When delivery is the same as billing, the delivery fields stay unset.
  if (!f.deliverySameAsBilling) {
    n.deliveryAddress = orNone(f.deliveryAddress);
    n.deliveryProvince = orNone(f.deliveryProvince);
    n.deliveryDistrict = orNone(f.deliveryDistrict);
    n.deliveryNeighborhood = orNone(f.deliveryNeighborhood);
    n.deliveryPostalCode = orNone(f.deliveryPostalCode);
  }
  n.birthDate = f.birthDate;
  n.tags = f.tags;
  n.creditLimit = parseDecimalInput(f.creditLimit.trimmed());
  n.defaultDueDays = dueDays(f.defaultDueDays);
  n.discountRate = parseDecimalInput(f.discountRate.trimmed());
  // A `none` risk level is left unset on the new customer.
  if (f.riskLevel != CustomerRiskLevel::none) n.riskLevel = f.riskLevel;
  n.preferredContactMethod = f.preferredContactMethod;
  return n;
}

// Unlike `newCustomerFrom`, every field is set, with a blank one as an empty string, and the risk
// level is passed on even when it is `none`.
CustomerChanges customerChangesFrom(const CustomerForm& f) {
  CustomerChanges c;
  const bool company = isCompany(f);
  c.name = f.name.trimmed();
  c.customerType = f.customerType;
  c.phone = f.phone.trimmed();
  c.whatsapp = whatsappOf(f);
  c.taxId = f.taxId.trimmed();
  c.email = f.email.trimmed();
  c.note = f.note.trimmed();
  c.address = f.address.trimmed();
  c.province = f.province.trimmed();
  c.district = f.district.trimmed();
  c.neighborhood = f.neighborhood.trimmed();
  c.postalCode = f.postalCode.trimmed();
  c.workPhone = f.workPhone.trimmed();
  c.taxOffice = f.taxOffice.trimmed();
  // Company-only fields, and the delivery fields below, are sent as empty strings when they do not
  // apply.
  c.mersisNo = company ? f.mersisNo.trimmed() : QString();
  c.authorizedPerson = company ? f.authorizedPerson.trimmed() : QString();
  c.iban = f.iban.trimmed();
  c.referralSource = f.referralSource.trimmed();
  c.deliverySameAsBilling = f.deliverySameAsBilling;
  const bool same = f.deliverySameAsBilling;
  c.deliveryAddress = same ? QString() : f.deliveryAddress.trimmed();
  c.deliveryProvince = same ? QString() : f.deliveryProvince.trimmed();
  c.deliveryDistrict = same ? QString() : f.deliveryDistrict.trimmed();
  c.deliveryNeighborhood = same ? QString() : f.deliveryNeighborhood.trimmed();
  c.deliveryPostalCode = same ? QString() : f.deliveryPostalCode.trimmed();
  c.birthDate = f.birthDate;
  c.creditLimit = parseDecimalInput(f.creditLimit.trimmed());
  c.defaultDueDays = dueDays(f.defaultDueDays);
  c.discountRate = parseDecimalInput(f.discountRate.trimmed());
  c.riskLevel = f.riskLevel;
  c.preferredContactMethod = f.preferredContactMethod;
  return c;
}

// Joins the non-empty parts with ", ". Address "A", neighborhood "N", district "D" and province
// "P" give "A, N Mah., D/P". With only one of district or province, that one stands alone.
QString customerAddressSearchQuery(const CustomerForm& f) {
  QStringList parts;
  const QString address = f.address.trimmed();
  const QString hood = f.neighborhood.trimmed();
  const QString district = f.district.trimmed();
  const QString province = f.province.trimmed();
  if (!address.isEmpty()) parts << address;
  if (!hood.isEmpty()) parts << hood + QStringLiteral(" Mah.");
  if (!district.isEmpty() && !province.isEmpty()) parts << district + u'/' + province;
  else if (!district.isEmpty()) parts << district;
  else if (!province.isEmpty()) parts << province;
  return parts.join(QStringLiteral(", "));
}

}  // namespace zentrova
