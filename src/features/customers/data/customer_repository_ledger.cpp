// The ledger operations of CustomerRepository: every change of a balance and of stock happens
// in one transaction that first reads and then writes; notifications follow the commit.
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/data/business_scope.h"
#include "core/data/record_limits.h"
#include "core/data/stale_record.h"
#include "core/notifications/notification_writer.h"
#include "core/text/formatters.h"
#include "core/text/plain_text.h"
#include "features/customers/data/balance_rule.h"
#include "features/customers/data/customer_repository.h"
#include "platform/docstore/text_order.h"
#include "features/customers/data/models/record_reads.h"
#include "features/customers/data/snapshot_list_mapper.h"
#include "features/products/data/product_stock.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using namespace docstore;

namespace {

const QString kTransactions = QStringLiteral("transactions");
const QString kTrash = QStringLiteral("trash");

// The entry's amount within the bounds every record keeps (lines: quantities, prices and VAT;
// an amount: above 0, at most 10^12), so a balance never loses a digit; an entry of ₺0 would
// change nothing but fill the ledger.
double entryAmount(const QList<TransactionItem>& items, const std::optional<double>& amount) {
  double result = 0.0;
  if (!items.isEmpty()) {
    requireValidLines(items);
    for (const TransactionItem& item : items) result += item.total();
  } else {
    if (!amount) throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Tutar belirtilmedi"));
    result = *amount;
  }
  result = limits::roundToKurus(result);
  limits::requirePositiveAmount(result);
  return result;
}

double signedBy(TransactionType type, double amount) { return type == TransactionType::debt ? amount : -amount; }

Value itemsValue(const QList<TransactionItem>& items) {
  ArrayValue maps;
  maps.reserve(static_cast<std::size_t>(items.size()));
  for (const TransactionItem& item : items) maps.emplace_back(item.toMap());
  return Value(std::move(maps));
}

// Entries of one customer sit in one collection, whose path text the store shares: the
// customer's id is found by that text's address, in a table of each mapping thread's own (the
// first list of a large business maps on several threads, and a lock per entry cost more than
// the lookup), holding the path so the address is not reused. The thread that maps empties its
// table after each mapping: kept, it held every customer's collection path (fifty thousand at
// five times shop scale) for good; a helper thread's table ends with the thread.
thread_local QHash<const QChar*, std::pair<QString, docstore::DocId>> tCustomerIdsByCollection;

docstore::DocId parentCustomerId(const QString& collectionPath) {
  auto& ids = tCustomerIdsByCollection;
  auto it = ids.constFind(collectionPath.constData());
  if (it == ids.cend() || it->first != collectionPath) {
    // …/{customerId}/transactions
    const docstore::DocId id(LedgerTransaction::parentDocumentId(collectionPath + QStringLiteral("/x")));
    it = ids.insert(collectionPath.constData(), {collectionPath, id});
  }
  return it->second;
}

void forgetParentCustomerIds() { tCustomerIdsByCollection = {}; }

double readBalance(const DocumentSnapshot& customer) {
  return recordread::number(customer.data(), QStringLiteral("balance"), customer.path(), 0.0);
}

}  // namespace

void CustomerRepository::requirePayments() const {
  requireGranted(staff_, QStringLiteral("payments"),
                 QStringLiteral("«Tahsilatlar» yetkiniz olmadığı için tahsilatlar değiştirilemez"));
}

