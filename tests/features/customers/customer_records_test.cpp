/*
 * Checks how Customer, LedgerTransaction and TransactionItem are read from documents of the
 * embedded store. It covers fallbacks for missing, null or unknown stored values and
 * RecordFormatError for fields of the wrong type. It checks text and time fields that keep
 * missing, null and empty apart, and ids and item lines that stay valid after their documents and
 * the store are gone. The fixture opens a fresh store in a temporary directory on a manual clock
 * fixed at 15 March 2026, 10:00. put writes a map and reads the snapshot back. customer and entry
 * turn that snapshot into a record at fixed ids c1 and t1.
 */
#include <gtest/gtest.h>

#include "core/data/record_error.h"
#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "platform/docstore/docstore.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

class CustomerRecordsTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  // This fixed time is what entry() passes to fromDocument as "now" for entries whose date is not
  // yet known.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
  // Declared after dir and clock because members initialise in declaration order, and the store
  // needs both when it opens.
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), clock);

  // Writes and then reads back, so records are always built from a stored snapshot, never from the
  // map in memory.
  DocumentSnapshot put(const QString& path, const MapValue& data) {
    db->doc(path).set(data);
    return db->doc(path).get();
  }
  Customer customer(const MapValue& data) { return Customer::fromDocument(put("businesses/1/customers/c1", data)); }
  // The collection defaults to "transactions"; EntryFallbacks passes "trash" to read a trashed
  // entry.
  LedgerTransaction entry(const MapValue& data, const QString& collection = "transactions") {
    return LedgerTransaction::fromDocument(put("businesses/1/customers/c1/" + collection + "/t1", data), clock->now());
  }
};

TEST_F(CustomerRecordsTest, SparseCustomerTakesEveryFallback) {
  // Only a name is stored, so every other field takes its fallback.
  const Customer c = customer({{"name", "Ali"}});
  EXPECT_EQ(c.id, "c1");
  EXPECT_EQ(c.name, "Ali");
  EXPECT_EQ(c.customerType, CustomerType::individual);
  EXPECT_TRUE(c.tags.isEmpty());
  EXPECT_TRUE(c.deliverySameAsBilling);
  EXPECT_EQ(c.balance, 0.0);
  EXPECT_EQ(c.riskLevel, CustomerRiskLevel::none);
  EXPECT_FALSE(c.preferredContactMethod.has_value());
  EXPECT_FALSE(c.createdAt.has_value());
  EXPECT_FALSE(c.deletedAt.has_value());
  EXPECT_FALSE(c.phone.has_value());
  EXPECT_FALSE(c.defaultDueDays.has_value());

  // A document that was never written still yields a record: the id comes from the path, the name
  // is empty and the fallbacks apply.
  const Customer empty = Customer::fromDocument(db->doc("businesses/1/customers/none").get());
  EXPECT_EQ(empty.id, "none");
  EXPECT_EQ(empty.name, "");
  EXPECT_TRUE(empty.deliverySameAsBilling);

  // A stored null reads as a missing key.
  EXPECT_EQ(customer({{"phone", Value()}, {"balance", Value()}, {"deliverySameAsBilling", Value()}}).balance, 0.0);
}

TEST_F(CustomerRecordsTest, StoredNamesAndTheirFallbacks) {
  struct Case {
    MapValue data;
    CustomerType type;
    CustomerRiskLevel risk;
    std::optional<PreferredContactMethod> contact;
  };
  // Stored names must match exactly, case included. "Company" falls back to individual, "Good"
  // falls back to none, and the unknown "mail" gives no contact method.
  const std::vector<Case> cases = {
      {{{"customerType", "company"}, {"riskLevel", "risky"}, {"preferredContactMethod", "sms"}},
       CustomerType::company, CustomerRiskLevel::risky, PreferredContactMethod::sms},
      {{{"customerType", "Company"}, {"riskLevel", "none"}, {"preferredContactMethod", "whatsapp"}},
       CustomerType::individual, CustomerRiskLevel::none, PreferredContactMethod::whatsapp},
      {{{"customerType", "individual"}, {"riskLevel", "Good"}, {"preferredContactMethod", "mail"}},
       CustomerType::individual, CustomerRiskLevel::none, std::nullopt},
      {{{"riskLevel", "moderate"}, {"preferredContactMethod", "email"}}, CustomerType::individual,
       CustomerRiskLevel::moderate, PreferredContactMethod::email},
      {{{"riskLevel", "good"}, {"preferredContactMethod", "phone"}}, CustomerType::individual, CustomerRiskLevel::good,
       PreferredContactMethod::phone},
  };
  for (const auto& c : cases) {
    const Customer r = customer(c.data);
    EXPECT_EQ(r.customerType, c.type);
    EXPECT_EQ(r.riskLevel, c.risk);
    EXPECT_EQ(r.preferredContactMethod, c.contact);
  }
  EXPECT_EQ(PreferredContactMethodX::fromStorage(std::nullopt), std::nullopt);
  EXPECT_EQ(label(CustomerRiskLevel::risky), "Riskli / Veresiye Verilmesin");
  EXPECT_EQ(label(CustomerType::company), "Firma");
  EXPECT_EQ(label(PreferredContactMethod::email), "E-Posta");
}

