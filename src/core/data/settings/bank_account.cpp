/*
 * Builds a BankAccount from a stored document: the id comes from the document itself, while the
 * six texts and the default mark come from its fields through the record helpers.
 */
#include "core/data/settings/bank_account.h"

#include "core/data/record_error.h"

namespace zentrova {

BankAccount BankAccount::fromDocument(const docstore::DocumentSnapshot& doc) {
  const auto text = [&](const char* key) { return record::string(doc, QLatin1String(key)); };
  BankAccount a;
  a.id = doc.id();
  a.bankName = text("bankName");
  a.accountHolder = text("accountHolder");
  a.iban = text("iban");
  a.accountNumber = text("accountNumber");
  a.branchName = text("branchName");
  a.branchCode = text("branchCode");
  a.isDefault = record::boolean(doc, QStringLiteral("isDefault"));
  return a;
}

}  // namespace zentrova