void CustomerRepository::addTransaction(const NewLedgerEntry& e) const {
  requireBusinessForWrite(businessId_);
  if (e.type == TransactionType::payment) requirePayments();
  const double amount = entryAmount(e.items, e.amount);
  const std::optional<QString> note = limits::requireNote(e.note);
  // The member's name, not typed here: plain and cut to a name's length rather than refused.
  const std::optional<QString> author =
      e.createdByName ? std::optional<QString>(plainSingleLine(*e.createdByName, limits::kMaxNameLength)) : std::nullopt;
  const DocumentReference customer = customerDoc(e.customerId);
  // The id is fixed before the transaction, so every attempt writes the same entry.
  const DocumentReference entry = customer.collection(kTransactions).doc();
  // A line names its product: one without an id is refused like one whose product is missing.
  for (const TransactionItem& item : e.items)
    if (item.productId.isEmpty())
      throw DatabaseException(ErrorCode::NotFound, QStringLiteral("Ürün bulunamadı: satırda ürün belirtilmemiş"));
  ProductStockChange products(productsCollection());
  products.addChecked(e.items);

  MapValue data{
      {"type", storageName(e.type)},
      {"amount", amount},
      {"note", note ? Value(*note) : Value()},
      {"date", FieldValue::serverTimestamp()},
      {"dueDate", e.dueDate ? Value(Timestamp::fromDateTime(*e.dueDate)) : Value()},
      {"items", itemsValue(e.items)},
      {"uid", businessId_},
  };
  if (e.type == TransactionType::payment)
    data.set(QStringLiteral("paymentMethod"), storageName(e.paymentMethod.value_or(PaymentMethod::cash)));
  const bool hasAuthor = author && !author->isEmpty();
  if (hasAuthor) data.set(QStringLiteral("createdByName"), *author);

  QString customerName;
  db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot cs = tx.get(customer);
    const double balance = readBalance(cs);
    customerName = recordread::string(cs.data(), QStringLiteral("name"), customer.path());
    products.read(tx);

    MapValue doc = data;
    doc.set(QStringLiteral("customerName"), customerName);
    tx.set(entry, doc);
    tx.update(customer, MapValue{{"balance", balancerule::addToBalance(balance, signedBy(e.type, amount))}});
    // Posting lowers the stock of every non-service product, whatever the entry's type;
    // a missing product is not skipped, so its update fails the posting.
    for (const TransactionItem& item : e.items) products.lower(item.productId, item.quantity, item.productName);
    products.write(tx);
  });

  const QString byline = hasAuthor ? QStringLiteral(" — ") + *author : QString();
  const bool debt = e.type == TransactionType::debt;
  writeBusinessNotification(
      *db_, businessId_,
      {debt ? QStringLiteral("debt") : QStringLiteral("payment"),
       debt ? QStringLiteral("Yeni Veresiye") : QStringLiteral("Yeni Tahsilat"),
       Formatters::currency(amount) + (debt ? QStringLiteral(" veresiye eklendi — ") : QStringLiteral(" tahsilat alındı — ")) +
           customerName + byline,
       e.customerId + u'|' + entry.id()});
  writeLowStockNotifications(*db_, businessId_, products.lowStock());
}

void CustomerRepository::updateTransaction(const LedgerEntryEdit& e) const {
  requireBusinessForWrite(businessId_);
  const double newAmount = entryAmount(e.items, e.amount);
  const std::optional<QString> note = limits::requireNote(e.note);
  const DocumentReference customer = customerDoc(e.customerId);
  const DocumentReference entry = customer.collection(kTransactions).doc(e.transactionId);
  const CollectionReference productsColl = productsCollection();
  for (const TransactionItem& item : e.items)
    if (!item.productId.isEmpty()) validateSegment(item.productId);
  const Value newItems = itemsValue(e.items);

  db_->runTransaction([&](Transaction& tx) {
    const DocumentSnapshot es = tx.get(entry);
    // A missing entry counts as an empty debt; its final update then fails and nothing is written.
    TransactionType oldType = TransactionType::debt;
    double oldAmount = 0.0;
    QList<TransactionItem> oldItems;
    if (e.opened) requireAsOpened(es.exists() && LedgerTransaction::fromDocument(es, e.opened->date, e.customerId) == *e.opened);
    if (es.exists()) {
      const LedgerTransaction old = LedgerTransaction::fromDocument(es, db_->clock().now(), e.customerId);
      if (!old.isDebt()) requirePayments();
      oldType = old.type;
      oldAmount = old.amount;
      oldItems = old.items;
    }
    const DocumentSnapshot cs = tx.get(customer);
    const double balance = readBalance(cs);
    ProductStockChange products(productsColl);
    products.addStored(oldItems);
    products.addChecked(e.items);
    products.read(tx);

    tx.update(customer, MapValue{{"balance", balancerule::replaceInBalance(balance, signedBy(oldType, oldAmount),
                                                                           signedBy(oldType, newAmount))}});
    ProductQuantities delta;  // old quantity − new quantity, per product
    for (const TransactionItem& item : oldItems) delta.add(item.productId, item.quantity);
    for (const TransactionItem& item : e.items) delta.add(item.productId, -item.quantity);
    for (const auto& [id, d] : delta.entries())
      if (d != 0.0) products.raise(id, d, {.skipMissing = true});
    products.write(tx);

    MapValue fields{
        {"amount", newAmount},
        {"note", note ? Value(*note) : Value()},
        {"dueDate", e.dueDate ? Value(Timestamp::fromDateTime(*e.dueDate)) : Value()},
        {"items", newItems},
    };
    if (oldType == TransactionType::payment && e.paymentMethod)
      fields.set(QStringLiteral("paymentMethod"), storageName(*e.paymentMethod));
    tx.update(entry, fields);
  });
}