TEST_F(CustomerRecordsTest, NumbersDatesAndTags) {
  const QDateTime born(QDate(1990, 5, 17), QTime(0, 0));
  // Numbers cross types: 30.7 days reads as 30, so the fraction is dropped rather than rounded.
  // Integers 500 and 12 read as doubles, and tags of mixed scalar types become their text forms,
  // such as "2.5" and "true".
  const Customer c = customer({{"defaultDueDays", 30.7},
                               {"creditLimit", 500},
                               {"balance", 12},
                               {"tags", ArrayValue{Value(1), Value("vip"), Value(2.5), Value(true)}},
                               {"birthDate", born},
                               {"deletedAt", Timestamp{clock->nowMicros()}}});
  EXPECT_EQ(c.defaultDueDays, 30);
  EXPECT_EQ(c.creditLimit, 500.0);
  EXPECT_EQ(c.balance, 12.0);
  EXPECT_EQ(c.tags, QStringList({"1", "vip", "2.5", "true"}));
  EXPECT_EQ(c.birthDate, born);
  EXPECT_EQ(c.deletedAt, clock->now());
  // A stored deletedAt is what marks the customer as trashed.
  EXPECT_TRUE(c.isTrashed());
}

TEST_F(CustomerRecordsTest, FieldsOfAnotherTypeFailTheRead) {
  // Each value of the wrong type throws, including a string for a number or a date. A
  // defaultDueDays of 1e300, a number far beyond any integer range, throws as well.
  for (const auto& [key, value] : std::vector<std::pair<QString, Value>>{{"balance", Value("12")},
                                                                       {"name", Value(5)},
                                                                       {"tags", Value("a,b")},
                                                                       {"deliverySameAsBilling", Value("yes")},
                                                                       {"birthDate", Value("1990-05-17")},
                                                                       {"defaultDueDays", Value(1e300)}})
    EXPECT_THROW(customer({{key, value}}), RecordFormatError) << key.toStdString();
  // Entries are just as strict: a string amount, a numeric date, an item that is not a map, a
  // string quantity inside an item, and a numeric payment method all throw.
  for (const auto& [key, value] : std::vector<std::pair<QString, Value>>{
           {"amount", Value("10")}, {"date", Value(5)}, {"items", Value(ArrayValue{Value("not a map")})},
           {"items", Value(ArrayValue{Value(MapValue{{"quantity", "2"}})})}, {"paymentMethod", Value(1)}})
    EXPECT_THROW(entry({{key, value}}), RecordFormatError) << key.toStdString();
}

TEST_F(CustomerRecordsTest, FullAddress) {
  Customer c;
  c.address = "Atatürk Cad. 5 ";
  c.neighborhood = "Merkez";
  c.district = "Çankaya";
  c.postalCode = "06100";
  c.deliveryAddress = "ignored";
  // Parts are trimmed and joined with ", ", the neighborhood gets " Mah.", and deliveryAddress
  // plays no part.
  EXPECT_EQ(c.fullAddress(), "Atatürk Cad. 5, Merkez Mah., Çankaya, 06100");
  c.province = "Ankara";
  // With a province, district and province join as "Çankaya/Ankara".
  EXPECT_EQ(c.fullAddress(), "Atatürk Cad. 5, Merkez Mah., Çankaya/Ankara, 06100");
  c.district = "  ";
  // A whitespace-only district is dropped, leaving the province on its own.
  EXPECT_EQ(c.fullAddress(), "Atatürk Cad. 5, Merkez Mah., Ankara, 06100");

  Customer blank;
  blank.address = " ";
  blank.neighborhood = "";
  blank.deliveryAddress = "Depo";
  // With no non-blank part the result is nullopt, even though deliveryAddress is set.
  EXPECT_EQ(blank.fullAddress(), std::nullopt);
}

