#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/data/compact_optional.h"
#include "features/customers/data/models/customer_risk_level.h"
#include "features/customers/data/models/customer_type.h"
#include "features/customers/data/models/preferred_contact_method.h"
#include "features/customers/data/record_list.h"
#include "platform/docstore/snapshot.h"

namespace zentrova {

// A customer of the business: businesses/{businessId}/customers/{id}. Each field carries the
// name of its document key, ordered to leave no padding (a business holds
// tens of thousands). `balance` is what the customer owes (positive is debt); it is
// written only by the ledger transactions, never by an edit of the customer.
struct Customer {
  QString id;
  QString name;
  QStringList tags;
  OptionalText phone;
  OptionalText whatsapp;
  OptionalText taxId;
  OptionalText email;
  OptionalText note;
  OptionalText address;
  OptionalText province;
  OptionalText district;
  OptionalText neighborhood;
  OptionalText postalCode;
  OptionalText deliveryAddress;
  OptionalText deliveryProvince;
  OptionalText deliveryDistrict;
  OptionalText deliveryNeighborhood;
  OptionalText deliveryPostalCode;
  OptionalText workPhone;
  OptionalText accountCode;
  OptionalText taxOffice;
  OptionalText mersisNo;
  OptionalText authorizedPerson;
  OptionalText iban;
  OptionalText referralSource;
  OptionalTime birthDate;
  OptionalTime createdAt;  // none while the server time is not yet known
  OptionalTime deletedAt;  // present exactly while the customer is in the trash
  std::optional<double> creditLimit;
  std::optional<double> discountRate;
  double balance = 0.0;
  std::optional<int> defaultDueDays;
  CustomerType customerType = CustomerType::individual;
  CustomerRiskLevel riskLevel = CustomerRiskLevel::none;
  std::optional<PreferredContactMethod> preferredContactMethod;
  bool deliverySameAsBilling = true;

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
