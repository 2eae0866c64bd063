/*
 * Keeps a business's customer documents: every write first runs the customer sheet's checks, and
 * the normalized copy those checks return is what gets stored. Account codes come from the shared
 * `customerSeq` counter in settings/counters, taken in a transaction for a single add or per batch
 * for an import. Watching maps query snapshots on a worker thread, then splits active from trashed
 * customers by `deletedAt`. Imports skip rows whose name-and-phone key is already stored or
 * appeared earlier in the file. Edits may be guarded against a changed stored copy inside a
 * transaction, and trashed customers are purged by age.
 */
#include "features/customers/data/customer_repository.h"

#include <algorithm>
#include <memory>

#include "core/data/bulk_add.h"
#include "core/data/business_scope.h"
#include "core/data/record_limits.h"
#include "core/text/formatters.h"
#include "core/data/record_error.h"
#include "core/data/stale_record.h"
#include "core/data/staff_credentials.h"
#include "core/notifications/notification_writer.h"
#include "features/customers/data/models/record_reads.h"
#include "features/customers/data/snapshot_list_mapper.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using namespace docstore;

namespace {

// An absent optional becomes the default Value(), so a new document still carries the key.
Value textOrNull(const std::optional<QString>& s) { return s ? Value(*s) : Value(); }
Value numberOrNull(const std::optional<double>& d) { return d ? Value(*d) : Value(); }
Value dateOrNull(const std::optional<QDateTime>& t) { return t ? Value(Timestamp::fromDateTime(*t)) : Value(); }

// Expects an already checked customer, since every caller passes a checkedCustomer result. The
// balance starts at 0.0 and `createdAt` is set by the server.
MapValue newCustomerData(const NewCustomer& c, const QString& code) {
  MapValue data{
      {"name", c.name},
      {"customerType", storageName(c.customerType)},
      {"phone", textOrNull(c.phone)},
      {"whatsapp", textOrNull(c.whatsapp)},
      {"taxId", textOrNull(c.taxId)},
      {"email", textOrNull(c.email)},
      {"birthDate", dateOrNull(c.birthDate)},
      {"note", textOrNull(c.note)},
      {"tags", Value(c.tags)},
      {"address", textOrNull(c.address)},
      {"province", textOrNull(c.province)},
      {"district", textOrNull(c.district)},
      {"neighborhood", textOrNull(c.neighborhood)},
      {"postalCode", textOrNull(c.postalCode)},
      {"deliverySameAsBilling", c.deliverySameAsBilling},
      {"deliveryAddress", textOrNull(c.deliveryAddress)},
      {"deliveryProvince", textOrNull(c.deliveryProvince)},
      {"deliveryDistrict", textOrNull(c.deliveryDistrict)},
      {"deliveryNeighborhood", textOrNull(c.deliveryNeighborhood)},
      {"deliveryPostalCode", textOrNull(c.deliveryPostalCode)},
      {"workPhone", textOrNull(c.workPhone)},
      {"accountCode", code},
      {"creditLimit", numberOrNull(c.creditLimit)},
      {"defaultDueDays", c.defaultDueDays ? Value(*c.defaultDueDays) : Value()},
      {"discountRate", numberOrNull(c.discountRate)},
      {"taxOffice", textOrNull(c.taxOffice)},
      {"mersisNo", textOrNull(c.mersisNo)},
      {"authorizedPerson", textOrNull(c.authorizedPerson)},
      {"iban", textOrNull(c.iban)},
      {"referralSource", textOrNull(c.referralSource)},
      {"balance", 0.0},
      {"createdAt", FieldValue::serverTimestamp()},
  };
  // Unlike the other optional fields, these two keys are written only when set, so an unset one
  // leaves no key at all.
  if (c.riskLevel) data.set(QStringLiteral("riskLevel"), storageName(*c.riskLevel));
  if (c.preferredContactMethod)
    data.set(QStringLiteral("preferredContactMethod"), storageName(*c.preferredContactMethod));
  return data;
}

// The customer sheet's rules, whoever writes (the sheet, the import, a caller of its own): plain
// bounded texts, a credit limit 0 … 10^12 in whole kuruş, a discount 0 … 100 %, a term of 0 … 3650 days and a
// birth date that has been. Texts come back as stored.
template <typename Fields>
void checkCustomerFields(Fields& c, const QDateTime& now) {
  // One row of the table below: a pointer to an optional text member, the label used in refusal
  // messages, and its length limit. Both NewCustomer and CustomerChanges have these members under
  // the same names, so the template works for both.
  struct Line {
    std::optional<QString> Fields::*field;
    const char* what;
    qsizetype maxLength;
  };
  constexpr qsizetype kShort = limits::kMaxShortTextLength;
  constexpr qsizetype kName = limits::kMaxNameLength;
  // The delivery fields reuse the billing labels, so a refusal for either one names the same
  // field.
  static const Line lines[] = {
      {&Fields::phone, "Telefon", kShort},          {&Fields::whatsapp, "WhatsApp", kShort},
      {&Fields::taxId, "Vergi No", kShort},          {&Fields::email, "E-Posta", kName},
      {&Fields::province, "İl", kShort},             {&Fields::district, "İlçe", kShort},
      {&Fields::neighborhood, "Mahalle", kName},     {&Fields::postalCode, "Posta Kodu", kShort},
      {&Fields::deliveryProvince, "İl", kShort},     {&Fields::deliveryDistrict, "İlçe", kShort},
      {&Fields::deliveryNeighborhood, "Mahalle", kName}, {&Fields::deliveryPostalCode, "Posta Kodu", kShort},
      {&Fields::workPhone, "İş Yeri Telefonu", kShort}, {&Fields::taxOffice, "Vergi Dairesi", kName},
      {&Fields::mersisNo, "Mersis No", kShort},      {&Fields::authorizedPerson, "Yetkili Kişi", kName},
      {&Fields::iban, "IBAN", kShort},               {&Fields::referralSource, "Referans", kName},
  };
  // Each field is replaced by what requireLine returns, so the caller goes on with the checked
  // value, not the given one.
  for (const Line& line : lines)
    c.*line.field = limits::requireLine(c.*line.field, QString::fromUtf8(line.what), line.maxLength);
  // The note and both addresses go through requireNote instead of the single-line check; the note
  // keeps that check's default label.
  c.note = limits::requireNote(c.note);
  c.address = limits::requireNote(c.address, QStringLiteral("Açık Adres"));
  c.deliveryAddress = limits::requireNote(c.deliveryAddress, QStringLiteral("Teslimat Adresi"));
  // Throws at the first failing check, so fields after it are neither checked nor rounded.
  const auto refuse = [](const QString& message) { throw DatabaseException(ErrorCode::InvalidArgument, message); };
  // The range is checked before rounding, so rounding can never turn a refused value into an
  // accepted one.
  if (c.creditLimit && !limits::isPrice(*c.creditLimit)) refuse(limits::kInvalidCreditLimitMessage);
  // A limit is money: kept to the kuruş it is shown and compared in, as a price is.
  if (c.creditLimit) c.creditLimit = limits::roundToKurus(*c.creditLimit);
  if (c.discountRate && !limits::isRate(*c.discountRate)) refuse(limits::kInvalidDiscountRateMessage);
  if (c.defaultDueDays && !limits::isDueDays(*c.defaultDueDays)) refuse(limits::kInvalidDueDaysMessage);
  // The birth date is judged against the `now` passed in, not read here, so one call compares
  // every row against the same instant.
  if (c.birthDate && !limits::isBirthDate(*c.birthDate, now)) refuse(limits::kInvalidBirthDateMessage);
}

// Every tag must pass the single-line check under the label "Etiket". Order and repeated tags are
// kept as given, and one bad tag refuses the whole list.
QStringList checkedTags(const QStringList& tags) {
  QStringList out;
  out.reserve(tags.size());
  for (const QString& tag : tags) out << limits::requireLine(tag, QStringLiteral("Etiket"));
  return out;
}

// Takes the customer by value and returns the normalized copy; the name is the one required field.
NewCustomer checkedCustomer(NewCustomer c, const QDateTime& now) {
  c.name = limits::requireName(c.name, limits::kCustomerNameRequiredMessage, QStringLiteral("İsim"));
  checkCustomerFields(c, now);
  c.tags = checkedTags(c.tags);
  return c;
}

// The fourth member carries the new document's id, which the import notification leaves empty.
BusinessNotification newCustomerNotification(const QString& name, const QString& id) {
  return {QStringLiteral("newCustomer"), QStringLiteral("Yeni Müşteri"), name + QStringLiteral(" eklendi"), id};
}

}  // namespace