TEST_F(CustomerRecordsTest, OptionalTextsAndTimesKeepAbsentEmptyAndTextApart) {
  // Built by appending so the NUL sits inside the string instead of ending a literal.
  QString nul = QStringLiteral("a");
  nul += QChar(u'\0');
  nul += QStringLiteral("b");
  struct Case {
    const char* name;
    std::optional<Value> stored;  // none: the key is left out
    std::optional<QString> text;
  };
  // Missing and null both read as absent. Empty text stays empty rather than absent, and long,
  // non-BMP and NUL-bearing texts come back unchanged.
  const Case cases[] = {
      {"missing", std::nullopt, std::nullopt},
      {"null", Value(), std::nullopt},
      {"empty", Value(""), QString("")},
      {"text", Value("Mart taksidi"), QString("Mart taksidi")},
      {"long", Value(QString(3000, QChar(u'ş'))), QString(3000, QChar(u'ş'))},
      {"non-BMP", Value(QString::fromUtf8("fiş \xF0\x9F\xA7\xBE")), QString::fromUtf8("fiş \xF0\x9F\xA7\xBE")},
      {"embedded NUL", Value(nul), nul},
  };
  const QDateTime due(QDate(2026, 4, 1), QTime(0, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapValue data{{"name", "Ali"}};
    MapValue entryData{{"amount", 10}};
    if (c.stored) {
      for (const char* key : {"phone", "note", "iban"}) data.set(key, *c.stored);
      for (const char* key : {"note", "customerName", "createdByName"}) entryData.set(key, *c.stored);
      // Time fields are stored null in the null case and as the due date otherwise, so they read
      // as set only when the stored value is not null.
      const Value time = c.stored->type() == Value::Type::Null ? Value() : Value(due);
      data.set("birthDate", time);
      entryData.set("dueDate", time);
    }
    const bool timed = c.stored && c.stored->type() != Value::Type::Null;

    const Customer read = customer(data);
    EXPECT_EQ(read.phone.toOptional(), c.text);
    EXPECT_EQ(read.note.toOptional(), c.text);
    EXPECT_EQ(read.iban.toOptional(), c.text);
    EXPECT_FALSE(read.email.has_value());
    EXPECT_EQ(read.birthDate.toOptional(), timed ? std::optional(due) : std::nullopt);
    // Two reads of the same data compare equal.
    EXPECT_EQ(read, customer(data));
    Customer other = read;
    EXPECT_EQ(other, read);
    // Switches note between absent and empty. The records must then differ, so equality tells
    // absent from empty.
    other.note = c.text ? std::nullopt : std::optional<QString>(QString());
    EXPECT_NE(other, read);

    const LedgerTransaction e = entry(entryData);
    EXPECT_EQ(e.note.toOptional(), c.text);
    EXPECT_EQ(e.customerName.toOptional(), c.text);
    EXPECT_EQ(e.createdByName.toOptional(), c.text);
    EXPECT_EQ(e.dueDate.toOptional(), timed ? std::optional(due) : std::nullopt);
    EXPECT_EQ(e, entry(entryData));
  }
}

TEST_F(CustomerRecordsTest, EntryFallbacks) {
  // "Payment" does not match the stored name, so the type falls back to debt. The missing amount
  // reads 0, and the missing date reads as the clock's now.
  const LedgerTransaction t = entry({{"type", "Payment"}});
  EXPECT_EQ(t.type, TransactionType::debt);
  EXPECT_EQ(t.amount, 0.0);
  EXPECT_TRUE(t.items.isEmpty());
  EXPECT_FALSE(t.hasItems());
  EXPECT_EQ(t.date, clock->now()) << "a server time not yet known reads as now";
  EXPECT_EQ(t.customerId, "c1");
  EXPECT_FALSE(t.paymentMethod.has_value());
  EXPECT_FALSE(t.customerName.has_value());

  // "Card" does not match exactly, so a payment gets cash; "check" matches.
  EXPECT_EQ(entry({{"type", "payment"}, {"paymentMethod", "Card"}}).paymentMethod, PaymentMethod::cash);
  EXPECT_EQ(entry({{"type", "payment"}, {"paymentMethod", "check"}}).paymentMethod, PaymentMethod::check);
  EXPECT_EQ(entry({{"amount", 40}}).amount, 40.0);

  // A trashed entry in the "trash" collection still takes its customer id from the path.
  const LedgerTransaction trashed = entry({{"deletedAt", Timestamp{clock->nowMicros()}}}, "trash");
  EXPECT_EQ(trashed.customerId, "c1");
  EXPECT_EQ(trashed.deletedAt, clock->now());

  // A third argument overrides the customer id that would come from the path.
  const auto explicitId = LedgerTransaction::fromDocument(db->doc("businesses/1/customers/c1/transactions/t1").get(),
                                                           clock->now(), QString("other"));
  EXPECT_EQ(explicitId.customerId, "other");
  EXPECT_EQ(TransactionTypeX::fromStorage(std::nullopt), TransactionType::debt);
  EXPECT_EQ(TransactionTypeX::fromStorage(QString("payment")), TransactionType::payment);
}

TEST_F(CustomerRecordsTest, AnEntrysIdsAreHandlesOverTheStoresIdsAndMatchIdsMadeByHand) {
  // Ids of any characters; the store is opened again so the entries come from a load.
  const QStringList customers{"c1", QString::fromUtf8("m\xC3\xBC\xC5\x9Fteri-\xF0\x9F\x98\x80")};
  for (const QString& c : customers) {
    // Each entry's id is its customer id followed by "-ğ".
    db->doc("businesses/1/customers/" + c + "/transactions/" + c + "-ğ").set({{"amount", 5}});
  }
  // A customer id read from a field is the same handle as one from a path.
  db->doc("businesses/1/customers/moved/transactions/f1").set({{"amount", 5}, {"customerId", customers[1]}});
  // Reopening the store makes the snapshots come from a load rather than from writes still in
  // memory.
  db.reset();
  db = Database::openEmbedded(dir.path(), clock);
  int seen = 0;
  std::optional<LedgerTransaction> fromField;
  std::optional<LedgerTransaction> fromPath;
  // The collection group returns entries from every customer's "transactions" collection.
  for (const DocumentSnapshot& doc : db->collectionGroup("transactions").get()) {
    const LedgerTransaction t = LedgerTransaction::fromDocument(doc, clock->now());
    if (doc.id() == "f1") {
      // The id handed in as read from a field: a text over the codec's own table.
      fromField = LedgerTransaction::fromDocument(doc, clock->now(), doc.getString("customerId"));
      continue;
    }
    if (t.customerId == customers[1]) fromPath = t;
    // parentDocumentId gives the customer segment of the entry's path.
    const QString customer = LedgerTransaction::parentDocumentId(doc.path()).toString();
    SCOPED_TRACE(customer.toStdString());
    ++seen;
    EXPECT_EQ(t.id, doc.id());
    // Equal data pointers show the record's id shares the document id's storage rather than
    // holding its own copy.
    EXPECT_EQ(QString(t.id).constData(), doc.id().constData()) << "the record reads the document's own entry";
    EXPECT_EQ(t.customerId, customer);
    EXPECT_EQ(t.id, customer + "-ğ");
    // A record made by hand with the same texts is the same record.
    LedgerTransaction byHand = t;
    byHand.id = QString(customer + "-ğ");
    byHand.customerId = QString(customer);
    EXPECT_EQ(byHand, t);
    // Changing only the customer id must break equality.
    byHand.customerId = QString(customer + "x");
    EXPECT_NE(byHand, t);
  }
  // f1 is skipped, so exactly one entry is seen per customer id.
  EXPECT_EQ(seen, customers.size());
  ASSERT_TRUE(fromField && fromPath);
  // The id read from the field and the one read from the path must be one handle with shared
  // storage.
  EXPECT_TRUE(fromField->customerId == fromPath->customerId) << "one handle for one id, however it was read";
  EXPECT_EQ(QString(fromField->customerId).constData(), QString(fromPath->customerId).constData());
}

TEST_F(CustomerRecordsTest, StoredLinesStayTheRecordsAfterTheStoreLetsGo) {
  // Lines stay in the stored document's form: the record must keep reading its own lines when
  // the document is written over and the store closed, a long name past the texts' table too.
  const TransactionItem a{"p1", QString(120, u'ş'), 2.0, "koli", 12.5, 20.0}, b{"p2", "Çay", 1.0, "adet", 3.0, 0.0};
  const LedgerTransaction read = entry({{"items", ArrayValue{a.toMap(), b.toMap()}}});
  // The document is overwritten with only line b and the store is closed; the earlier record must
  // still hold a and b.
  put("businesses/1/customers/c1/transactions/t1", {{"items", ArrayValue{b.toMap()}}});
  db.reset();

  ASSERT_EQ(read.items.size(), 2);
  EXPECT_EQ(read.items.first(), a);
  EXPECT_EQ(read.items[1], b);
  QList<TransactionItem> walked;
  // Iterating, toList and indexing must all give the same two lines in order.
  for (const TransactionItem& item : read.items) walked.append(item);
  EXPECT_EQ(walked, (QList<TransactionItem>{a, b}));
  EXPECT_EQ(read.items.toList(), walked);

  LedgerTransaction byHand = read;
  EXPECT_EQ(byHand, read);
  // Lines read from the store equal the same lines built by hand.
  byHand.items = QList<TransactionItem>{a, b};
  EXPECT_EQ(byHand, read) << "the same lines, stored or built, are equal";
  // Order matters: the same two lines swapped are not equal.
  byHand.items = {b, a};
  EXPECT_NE(byHand, read);
}

TEST_F(CustomerRecordsTest, RecordsOfAQueryOutliveTheirDocumentsAndTheStore) {
  // The store may drop a document once its record is made: the record holds nothing of it.
  // Lines of every text form: short (the shared table), 25-96 bytes (the long table), longer
  // (spelled out in the document), none; and entries of 0 to 3 lines with every field set.
  const TransactionItem shortLine{"p1", "Çay", 1.0, "adet", 3.0, 0.0};
  const TransactionItem middleLine{"p2", QString(40, u'ğ'), 2.5, "koli", 12.25, 20.0};
  const TransactionItem longLine{"p3", QString(300, u'ş'), 3.0, "kg", 0.1, 10.0};
  const TransactionItem blankLine{"", "", 0.0, "", 0.0, 0.0};
  // Entries with 0, 1, 2 and 3 lines, mixing the four line kinds.
  const QList<QList<TransactionItem>> lines = {
      {}, {shortLine}, {middleLine, shortLine}, {longLine, blankLine, middleLine}};
  const QDateTime posted(QDate(2026, 3, 1), QTime(9, 30));
  QList<LedgerTransaction> expected;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    LedgerTransaction t;
    t.id = QStringLiteral("t%1").arg(i);
    t.customerId = "c1";
    t.items = lines[i];
    // Amounts run 10.5, 11.5, 12.5 and 13.5.
    t.amount = 10.5 + double(i);
    t.date = posted.addDays(i);
    t.dueDate = posted.addDays(30 + i);
    // Each note is 40 characters longer than the last, so later entries need longer text forms.
    t.note = QStringLiteral("not %1 ").arg(i) + QString(i * 40, u'ü');
    t.customerName = "Ayşe";
    t.createdByName = QStringLiteral("Kasiyer %1").arg(i);
    // Odd entries are card payments; even entries are debts with no payment method.
    t.type = i % 2 ? TransactionType::payment : TransactionType::debt;
    t.paymentMethod = i % 2 ? std::optional(PaymentMethod::card) : std::nullopt;
    ArrayValue items;
    for (const TransactionItem& item : lines[i]) items.emplace_back(item.toMap());
    MapValue data{{"type", storageName(t.type)},
                  {"amount", t.amount},
                  {"date", Timestamp::fromDateTime(t.date)},
                  {"dueDate", Timestamp::fromDateTime(*t.dueDate)},
                  {"note", *t.note},
                  {"customerName", *t.customerName},
                  {"createdByName", *t.createdByName}};
    // The items key is written only when there are lines, so entry t0 has none.
    if (!items.empty()) data.set("items", Value(std::move(items)));
    if (t.paymentMethod) data.set("paymentMethod", QStringLiteral("card"));
    db->doc("businesses/1/customers/c1/transactions/" + t.id).set(data);
    expected.append(t);
  }

  QList<LedgerTransaction> read;
  std::vector<std::weak_ptr<const StoredDocument>> documents;
  {
    const QuerySnapshot snap = db->collection("businesses/1/customers/c1/transactions").get();
    for (const DocumentSnapshot& doc : snap) {
      read.append(LedgerTransaction::fromDocument(doc, clock->now()));
      // Weak pointers watch whether any stored document outlives the store.
      documents.push_back(doc.stored());
    }
  }
  db.reset();
  ASSERT_EQ(documents.size(), std::size_t(lines.size()));
  // Every document expired once the store closed, so no record keeps a reference to one.
  for (const auto& d : documents) EXPECT_TRUE(d.expired()) << "a record keeps its document alive";

  ASSERT_EQ(read.size(), expected.size());
  for (qsizetype i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    const LedgerTransaction copy = read[i];
    // Clearing the original leaves the copy as the only holder of its lines.
    read[i] = LedgerTransaction();  // the copy's lines are all that is left of them
    EXPECT_EQ(copy, expected[i]);
    ASSERT_EQ(copy.items.size(), lines[i].size());
    for (qsizetype j = 0; j < lines[i].size(); ++j) EXPECT_EQ(copy.items.at(j), lines[i][j]);
    EXPECT_EQ(copy.items.toList(), lines[i]);
    EXPECT_EQ(copy.note, expected[i].note);
    EXPECT_EQ(copy.customerName, "Ayşe");
    EXPECT_EQ(copy.id, expected[i].id);
    EXPECT_EQ(copy.customerId, "c1");
    EXPECT_EQ(copy.date, expected[i].date);
  }
}

