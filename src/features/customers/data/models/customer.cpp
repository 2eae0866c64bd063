#include "features/customers/data/models/customer.h"

#include <cmath>
#include <limits>

#include "features/customers/data/models/record_reads.h"

namespace zentrova {

namespace rr = recordread;

Customer Customer::fromDocument(const docstore::DocumentSnapshot& doc) {
  const docstore::MapValue m = doc.copyData();  // leaves nothing decoded in the store's cache
  const QString at = doc.path();
  auto text = [&](const char* key) { return rr::optString(m, QString::fromLatin1(key), at); };

  Customer c;
  c.id = doc.id();
  c.name = rr::string(m, QStringLiteral("name"), at);
  c.customerType = CustomerTypeX::fromStorage(text("customerType"));
  c.phone = text("phone");
  c.whatsapp = text("whatsapp");
  c.taxId = text("taxId");
  c.email = text("email");
  c.birthDate = rr::optDateTime(m, QStringLiteral("birthDate"), at);
  c.note = text("note");
  c.tags = rr::textList(m, QStringLiteral("tags"), at);
  c.address = text("address");
  c.province = text("province");
  c.district = text("district");
  c.neighborhood = text("neighborhood");
  c.postalCode = text("postalCode");
  c.deliverySameAsBilling = rr::boolean(m, QStringLiteral("deliverySameAsBilling"), at, true);
  c.deliveryAddress = text("deliveryAddress");
  c.deliveryProvince = text("deliveryProvince");
  c.deliveryDistrict = text("deliveryDistrict");
  c.deliveryNeighborhood = text("deliveryNeighborhood");
  c.deliveryPostalCode = text("deliveryPostalCode");
  c.workPhone = text("workPhone");
  c.accountCode = text("accountCode");
  c.creditLimit = rr::optNumber(m, QStringLiteral("creditLimit"), at);
  if (const auto days = rr::optNumber(m, QStringLiteral("defaultDueDays"), at)) {
    // The fraction is cut off; a value no int can hold is damage, not a due period.
    const double whole = std::trunc(*days);
    if (!std::isfinite(whole) || whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
      rr::fail(at, QStringLiteral("defaultDueDays"));
    c.defaultDueDays = static_cast<int>(whole);
  }
  c.discountRate = rr::optNumber(m, QStringLiteral("discountRate"), at);
  c.taxOffice = text("taxOffice");
  c.mersisNo = text("mersisNo");
  c.authorizedPerson = text("authorizedPerson");
  c.iban = text("iban");
  c.balance = rr::number(m, QStringLiteral("balance"), at, 0.0);
  c.createdAt = rr::optDateTime(m, QStringLiteral("createdAt"), at);
  c.riskLevel = CustomerRiskLevelX::fromStorage(text("riskLevel"));
  c.preferredContactMethod = PreferredContactMethodX::fromStorage(text("preferredContactMethod"));
  c.referralSource = text("referralSource");
  c.deletedAt = rr::optDateTime(m, QStringLiteral("deletedAt"), at);
  return c;
}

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
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(", "));
}

}  // namespace zentrova
