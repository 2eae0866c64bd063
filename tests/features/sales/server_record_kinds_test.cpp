// Every kind of record the application writes lands on the shop's server, which refuses fields
// of another type than the application reads: written through the repositories the screens use,
// by the owner and by a staff member who may write the business's records, and read back by a
// fresh device of the owner through the same readers the lists use. The server's table of field
// types and the readers agree on every value of those records given every other type.
#include <libpq-fe.h>

#include <QDateTime>
#include <functional>
#include <map>

#include "core/data/default_vat_repository.h"
#include "core/data/invoice_numbering_repository.h"
#include "core/data/module_visibility_repository.h"
#include "core/data/record_error.h"
#include "core/data/server_accounts_fixture.h"
#include "core/data/staff_access.h"
#include "core/data/settings/bank_account.h"
#include "core/data/settings/bank_account_repository.h"
#include "core/data/settings/business_profile_repository.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/data/settings/vat_rate_preset.h"
#include "core/data/settings/whatsapp_template.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "core/notifications/app_notification.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/expenses/data/expense_repository.h"
#include "features/expenses/data/models/expense.h"
#include "features/products/data/barcode_catalog_repository.h"
#include "features/products/data/models/product.h"
#include "features/products/data/product_repository.h"
#include "features/quotes/data/models/quotation.h"
#include "features/quotes/data/quote_repository.h"
#include "features/sales/data/models/sale.h"
#include "features/sales/data/sale_repository.h"
#include "platform/docstore/codec.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

// The business id that every repository and every collection path here uses.
const QString kShop = QStringLiteral("777777");

class ServerRecordKindsTest : public ServerAccountsFixture {};

// Lets `Conn` close its libpq connection with `PQfinish` when it goes out of scope.
struct PgDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, PgDeleter>;

// Runs one write, naming it when the server refuses it (and stopping there).
template <typename F>
auto step(const char* what, F&& write) {
  // Returns what `write` returns. Rethrowing after the failure is recorded ends the whole write
  // function, and the caller's `ASSERT_NO_THROW` then fails as well.
  try {
    return write();
  } catch (const std::exception& e) {
    ADD_FAILURE() << what << ": " << e.what();
    throw;
  }
}

