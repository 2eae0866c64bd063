#pragma once

#include <QString>
#include <vector>

#include "core/data/settings/bank_account.h"
#include "core/data/business_scope.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

using BankAccountList = std::vector<BankAccount>;

// The accounts first by bank name (plain comparison of the texts), then by id.
BankAccountList sortedByBankName(BankAccountList accounts);

// null for an empty list; else the first marked default; else the first.
const BankAccount* resolveDefaultBankAccount(const BankAccountList& accounts);

// The six texts an account is written with.
struct BankAccountFields {
  QString accountHolder;
  QString accountNumber;
  QString bankName;
  QString branchCode;
  QString branchName;
  QString iban;
};

// businesses/{id}/bankAccounts. Keeps at most one account marked default, and one marked
// whenever accounts exist after an add or the default's delete.
class BankAccountRepository : public BusinessCollectionRepository {
 public:
  BankAccountRepository(docstore::Database& db, QString businessId);

  state::LivePtr<state::AsyncValue<BankAccountList>> watchAccounts() const;
  BankAccountList fetchAccounts() const;

  // The new id; the account is the default exactly when the collection was empty.
  QString addAccount(const BankAccountFields& fields) const;
  // The six texts of an existing account; its mark stays. "not-found" when missing.
  void updateAccount(const QString& accountId, const BankAccountFields& fields) const;
  // Deletes; when it was the default, marks one remaining account.
  void deleteAccount(const QString& accountId) const;
  // In one batch: the chosen account marked, every other marked one cleared.
  void setDefault(const QString& accountId) const;
  // Once per business, for an empty collection: an account from the legacy bankName /
  // accountHolder / iban keys of the settings document, when any is not empty, written with
  // a marker in the settings document; a business that has accounts gets the marker alone.
  // Whether one was added.
  bool migrateLegacyIfEmpty() const;
};

}  // namespace zentrova