namespace {

enum class Move { toTrash, fromTrash };

// Moves an entry between `transactions` and `trash` under the same id, undoing (to the
// trash) or redoing (from it) its balance and stock. Products that no longer exist, and
// services, are skipped. No low-stock test: only posting raises that.
bool moveEntry(Database& db, const DocumentReference& customer, const CollectionReference& productsColl,
               const QString& transactionId, Move move, const std::function<void()>& requirePayments) {
  const bool toTrash = move == Move::toTrash;
  const DocumentReference from = customer.collection(toTrash ? kTransactions : kTrash).doc(transactionId);
  const DocumentReference to = customer.collection(toTrash ? kTrash : kTransactions).doc(transactionId);
  bool moved = false;
  db.runTransaction([&](Transaction& tx) {
    moved = false;  // the body may run again
    const DocumentSnapshot src = tx.get(from);
    if (!src.exists()) return;
    const LedgerTransaction t = LedgerTransaction::fromDocument(src, db.clock().now(), customer.id());
    if (!t.isDebt()) requirePayments();
    const DocumentSnapshot cs = tx.get(customer);
    const double balance = readBalance(cs);
    ProductStockChange products(productsColl);
    products.addStored(t.items);
    products.read(tx);

    tx.update(customer,
              MapValue{{"balance", balancerule::addToBalance(balance, toTrash ? -t.signedAmount() : t.signedAmount())}});
    // Restoring lowers the stock again but raises no low-stock notification.
    for (const TransactionItem& item : t.items) products.raise(item.productId, toTrash ? item.quantity : -item.quantity, {.skipMissing = true});
    products.write(tx);

    MapValue copy = src.data();
    if (toTrash)
      copy.set(QStringLiteral("deletedAt"), FieldValue::serverTimestamp());
    else
      copy.remove(QStringLiteral("deletedAt"));
    tx.set(to, copy);
    tx.remove(from);
    moved = true;
  });
  return moved;
}

}  // namespace

void CustomerRepository::deleteTransaction(const QString& customerId, const QString& transactionId) const {
  requireBusinessForWrite(businessId_);
  moveEntry(*db_, customerDoc(customerId), productsCollection(), transactionId, Move::toTrash,
            [this] { requirePayments(); });
}

bool CustomerRepository::restoreTransaction(const QString& customerId, const QString& transactionId) const {
  requireBusinessForWrite(businessId_);
  return moveEntry(*db_, customerDoc(customerId), productsCollection(), transactionId, Move::fromTrash,
                   [this] { requirePayments(); });
}

void CustomerRepository::permanentlyDeleteFromTrash(const QString& customerId, const QString& transactionId) const {
  requireBusinessForWrite(businessId_);
  customerDoc(customerId).collection(kTrash).doc(transactionId).remove();
}

void CustomerRepository::purgeExpiredTrash(const QString& customerId, int days) const {
  requireBusinessForWrite(businessId_);
  const CollectionReference trash = customerDoc(customerId).collection(kTrash);
  const auto limit = trashPurgeLimit(db_->clock(), days);
  if (!limit) return;
  const QuerySnapshot expired = trash.where(QStringLiteral("deletedAt"), FilterOp::Less, *limit).get();
  if (expired.empty()) return;
  WriteBatch batch = db_->batch();
  for (const DocumentSnapshot& doc : expired) batch.remove(trash.doc(doc.id()));
  batch.commit();
}