// What one member writes through the repositories: a customer with every field the sheet fills,
// debts with product lines and a collection, an edit, a trip through the trash, products, sales
// with a partial return and a cancellation, a quotation turned into a sale, an expense. Only the
// owner takes an entry back out of the trash.
void writeBusinessRecords(docstore::Database& db, const QString& who, bool owner) {
  // One fixed UTC instant that every date in the records is derived from, so both members write
  // the same dates.
  const QDateTime day = QDateTime::fromMSecsSinceEpoch(1765000000000, Qt::UTC);
  ProductRepository products(db, kShop);
  NewProduct product;
  product.name = "Çay " + who;
  product.category = QStringLiteral("İçecek");
  product.price = 42.5;
  product.stock = 20;
  // The barcode is "869" plus the member name's hash modulo 10⁹, padded to ten digits, giving 13
  // characters. A remainder of 12345 gives "8690000012345".
  product.barcode = "869" + QString::number(qHash(who) % 1000000000).rightJustified(10, u'0');
  product.costPrice = 30;
  product.expiryDate = day.addDays(300);
  product.supplier = QStringLiteral("Toptancı");
  product.vatRate = 10;
  const QString productId = step("addProduct", [&] { return products.addProduct(product); });
  ProductUpdate update;
  update.name = product.name;
  update.price = 45;
  update.stock = 25;
  update.category = product.category;
  update.vatRate = 20;
  step("updateProduct", [&] { products.updateProduct(productId, update); });
  // The service product goes to the trash and comes back. Each member ends with two products, so
  // there are four in all.
  NewProduct service;
  service.name = "Montaj " + who;
  service.isService = true;
  service.price = 100;
  const QString serviceId = step("addProduct", [&] { return products.addProduct(service); });
  step("deleteProduct", [&] { products.deleteProduct(serviceId); });
  step("restoreProduct", [&] { products.restoreProduct(serviceId); });

  CustomerRepository customers(db, kShop);
  NewCustomer customer;
  customer.name = "Ayşe " + who;
  customer.phone = QStringLiteral("05321234567");
  customer.note = QStringLiteral("Eski müşteri");
  customer.customerType = CustomerType::company;
  customer.email = QStringLiteral("ayse@ornek.test");
  customer.birthDate = day.addYears(-30);
  customer.tags = {QStringLiteral("VIP"), QStringLiteral("Toptan")};
  customer.address = QStringLiteral("Çarşı Cad. 5");
  customer.province = QStringLiteral("İzmir");
  customer.deliverySameAsBilling = false;
  customer.deliveryAddress = QStringLiteral("Depo");
  customer.creditLimit = 5000;
  customer.discountRate = 5;
  // One customer per member gives the two customers counted later.
  const QString customerId = step("addCustomer", [&] { return customers.addCustomer(customer); });
  CustomerChanges changes;
  changes.note = QStringLiteral("Değişti");
  step("updateCustomer", [&] { customers.updateCustomer(customerId, {QStringLiteral("VIP")}, changes); });
  step("setRiskLevel", [&] { customers.setRiskLevel(customerId, CustomerRiskLevel::risky); });

  // Two units at ₺45, with 20 as the last field. The same line is reused for the ledger debt, the
  // sale and the cancelled sale.
  const TransactionItem line{productId, product.name, 2, QStringLiteral("adet"), 45, 20};
  NewLedgerEntry debt;
  debt.customerId = customerId;
  debt.items = {line};
  debt.note = QStringLiteral("Veresiye");
  debt.dueDate = day.addDays(30);
  debt.createdByName = who;
  // Each member writes three entries: a debt with lines, a plain debt of 12.75 and a card payment
  // of 50.
  step("addTransaction", [&] { customers.addTransaction(debt); });
  NewLedgerEntry plain;
  plain.customerId = customerId;
  plain.amount = 12.75;
  step("addTransaction", [&] { customers.addTransaction(plain); });
  NewLedgerEntry payment;
  payment.customerId = customerId;
  payment.type = TransactionType::payment;
  payment.amount = 50;
  payment.paymentMethod = PaymentMethod::card;
  step("addTransaction", [&] { customers.addTransaction(payment); });
  // The entries are read back to find the plain debt's id, because the ids from `addTransaction`
  // are not kept.
  const auto entries = db.collection("businesses/" + kShop + "/customers/" + customerId + "/transactions").get();
  for (const auto& entry : entries.docs()) {
    const LedgerTransaction t = LedgerTransaction::fromDocument(entry, day, customerId);
    // Only a debt without lines is edited and sent to the trash, so each member ends with two live
    // entries and one in the trash.
    if (t.type != TransactionType::debt || !t.items.isEmpty()) continue;
    LedgerEntryEdit edit;
    edit.customerId = customerId;
    edit.transactionId = t.id;
    edit.amount = 15;
    edit.note = QStringLiteral("Düzeltildi");
    step("updateTransaction", [&] { customers.updateTransaction(edit); });
    step("deleteTransaction", [&] { customers.deleteTransaction(customerId, t.id); });
    // Taking an entry back out of the trash removes it there: the owner's alone.
    if (!owner) continue;
    // The owner restores the entry and deletes it again, so the owner also ends with one entry in
    // the trash.
    step("restoreTransaction", [&] { customers.restoreTransaction(customerId, t.id); });
    step("deleteTransaction", [&] { customers.deleteTransaction(customerId, t.id); });
  }

  SaleRepository sales(db, kShop);
  NewSale sale;
  sale.cashierName = who;
  sale.items = {line, TransactionItem{serviceId, service.name, 1, QStringLiteral("adet"), 100, 20}};
  sale.note = QStringLiteral("Kasa");
  sale.paymentMethod = PaymentMethod::card;
  const QString saleId = step("addSale", [&] { return sales.addSale(sale); });
  TransactionItem back = line;
  back.quantity = 1;
  // Each refund returns one of the line's two units: the first gives a reason and the second gives
  // none.
  step("refundSaleItems", [&] { sales.refundSaleItems(saleId, {back}, QStringLiteral("Kırık")); });
  step("refundSaleItems", [&] { sales.refundSaleItems(saleId, {back}, std::nullopt); });
  sale.items = {line};
  // A second sale, holding the first line only, is cancelled through the id that `addSale`
  // returns.
  step("cancelSale", [&] { sales.cancelSale(sales.addSale(sale)); });

  QuoteRepository quotes(db, kShop);
  QuoteInput quote;
  quote.customerId = customerId;
  quote.customerName = customer.name;
  quote.customerPhone = customer.phone;
  quote.date = day;
  quote.validUntil = day.addDays(15);
  quote.title = QStringLiteral("Boya işi");
  quote.note = QStringLiteral("Malzeme dahil");
  quote.discount = 10;
  quote.discountType = QuoteDiscountType::percent;
  QuoteItem item;
  item.productId = productId;
  item.name = product.name;
  item.quantity = 3;
  item.unitPrice = 45;
  item.discountPercent = 5;
  QuoteItem labour;
  labour.name = QStringLiteral("İşçilik");
  labour.type = QuoteItemType::service;
  labour.quantity = 1;
  labour.unitPrice = 200;
  quote.items = {item, labour};
  const QString quoteId = step("addQuotation", [&] { return quotes.addQuotation(quote); });
  quote.note = QStringLiteral("Güncellendi");
  step("updateQuotation", [&] { quotes.updateQuotation(quoteId, quote); });
  step("setStatus", [&] { quotes.setStatus(quoteId, QuoteStatus::accepted); });
  // Converting the quotation writes a third sale for the member, so the two members leave six
  // sales.
  step("convertToSale", [&] { quotes.convertToSale(quoteId); });
  // The second quotation goes through the trash and back, so each member leaves two quotations.
  const QString dropped = step("addQuotation", [&] { return quotes.addQuotation(quote); });
  step("deleteQuotation", [&] { quotes.deleteQuotation(dropped); });
  step("restoreQuotation", [&] { quotes.restoreQuotation(dropped); });

  ExpenseRepository expenses(db, kShop);
  ExpenseInput expense;
  expense.amount = 750;
  expense.category = ExpenseCategory::rent;
  expense.date = day;
  expense.payee = QStringLiteral("Ev sahibi");
  expense.note = QStringLiteral("Aralık");
  const QString expenseId = step("addExpense", [&] { return expenses.addExpense(expense); });
  expense.amount = 800;
  // The expense is edited in place, leaving one per member.
  step("updateExpense", [&] { expenses.updateExpense(expenseId, expense); });
}

