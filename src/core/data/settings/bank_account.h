#pragma once

#include <QString>

#include "platform/docstore/snapshot.h"

namespace zentrova {

// The bank details a balance reminder carries.
struct BankInfo {
  QString bankName;
  QString accountHolder;
  QString iban;

  friend bool operator==(const BankInfo&, const BankInfo&) = default;
};

// businesses/{id}/bankAccounts/{id}: an account customers pay into.
struct BankAccount {
  QString id;
  QString bankName;
  QString accountHolder;
  QString iban;
  QString accountNumber;
  QString branchName;
  QString branchCode;
  bool isDefault = false;

  BankInfo toBankInfo() const { return {bankName, accountHolder, iban}; }

  // Missing texts read "", a missing mark false; a field of another type throws
  // RecordFormatError.
  static BankAccount fromDocument(const docstore::DocumentSnapshot& doc);

  friend bool operator==(const BankAccount&, const BankAccount&) = default;
};

}  // namespace zentrova