// For example, days = 30 gives now minus 30 × 86,400,000,000 = 2,592,000,000,000 µs.
std::optional<Timestamp> trashPurgeLimit(const Clock& clock, int days) {
  // A retention of zero or less days would empty the whole trash at once: such a purge
  // deletes nothing rather than everything.
  if (days < 1) return std::nullopt;
  constexpr std::int64_t kMicrosPerDay = std::int64_t{86'400} * 1'000'000;
  constexpr int kLongestRetention = 365;  // the longest retention the settings allow
  // A retention above 365 days also yields none, so such a purge deletes nothing as well.
  if (days > kLongestRetention) return std::nullopt;
  // With days at most 365, the int64 product stays far from overflow.
  return Timestamp{clock.nowMicros() - days * kMicrosPerDay};
}

// Runs exactly the checks every write runs and discards the result. Only a DatabaseException
// becomes a message; any other exception still propagates.
std::optional<QString> customerRefusal(const NewCustomer& customer, const QDateTime& now) {
  try {
    checkedCustomer(customer, now);
  } catch (const DatabaseException& e) {
    return e.message();
  }
  return std::nullopt;
}

// Traced: "+90 (0)532 123 45 67" gives 13 digits "9005321234567", which starts with "900", so 3
// are cut to leave "5321234567". "0049 30 123456" gives "004930123456"; cutting "00" leaves 10
// digits that no later rule touches.
QString phoneMatchKey(const std::optional<QString>& phone) {
  QString digits = normalizePhone(phone.value_or(QString()));
  // A phone without a digit is compared as it is.
  if (digits.isEmpty()) return phone ? phone->trimmed() : QString();
  // The international call prefix is no part of the number: "0049…" is "+49…".
  if (digits.startsWith(QLatin1String("00"))) digits.remove(0, 2);
  // Turkey's country code before a national number, which may keep its trunk 0 ("+90 (0)532…").
  constexpr qsizetype kNational = 10;
  // The length test keeps a foreign number that merely starts with 90 intact: only 12 or 13 digits
  // lose the prefix.
  if (digits.size() == kNational + 2 && digits.startsWith(QLatin1String("90")))
    digits.remove(0, 2);
  else if (digits.size() == kNational + 3 && digits.startsWith(QLatin1String("900")))
    digits.remove(0, 3);
  // The trunk 0 of a number dialled within the country.
  if (digits.size() == kNational + 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
  // "0532 123 45 67" reaches this point as 11 digits starting with 0 and loses the 0 just above.
  return digits;
}

namespace {
// A customer as an import tells it from others: the name as stored and the phone's key.
QString importKey(const QString& name, const std::optional<QString>& phone) {
  // The unit separator keeps the name and phone parts apart, so a different split of the same
  // characters cannot give the same key. If plainLine gives none, the raw name is used.
  return limits::plainLine(name, name.size()).value_or(name) + QChar(u'\x1f') + phoneMatchKey(phone);
}
}  // namespace

void CustomerImportMatcher::addStored(const Customer& customer) {
  // Trashed customers are recorded too, together with their trash flag for ImportKeys.
  keys_.addStored(importKey(customer.name, customer.phone), customer.isTrashed());
}

std::optional<QString> CustomerImportMatcher::skipReason(const NewCustomer& row) {
  // take both answers and records, so a row that gets none makes later rows with the same key be
  // skipped.
  return keys_.take(importKey(row.name, row.phone), kRepeatedCustomerReason);
}

void CustomerImportMatcher::forget(const NewCustomer& row) {
  // Undoes the record a skipReason call made for a row that was then not written.
  keys_.forget(importKey(row.name, row.phone), kRepeatedCustomerReason);
}

QString formatAccountCode(std::int64_t number) {
  // rightJustified pads but does not cut, so a number past five digits keeps all of them.
  return QStringLiteral("MST-") + QString::number(number).rightJustified(5, u'0');
}

CustomerRepository::CustomerRepository(Database& db, const std::optional<QString>& businessId)
    : db_(&db), businessId_(businessIdOrAnonymous(businessId)) {}

CollectionReference CustomerRepository::customersCollection() const {
  // All customer and product data sits under the business document, so the anonymous id gets
  // collections of its own.
  return businessDocument(*db_, businessId_).collection(QStringLiteral("customers"));
}

CollectionReference CustomerRepository::productsCollection() const {
  return businessDocument(*db_, businessId_).collection(QStringLiteral("products"));
}

DocumentReference CustomerRepository::customerDoc(const QString& id) const { return customersCollection().doc(id); }

// --- watching ---

LiveAsync<CustomerList> CustomerRepository::watchCustomers() const {
  // The mapper is held by a shared pointer captured in the query callback, so it lives as long as
  // the query does.
  auto mapper = std::make_shared<SnapshotListMapper<Customer>>(&Customer::fromDocument, /*parallel=*/true,
                                                               Customer::timeFields());
  // The store orders names by code point ("Çelik" after "Yılmaz"); the list shows them in
  // the Turkish alphabet.
  mapper->orderBy(nameSortKeyOf(QStringLiteral("name")));
  // Trashed customers are dropped after mapping, so the store query still returns them.
  auto active = std::make_shared<ChunkFilter<Customer>>([](const Customer& c) { return !c.isTrashed(); });
  // Mapping runs on a worker rather than on the caller's thread.
  return state::liveQuery<CustomerList>(
      customersCollection().orderBy(QStringLiteral("name")),
      [mapper, active](const QuerySnapshot& snap) { return active->filter(mapper->map(snap)); }, state::MapOn::Worker);
}

LiveAsync<std::optional<Customer>> CustomerRepository::watchCustomer(const QString& id) const {
  return state::liveDocument<std::optional<Customer>>(customerDoc(id), [](const DocumentSnapshot& snap) {
    // A deleted or never-created document gives none rather than an error.
    return snap.exists() ? std::optional<Customer>(Customer::fromDocument(snap)) : std::nullopt;
  });
}

// The query has no order, so documents without a name are included here, unlike in watchCustomers.
LiveAsync<CustomerList> CustomerRepository::watchTrashedCustomers() const {
  auto mapper = std::make_shared<SnapshotListMapper<Customer>>(&Customer::fromDocument, /*parallel=*/true,
                                                               Customer::timeFields());
  auto trashed = std::make_shared<ChunkFilter<Customer>>([](const Customer& c) { return c.isTrashed(); });
  return state::liveQuery<CustomerList>(customersCollection(), [mapper, trashed](const QuerySnapshot& snap) {
    QList<Customer> list = trashed->filter(mapper->map(snap)).toList();
    // Sorted by deletion time, latest first; the sort is stable, so equal times keep the mapper's
    // order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Customer& a, const Customer& b) { return *a.deletedAt > *b.deletedAt; });
    return CustomerList(std::move(list));
  }, state::MapOn::Worker);
}

// --- customers ---

QString CustomerRepository::nextAccountCode() const {
  // The same counter document and `customerSeq` field that the bulk add numbers from, so both
  // paths draw from one sequence.
  const DocumentReference counters =
      businessDocument(*db_, businessId_).collection(QStringLiteral("settings")).doc(QStringLiteral("counters"));
  const std::int64_t n = db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot snap = tx.get(counters);
    // A damaged counter fails the add rather than restart the numbering and give codes twice.
    const std::int64_t next = record::nextCounterValue(snap.data(), QStringLiteral("customerSeq"), counters.path());
    // The merge keeps any other counters stored in the same document.
    tx.set(counters, MapValue{{"customerSeq", next}}, SetOptions::Merge());
    return next;
  });
  return formatAccountCode(n);
}

