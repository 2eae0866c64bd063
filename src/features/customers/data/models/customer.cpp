/*
 * Maps a stored customer document into a Customer record and formats its billing address on one
 * line. Field names are interned once in a static Keys table, so lookups against the store's
 * compact fields match by pointer. fromDocument reads every field in place from the document's
 * compact map through the recordread helpers, passing the snapshot so that a bad field is reported
 * against its document. Money is rounded to the kuruş, and the enum fields fall back through their
 * fromStorage readers.
 */
#include "features/customers/data/models/customer.h"

#include <cmath>
#include <limits>

#include "core/data/record_limits.h"
#include "features/customers/data/models/record_reads.h"
#include "platform/docstore/codec.h"

namespace zentrova {

namespace rr = recordread;

namespace {

// Field names shared with the store's copies, so lookups match by pointer.
struct Keys {
  // Every member is interned once, when keys() first builds the table; member order sets only
  // construction order.
  QString name = docstore::internFieldName(QStringLiteral("name"));
  QString customerType = docstore::internFieldName(QStringLiteral("customerType"));
  QString phone = docstore::internFieldName(QStringLiteral("phone"));
  QString whatsapp = docstore::internFieldName(QStringLiteral("whatsapp"));
  QString taxId = docstore::internFieldName(QStringLiteral("taxId"));
  QString email = docstore::internFieldName(QStringLiteral("email"));
  QString birthDate = docstore::internFieldName(QStringLiteral("birthDate"));
  QString note = docstore::internFieldName(QStringLiteral("note"));
  QString tags = docstore::internFieldName(QStringLiteral("tags"));
  QString address = docstore::internFieldName(QStringLiteral("address"));
  QString province = docstore::internFieldName(QStringLiteral("province"));
  QString district = docstore::internFieldName(QStringLiteral("district"));
  QString neighborhood = docstore::internFieldName(QStringLiteral("neighborhood"));
  QString postalCode = docstore::internFieldName(QStringLiteral("postalCode"));
  QString deliverySameAsBilling = docstore::internFieldName(QStringLiteral("deliverySameAsBilling"));
  QString deliveryAddress = docstore::internFieldName(QStringLiteral("deliveryAddress"));
  QString deliveryProvince = docstore::internFieldName(QStringLiteral("deliveryProvince"));
  QString deliveryDistrict = docstore::internFieldName(QStringLiteral("deliveryDistrict"));
  QString deliveryNeighborhood = docstore::internFieldName(QStringLiteral("deliveryNeighborhood"));
  QString deliveryPostalCode = docstore::internFieldName(QStringLiteral("deliveryPostalCode"));
  QString workPhone = docstore::internFieldName(QStringLiteral("workPhone"));
  QString accountCode = docstore::internFieldName(QStringLiteral("accountCode"));
  QString creditLimit = docstore::internFieldName(QStringLiteral("creditLimit"));
  QString defaultDueDays = docstore::internFieldName(QStringLiteral("defaultDueDays"));
  QString discountRate = docstore::internFieldName(QStringLiteral("discountRate"));
  QString taxOffice = docstore::internFieldName(QStringLiteral("taxOffice"));
  QString mersisNo = docstore::internFieldName(QStringLiteral("mersisNo"));
  QString authorizedPerson = docstore::internFieldName(QStringLiteral("authorizedPerson"));
  QString iban = docstore::internFieldName(QStringLiteral("iban"));
  QString balance = docstore::internFieldName(QStringLiteral("balance"));
  QString createdAt = docstore::internFieldName(QStringLiteral("createdAt"));
  QString riskLevel = docstore::internFieldName(QStringLiteral("riskLevel"));
  QString preferredContactMethod = docstore::internFieldName(QStringLiteral("preferredContactMethod"));
  QString referralSource = docstore::internFieldName(QStringLiteral("referralSource"));
  QString deletedAt = docstore::internFieldName(QStringLiteral("deletedAt"));
};

// The function-local static is built on first use, with initialisation thread-safe in C++11, so
// the mapping threads share one table without a lock of their own.
const Keys& keys() {
  static const Keys k;
  return k;
}

}  // namespace

// These are exactly the three fields fromDocument reads as optional dates: birthDate, createdAt
// and deletedAt.
const std::vector<QString>& Customer::timeFields() {
  static const std::vector<QString> fields{keys().birthDate, keys().createdAt, keys().deletedAt};
  return fields;
}

Customer Customer::fromDocument(const docstore::DocumentSnapshot& doc) {
  const Keys& k = keys();
  // Read in place: leaves nothing decoded in the store's cache and builds no field map.
  const docstore::CompactMap m = doc.fields();
  // An alias passed to every reader so that a field of the wrong type is reported against this
  // document.
  const docstore::DocumentSnapshot& at = doc;
  auto text = [&](const QString& key) { return rr::optString(m, key, at); };

  Customer c;
  c.id = doc.id();
  // The name uses the plain string reader, unlike the optional text fields.
  c.name = rr::string(m, k.name, at);
  // Any stored value other than "company", or none at all, gives individual.
  c.customerType = CustomerTypeX::fromStorage(text(k.customerType));
  c.phone = text(k.phone);
  c.whatsapp = text(k.whatsapp);
  c.taxId = text(k.taxId);
  c.email = text(k.email);
  c.birthDate = rr::optDateTime(m, k.birthDate, at);
  c.note = text(k.note);
  c.tags = rr::textList(m, k.tags, at);
  c.address = text(k.address);
  c.province = text(k.province);
  c.district = text(k.district);
  c.neighborhood = text(k.neighborhood);
  c.postalCode = text(k.postalCode);
  // A missing flag reads as true, matching the struct's default.
  c.deliverySameAsBilling = rr::boolean(m, k.deliverySameAsBilling, at, true);
  c.deliveryAddress = text(k.deliveryAddress);
  c.deliveryProvince = text(k.deliveryProvince);
  c.deliveryDistrict = text(k.deliveryDistrict);
  c.deliveryNeighborhood = text(k.deliveryNeighborhood);
  c.deliveryPostalCode = text(k.deliveryPostalCode);
  c.workPhone = text(k.workPhone);
  c.accountCode = text(k.accountCode);
  // Read to the kuruş, as the repository writes it: a limit stored before that compares as shown.
  if (const auto limit = rr::optNumber(m, k.creditLimit, at)) c.creditLimit = limits::roundToKurus(*limit);
  if (const auto days = rr::optNumber(m, k.defaultDueDays, at)) {
    // The fraction is cut off; a value no int can hold is damage, not a due period.
    const double whole = std::trunc(*days);
    // Example: 30.9 truncates to 30 and -0.5 to 0. NaN, infinities and 3e10 (beyond INT_MAX,
    // 2147483647) are reported here instead of reaching a cast that would be undefined for them.
    if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
      rr::fail(at, k.defaultDueDays);
    c.defaultDueDays = static_cast<int>(whole);
  }
  // The discount rate is kept as read, with no rounding, unlike creditLimit and balance.
  c.discountRate = rr::optNumber(m, k.discountRate, at);
  c.taxOffice = text(k.taxOffice);
  c.mersisNo = text(k.mersisNo);
  c.authorizedPerson = text(k.authorizedPerson);
  c.iban = text(k.iban);
  // A missing balance reads as 0, then rounds to the kuruş like creditLimit, so it compares equal
  // to balances the ledger writes.
  c.balance = limits::roundToKurus(rr::number(m, k.balance, at, 0.0));
  c.createdAt = rr::optDateTime(m, k.createdAt, at);
  // Unknown or missing stored names fall back to none.
  c.riskLevel = CustomerRiskLevelX::fromStorage(text(k.riskLevel));
  c.preferredContactMethod = PreferredContactMethodX::fromStorage(text(k.preferredContactMethod));
  c.referralSource = text(k.referralSource);
  c.deletedAt = rr::optDateTime(m, k.deletedAt, at);
  return c;
}

// Each part is trimmed and left out when blank. District and province join as "district/province"
// only when both are present; otherwise whichever one exists stands alone. Example: address "
// Atatürk Cad. 5 ", neighborhood "Merkez", district "Çankaya", with no province or postal code,
// gives "Atatürk Cad. 5, Merkez Mah., Çankaya".
std::optional<QString> Customer::fullAddress() const {
  auto part = [](const std::optional<QString>& s) { return s ? s->trimmed() : QString(); };
  QStringList parts;
  if (const QString line = part(address); !line.isEmpty()) parts << line;
  if (const QString n = part(neighborhood); !n.isEmpty()) parts << n + QStringLiteral(" Mah.");
  const QString d = part(district), p = part(province);
  if (!d.isEmpty() && !p.isEmpty())
    parts << d + u'/' + p;
  else if (!d.isEmpty())
    parts << d;
  else if (!p.isEmpty())
    parts << p;
  if (const QString code = part(postalCode); !code.isEmpty()) parts << code;
  // Gives nothing instead of an empty string, so callers can tell a missing address from a present
  // one.
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(", "));
}

}  // namespace zentrova
