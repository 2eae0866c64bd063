/*
 * Tests the Sale record's derived figures, its reading from stored documents, the incremental
 * product sales statistics over chunked sale lists, and SaleRepository's writes for adding,
 * refunding and cancelling sales. The helpers at the top build lines, returns and sales in memory,
 * so the record tests need no store. SaleRepositoryTest seeds four products in SetUp and reads
 * every result back through the store, checking stock, the sale counter and notifications next to
 * the sale itself. Failure cases check that a rejected write leaves the sales collection, stock,
 * counters and notifications as they were.
 */
#include <QSet>
#include <cmath>
#include <limits>

#include "core/data/business_scope.h"
#include "core/data/kurus.h"
#include "core/text/formatters.h"
#include "core/data/error_text.h"
#include "core/data/record_error.h"
#include "core/data/state_error.h"
#include "features/customers/ledger_fixture.h"
#include "features/products/application/product_figures.h"
#include "features/products/application/product_providers.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/data/sale_repository.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

// Builds a line named after its product, with VAT 20 and a default unit price of 10, so its total
// is quantity × 10 unless a price is given.
TransactionItem item(const QString& productId, double quantity, double unitPrice = 10.0) {
  return TransactionItem{productId, QStringLiteral("Ürün ") + productId, quantity, QStringLiteral("adet"), unitPrice,
                         20.0};
}

// A return with a fixed moment and no reason; without items only its amount counts, which is all
// the status tests need.
SaleReturn returned(double amount, QList<TransactionItem> items = {}) {
  return SaleReturn{std::move(items), amount, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), std::nullopt};
}

// cancelledAt is set only when `cancelled` is true; isCancelled() and status() read it.
Sale saleOf(double amount, QList<SaleReturn> returns = {}, bool cancelled = false, QList<TransactionItem> items = {}) {
  Sale s;
  s.amount = amount;
  s.items = std::move(items);
  s.returns = std::move(returns);
  if (cancelled) s.cancelledAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
  return s;
}

TEST(SaleRecord, StatusAndNetAmountFollowTheReturnsWithinACent) {
  struct Case {
    const char* name;
    Sale sale;
    SaleStatus status;
    double net;
  };
  // One kuruş or less left reads as fully returned: 100 − 99.995 leaves half a kuruş and nets 0,
  // while 100 − 99.98 leaves 0.02 and stays partial. A cancellation outranks any return, and net
  // never goes below 0, even for a negative amount.
  const std::vector<Case> cases = {
      {"no return", saleOf(100), SaleStatus::completed, 100},
      {"99.995 of 100 counts as all", saleOf(100, {returned(40), returned(59.995)}), SaleStatus::returned, 0},
      {"99.98 of 100 is partial", saleOf(100, {returned(40), returned(59.98)}), SaleStatus::partiallyReturned, 0.02},
      {"more returned than sold", saleOf(100, {returned(120)}), SaleStatus::returned, 0},
      {"cancelled after a return", saleOf(100, {returned(40)}, true), SaleStatus::cancelled, 0},
      {"a zero return changes nothing", saleOf(100, {returned(0)}), SaleStatus::completed, 100},
      {"negative amount reads without failing", saleOf(-50), SaleStatus::completed, 0},
      {"negative amount with a return", saleOf(-50, {returned(10)}), SaleStatus::returned, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sale.status(), c.status);
    EXPECT_NEAR(c.sale.netAmount(), c.net, 1e-9);
  }
  EXPECT_EQ(label(SaleStatus::completed), "Tamamlandı");
  EXPECT_EQ(label(SaleStatus::partiallyReturned), "Kısmi İade");
  EXPECT_EQ(label(SaleStatus::returned), "İade Edildi");
  EXPECT_EQ(label(SaleStatus::cancelled), "İptal");
}

// Returns are added in kuruş: 1,20 + 7,52 is 8,719999… in doubles and left a sale of 8,73 with
// one kuruş unreturned "partly returned", while 8,72 of it had come back.
TEST(SaleRecord, ReturnsAreSummedInKurusNotInDoubles) {
  struct Case {
    double amount;
    std::vector<double> returns;
    SaleStatus status;
    std::int64_t netKurus;
  };
  // One kuruş left still counts as returned while netAmount keeps that kuruş exactly; with two
  // left, as in 8.73 − 8.71, the sale is partly returned.
  const Case cases[] = {
      {8.73, {1.20, 7.52}, SaleStatus::returned, 1},
      {44.70, {1.20, 23.04, 20.45}, SaleStatus::returned, 1},
      {57.03, {35.37, 1.71, 18.47, 1.47}, SaleStatus::returned, 1},
      {129.02, {24.09, 45.08, 20.76, 39.08}, SaleStatus::returned, 1},
      {8.73, {1.20, 7.51}, SaleStatus::partiallyReturned, 2},
      {0.30, {0.10, 0.20}, SaleStatus::returned, 0},
      {0.30, {0.10, 0.10, 0.10}, SaleStatus::returned, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.returns));
    QList<SaleReturn> returns;
    std::int64_t back = 0;
    for (const double r : c.returns) {
      returns.append(returned(r));
      // The expected returned total is summed in whole kuruş, the same way the record should sum
      // it.
      back += limits::kurusOf(r);
    }
    const Sale sale = saleOf(c.amount, returns);
    EXPECT_EQ(sale.status(), c.status);
    EXPECT_EQ(sale.netAmount(), limits::liraOf(c.netKurus)) << "exactly the kuruş left, no stray fraction";
    EXPECT_EQ(sale.returnedAmount(), limits::liraOf(back));
    // Returned plus net must format back to the sold amount, so no kuruş is lost or gained by the
    // split.
    EXPECT_EQ(Formatters::currency(sale.returnedAmount() + sale.netAmount()), Formatters::currency(c.amount));
  }
}