QString CustomerRepository::addCustomer(const NewCustomer& given) const {
  requireBusinessForWrite(businessId_);
  // The checks run before a code is taken, so a refused customer uses up no number.
  const NewCustomer c = checkedCustomer(given, db_->clock().now());
  const CollectionReference customers = customersCollection();
  const QString code = nextAccountCode();
  const DocumentReference ref = customers.add(newCustomerData(c, code));
  writeBusinessNotification(*db_, businessId_, newCustomerNotification(c.name, ref.id()));
  return ref.id();
}

CustomerImportMatcher CustomerRepository::importMatcher() const {
  CustomerImportMatcher matcher;
  // One full read of the collection, the trash included.
  for (const DocumentSnapshot& doc : customersCollection().get()) matcher.addStored(Customer::fromDocument(doc));
  return matcher;
}

BulkAddResult CustomerRepository::addCustomers(const QList<NewCustomer>& customers) const {
  // A fresh matcher for each call; an import split over several calls must use the other overload
  // with one shared matcher.
  CustomerImportMatcher matcher = importMatcher();
  return addCustomers(customers, matcher);
}

BulkAddResult CustomerRepository::addCustomers(const QList<NewCustomer>& customers,
                                               CustomerImportMatcher& matcher) const {
  requireBusinessForWrite(businessId_);
  const DocumentReference counters =
      businessDocument(*db_, businessId_).collection(QStringLiteral("settings")).doc(QStringLiteral("counters"));
  // Read once, so every row in the call is checked against the same instant.
  const QDateTime now = db_->clock().now();
  // The first callback tells addImportRows whether a row would be refused, using the same checks
  // the write applies.
  return addImportRows(
      customers, matcher, [&](const NewCustomer& c) { return customerRefusal(c, now).has_value(); },
      [&](const QList<NewCustomer>& fresh) {
        // Each row is checked again inside the batch writer and built from its checked copy, with
        // the code formatted from the number the batch assigned.
        return addNumberedInBatches(
            *db_, customersCollection(), counters, QStringLiteral("customerSeq"), fresh,
            [&](const NewCustomer& c) { checkedCustomer(c, now); },
            [&](const NewCustomer& c, std::int64_t number) {
              return newCustomerData(checkedCustomer(c, now), formatAccountCode(number));
            });
      });
}