// What only the owner writes: the settings.
void writeSettings(docstore::Database& db) {
  // Settings are written by the owner alone.
  BankAccountRepository(db, kShop).addAccount({"Ayşe Yılmaz", "12345", "Ziraat", "001", "Merkez", "TR000000000000000000000001"});
  VatRatePresetRepository(db, kShop).addPreset(QStringLiteral("İndirimli"), 10);
  WhatsappTemplateRepository templates(db, kShop);
  const QString templateId =
      templates.addTemplate({WhatsappTemplateCategory::diger, QStringLiteral("Merhaba {ad}"), QStringLiteral("Selam"),
                             QStringLiteral("Selamlama")});
  // The template is written once and then updated through its usage count.
  step("incrementUsage", [&] { templates.incrementUsage(templateId); });
  BusinessProfileRepository profile(db, kShop);
  profile.updateFields(docstore::MapValue{{"businessName", "Dükkan"}, {"businessPhone", "02321234567"},
                                          {"showLogoOnQuotes", false}});
  step("setAddressParts", [&] { profile.setAddressParts(QStringLiteral("Çarşı 1"), QStringLiteral("İzmir"), QStringLiteral("Konak")); });
  step("setTaxId", [&] { profile.setTaxId(QStringLiteral("1234567890")); });
  step("verifyTaxId", [&] { profile.verifyTaxId(); });
  TrashSettingsRepository(db, kShop).setRetentionDays(60);
  InvoiceNumberingRepository(db, kShop).setConfig(5, QStringLiteral("DK"), 100);
  DefaultVatRepository(db, kShop).setDefaultVatRate(10);
  ModuleVisibilityRepository(db, kShop).setModuleEnabled(QStringLiteral("gider"), false);
}