TEST(SaleRecord, ReturnsAreSpreadOverAProductsLinesInOrder) {
  struct Case {
    const char* name;
    QList<TransactionItem> items;
    QList<TransactionItem> returnedItems;
    QList<std::pair<QString, double>> expected;  // (product, remaining) of the returnable lines
  };
  // A product's returned quantity is taken from its lines in order: returning 5 of a against lines
  // of 3 and 4 empties the first and leaves 2 of the second. Emptied lines drop out, other
  // products keep their place, and returns accumulate across several returns.
  const std::vector<Case> cases = {
      {"one line, partly returned", {item("a", 5)}, {item("a", 2)}, {{"a", 3}}},
      {"two lines of one product: 5 of 3+4 returned",
       {item("a", 3), item("b", 2), item("a", 4)},
       {item("a", 5)},
       {{"b", 2}, {"a", 2}}},
      {"returns over several returns add up", {item("a", 3), item("a", 4)}, {item("a", 1), item("a", 2)}, {{"a", 4}}},
      {"all returned", {item("a", 3), item("a", 4)}, {item("a", 7)}, {}},
      {"a rest below 0.0001 is nothing", {item("a", 1)}, {item("a", 0.99995)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QList<SaleReturn> returns;
    // Each return's amount is its line total, quantity × 10.
    for (const auto& r : c.returnedItems) returns.append(returned(r.total(), {r}));
    const QList<TransactionItem> left = saleOf(70, returns, false, c.items).returnableItems();
    ASSERT_EQ(left.size(), c.expected.size());
    for (qsizetype i = 0; i < left.size(); ++i) {
      EXPECT_EQ(left[i].productId, c.expected[i].first);
      EXPECT_NEAR(left[i].quantity, c.expected[i].second, 1e-9);
      // Returnable lines come back with VAT 0 and the original unit price.
      EXPECT_EQ(left[i].vatRate, 0.0);
      EXPECT_EQ(left[i].unitPrice, 10.0);
    }
  }
  // A cancelled sale has nothing left to return, whatever its lines say.
  EXPECT_TRUE(saleOf(70, {}, true, {item("a", 3)}).returnableItems().isEmpty());
}

TEST(SaleRecord, SalesOfAQueryOutliveTheirDocumentsAndTheStore) {
  // A sale's lines and its returns' lines are copies of their bytes: neither keeps the document.
  zentrova::testing::TempDir dir;
  auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
  auto db = Database::openEmbedded(dir.path(), clock);
  const QDateTime sold(QDate(2026, 3, 2), QTime(11, 15));
  QList<Sale> expected;
  for (int i = 0; i < 3; ++i) {
    Sale s;
    s.id = QStringLiteral("s%1").arg(i);
    QList<TransactionItem> lines;
    for (int j = 0; j <= i; ++j) lines.append(item(QStringLiteral("p%1").arg(j), j + 1.5, 4.0 + j));
    // A line with an empty product id and a long non-ASCII name goes through the same round trip.
    if (i == 2) lines.append(TransactionItem{"", QString(200, u'İ'), 1.0, "saat", 250.0, 20.0});
    s.items = lines;
    s.amount = 100.0 + i;
    s.date = sold.addDays(i);
    s.note = QStringLiteral("Not %1").arg(i);
    s.saleNumber = formatSaleNumber(i + 1);
    s.cashierName = "Kasa";
    s.paymentMethod = i == 1 ? PaymentMethod::card : PaymentMethod::cash;
    // Every sale but the first gets one return of its first line.
    if (i > 0) s.returns = {SaleReturn{QList<TransactionItem>{lines.first()}, 5.0, sold.addDays(i + 1), QString("bozuk")}};
    if (i == 2) s.cancelledAt = sold.addDays(5);
    ArrayValue items, returns;
    for (const TransactionItem& line : lines) items.emplace_back(line.toMap());
    for (const SaleReturn& r : s.returns) returns.emplace_back(r.toMap());
    MapValue data{{"items", Value(std::move(items))},
                  {"amount", s.amount},
                  {"date", Timestamp::fromDateTime(s.date)},
                  {"note", *s.note},
                  {"saleNumber", *s.saleNumber},
                  {"cashierName", *s.cashierName},
                  {"paymentMethod", storageName(s.paymentMethod)},
                  {"returns", Value(std::move(returns))}};
    if (s.cancelledAt) data.set("cancelledAt", Timestamp::fromDateTime(*s.cancelledAt));
    db->doc("businesses/b/sales/" + s.id).set(data);
    expected.append(s);
  }

  QList<Sale> read;
  std::vector<std::weak_ptr<const StoredDocument>> documents;
  {
    const QuerySnapshot snap = db->collection("businesses/b/sales").get();
    for (const DocumentSnapshot& doc : snap) {
      read.append(Sale::fromDocument(doc, clock->now()));
      documents.push_back(doc.stored());
    }
  }
  // Closing the database drops the store itself; every weak pointer must then have expired.
  db.reset();
  ASSERT_EQ(documents.size(), 3u);
  for (const auto& d : documents) EXPECT_TRUE(d.expired()) << "a sale keeps its document alive";

  ASSERT_EQ(read.size(), expected.size());
  for (qsizetype i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i], expected[i]);
    // Lines and returns' lines are compared as lists as well as through Sale's own equality.
    EXPECT_EQ(read[i].items.toList(), expected[i].items.toList());
    for (qsizetype r = 0; r < read[i].returns.size(); ++r)
      EXPECT_EQ(read[i].returns[r].items.toList(), expected[i].returns[r].items.toList());
    // The derived returnable lines must match those of the sale built in memory.
    EXPECT_EQ(read[i].returnableItems(), expected[i].returnableItems());
  }
}