void CustomerRepository::notifyImported(int count) const {
  // Zero or a negative count writes no notification.
  if (count <= 0) return;
  // No document id here, since the notification stands for many customers.
  writeBusinessNotification(*db_, businessId_,
                            {QStringLiteral("newCustomer"), QStringLiteral("Müşteriler İçe Aktarıldı"),
                             QStringLiteral("%1 müşteri içe aktarıldı").arg(Formatters::count(count)), std::nullopt});
}

// Only a given name is checked for emptiness; the other given fields go through the same checks as
// an add.
void CustomerRepository::updateCustomer(const QString& id, const QStringList& tags, const CustomerChanges& given,
                                        const std::optional<Customer>& opened) const {
  requireBusinessForWrite(businessId_);
  CustomerChanges c = given;
  if (c.name) c.name = limits::requireName(*c.name, limits::kCustomerNameRequiredMessage, QStringLiteral("İsim"));
  checkCustomerFields(c, db_->clock().now());
  const DocumentReference ref = customerDoc(id);
  // Tags are always written, even when no other field changes.
  MapValue fields{{"tags", Value(checkedTags(tags))}};
  // These helpers write a key only for a present value, so an absent field keeps its stored value.
  auto text = [&](const char* key, const std::optional<QString>& v) {
    if (v) fields.set(QString::fromLatin1(key), *v);
  };
  auto number = [&](const char* key, const std::optional<double>& v) {
    if (v) fields.set(QString::fromLatin1(key), *v);
  };
  text("name", c.name);
  if (c.customerType) fields.set(QStringLiteral("customerType"), storageName(*c.customerType));
  text("phone", c.phone);
  text("whatsapp", c.whatsapp);
  text("taxId", c.taxId);
  text("email", c.email);
  if (c.birthDate) fields.set(QStringLiteral("birthDate"), Timestamp::fromDateTime(*c.birthDate));
  text("note", c.note);
  text("address", c.address);
  text("province", c.province);
  text("district", c.district);
  text("neighborhood", c.neighborhood);
  text("postalCode", c.postalCode);
  if (c.deliverySameAsBilling) fields.set(QStringLiteral("deliverySameAsBilling"), *c.deliverySameAsBilling);
  text("deliveryAddress", c.deliveryAddress);
  text("deliveryProvince", c.deliveryProvince);
  text("deliveryDistrict", c.deliveryDistrict);
  text("deliveryNeighborhood", c.deliveryNeighborhood);
  text("deliveryPostalCode", c.deliveryPostalCode);
  text("workPhone", c.workPhone);
  number("creditLimit", c.creditLimit);
  if (c.defaultDueDays) fields.set(QStringLiteral("defaultDueDays"), *c.defaultDueDays);
  number("discountRate", c.discountRate);
  text("taxOffice", c.taxOffice);
  text("mersisNo", c.mersisNo);
  text("authorizedPerson", c.authorizedPerson);
  text("iban", c.iban);
  if (c.riskLevel) fields.set(QStringLiteral("riskLevel"), storageName(*c.riskLevel));
  // A given method takes precedence over the clear flag; the flag alone writes a null value.
  if (c.preferredContactMethod)
    fields.set(QStringLiteral("preferredContactMethod"), storageName(*c.preferredContactMethod));
  else if (c.clearPreferredContactMethod)
    fields.set(QStringLiteral("preferredContactMethod"), Value());
  text("referralSource", c.referralSource);
  // Without `opened`, a plain update is made with no staleness check.
  if (!opened) {
    ref.update(fields);
    return;
  }
  // With `opened`, the read and the write happen in one transaction, so nothing can change the
  // document between the comparison and the update.
  db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot snap = tx.get(ref);
    if (snap.exists()) {
      Customer stored = Customer::fromDocument(snap);
      // The stored balance is replaced by the opened one before comparing, so a ledger entry
      // posted meanwhile does not make the edit stale.
      stored.balance = opened->balance;
      requireAsOpened(stored == *opened);
    }
    // For a missing document the comparison is skipped and this update is the step that fails.
    tx.update(ref, fields);
  });
}