using docstore::ArrayValue;
using docstore::DocumentSnapshot;
using docstore::MapValue;
using docstore::Value;

// Names for the value types, indexed by the numeric value of `Value::type()`. They are used only
// to label variants.
const char* const kTypeNames[] = {"null", "flag", "integer", "double", "time", "text", "bytes", "list", "map", "sentinel"};

// Every way of giving one value of `data` another type: the value itself, each field of a map,
// the first element of a list (the others are read alike), down to lines inside lines.
void otherTypes(const Value& v, const QString& where, const std::function<void(Value, const QString&)>& emit,
                int depth = 0) {
  // There is one sample per type, and null is not among them. A value is swapped only for samples
  // of another type, so a text field gets six variants.
  const Value others[] = {Value(QStringLiteral("metin")), Value(7), Value(2.5), Value(true),
                          Value(docstore::Timestamp{1765000000000000}), Value(ArrayValue{}), Value(MapValue{})};
  for (const Value& o : others)
    if (o.type() != v.type()) emit(o, where + " as " + kTypeNames[static_cast<int>(o.type())]);
  // Recursion stops four levels below the document.
  if (depth >= 4) return;
  if (v.isMap()) {
    for (const auto& [key, field] : v.toMap())
      otherTypes(field, where + "." + key, [&, key = key](Value changed, const QString& what) {
        MapValue m = v.toMap();
        m.set(key, std::move(changed));
        emit(Value(std::move(m)), what);
      }, depth + 1);
  } else if (v.isArray() && !v.toArray().empty()) {
    otherTypes(v.toArray().front(), where + "[0]", [&](Value changed, const QString& what) {
      ArrayValue a = v.toArray();
      a.front() = std::move(changed);
      emit(Value(std::move(a)), what);
    }, depth + 1);
  }
}

// The verdicts of the server's check for `documents` under the shape of collection `coll`
// (document id `id`): 'y' kept, 'n' refused, one a document.
std::string serverVerdicts(PGconn* conn, const QString& coll, const QString& id, const std::vector<QByteArray>& documents) {
  QStringList values;
  // Each document is sent as a hex literal decoded into bytea, so the raw encoded bytes reach the
  // check unchanged.
  for (const QByteArray& d : documents) values << "decode('" + QString::fromLatin1(d.toHex()) + "', 'hex')";
  // `docstore_check` returning NULL means the document is kept. `WITH ORDINALITY` and `ORDER BY
  // t.n` keep one character per document, in input order.
  const QString sql = "SELECT string_agg(CASE WHEN docstore_check(t.v, s.shape) IS NULL THEN 'y' ELSE 'n' END, '' "
                      "ORDER BY t.n) FROM unnest(ARRAY[" + values.join(", ") + "]::bytea[]) WITH ORDINALITY t(v, n) "
                      "LEFT JOIN docstore_shape s ON s.coll = '" + coll + "' AND s.id = '" + id + "'";
  PGresult* r = PQexec(conn, sql.toUtf8().constData());
  // On a failed query the error text is returned instead. The caller's length check turns that
  // into a failure that shows the text.
  std::string out = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : PQerrorMessage(conn);
  PQclear(r);
  return out;
}

