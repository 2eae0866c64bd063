/*
 * Reads and writes one business's bank accounts and keeps their isDefault marks in step. Live and
 * one-off reads both turn each document into a BankAccount and sort the list by bank name, then
 * id. Writes go through collectionForWrite. add, delete and setDefault adjust the marks so one
 * account stays marked whenever any exist. migrateLegacyIfEmpty copies the settings document's old
 * bank keys into a first account once per business, recorded by a marker in that document.
 */
#include "core/data/settings/bank_account_repository.h"

#include <algorithm>

#include "core/data/business_scope.h"
#include "core/data/default_vat_repository.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using docstore::FieldValue::serverTimestamp;

namespace {
const QString kIsDefault = QStringLiteral("isDefault");
// Set in the settings document once the legacy keys were carried over (or found no use).
const QString kLegacyBankMigrated = QStringLiteral("legacyBankMigrated");

// These are only the six text keys. isDefault and createdAt are left out, so an update written
// from this map never touches them.
docstore::MapValue textFields(const BankAccountFields& f) {
  return {{QStringLiteral("accountHolder"), f.accountHolder}, {QStringLiteral("accountNumber"), f.accountNumber},
          {QStringLiteral("bankName"), f.bankName},           {QStringLiteral("branchCode"), f.branchCode},
          {QStringLiteral("branchName"), f.branchName},       {QStringLiteral("iban"), f.iban}};
}

BankAccountList accountsOf(const docstore::QuerySnapshot& snap) {
  BankAccountList list;
  list.reserve(snap.size());
  for (const auto& doc : snap) list.push_back(BankAccount::fromDocument(doc));
  // Sorting here gives watchAccounts and fetchAccounts the same order, whatever order the snapshot
  // arrives in.
  return sortedByBankName(std::move(list));
}
}  // namespace

BankAccountList sortedByBankName(BankAccountList accounts) {
  std::stable_sort(accounts.begin(), accounts.end(), [](const BankAccount& a, const BankAccount& b) {
    const int c = QString::compare(a.bankName, b.bankName, Qt::CaseSensitive);
    // The id breaks ties, so accounts sharing a bank name keep a fixed order between reads; with
    // equal names and ids "b" and "a", "a" comes first.
    return c != 0 ? c < 0 : a.id < b.id;
  });
  return accounts;
}

const BankAccount* resolveDefaultBankAccount(const BankAccountList& accounts) {
  if (accounts.empty()) return nullptr;
  for (const BankAccount& a : accounts)
    if (a.isDefault) return &a;
  // When no account is marked, the first in list order stands in; for a sortedByBankName list that
  // is the lowest bank name.
  return &accounts.front();
}

BankAccountRepository::BankAccountRepository(docstore::Database& db, QString businessId)
    : BusinessCollectionRepository(db, std::move(businessId), QStringLiteral("bankAccounts")) {}

state::LivePtr<state::AsyncValue<BankAccountList>> BankAccountRepository::watchAccounts() const {
  return state::liveQuery<BankAccountList>(collection(), &accountsOf);
}

BankAccountList BankAccountRepository::fetchAccounts() const {
  return accountsOf(collection().get());
}

QString BankAccountRepository::addAccount(const BankAccountFields& fields) const {
  const auto accounts = collectionForWrite();
  // A one-document read is enough to tell empty from not, and the new account is marked default
  // only when it finds none.
  const bool first = accounts.limit(1).get().empty();
  docstore::MapValue data = textFields(fields);
  data.set(kIsDefault, first);
  data.set(QStringLiteral("createdAt"), serverTimestamp());
  return accounts.add(data).id();
}

void BankAccountRepository::updateAccount(const QString& accountId, const BankAccountFields& fields) const {
  collectionForWrite().doc(accountId).update(textFields(fields));
}

void BankAccountRepository::deleteAccount(const QString& accountId) const {
  const auto accounts = collectionForWrite();
  const docstore::DocumentReference ref = accounts.doc(accountId);
  // The mark is read before the remove, because afterwards it can no longer be seen; a missing
  // mark reads false, and then nothing is promoted.
  const bool wasDefault = ref.get().getBool(kIsDefault, false);
  ref.remove();
  if (!wasDefault) return;
  // The promoted account is whichever one the limited query returns first, which need not be the
  // first by bank name.
  const auto remaining = accounts.limit(1).get();
  if (!remaining.empty()) accounts.doc(remaining[0].id()).update({{kIsDefault, true}});
}

void BankAccountRepository::setDefault(const QString& accountId) const {
  const auto accounts = collectionForWrite();
  const docstore::DocumentReference chosen = accounts.doc(accountId);
  docstore::WriteBatch batch = db_.batch();
  // Every marked account except the chosen one is cleared, so several leftover marks are also
  // reduced to one.
  for (const auto& doc : accounts.whereEqualTo(kIsDefault, true).get())
    if (doc.id() != accountId) batch.update(accounts.doc(doc.id()), {{kIsDefault, false}});
  batch.update(chosen, {{kIsDefault, true}});
  batch.commit();
}

bool BankAccountRepository::migrateLegacyIfEmpty() const {
  const auto accounts = collectionForWrite();
  const docstore::DocumentReference settingsDoc = businessSettingsDocument(db_, businessId_);
  const docstore::DocumentSnapshot settings = settingsDoc.get();
  // Once per business: after that a deleted carried-over account must stay deleted.
  if (settings.getBool(kLegacyBankMigrated)) return false;
  const docstore::MapValue marker{{kLegacyBankMigrated, true}};
  // Accounts already exist, so there is nothing to carry over; only the marker is written, which
  // makes later calls stop at the check above.
  if (!accounts.limit(1).get().empty()) {
    settingsDoc.set(marker, docstore::SetOptions::Merge());
    return false;
  }
  BankAccountFields legacy;
  legacy.bankName = settings.getString(QStringLiteral("bankName"));
  legacy.accountHolder = settings.getString(QStringLiteral("accountHolder"));
  legacy.iban = settings.getString(QStringLiteral("iban"));
  // No legacy key has text, so nothing is written, not even the marker, and a later call checks
  // again.
  if (legacy.bankName.isEmpty() && legacy.accountHolder.isEmpty() && legacy.iban.isEmpty()) return false;
  docstore::MapValue data = textFields(legacy);
  data.set(kIsDefault, true);
  data.set(QStringLiteral("createdAt"), serverTimestamp());
  docstore::WriteBatch batch = db_.batch();
  // The new account and the marker share one batch, so the marker is written only together with
  // the account.
  batch.set(accounts.doc(), data);
  batch.set(settingsDoc, marker, docstore::SetOptions::Merge());
  batch.commit();
  return true;
}

}  // namespace zentrova