TEST_F(CustomerRecordsTest, ItemMapsAndVat) {
  // Missing fields take fallbacks: an empty name, unit "adet", and zero price and VAT rate.
  const TransactionItem sparse = TransactionItem::fromMap({{"productId", "p1"}, {"quantity", 2}});
  EXPECT_EQ(sparse, (TransactionItem{"p1", "", 2.0, "adet", 0.0, 0.0}));

  const TransactionItem full{"p2", "Çay", 1.5, "kg", 60.0, 10.0};
  const MapValue m = full.toMap();
  // toMap writes six keys, with quantity, unit price and VAT rate as doubles, and fromMap rebuilds
  // the same item.
  EXPECT_EQ(m.size(), 6u);
  for (const auto* key : {"quantity", "unitPrice", "vatRate"}) EXPECT_TRUE(m.find(key)->isDouble()) << key;
  EXPECT_EQ(TransactionItem::fromMap(m), full);

  // The same lines read in place from an entry: each unit as stored, "adet" when missing, and
  // a unit of another type fails the read.
  const TransactionItem counted{"p3", "Un", 2.0, "adet", 30.0, 1.0}, blank{"p4", "Su", 1.0, "", 5.0, 0.0};
  // The fourth map has no unit and reads "adet", while blank's stored empty unit stays empty.
  const LedgerTransaction read = entry({{"items", ArrayValue{full.toMap(), counted.toMap(), blank.toMap(),
                                                             MapValue{{"productId", "p5"}, {"quantity", 1}}}}});
  EXPECT_EQ(read.items, (QList<TransactionItem>{full, counted, blank, TransactionItem{"p5", "", 1.0, "adet", 0.0, 0.0}}));
  // A numeric unit fails the read.
  EXPECT_THROW(entry({{"items", ArrayValue{MapValue{{"unit", 3}}}}}), RecordFormatError);

  struct Vat {
    double quantity, unitPrice, rate, expected;
  };
  // The numbers fit VAT contained in a gross price, quantity × price × rate / (100 + rate). For
  // example 2 × 60 = 120 at 20 gives 120 × 20 / 120 = 20, and 110 at 10 gives 110 × 10 / 110 = 10.
  // A zero or negative rate gives 0.
  for (const auto& v : std::vector<Vat>{{2, 60, 20, 20}, {2, 60, 0, 0}, {1, 110, 10, 10}, {3, 10, -5, 0}})
    EXPECT_NEAR((TransactionItem{"p", "", v.quantity, "adet", v.unitPrice, v.rate}.vatAmount()), v.expected, 1e-9)
        << v.quantity << "×" << v.unitPrice << " at " << v.rate;
}

}  // namespace
