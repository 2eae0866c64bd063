#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

#include "features/customers/data/customer_repository.h"
#include "features/customers/data/models/customer.h"

namespace zentrova {

// What the customer sheet holds, every field as typed.
struct CustomerForm {
  QString name, taxId, phone, email, whatsapp, workPhone;
  QString province, district, neighborhood, postalCode, address;
  QString deliveryProvince, deliveryDistrict, deliveryNeighborhood, deliveryPostalCode, deliveryAddress;
  QString referralSource, note;
  QString creditLimit, defaultDueDays = QStringLiteral("30"), discountRate;
  QString taxOffice, mersisNo, authorizedPerson, iban;
  CustomerType customerType = CustomerType::individual;
  bool sameWhatsapp = true;
  bool deliverySameAsBilling = true;
  std::optional<QDateTime> birthDate;
  QStringList tags;
  CustomerRiskLevel riskLevel = CustomerRiskLevel::none;
  std::optional<PreferredContactMethod> preferredContactMethod;
};

// The form of a new customer (no `existing`) or of a stored one.
CustomerForm customerFormFrom(const Customer* existing);

// "İsim gerekli" for a blank name, else nothing.
std::optional<QString> customerFormError(const CustomerForm& form);

// A stored number back in its field: whole without decimals (5000), else in full (2.5).
QString numberFieldText(std::optional<double> value);

// The new customer: texts trimmed, empty ones none; numbers read strictly, unreadable ones none;
// no MERSIS or authorised person for an individual.
NewCustomer newCustomerFrom(const CustomerForm& form);
// The edit: texts trimmed, empty ones written as empty; unreadable numbers none, so the stored
// value stays; the risk level always.
CustomerChanges customerChangesFrom(const CustomerForm& form);

// The map search of the billing address: "A, M Mah., D/P", empty parts left out.
QString customerAddressSearchQuery(const CustomerForm& form);

}  // namespace zentrova