TEST(ProductSalesStatsCalculator, ReusingUnchangedChunksGivesTheFreshResult) {
  auto saleAt = [](int minute, QList<TransactionItem> items, QList<SaleReturn> returns = {}, bool cancelled = false) {
    Sale s = saleOf(0, std::move(returns), cancelled, std::move(items));
    s.date = QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(60 * minute);
    return s;
  };
  LedgerTransaction debt;
  debt.type = TransactionType::debt;
  debt.date = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
  debt.items = {item("a", 4), item("c", 1)};
  // Debt entries count toward the figures too, here 4 of a and 1 of c.
  const LedgerTransactionList entries({debt});
  // Newest first: minutes 100 and 90 in the first chunk, 50 and 40 in the second. The sale at
  // minute 40 is cancelled, so its 9 of c never count.
  std::vector<SaleList::ChunkPtr> chunks = {
      std::make_shared<const QList<Sale>>(
          QList<Sale>{saleAt(100, {item("a", 2)}), saleAt(90, {item("b", 5)}, {returned(10, {item("b", 2)})})}),
      std::make_shared<const QList<Sale>>(
          QList<Sale>{saleAt(50, {item("a", 1), item("b", 1)}), saleAt(40, {item("c", 9)}, {}, true)}),
  };
  ProductSalesStatsCalculator calculator;
  EXPECT_EQ(calculator.compute(entries, SaleList::fromChunks(chunks)),
            productSalesStats(entries, SaleList::fromChunks(chunks)));
  // A new sale joins the first chunk; the second is reused.
  QList<Sale> first = *chunks[0];
  first.prepend(saleAt(120, {item("c", 2), item("d", 1)}));
  chunks[0] = std::make_shared<const QList<Sale>>(first);
  const ProductSalesStats again = calculator.compute(entries, SaleList::fromChunks(chunks));
  EXPECT_EQ(again, productSalesStats(entries, SaleList::fromChunks(chunks)));
  // a: 2 + 1 sold + 4 on debt = 7, last at minute 100; b: 5 − 2 returned + 1 = 4, last at minute
  // 90; c: 1 on debt + 2 in the new sale = 3, last at minute 120; d makes the fourth product.
  EXPECT_EQ(again.value("a"), (ProductSalesStat{7, QDateTime(QDate(2026, 3, 1), QTime(9, 40))}));
  EXPECT_EQ(again.value("b"), (ProductSalesStat{4, QDateTime(QDate(2026, 3, 1), QTime(9, 30))}));
  EXPECT_EQ(again.value("c"), (ProductSalesStat{3, QDateTime(QDate(2026, 3, 1), QTime(10, 0))}));
  EXPECT_EQ(again.size(), 4);
}

