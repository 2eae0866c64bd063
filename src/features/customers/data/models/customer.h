#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "features/customers/data/models/customer_risk_level.h"
#include "features/customers/data/models/customer_type.h"
#include "features/customers/data/models/preferred_contact_method.h"
#include "features/customers/data/record_list.h"
#include "platform/docstore/snapshot.h"

namespace zentrova {

// A customer of the business: businesses/{businessId}/customers/{id}. Each field carries the
// name of its document key. `balance` is what the customer owes (positive is debt); it is
// written only by the ledger transactions, never by an edit of the customer.
struct Customer {
  QString id;
  QString name;
  CustomerType customerType = CustomerType::individual;
  std::optional<QString> phone;
  std::optional<QString> whatsapp;
  std::optional<QString> taxId;
  std::optional<QString> email;
  std::optional<QDateTime> birthDate;
  std::optional<QString> note;
  QStringList tags;
  std::optional<QString> address;
  std::optional<QString> province;
  std::optional<QString> district;
  std::optional<QString> neighborhood;
  std::optional<QString> postalCode;
  bool deliverySameAsBilling = true;
  std::optional<QString> deliveryAddress;
  std::optional<QString> deliveryProvince;
  std::optional<QString> deliveryDistrict;
  std::optional<QString> deliveryNeighborhood;
  std::optional<QString> deliveryPostalCode;
  std::optional<QString> workPhone;
  std::optional<QString> accountCode;
  std::optional<double> creditLimit;
  std::optional<int> defaultDueDays;
  std::optional<double> discountRate;
  std::optional<QString> taxOffice;
  std::optional<QString> mersisNo;
  std::optional<QString> authorizedPerson;
  std::optional<QString> iban;
  double balance = 0.0;
  std::optional<QDateTime> createdAt;  // none while the server time is not yet known
  CustomerRiskLevel riskLevel = CustomerRiskLevel::none;
  std::optional<PreferredContactMethod> preferredContactMethod;
  std::optional<QString> referralSource;
  std::optional<QDateTime> deletedAt;  // present exactly while the customer is in the trash

  // Missing fields take their fallbacks (a document without data reads as an empty map);
  // a field of another type throws RecordFormatError.
  static Customer fromDocument(const docstore::DocumentSnapshot& doc);
  // The stored times fromDocument reads, named for a mapper that converts them to local time ahead.
  static const std::vector<QString>& timeFields();

  // The billing address on one line: "Atatürk Cad. 5, Merkez Mah., Çankaya/Ankara, 06100";
  // none when every part is blank. The delivery address takes no part.
  std::optional<QString> fullAddress() const;

  bool isTrashed() const { return deletedAt.has_value(); }

  friend bool operator==(const Customer&, const Customer&) = default;
};

using CustomerList = RecordList<Customer>;

}  // namespace zentrova