// The change function receives the tags read inside the transaction, and its result goes through
// the tag checks before it is written.
void CustomerRepository::changeTags(const QString& id,
                                    const std::function<QStringList(const QStringList&)>& change) const {
  requireBusinessForWrite(businessId_);
  const DocumentReference ref = customerDoc(id);
  db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot snap = tx.get(ref);
    // A missing document hands `change` an empty list, and the update below then fails.
    const QStringList stored = snap.exists() ? Customer::fromDocument(snap).tags : QStringList();
    tx.update(ref, MapValue{{"tags", Value(checkedTags(change(stored)))}});
  });
}

void CustomerRepository::setRiskLevel(const QString& id, CustomerRiskLevel level) const {
  requireBusinessForWrite(businessId_);
  customerDoc(id).update(MapValue{{"riskLevel", storageName(level)}});
}

void CustomerRepository::deleteCustomer(const QString& id) const {
  requireBusinessForWrite(businessId_);
  // The trash marker is a server timestamp; restoreCustomer removes the field again.
  customerDoc(id).update(MapValue{{"deletedAt", FieldValue::serverTimestamp()}});
}

void CustomerRepository::restoreCustomer(const QString& id) const {
  requireBusinessForWrite(businessId_);
  customerDoc(id).update(MapValue{{"deletedAt", FieldValue::deleteField()}});
}

void CustomerRepository::permanentlyDeleteCustomer(const QString& id) const {
  requireBusinessForWrite(businessId_);
  // Removes only the customer document itself.
  customerDoc(id).remove();
}

// Reads every customer once and removes, in a single batch, those trashed before the limit.
void CustomerRepository::purgeExpiredCustomerTrash(int days) const {
  requireBusinessForWrite(businessId_);
  const auto limit = trashPurgeLimit(db_->clock(), days);
  if (!limit) return;
  const CollectionReference customers = customersCollection();
  WriteBatch batch = db_->batch();
  for (const DocumentSnapshot& doc : customers.get()) {
    const Value* deletedAt = doc.data().find(QStringLiteral("deletedAt"));
    // Only a stored timestamp counts: a missing field or a value of another type leaves the
    // customer in place.
    if (deletedAt && deletedAt->isTimestamp() && deletedAt->toTimestamp() < *limit) batch.remove(customers.doc(doc.id()));
  }
  // An empty batch is not committed.
  if (batch.size() > 0) batch.commit();
}

}  // namespace zentrova