// A write into the middle of the history re-sums only its chunk; what is kept of the others
// (whole quantities kept compactly, halves and quantities past four digits kept apart) still
// adds up to a plain walk over every record.
// A chunk past 65,535 sales, of a business past 65,535 products: places and indexes that do
// not fit the compact sums are kept aside and still add up.
TEST(ProductSalesStatsCalculator, ALargeChunkOfManyProductsAddsUp) {
  const QDateTime start(QDate(2026, 1, 5), QTime(9, 0));
  constexpr int kSales = 70'000;
  QList<Sale> chunk;
  chunk.reserve(kSales);
  for (int i = 0; i < kSales; ++i) {
    // Each sale has a product of its own, with 1, 2 or 3 units, and 40,000 of "a", which appears
    // in every sale.
    Sale s = saleOf(0, {}, false, {item(QStringLiteral("p%1").arg(i), 1 + i % 3), item("a", 40'000)});
    // Each sale is a minute older than the one before, so the list is newest first and "a" was
    // last sold at `start`.
    s.date = start.addSecs(-60LL * i);
    chunk.append(std::move(s));
  }
  const SaleList sales = SaleList::fromChunks({std::make_shared<const QList<Sale>>(std::move(chunk))});
  ProductSalesStatsCalculator calculator;
  const ProductSalesStats stats = calculator.compute(LedgerTransactionList(), sales);
  ASSERT_EQ(stats.size(), kSales + 1);
  // 40,000 × 70,000 = 2.8e9 units of "a" in total.
  EXPECT_EQ(stats.value("a"), (ProductSalesStat{40'000.0 * kSales, start}));
  // Checks the indexes on both sides of 65,535 as well as the first and the last.
  for (const int i : {0, 1, 65'535, 65'536, kSales - 1}) {
    EXPECT_EQ(stats.value(QStringLiteral("p%1").arg(i)), (ProductSalesStat{double(1 + i % 3), start.addSecs(-60LL * i)}))
        << i;
  }
  // Kept as they are, the chunk's sums give the same again.
  EXPECT_EQ(calculator.compute(LedgerTransactionList(), sales), stats);
}

TEST(ProductSalesStatsCalculator, AWriteIntoTheMiddleEqualsAPlainWalk) {
  const QDateTime start(QDate(2026, 1, 5), QTime(9, 0));
  auto saleAt = [&](int hour, QList<TransactionItem> items) {
    Sale s = saleOf(0, {}, false, std::move(items));
    s.date = start.addSecs(3600LL * hour);
    return s;
  };
  // The reference result: debt lines of ledger entries plus the returnable lines of every sale
  // that is not cancelled, each keeping its latest date.
  auto plain = [](const LedgerTransactionList& entries, const SaleList& sales) {
    ProductSalesStats out;
    auto count = [&out](const TransactionItem& item, const QDateTime& date) {
      ProductSalesStat& s = out[item.productId];
      s.totalQuantity += item.quantity;
      if (!s.lastSaleAt || date > *s.lastSaleAt) s.lastSaleAt = date;
    };
    for (const LedgerTransaction& t : entries)
      if (t.isDebt())
        for (const TransactionItem& item : t.items) count(item, t.date);
    for (const Sale& s : sales)
      if (!s.isCancelled())
        for (const TransactionItem& item : s.returnableItems()) count(item, s.date);
    return out;
  };
  // Newest first, three chunks of three sales.
  std::vector<SaleList::ChunkPtr> chunks;
  for (int c = 0; c < 3; ++c) {
    QList<Sale> chunk;
    for (int k = 0; k < 3; ++k) {
      // Hours 100, 99, 98 in the first chunk, 90, 89, 88 in the second and 80, 79, 78 in the
      // third; products p0 to p3 take 0.5, 1 or 1.5, and "big" adds 3e9 to every sale.
      const int hour = 100 - 10 * c - k;
      chunk.append(saleAt(hour, {item("a", 1), item(QStringLiteral("p%1").arg(hour % 4), 0.5 * (k + 1)),
                                 item("big", 3e9)}));
    }
    chunks.push_back(std::make_shared<const QList<Sale>>(chunk));
  }
  LedgerTransaction debt;
  debt.type = TransactionType::debt;
  // The debt at hour 85 falls between the second and third chunks.
  debt.date = start.addSecs(3600LL * 85);
  debt.items = {item("a", 2.25), item("p1", 4)};
  const LedgerTransactionList entries({debt});

  ProductSalesStatsCalculator calculator;
  EXPECT_EQ(calculator.compute(entries, SaleList::fromChunks(chunks)), plain(entries, SaleList::fromChunks(chunks)));

  // The middle chunk: its newest sale goes, another takes a half more of "a" and a whole of "b".
  QList<Sale> middle = *chunks[1];
  // Drops the hour-90 sale; middle[0] is now the hour-89 sale, which gets 1.5 of a and 7 of b.
  middle.removeFirst();
  middle[0].items = {item("a", 1.5), item("b", 7), item("big", 3e9)};
  chunks[1] = std::make_shared<const QList<Sale>>(middle);
  const SaleList after = SaleList::fromChunks(chunks);
  const ProductSalesStats stats = calculator.compute(entries, after);
  EXPECT_EQ(stats, plain(entries, after));
  // Seven sales of 1, the edited one of 1.5, and 2.25 on debt.
  EXPECT_EQ(stats.value("a").totalQuantity, 1 * 6 + 1.5 + 1 + 2.25);
  EXPECT_EQ(stats.value("b"), (ProductSalesStat{7, start.addSecs(3600LL * 89)}));
  // Eight sales of 3e9 give 2.4e10, far past any 32-bit count.
  EXPECT_EQ(stats.value("big").totalQuantity, 8 * 3e9);

  // A chunk emptied of its sales of "b" forgets them.
  middle[0].items = {item("a", 1)};
  chunks[1] = std::make_shared<const QList<Sale>>(middle);
  const SaleList emptied = SaleList::fromChunks(chunks);
  EXPECT_EQ(calculator.compute(entries, emptied), plain(entries, emptied));
  // With no sale of b left, b is gone from the result instead of staying at 0.
  EXPECT_FALSE(calculator.compute(entries, emptied).contains("b"));
}

class SaleRepositoryTest : public zentrova::testing::LedgerFixture {
 protected:
  // Writes for the fixture's business on the fixture's database, so the ledger helpers see the
  // same products.
  SaleRepository sales{*db, kBusiness};

  // Stock: p6 6, p5 5, p100 100; svc is a service with stock 0.
  void SetUp() override {
    putProduct("p6", "Çay", 6);
    putProduct("p5", "Şeker", 5);
    putProduct("p100", "Kalem", 100);
    putProduct("svc", "Montaj", 0, /*service=*/true);
  }
  DocumentReference counters() { return db->doc(business() + "/settings/counters"); }
  DocumentReference saleRef(const QString& id) { return db->doc(business() + "/sales/" + id); }
  Sale read(const QString& id) { return *sales.fetchSale(id); }
  // Runs `write` and returns the text a snack bar would show for its failure.
  template <typename F>
  QString failure(F write) {
    try {
      write();
    } catch (...) {
      // Turns any exception into the text a user would see, so tests compare messages rather than
      // types.
      return errorText(std::current_exception());
    }
    // Marks a write that threw nothing.
    return QStringLiteral("(no failure)");
  }
};

TEST_F(SaleRepositoryTest, AddNumbersTheSaleLowersStockAndNotifies) {
  const QString id = sales.addSale({.cashierName = "İşletmem",
                                    .items = {item("p100", 2, 500), item("p6", 1, 200), item("svc", 1, 50)},
                                    .note = "Peşin",
                                    .paymentMethod = PaymentMethod::card});
  const Sale s = read(id);
  EXPECT_EQ(s.saleNumber, "SAT-0001");
  // 2 × 500 + 1 × 200 + 1 × 50 = 1250.
  EXPECT_DOUBLE_EQ(s.amount, 1250.0);
  EXPECT_EQ(s.paymentMethod, PaymentMethod::card);
  EXPECT_EQ(s.cashierName, "İşletmem");
  EXPECT_EQ(s.note, "Peşin");
  EXPECT_EQ(s.items.size(), 3);
  // The sale's date comes from the fixture's clock at the time of writing.
  EXPECT_EQ(saleRef(id).get().getTimestamp("date")->micros, clock->nowMicros());
  // A new sale is written without a returns field.
  EXPECT_FALSE(saleRef(id).get().contains("returns"));
  EXPECT_DOUBLE_EQ(stock("p100"), 98);
  EXPECT_DOUBLE_EQ(stock("p6"), 5);
  EXPECT_DOUBLE_EQ(stock("svc"), 0);  // a service keeps its stock
  // The counter document holds the last number given out.
  EXPECT_EQ(counters().get().getInt("saleSeq"), 1);

  const auto all = notifications();
  // One sale notification and one for p6 falling from 6 to 5; p100 at 98 raises none.
  ASSERT_EQ(all.size(), 2u);
  const auto sale = notificationsOf(NotificationKind::sale);
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(sale[0].title, "Yeni Satış");
  EXPECT_EQ(sale[0].body, "₺1.250,00 tutarında satış yapıldı — İşletmem");
  EXPECT_EQ(sale[0].relatedId, id);
  const auto low = notificationsOf(NotificationKind::lowStock);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0].body, "Çay stoğu kritik seviyeye düştü");
  EXPECT_EQ(low[0].relatedId, "p6");

  // 5 to 4 was low already: no new notification; the next number follows.
  clock->advanceSecs(1);
  const QString second = sales.addSale({.cashierName = "", .items = {item("p5", 1)}});
  EXPECT_EQ(read(second).saleNumber, "SAT-0002");
  EXPECT_EQ(notificationsOf(NotificationKind::lowStock).size(), 1u);
  EXPECT_EQ(notificationsOf(NotificationKind::sale).back().body, "₺10,00 tutarında satış yapıldı");
}

TEST_F(SaleRepositoryTest, AFailedAddWritesNothing) {
  const auto before = sales.salesCollection().get().size();
  struct Case {
    const char* name;
    NewSale sale;
    QString code;
  };
  auto linesOf = [](std::initializer_list<TransactionItem> lines) {
    return NewSale{.cashierName = "X", .items = lines};
  };
  const std::vector<Case> cases = {
      {"missing product", linesOf({item("p100", 1), item("gone", 1)}), ErrorCode::NotFound},
      {"infinite quantity", linesOf({item("p100", std::numeric_limits<double>::infinity())}),
       ErrorCode::InvalidArgument},
      {"NaN price", linesOf({item("p100", 1, std::nan(""))}), ErrorCode::InvalidArgument},
      {"stock that overflows", linesOf({item("p100", -1.7e308, 0), item("p100", -1.7e308, 0)}),
       ErrorCode::InvalidArgument},
      {"bad product id", linesOf({item("a/b", 1)}), ErrorCode::InvalidArgument},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      sales.addSale(c.sale);
      ADD_FAILURE() << "no failure";
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), c.code);
    }
    // After each refused case, nothing was written: no sale, no stock change, no counter document
    // and no notification.
    EXPECT_EQ(sales.salesCollection().get().size(), before);
    EXPECT_DOUBLE_EQ(stock("p100"), 100);
    EXPECT_FALSE(counters().get().exists());
    EXPECT_TRUE(notifications().empty());
  }
  // A damaged key the stock rule does not read blocks nothing; a damaged stock does.
  productRef("odd").set({{"name", "Tuhaf"}, {"stock", 10}, {"price", "on"}, {"expiryDate", "yarın"}});
  sales.addSale({.cashierName = "X", .items = {item("odd", 1)}});
  EXPECT_DOUBLE_EQ(stock("odd"), 9);
  productRef("odd").set({{"name", "Tuhaf"}, {"stock", "dokuz"}});
  EXPECT_THROW(sales.addSale({.cashierName = "X", .items = {item("odd", 1)}}), RecordFormatError);

  // A counter that is not a whole number is refused before any stock is touched.
  counters().set({{"saleSeq", 2.5}});
  EXPECT_THROW(sales.addSale({.cashierName = "X", .items = {item("p100", 1)}}), RecordFormatError);
  EXPECT_DOUBLE_EQ(stock("p100"), 100);
}

TEST_F(SaleRepositoryTest, ARerunSaleTransactionNeitherSkipsNorRepeatsAndCountsTheOtherDevice) {
  counters().set({{"saleSeq", 7}, {"productSeq", 3}});
  // Another device sells 10 pens and takes number 8 while the first attempt is in flight.
  int attempts = 0;
  // The hook runs before each commit attempt; on the first it writes as another device would, so
  // that attempt has to be retried.
  db->setBeforeTransactionCommitHook([&](int attempt) {
    attempts = attempt;
    if (attempt == 1) {
      // Merge keeps productSeq at 3 while the other device's sale number becomes 8.
      counters().set({{"saleSeq", 8}}, SetOptions::Merge());
      productRef("p100").update({{"stock", 90.0}});
    }
  });
  const QString id = sales.addSale({.cashierName = "Ayşe", .items = {item("p100", 5)}});
  db->setBeforeTransactionCommitHook({});
  // A second attempt reads 8 and gives this sale number 9, lowering stock from the other device's
  // 90 to 85.
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(read(id).saleNumber, "SAT-0009");
  EXPECT_EQ(counters().get().getInt("saleSeq"), 9);
  EXPECT_EQ(counters().get().getInt("productSeq"), 3);
  EXPECT_DOUBLE_EQ(stock("p100"), 85);
  EXPECT_EQ(sales.salesCollection().get().size(), 1u);
}

TEST_F(SaleRepositoryTest, ReturnsAreCheckedPerProductAndRaiseStock) {
  const QString id = sales.addSale({.cashierName = "X", .items = {item("p100", 5), item("svc", 2)}});
  sales.refundSaleItems(id, {item("p100", 2)}, QString("Kusurlu"));
  // 100 − 5 sold + 2 returned; 3 of p100 are left to return.
  EXPECT_DOUBLE_EQ(stock("p100"), 97);

  struct Case {
    const char* name;
    QList<TransactionItem> items;
    bool accepted;
  };
  // Lines of one product are added up before the remainder check: 2 + 1.5 exceeds 3. The tolerance
  // lets 3.00005 through.
  const std::vector<Case> cases = {
      {"over by 0.001", {item("p100", 3.001)}, false},
      {"two lines of one product over the rest", {item("p100", 2), item("p100", 1.5)}, false},
      {"a product not sold", {item("p6", 1)}, false},
      {"over by 0.00005 is within the tolerance", {item("p100", 3.00005)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double stockBefore = stock("p100");
    const auto returnsBefore = read(id).returns.size();
    const QString text = failure([&] { sales.refundSaleItems(id, c.items, std::nullopt); });
    if (c.accepted) {
      EXPECT_EQ(text, "(no failure)");
      EXPECT_EQ(read(id).returns.size(), returnsBefore + 1);
    } else {
      EXPECT_EQ(text, "Bad state: İade miktarı satılan miktarı aşamaz");
      EXPECT_EQ(read(id).returns.size(), returnsBefore);
      // A refused return changes neither the returns nor the stock.
      EXPECT_DOUBLE_EQ(stock("p100"), stockBefore);
    }
  }
  const Sale s = read(id);
  ASSERT_EQ(s.returns.size(), 2);
  EXPECT_EQ(s.returns[0].reason, "Kusurlu");
  // 2 × 10, at the clock's current time.
  EXPECT_DOUBLE_EQ(s.returns[0].amount, 20.0);
  EXPECT_EQ(s.returns[0].date, clock->now());
  EXPECT_EQ(s.status(), SaleStatus::partiallyReturned);  // 50.00005 of 70 back
  EXPECT_TRUE(notificationsOf(NotificationKind::lowStock).empty());

  // A service line can be returned without touching its stock.
  sales.refundSaleItems(id, {item("svc", 2)}, std::nullopt);
  EXPECT_DOUBLE_EQ(stock("svc"), 0);
  // With svc's 2 back as well, everything sold has been returned.
  EXPECT_EQ(read(id).status(), SaleStatus::returned);
}

TEST_F(SaleRepositoryTest, TwoEqualReturnsInOneMomentStayTwo) {
  const QString id = sales.addSale({.cashierName = "X", .items = {item("p100", 4)}});
  sales.refundSaleItems(id, {item("p100", 1)}, QString("Aynı"));
  // Both returns are kept even though they are equal, so they must not be merged into one.
  sales.refundSaleItems(id, {item("p100", 1)}, QString("Aynı"));  // same clock, same content
  const Sale s = read(id);
  ASSERT_EQ(s.returns.size(), 2);
  EXPECT_EQ(s.returns[0], s.returns[1]);
  // 100 − 4 + 1 + 1 = 98, with 2 left to return.
  EXPECT_DOUBLE_EQ(stock("p100"), 98);
  EXPECT_EQ(s.returnableItems().value(0).quantity, 2.0);
}

TEST_F(SaleRepositoryTest, CancelGivesBackWhatWasNotReturnedOnce) {
  // A sale with two lines of one product, as a quotation conversion writes it.
  saleRef("q").set({{"items", ArrayValue{item("p100", 3).toMap(), item("p100", 4).toMap(), item("svc", 1).toMap()}},
                    {"amount", 80.0},
                    {"note", "Teklif"},
                    {"date", Timestamp{clock->nowMicros()}}});
  const Sale fromQuote = read("q");
  // A record without a payment method reads as cash, and one without a number or a cashier reads
  // with neither.
  EXPECT_EQ(fromQuote.paymentMethod, PaymentMethod::cash);
  EXPECT_FALSE(fromQuote.saleNumber || fromQuote.cashierName);

  // 5 comes back across the two lines of p100: 100 + 5 = 105.
  sales.refundSaleItems("q", {item("p100", 5)}, std::nullopt);
  EXPECT_DOUBLE_EQ(stock("p100"), 105);
  const auto left = read("q").returnableItems();
  ASSERT_EQ(left.size(), 2);  // the second line's 2 units and the service
  EXPECT_DOUBLE_EQ(left[0].quantity, 2.0);

  clock->advanceSecs(30);
  sales.cancelSale("q");
  EXPECT_DOUBLE_EQ(stock("p100"), 107);  // 7 sold − 5 returned
  EXPECT_DOUBLE_EQ(stock("svc"), 0);
  EXPECT_EQ(read("q").status(), SaleStatus::cancelled);
  EXPECT_EQ(saleRef("q").get().getTimestamp("cancelledAt")->micros, clock->nowMicros());
  EXPECT_EQ(read("q").returns.size(), 1);  // returns stay

  // Again: nothing changes, nothing fails.
  clock->advanceSecs(30);
  sales.cancelSale("q");
  EXPECT_DOUBLE_EQ(stock("p100"), 107);
  // The second cancel keeps the first cancellation time, 30 seconds before now.
  EXPECT_EQ(saleRef("q").get().getTimestamp("cancelledAt")->micros, clock->nowMicros() - 30'000'000);

  // A cancelled sale takes no more returns, and an unknown id fails for both cancel and refund.
  EXPECT_EQ(failure([&] { sales.refundSaleItems("q", {item("p100", 1)}, std::nullopt); }),
            "Bad state: İptal edilmiş bir satış iade edilemez");
  EXPECT_EQ(failure([&] { sales.cancelSale("nope"); }), "Bad state: Satış bulunamadı");
  EXPECT_EQ(failure([&] { sales.refundSaleItems("nope", {item("p100", 1)}, std::nullopt); }),
            "Bad state: Satış bulunamadı");

  // A fully returned sale still gets cancelled, giving back nothing.
  const QString full = sales.addSale({.cashierName = "X", .items = {item("p6", 2)}});
  sales.refundSaleItems(full, {item("p6", 2)}, std::nullopt);
  sales.cancelSale(full);
  // 6 − 2 + 2 = 6; cancelling after a full return gives back nothing.
  EXPECT_DOUBLE_EQ(stock("p6"), 6);
  EXPECT_TRUE(read(full).isCancelled());
}

// A product deleted for good after the sale: the return and the cancellation still stand, the
// other products get their stock back, and nothing recreates the deleted one.
TEST_F(SaleRepositoryTest, AReturnAndACancelOfAProductDeletedForGoodStand) {
  const QString id = sales.addSale({.cashierName = "X", .items = {item("p100", 3), item("p6", 2)}});
  EXPECT_DOUBLE_EQ(stock("p6"), 4);
  productRef("p6").remove();

  // The return of the deleted p6 line is stored without failing, and only p100 is restocked: 97 +
  // 1 = 98.
  EXPECT_EQ(failure([&] { sales.refundSaleItems(id, {item("p6", 1), item("p100", 1)}, std::nullopt); }),
            "(no failure)");
  EXPECT_EQ(read(id).returns.size(), 1);
  EXPECT_DOUBLE_EQ(stock("p100"), 98);
  EXPECT_FALSE(productRef("p6").get().exists());

  EXPECT_EQ(failure([&] { sales.cancelSale(id); }), "(no failure)");
  EXPECT_TRUE(read(id).isCancelled());
  // Cancelling gives back the 2 of p100 not returned, 98 + 2 = 100.
  EXPECT_DOUBLE_EQ(stock("p100"), 100);
  EXPECT_FALSE(productRef("p6").get().exists());
}

TEST_F(SaleRepositoryTest, RangeReadsIncludeTheStartMidnightAndExcludeTheEnd) {
  const QDate day(2026, 3, 10);
  auto at = [&](const QDate& d, QTime t) { return Timestamp::fromDateTime(QDateTime(d, t)); };
  // One millisecond before the start is left out, midnight at the start is included, and midnight
  // at the end is excluded.
  saleRef("before").set({{"amount", 1.0}, {"date", at(day.addDays(-1), QTime(23, 59, 59, 999))}});
  saleRef("start").set({{"amount", 2.0}, {"date", at(day, QTime(0, 0))}});
  saleRef("noon").set({{"amount", 3.0}, {"date", at(day, QTime(12, 0))}});
  saleRef("end").set({{"amount", 4.0}, {"date", at(day.addDays(1), QTime(0, 0))}});
  const QList<Sale> got = sales.fetchSalesInRange(QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[0].id, "noon");  // newest first
  EXPECT_EQ(got[1].id, "start");
}

TEST_F(SaleRepositoryTest, TheSalesListAndTheProductFiguresFollowEachSale) {
  SaleProviders saleProviders(*db, kBusiness);
  auto list = saleProviders.salesStreamProvider();
  // The product figures read the ledger stream and this sales stream, so they follow writes to
  // both.
  ProductProviders productProviders(*db, kBusiness,
                                    {[&] { return repo.watchAllTransactions(); }, [&] { return list; }});
  auto stats = productProviders.productSalesStatsProvider();

  putCustomer("c1", "Ali", 0);
  const QDateTime debtAt = clock->now();
  repo.addTransaction({.customerId = "c1", .type = TransactionType::debt, .items = {item("p100", 4)}});
  // Only debt entries count; this payment's p6 line is ignored.
  repo.addTransaction({.customerId = "c1", .type = TransactionType::payment, .items = {item("p6", 1)}});  // not counted
  clock->advanceSecs(60);
  const QString a = sales.addSale({.cashierName = "X", .items = {item("p100", 5), item("p5", 2)}});
  clock->advanceSecs(60);
  const QString b = sales.addSale({.cashierName = "X", .items = {item("p5", 3)}});
  sales.refundSaleItems(a, {item("p100", 2)}, std::nullopt);
  sales.cancelSale(b);

  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return list->get().hasValue() && list->get().value().size() == 2; }));
  EXPECT_EQ(list->get().value()[0].id, b);  // newest first
  ASSERT_TRUE(zentrova::testing::waitUntil([&] { return stats->get().value("p100").totalQuantity == 7.0; }));
  const ProductSalesStats s = stats->get();
  // Last sold at sale a, a minute after the debt.
  EXPECT_EQ(s.value("p100"), (ProductSalesStat{7.0, debtAt.addSecs(60)}));  // 4 on credit + 5 sold − 2 returned
  EXPECT_EQ(s.value("p5"), (ProductSalesStat{2.0, debtAt.addSecs(60)}));    // the cancelled sale counts nothing
  EXPECT_FALSE(s.contains("p6"));
}

TEST_F(SaleRepositoryTest, NothingIsWrittenWithoutABusiness) {
  // Without a business id the repository falls back to the anonymous id, and every write throws.
  SaleRepository anonymous(*db, std::nullopt);
  EXPECT_EQ(anonymous.businessId(), kAnonymousBusinessId);
  EXPECT_THROW(anonymous.addSale({.cashierName = "X", .items = {item("p", 1)}}), DatabaseException);
  EXPECT_THROW(anonymous.refundSaleItems("s", {item("p", 1)}, std::nullopt), DatabaseException);
  EXPECT_THROW(anonymous.cancelSale("s"), DatabaseException);
  // Nothing reaches the anonymous business's sales or counters.
  EXPECT_TRUE(db->collection("businesses/anonymous/sales").get().empty());
  EXPECT_FALSE(db->doc("businesses/anonymous/settings/counters").get().exists());
}

}  // namespace
