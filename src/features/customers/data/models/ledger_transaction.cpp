/*
 * Reads stored ledger entries into LedgerTransaction records and holds their item lines in one of
 * two forms: a plain QList, or a private copy of the stored array's compact bytes. ItemLines
 * points to a reference-counted block, either a ListBlock built from a list or a raw Block
 * followed by the copied bytes. Stored lines are decoded only when needed, by iteration, at or
 * toList, through storedLine. fromDocumentOf reads each field in place from the compact map and
 * checks every line once while copying. The customer id comes from the caller or from the
 * document's path, which parentDocumentId splits.
 */
#include "features/customers/data/models/ledger_transaction.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "core/data/record_limits.h"
#include "features/customers/data/models/record_reads.h"
#include "platform/clock/local_time.h"
#include "platform/docstore/codec.h"

namespace zentrova {

namespace rr = recordread;
using docstore::Value;

namespace {

// Field names shared with the store's copies, so lookups match by pointer.
struct Keys {
  QString type = docstore::internFieldName(QStringLiteral("type"));
  QString amount = docstore::internFieldName(QStringLiteral("amount"));
  QString note = docstore::internFieldName(QStringLiteral("note"));
  QString date = docstore::internFieldName(QStringLiteral("date"));
  QString dueDate = docstore::internFieldName(QStringLiteral("dueDate"));
  QString items = docstore::internFieldName(QStringLiteral("items"));
  QString customerName = docstore::internFieldName(QStringLiteral("customerName"));
  QString deletedAt = docstore::internFieldName(QStringLiteral("deletedAt"));
  QString paymentMethod = docstore::internFieldName(QStringLiteral("paymentMethod"));
  QString createdByName = docstore::internFieldName(QStringLiteral("createdByName"));
  QString productId = docstore::internFieldName(QStringLiteral("productId"));
  QString productName = docstore::internFieldName(QStringLiteral("productName"));
  QString quantity = docstore::internFieldName(QStringLiteral("quantity"));
  QString unit = docstore::internFieldName(QStringLiteral("unit"));
  QString unitPrice = docstore::internFieldName(QStringLiteral("unitPrice"));
  QString vatRate = docstore::internFieldName(QStringLiteral("vatRate"));
};

const Keys& keys() {
  static const Keys k;
  return k;
}

// The shared "adet" text that every line in the default unit points to, instead of each line
// holding its own copy.
const QString& defaultUnit() {
  static const QString unit = QStringLiteral("adet");
  return unit;
}


}  // namespace

QString storageName(TransactionType type) {
  return type == TransactionType::payment ? QStringLiteral("payment") : QStringLiteral("debt");
}

// Only the exact text "payment" is a payment; any other text, or none, reads as debt.
TransactionType TransactionTypeX::fromStorage(const std::optional<QString>& stored) {
  return stored && *stored == QLatin1String("payment") ? TransactionType::payment : TransactionType::debt;
}

// Each line is rounded to the kuruş on its own; the repository's entry amount adds these rounded
// totals and rounds the sum again. Example: 2 × 12.5 gives 25.0.
double TransactionItem::total() const { return limits::roundToKurus(quantity * unitPrice); }

// vatRate is a percentage and the price is taken to include VAT, so the VAT is the gross less the
// gross divided by 1 + rate/100. Example: 2 × 59 at 18 gives a gross of 118, a net of 100 and VAT
// of 18. The result is not rounded, unlike total. A rate of zero or below gives 0.
double TransactionItem::vatAmount() const {
  if (vatRate <= 0) return 0.0;
  const double gross = quantity * unitPrice;
  return gross - gross / (1.0 + vatRate / 100.0);
}

// Reads a line from a decoded map, with where naming the record in any error. Only unit has a
// fallback here, the shared default unit.
TransactionItem TransactionItem::fromMap(const docstore::MapValue& m, const QString& where) {
  const Keys& k = keys();
  TransactionItem item;
  item.productId = rr::string(m, k.productId, where);
  item.productName = rr::string(m, k.productName, where);
  item.quantity = rr::number(m, k.quantity, where);
  item.unit = rr::string(m, k.unit, where, defaultUnit());
  item.unitPrice = rr::number(m, k.unitPrice, where);
  item.vatRate = rr::number(m, k.vatRate, where);
  return item;
}

docstore::MapValue TransactionItem::toMap() const {
  const Keys& k = keys();
  docstore::MapValue m;
  m.set(k.productId, productId);
  m.set(k.productName, productName);
  m.set(k.quantity, quantity);
  m.set(k.unit, unit);
  m.set(k.unitPrice, unitPrice);
  m.set(k.vatRate, vatRate);
  return m;
}

// Example: "b/c1/transactions/e1" gives "c1". When there is no slash before the id, idSlash is -1,
// so "c1/transactions/e1" also gives "c1". A path with fewer than two slashes gives an empty view.
// The result points into the caller's text, so that text must outlive it. parentCustomerId appends
// "/x" to a collection path so that the appended segment stands in the entry's place.
QStringView LedgerTransaction::parentDocumentId(QStringView path) {
  // …/{customerId}/{collection}/{entryId}
  const qsizetype entrySlash = path.lastIndexOf(u'/');
  if (entrySlash <= 0) return {};
  const qsizetype collectionSlash = path.left(entrySlash).lastIndexOf(u'/');
  if (collectionSlash <= 0) return {};
  const qsizetype idSlash = path.left(collectionSlash).lastIndexOf(u'/');
  return path.mid(idSlash + 1, collectionSlash - idSlash - 1);
}

TransactionItem TransactionItem::fromFields(const docstore::CompactMap& m, const docstore::DocumentSnapshot& doc) {
  const Keys& k = keys();
  TransactionItem item;
  item.productId = rr::string(m, k.productId, doc);
  item.productName = rr::string(m, k.productName, doc);
  item.quantity = rr::number(m, k.quantity, doc);
  // Nearly every line is counted in "adet": shared, without a lookup of the stored text.
  const docstore::CompactValue unit = rr::typed(m, k.unit, Value::Type::String, doc);
  item.unit = unit.isMissing() || unit.utf8() == "adet" ? defaultUnit() : unit.toString();
  item.unitPrice = rr::number(m, k.unitPrice, doc);
  item.vatRate = rr::number(m, k.vatRate, doc);
  return item;
}

namespace {
// The bytes of a compact array from its tag: the tag, its body's length (a varint), the body.
// Only for an array a CompactArrayReader has read, which checked the length against the
// document, or for the copy of one.
std::size_t arrayByteSize(const unsigned char* array) {
  // The length is little-endian in groups of 7 bits, and a set high bit means another byte
  // follows. Example: after the tag come 0x96 0x01, so the length is 22 + 1·128 = 150, p ends at
  // array+3, and the result is 153 bytes.
  const unsigned char* p = array + 1;
  std::uint64_t length = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = *p++;
    length |= std::uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return static_cast<std::size_t>(p - array) + static_cast<std::size_t>(length);
}
}  // namespace

// A list block keeps its QList right after the Block header. The constructor marks it with
// kListBit in lines, and release uses that mark to tell the two kinds of block apart.
struct ItemLines::ListBlock : Block {
  QList<TransactionItem> list;
};

ItemLines::ItemLines(QList<TransactionItem> items) {
  // An empty list leaves d_ null, the same state as a default ItemLines, so it allocates nothing
  // and compares equal to other empty lines by pointer.
  if (items.isEmpty()) return;
  auto* block = new ListBlock;
  block->lines = static_cast<std::uint32_t>(items.size()) | kListBit;
  block->list = std::move(items);
  d_ = block;
}

// fetch_sub returns the count before it was lowered, so only the holder that sees 1 frees the
// block. A list block goes through delete so its QList is destroyed. A byte block was built with
// placement new in raw storage, so it is destroyed explicitly and its storage freed with the
// matching operator delete.
void ItemLines::release(const Block* d) noexcept {
  if (!d || d->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (d->list()) {
    delete static_cast<const ListBlock*>(d);
  } else {
    d->~Block();
    ::operator delete(const_cast<Block*>(d));
  }
}

// Valid only for a list block, because the static_cast takes that for granted; callers test
// stored() first.
const QList<TransactionItem>& ItemLines::list() const { return static_cast<const ListBlock*>(d_)->list; }

ItemLines ItemLines::fromFields(const docstore::CompactMap& m, const QString& key, const docstore::DocumentSnapshot& doc) {
  ItemLines lines;
  // A missing field gives empty lines; a value that is present but not an array is rejected by
  // typed.
  const docstore::CompactValue list = rr::typed(m, key, Value::Type::Array, doc);
  if (list.isMissing()) return lines;
  docstore::CompactArrayReader elements(list);
  // Every element is decoded here once and then dropped, so one bad line fails the whole entry
  // now. Later decodes through storedLine have nothing left to report.
  while (!elements.atEnd()) {
    const docstore::CompactValue e = elements.next();
    if (e.type() != Value::Type::Map) rr::fail(doc, key);
    (void)TransactionItem::fromFields(e.toMap(), doc);
  }
  // An empty array also stays null, like an empty list.
  if (elements.size() == 0) return lines;
  // The array's bytes alone: the record then holds nothing of the document (the store may let
  // it go), and the block is a few dozen bytes a line. A document is at most 1 GB, so the
  // count fits below the list bit.
  const std::size_t bytes = arrayByteSize(list.position());
  // One allocation holds the header and, directly after it, the array's bytes. block + 1 is the
  // first byte past the header, where arrayValue reads them back.
  void* raw = ::operator new(sizeof(Block) + bytes);
  auto* block = new (raw) Block;
  // No kListBit is set, which marks this block as stored bytes.
  block->lines = static_cast<std::uint32_t>(elements.size());
  std::memcpy(reinterpret_cast<unsigned char*>(block + 1), list.position(), bytes);
  lines.d_ = block;
  return lines;
}

docstore::CompactValue ItemLines::arrayValue() const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(d_ + 1);
  return docstore::CompactValue::at(bytes, bytes + arrayByteSize(bytes));
}

namespace {
// A line checked when its lines were read: nothing is left to report.
TransactionItem storedLine(const docstore::CompactValue& e) {
  // One empty snapshot, built once, stands as the location for every stored line, because those
  // lines were already checked.
  static const docstore::DocumentSnapshot checked;
  return TransactionItem::fromFields(e.toMap(), checked);
}
}  // namespace

// For stored lines the reader is placed on the first element, so the constructor is only
// meaningful at 0 (begin) or at size (end, which builds no reader).
ItemLines::const_iterator::const_iterator(const ItemLines* lines, qsizetype i) : lines_(lines), i_(i) {
  if (lines->stored() && i < lines->size()) {
    reader_ = docstore::CompactArrayReader(lines->arrayValue());
    at_ = reader_.next();
  }
}

TransactionItem ItemLines::const_iterator::operator*() const {
  return lines_->stored() ? storedLine(at_) : lines_->list().at(i_);
}

ItemLines::const_iterator& ItemLines::const_iterator::operator++() {
  ++i_;
  // After the last line at_ becomes an empty value, and nothing is read past the array.
  if (lines_->stored()) at_ = i_ < lines_->size() ? reader_.next() : docstore::CompactValue();
  return *this;
}

// Stored lines have no index, so each call walks i elements from the start. Calling at over every
// line therefore costs O(n²), while iteration is linear.
TransactionItem ItemLines::at(qsizetype i) const {
  Q_ASSERT(i >= 0 && i < size());
  if (!stored()) return list().at(i);
  docstore::CompactArrayReader elements(arrayValue());
  for (qsizetype k = 0; k < i; ++k) (void)elements.next();
  return storedLine(elements.next());
}

QList<TransactionItem> ItemLines::toList() const {
  if (!d_) return {};
  if (!stored()) return list();
  QList<TransactionItem> out;
  out.reserve(size());
  for (TransactionItem item : *this) out.append(std::move(item));
  return out;
}

// The same block, or two null blocks, is equal at once, and a different size is unequal. Two
// stored blocks with identical bytes are equal without decoding. Otherwise the lines are compared
// one by one, which covers a stored block against a list, and bytes that differ but decode to the
// same lines.
bool operator==(const ItemLines& a, const ItemLines& b) {
  if (a.d_ == b.d_) return true;
  if (a.size() != b.size()) return false;
  // The same bytes are the same lines (shapes and texts are numbered for the whole process).
  if (a.stored() && b.stored()) {
    const auto* x = reinterpret_cast<const unsigned char*>(a.d_ + 1);
    const auto* y = reinterpret_cast<const unsigned char*>(b.d_ + 1);
    const std::size_t n = arrayByteSize(x);
    if (n == arrayByteSize(y) && std::memcmp(x, y, n) == 0) return true;
  }
  // b is known to have a's size here, so std::equal over a's range stays within b.
  return std::equal(a.begin(), a.end(), b.begin());
}

const std::vector<QString>& LedgerTransaction::timeFields() {
  static const std::vector<QString> fields{keys().date, keys().dueDate, keys().deletedAt};
  return fields;
}

// A given customerId takes precedence over the path. now is captured and returned only for an
// entry without a date.
LedgerTransaction LedgerTransaction::fromDocument(const docstore::DocumentSnapshot& doc, const QDateTime& now,
                                                   const std::optional<QString>& customerId) {
  return fromDocumentOf(doc, customerId ? docstore::DocId(*customerId) : docstore::DocId(parentDocumentId(doc.path())),
                        [&now] { return now; });
}

LedgerTransaction LedgerTransaction::fromDocumentOf(const docstore::DocumentSnapshot& doc, docstore::DocId customerId,
                                                     const std::function<QDateTime()>& now) {
  const Keys& k = keys();
  // Read in place, so that the list's read of every entry leaves no decoded copy in the
  // store's cache and builds no field map.
  const docstore::CompactMap m = doc.fields();

  LedgerTransaction t;
  t.id = doc.id();
  const docstore::CompactValue type = rr::typed(m, k.type, Value::Type::String, doc);
  // Gives the same result as TransactionTypeX::fromStorage, but compares the stored bytes without
  // building a QString.
  t.type = !type.isMissing() && type.utf8() == "payment" ? TransactionType::payment : TransactionType::debt;
  // The amount has no fallback and is rounded to the kuruş, as the repository writes it.
  t.amount = limits::roundToKurus(rr::number(m, k.amount, doc));
  t.note = rr::optString(m, k.note, doc);
  const auto date = rr::optTimestamp(m, k.date, doc);
  // An entry without a stored date takes now(), which is called only in that case.
  t.date = date ? localDateTime(date->micros) : now();
  t.dueDate = rr::optDateTime(m, k.dueDate, doc);
  // The lines keep their own copy of the array bytes, so the record holds no part of the document.
  t.items = ItemLines::fromFields(m, k.items, doc);
  t.customerId = customerId;
  t.customerName = rr::optString(m, k.customerName, doc);
  t.deletedAt = rr::optDateTime(m, k.deletedAt, doc);
  t.paymentMethod = rr::optPaymentMethod(m, k.paymentMethod, doc);
  t.createdByName = rr::optString(m, k.createdByName, doc);
  return t;
}

}  // namespace zentrova