TEST_F(ServerRecordKindsTest, EveryRecordTheApplicationWritesLandsAndReadsBack) {
  ServerDevice owner = device();
  ownerWithBusiness(owner, QStringLiteral("sahip@dukkan.test"), kShop);
  // The staff account gets write rights to the business records and not to settings. That is why
  // only the owner calls `writeSettings`.
  staffRepository(owner).addStaffAccount(kShop, QStringLiteral("Ayşe"), QString::fromLatin1(kPassword),
                                         only({"customers", "debts", "payments", "sales", "products", "stock", "quotes",
                                               "expenses"}),
                                         QStringLiteral("5551111"));
  ServerDevice staff = device();
  // The staff member signs in on a separate device with the email derived from the shop and the
  // phone number.
  staff.auth->signInWithEmailAndPassword(staffEmail(kShop, "5551111"), QString::fromLatin1(kPassword));

  ASSERT_NO_THROW(writeBusinessRecords(*owner.db, QStringLiteral("Sahip"), true));
  ASSERT_NO_THROW(writeSettings(*owner.db));
  ASSERT_NO_THROW(writeBusinessRecords(*staff.db, QStringLiteral("Ayşe"), false));
  // A contribution to the shared catalogue drops its failures: it is looked up instead.
  BarcodeCatalogRepository(*staff.db).contribute(QStringLiteral("8690000000099"), QStringLiteral("Çay"),
                                                 QStringLiteral("kullanici"), QStringLiteral("İçecek"), std::nullopt,
                                                 false, QStringLiteral("paket"));
  EXPECT_TRUE(BarcodeCatalogRepository(*owner.db).lookup(QStringLiteral("8690000000099")).has_value());

  // A fresh device of the owner reads every list through the readers the screens use.
  ServerDevice reader = device();
  reader.auth->signInWithEmailAndPassword(QStringLiteral("sahip@dukkan.test"), QString::fromLatin1(kPassword));
  const QString root = "businesses/" + kShop;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  // Runs the reader on each document under `EXPECT_NO_THROW`, labelled with its path, and returns
  // how many documents there were.
  const auto each = [&](const QString& path, const std::function<void(const docstore::DocumentSnapshot&)>& read) {
    const auto docs = reader.db->collection(path).get().docs();
    for (const auto& doc : docs) EXPECT_NO_THROW(read(doc)) << doc.path().toStdString();
    return docs.size();
  };
  int entries = 0, trashed = 0;
  EXPECT_EQ(each(root + "/customers",
                 [&](const auto& doc) {
                   (void)Customer::fromDocument(doc);
                   // Each customer's live and trashed entries are read through the same ledger
                   // reader and added to the two totals.
                   entries += static_cast<int>(each(doc.path() + "/transactions", [&](const auto& e) {
                     (void)LedgerTransaction::fromDocument(e, now, doc.id());
                   }));
                   trashed += static_cast<int>(each(doc.path() + "/trash", [&](const auto& e) {
                     (void)LedgerTransaction::fromDocument(e, now, doc.id());
                   }));
                 }),
            2u);
  EXPECT_EQ(entries, 4);  // three each, one of them moved to the trash
  EXPECT_EQ(trashed, 2);
  EXPECT_EQ(each(root + "/products", [](const auto& doc) { (void)Product::fromDocument(doc); }), 4u);
  EXPECT_EQ(each(root + "/sales", [&](const auto& doc) { (void)Sale::fromDocument(doc, now); }), 6u);
  EXPECT_EQ(each(root + "/quotes", [&](const auto& doc) { (void)Quotation::fromDocument(doc, now); }), 4u);
  EXPECT_EQ(each(root + "/expenses", [&](const auto& doc) { (void)Expense::fromDocument(doc, now); }), 2u);
  // Notifications and the preset and template lists are only required to be non-empty, because
  // their exact counts are not fixed here.
  EXPECT_GT(each(root + "/notifications", [&](const auto& doc) { (void)AppNotification::fromDocument(doc, now); }), 0u);
  EXPECT_EQ(each(root + "/bankAccounts", [](const auto& doc) { (void)BankAccount::fromDocument(doc); }), 1u);
  EXPECT_GT(each(root + "/vatRatePresets", [](const auto& doc) { (void)VatRatePreset::fromDocument(doc); }), 0u);
  EXPECT_GT(each(root + "/whatsappTemplates", [](const auto& doc) { (void)WhatsappTemplate::fromDocument(doc); }), 0u);
  EXPECT_NO_THROW((void)BusinessProfileRepository(*reader.db, kShop).fetchProfile());

  // The server's table and the readers agree: each value of every record written above, given
  // each other type, is refused by the server exactly when a reader of that record fails on it.
  struct Reader {
    QString coll, id;  // the shape's collection pattern and document id
    QString path;      // where the records are, under the business
    std::function<void(const DocumentSnapshot&)> read;
  };
  // The customer id passed in is a fixed placeholder, because only the format checks matter here.
  const auto ledger = [&](const DocumentSnapshot& doc) { (void)LedgerTransaction::fromDocument(doc, now, "c"); };
  std::vector<Reader> readers = {
      {"businesses/*/customers", "*", "/customers", [](const auto& doc) { (void)Customer::fromDocument(doc); }},
      {"businesses/*/sales", "*", "/sales", [&](const auto& doc) { (void)Sale::fromDocument(doc, now); }},
      {"businesses/*/products", "*", "/products", [](const auto& doc) { (void)Product::fromDocument(doc); }},
      {"businesses/*/quotes", "*", "/quotes", [&](const auto& doc) { (void)Quotation::fromDocument(doc, now); }},
      {"businesses/*/expenses", "*", "/expenses", [&](const auto& doc) { (void)Expense::fromDocument(doc, now); }},
      {"businesses/*/notifications", "*", "/notifications",
       [&](const auto& doc) { (void)AppNotification::fromDocument(doc, now); }},
      {"businesses/*/bankAccounts", "*", "/bankAccounts", [](const auto& doc) { (void)BankAccount::fromDocument(doc); }},
      {"businesses/*/vatRatePresets", "*", "/vatRatePresets",
       [](const auto& doc) { (void)VatRatePreset::fromDocument(doc); }},
      {"businesses/*/whatsappTemplates", "*", "/whatsappTemplates",
       [](const auto& doc) { (void)WhatsappTemplate::fromDocument(doc); }},
      {"businesses/*/members", "*", "/members",
       [&](const auto& doc) {
         (void)StaffAccessEntry::fromDocument(doc, now);
         (void)record::string(doc, QStringLiteral("role"));
       }},
      {"businesses/*/settings", "business", "/settings",
       [](const auto& doc) {
         // Only the business document has this reader's shape, so any other settings document is
         // skipped.
         if (doc.id() != QLatin1String("business")) return;
         (void)BusinessProfile::fromDocument(doc);
         (void)InvoiceNumberingConfig::fromSnapshot(doc);
       }},
  };
  const auto customerDocs = reader.db->collection(root + "/customers").get();
  for (const auto& customer : customerDocs.docs()) {
    // Ledger entries live under each customer, so a reader is added for each customer's
    // transactions and trash.
    readers.push_back({"businesses/*/customers/*/transactions", "*", "/customers/" + customer.id() + "/transactions", ledger});
    readers.push_back({"businesses/*/customers/*/trash", "*", "/customers/" + customer.id() + "/trash", ledger});
  }
  // The check runs as superuser, straight against the server's shape table, and not through the
  // server's access rules.
  Conn superuser(PQconnectdb(PostgresServer::shared().superuserConninfo(database_).toUtf8().constData()));
  int compared = 0;
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.path.toStdString());
    std::vector<QByteArray> changed;
    std::vector<QString> what;
    std::vector<bool> readerFails;
    const auto docs = reader.db->collection(root + r.path).get();
    for (const auto& doc : docs.docs()) {
      // A reader with a fixed id only checks the document with that id.
      if (r.id != QLatin1String("*") && doc.id() != r.id) continue;
      otherTypes(Value(doc.copyData()), doc.id(), [&](Value v, const QString& how) {
        // Each variant is encoded the way it would be stored and then read back through a snapshot
        // built from those bytes.
        const QByteArray stored = docstore::encodeDocument(v.toMap());
        bool fails = false;
        try {
          r.read(DocumentSnapshot(docstore::StoredDocument::writtenStored(doc.parentPath(), doc.id(), stored.constData(),
                                                                           static_cast<std::size_t>(stored.size()), 1)));
        } catch (const RecordFormatError&) {
          fails = true;
        }
        changed.push_back(stored);
        what.push_back(how);
        readerFails.push_back(fails);
      });
    }
    // A collection with no variants is skipped, and no query is sent for it.
    if (changed.empty()) continue;
    const std::string verdicts = serverVerdicts(superuser.get(), r.coll, r.id, changed);
    // A length mismatch means the query failed and returned its error text.
    ASSERT_EQ(verdicts.size(), changed.size()) << verdicts;
    for (std::size_t i = 0; i < changed.size(); ++i, ++compared)
      EXPECT_EQ(verdicts[i] == 'n', readerFails[i]) << what[i].toStdString();
  }
  // The total number of comparisons shows that the variant walk covered the records widely.
  EXPECT_GT(compared, 1000);
}

}  // namespace