std::optional<LedgerTransaction> CustomerRepository::fetchTransaction(const QString& customerId,
                                                                      const QString& transactionId) const {
  const DocumentSnapshot snap = customerDoc(customerId).collection(kTransactions).doc(transactionId).get();
  if (!snap.exists()) return std::nullopt;
  return LedgerTransaction::fromDocument(snap, db_->clock().now(), customerId);
}

namespace {

// The mapper of a ledger listener: entries of one customer (`customerId`) or of the whole business.
std::shared_ptr<SnapshotListMapper<LedgerTransaction>> ledgerMapper(const Database* db,
                                                                    const std::optional<QString>& customerId) {
  // "Now" stands in only for a date not yet resolved; reading the clock in local time costs.
  const std::function<QDateTime()> now = [db] { return db->clock().now(); };
  const std::optional<docstore::DocId> ownerId =
      customerId ? std::optional<docstore::DocId>(docstore::DocId(*customerId)) : std::nullopt;
  auto mapOne = [ownerId, now](const DocumentSnapshot& doc) {
    return LedgerTransaction::fromDocumentOf(doc, ownerId ? *ownerId : parentCustomerId(doc.parentPath()), now);
  };
  return std::make_shared<SnapshotListMapper<LedgerTransaction>>(mapOne, /*parallel=*/true,
                                                                LedgerTransaction::timeFields());
}

}  // namespace

LedgerTransactionList CustomerRepository::mapAllTransactions(const QuerySnapshot& snap) const {
  const auto forget = qScopeGuard([] { forgetParentCustomerIds(); });
  return ledgerMapper(db_, std::nullopt)->mapWhole(snap);
}

LiveAsync<LedgerTransactionList> CustomerRepository::watchLedger(const Query& query,
                                                                  const std::optional<QString>& customerId) const {
  auto mapper = ledgerMapper(db_, customerId);
  if (customerId)
    return state::liveQuery<LedgerTransactionList>(
        query, [mapper](const QuerySnapshot& snap) { return mapper->map(snap); }, state::MapOn::Caller);
  // The whole business's entries map off the GUI thread, and the list is kept by its changes:
  // the store then holds none of the entries for it, so each is in memory once, as a record.
  const auto isRecordOf = [](const LedgerTransaction& t, const DocumentSnapshot& doc) {
    return t.id == doc.id() && t.customerId == LedgerTransaction::parentDocumentId(doc.path());
  };
  // The query's order: newest first, then by path (the customer's id, then the entry's), last
  // first. A record's date is whole milliseconds, so two entries of one millisecond may sit the
  // other way round from a fresh read; nothing reads that order.
  const auto before = [](const LedgerTransaction& a, const LedgerTransaction& b) {
    if (a.date != b.date) return a.date > b.date;
    if (const int c = docstore::compareCodePoints<true>(a.customerId, b.customerId)) return c > 0;
    return docstore::compareCodePoints<true>(a.id, b.id) > 0;
  };
  return state::liveChanges<LedgerTransactionList>(
      query,
      [mapper](const QuerySnapshot& snap) {
        const auto forget = qScopeGuard([] { forgetParentCustomerIds(); });
        return mapper->mapWhole(snap);
      },
      [mapper, isRecordOf, before](const docstore::QueryChanges& changes) {
        const auto forget = qScopeGuard([] { forgetParentCustomerIds(); });
        return mapper->applyChanges(changes, isRecordOf, before);
      });
}

LiveAsync<LedgerTransactionList> CustomerRepository::watchTransactions(const QString& customerId) const {
  return watchLedger(customerDoc(customerId).collection(kTransactions).orderBy(QStringLiteral("date"), true), customerId);
}

LiveAsync<LedgerTransactionList> CustomerRepository::watchTrash(const QString& customerId) const {
  return watchLedger(customerDoc(customerId).collection(kTrash).orderBy(QStringLiteral("deletedAt"), true), customerId);
}

Query CustomerRepository::allTransactionsQuery() const {
  return db_->collectionGroup(kTransactions).whereEqualTo(QStringLiteral("uid"), businessId_).orderBy(QStringLiteral("date"), true);
}

LiveAsync<LedgerTransactionList> CustomerRepository::watchAllTransactions() const {
  return watchLedger(allTransactionsQuery(), std::nullopt);
}

}  // namespace zentrova
