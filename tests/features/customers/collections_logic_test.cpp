/*
 * Exercises the collections view logic through its free functions. CollectionFilterState starts
 * from defaults(), takes changes through copyWith, and reports an active count and one chip per
 * active filter. filterCollections applies the date window, method, amount bounds, customer,
 * author and search to a ledger list and sorts what is left. The figures, method sums, page counts
 * and CSV export then read either the raw list or the filtered rows. Every date is a fixed local
 * time and kNow is passed in explicitly, so each relative window is pinned. Helpers build payments
 * and debts from defaults, so each case names only the fields it varies.
 */
#include "features/customers/application/collections_logic.h"

#include <gtest/gtest.h>

#include "core/text/number_input.h"

namespace zentrova {
namespace {

// Wednesday 11 March 2026, 15:00.
const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 0));

// Builds a local date-time at noon unless told otherwise; seconds and milliseconds let a case sit
// just inside an edge, as 23:59:59.500 does.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

// By default a payment of 100 in cash by customer c1 named Ali. Passing std::nullopt for the
// method, name, note or author gives the cases with no method, no name, and so on.
LedgerTransaction payment(const QString& id, const QDateTime& date, double amount = 100,
                          std::optional<PaymentMethod> method = PaymentMethod::cash, const QString& customerId = "c1",
                          std::optional<QString> name = QStringLiteral("Ali"), std::optional<QString> note = std::nullopt,
                          std::optional<QString> author = std::nullopt) {
  LedgerTransaction e;
  e.id = id;
  e.type = TransactionType::payment;
  e.date = date;
  e.amount = amount;
  e.paymentMethod = method;
  e.customerId = customerId;
  e.customerName = std::move(name);
  e.note = std::move(note);
  e.createdByName = std::move(author);
  return e;
}

// Built from a payment with no method and then retyped, so a debt shares every other default; the
// tests expect filterCollections to drop it whatever its date or amount.
LedgerTransaction debt(const QString& id, const QDateTime& date, double amount = 100) {
  LedgerTransaction e = payment(id, date, amount, std::nullopt);
  e.type = TransactionType::debt;
  return e;
}

// Reads the ids of the filtered rows in their shown order, so one list comparison checks filtering
// and sorting together.
QStringList ids(const LedgerRows& rows) {
  QStringList out;
  for (const LedgerTransaction* e : rows.pointerList()) out << e->id;
  return out;
}

Customer customer(const QString& id, const QString& name, const QString& phone) {
  Customer c;
  c.id = id;
  c.name = name;
  c.phone = phone;
  return c;
}

// Each field set through copyWith adds one to activeCount and one chip, and a chip's reset() gives
// the state without that filter.
TEST(CollectionFilterStateTest, CopyCountsAndChips) {
  const CollectionFilterState& d = CollectionFilterState::defaults();
  EXPECT_TRUE(d.isEmpty());
  EXPECT_EQ(d.activeCount(), 0);
  EXPECT_TRUE(d.activeChips().isEmpty());

  CollectionFilterState::Changes sort;
  sort.sortOption = CollectionSortOption::amountLow;
  const CollectionFilterState sorted = d.copyWith(sort);
  EXPECT_FALSE(sorted.isEmpty());
  EXPECT_EQ(sorted.activeCount(), 1);
  ASSERT_EQ(sorted.activeChips().size(), 1);
  EXPECT_EQ(sorted.activeChips()[0].label, "Sıralama: En Düşük Tutar");
  // Resetting the lone sort chip gives back exactly the defaults.
  EXPECT_EQ(sorted.activeChips()[0].reset(), d);

  struct Case {
    const char* what;
    CollectionFilterState::Changes changes;
    int count;
    QStringList chips;
  };
  CollectionFilterState::Changes minOnly;
  minOnly.minAmount = 100;
  CollectionFilterState::Changes both;
  // 99.5 shows as 100₺ in the chip, so the label rounds the bound; a bound that is not set shows
  // as a bare ₺.
  both.minAmount = 99.5;
  both.maxAmount = 500;
  CollectionFilterState::Changes range;
  range.dateFilter = CollectionDateFilter::custom;
  range.customDateRange = CustomerDayRange{QDate(2026, 3, 1), QDate(2026, 3, 3)};
  CollectionFilterState::Changes every;
  every.dateFilter = CollectionDateFilter::month;
  every.paymentMethod = PaymentMethod::transfer;
  every.customerId = "c1";
  every.maxAmount = 10;
  every.performedBy = "Ayşe";
  every.sortOption = CollectionSortOption::oldest;
  CollectionFilterState::Changes idOnly;
  idOnly.customerId = "c1";
  // The "everything" case fixes the chip order: date, method, customer, amount, author, sort. The
  // customer chip reads only "Müşteri" because the state carries an id and no name.
  const Case cases[] = {
      {"minimum only", minOnly, 1, {"Tutar: 100₺ - ₺"}},
      {"both bounds, rounded", both, 1, {"Tutar: 100₺ - 500₺"}},
      {"custom range", range, 1, {"01.03.2026 - 03.03.2026"}},
      {"a customer without name", idOnly, 1, {"Müşteri"}},
      {"everything", every, 6, {"Bu Ay", "Ödeme: Havale/EFT", "Müşteri", "Tutar: ₺ - 10₺", "Personel: Ayşe", "Sıralama: En Eski"}},
  };
  for (const Case& c : cases) {
    const CollectionFilterState s = d.copyWith(c.changes);
    EXPECT_EQ(s.activeCount(), c.count) << c.what;
    QStringList labels;
    for (const auto& chip : s.activeChips()) labels << chip.label;
    EXPECT_EQ(labels, c.chips) << c.what;
  }

  // Removing the date chip of a range also drops the range; clearAmount drops both bounds.
  const CollectionFilterState ranged = d.copyWith(range);
  // A custom range sets only the date filter, so its single chip sits at index 0.
  const CollectionFilterState noDate = ranged.activeChips()[0].reset();
  EXPECT_EQ(noDate.dateFilter, CollectionDateFilter::all);
  EXPECT_FALSE(noDate.customDateRange);
  CollectionFilterState::Changes clear;
  clear.clearAmount = true;
  clear.minAmount = 5;  // the flag wins
  // clearAmount removes both bounds even when the same Changes also sets a minimum.
  EXPECT_FALSE(d.copyWith(both).copyWith(clear).minAmount);
  EXPECT_FALSE(d.copyWith(both).copyWith(clear).maxAmount);
}

// Amount bounds are read by parseDecimalInput in Turkish style: a dot groups thousands and a comma
// marks decimals. "1.25" is refused rather than read as one and a quarter, and "nan" is refused
// rather than taken as a number.
TEST(CollectionFilterStateTest, BoundsGoThroughTheStrictReader) {
  EXPECT_EQ(parseDecimalInput("1.250"), 1250);
  EXPECT_EQ(parseDecimalInput("12,5"), 12.5);
  EXPECT_EQ(parseDecimalInput("1.250,5"), 1250.5);
  EXPECT_FALSE(parseDecimalInput("1.25"));
  EXPECT_FALSE(parseDecimalInput("nan"));
}

// Each case filters a one-payment list and checks whether the payment survives. "Today" starts at
// now's midnight and has no upper bound, as the tomorrow cases show. The week starts on Monday at
// 00:00, so on Sunday 15 March it still reaches back to 9 March. The month runs from the 1st to
// just before the next month's 1st. A custom range covers its last day up to the following
// midnight, and custom with no range filters nothing.
TEST(CollectionsLogicTest, DateWindowsOnTheirEdges) {
  const CustomerDayRange march1to3{QDate(2026, 3, 1), QDate(2026, 3, 3)};
  struct Case {
    const char* what;
    QDateTime date;
    CollectionDateFilter filter;
    std::optional<CustomerDayRange> range;
    QDateTime now;
    bool passes;
  };
  // 9 March 2026 is a Monday and 15 March is the Sunday of the same week.
  const QDateTime monday = at(2026, 3, 9, 10);
  const QDateTime sunday = at(2026, 3, 15, 10);
  const Case cases[] = {
      {"tomorrow under today", at(2026, 3, 12, 9), CollectionDateFilter::today, {}, kNow, true},
      {"yesterday 23:59 under today", at(2026, 3, 10, 23, 59), CollectionDateFilter::today, {}, kNow, false},
      {"tomorrow under week", at(2026, 3, 12, 9), CollectionDateFilter::week, {}, kNow, true},
      {"Monday: its 00:00", at(2026, 3, 9, 0), CollectionDateFilter::week, {}, monday, true},
      {"Monday: Sunday before", at(2026, 3, 8, 23, 59), CollectionDateFilter::week, {}, monday, false},
      {"Sunday: Monday six days before", at(2026, 3, 9, 0), CollectionDateFilter::week, {}, sunday, true},
      {"Sunday: the Sunday before", at(2026, 3, 8, 23, 59), CollectionDateFilter::week, {}, sunday, false},
      {"month: the 1st", at(2026, 3, 1, 0), CollectionDateFilter::month, {}, kNow, true},
      {"month: next month", at(2026, 4, 1, 0), CollectionDateFilter::month, {}, kNow, false},
      {"month: last year", at(2025, 3, 11), CollectionDateFilter::month, {}, kNow, false},
      {"range: 3 March 23:59", at(2026, 3, 3, 23, 59), CollectionDateFilter::custom, march1to3, kNow, true},
      {"range: 3 March 23:59:59.500", at(2026, 3, 3, 23, 59, 59, 500), CollectionDateFilter::custom, march1to3, kNow, true},
      {"range: 4 March 00:00", at(2026, 3, 4, 0), CollectionDateFilter::custom, march1to3, kNow, false},
      {"range: 1 March 00:00", at(2026, 3, 1, 0), CollectionDateFilter::custom, march1to3, kNow, true},
      {"custom without a range", at(2001, 1, 1), CollectionDateFilter::custom, {}, kNow, true},
  };
  for (const Case& c : cases) {
    CollectionFilterState f = CollectionFilterState::defaults();
    f.dateFilter = c.filter;
    f.customDateRange = c.range;
    const LedgerTransactionList one{payment("p", c.date)};
    // With no customers and no search, only the date filter decides.
    EXPECT_EQ(filterCollections(one, {}, {}, f, c.now).size() == 1, c.passes) << c.what;
  }
}

// One list covers every filter. p1 has no method, p3 has no name and a blank customer, p4 belongs
// to c9, who is not among the customers, and d1 is a debt that never shows.
TEST(CollectionsLogicTest, FiltersSearchAndSort) {
  const LedgerTransactionList all{
      payment("p1", at(2026, 3, 10), 100, std::nullopt, "c1", QStringLiteral("Ali Işık"), QStringLiteral("Kasım borcu")),
      debt("d1", at(2026, 3, 10), 999),
      payment("p2", at(2026, 3, 9), 500, PaymentMethod::card, "c2", QStringLiteral("Berk"), {}, QStringLiteral("Ayşe")),
      payment("p3", at(2026, 3, 8), 99.99, PaymentMethod::cash, "c3", std::nullopt),
      payment("p4", at(2026, 3, 7), 500.01, PaymentMethod::cash, "c9", QStringLiteral("Eski")),
  };
  const CustomerList customers{customer("c1", "Ali Işık", "0532 111 22 33"), customer("c2", "Berk", "0544 999"),
                               customer("c3", "", "")};
  auto shown = [&](const QString& query, const CollectionFilterState::Changes& c) {
    return ids(filterCollections(all, customers, query, CollectionFilterState::defaults().copyWith(c), kNow));
  };
  const CollectionFilterState::Changes none;
  EXPECT_EQ(shown({}, none), QStringList({"p1", "p2", "p3", "p4"}));
  CollectionFilterState::Changes cash;
  cash.paymentMethod = PaymentMethod::cash;
  EXPECT_EQ(shown({}, cash), QStringList({"p3", "p4"})) << "a collection without a method is not cash to the filter";
  // 99.99 and 500.01 each sit a cent outside the 100 to 500 bounds, so only p1 at 100 and p2 at
  // 500 stay.
  CollectionFilterState::Changes bounds;
  bounds.minAmount = 100;
  bounds.maxAmount = 500;
  EXPECT_EQ(shown({}, bounds), QStringList({"p1", "p2"})) << "bounds are inclusive";
  CollectionFilterState::Changes author;
  author.performedBy = "Ayşe";
  EXPECT_EQ(shown({}, author), QStringList({"p2"}));
  CollectionFilterState::Changes one;
  one.customerId = "c2";
  EXPECT_EQ(shown({}, one), QStringList({"p2"}));

  // Search matches the phone, the note and the name. A phone is only searched when its customer is
  // in the list passed in.
  EXPECT_EQ(shown("111 22", none), QStringList({"p1"})) << "the phone of an active customer";
  EXPECT_EQ(shown("kasım", none), QStringList({"p1"})) << "the note";
  EXPECT_EQ(shown("ALI I", none), QStringList({"p1"})) << "I, ı, İ and i fold alike";
  EXPECT_EQ(shown("ali ı", none), QStringList({"p1"})) << "the capital I of Işık matches ı";
  EXPECT_EQ(shown(" berk", none), QStringList()) << "taken as typed";
  const CustomerList withoutAli{customer("c2", "Berk", "0544 999")};
  EXPECT_TRUE(ids(filterCollections(all, withoutAli, "111 22", {}, kNow)).isEmpty())
      << "a trashed customer's phone is not searched";

  CollectionFilterState::Changes sort;
  sort.sortOption = CollectionSortOption::amountHigh;
  // All amounts differ, so no ties arise. The default order is newest first (p1 to p4, 10 to 7
  // March), and "oldest" reverses it.
  EXPECT_EQ(shown({}, sort), QStringList({"p4", "p2", "p1", "p3"}));
  sort.sortOption = CollectionSortOption::amountLow;
  EXPECT_EQ(shown({}, sort), QStringList({"p3", "p1", "p2", "p4"}));
  sort.sortOption = CollectionSortOption::oldest;
  EXPECT_EQ(shown({}, sort), QStringList({"p4", "p3", "p2", "p1"}));

  // The kept instants give the same answers as a fresh read.
  LedgerInstants instants;
  // The same LedgerInstants is passed to both runs, so the second run reads it after the first has
  // used it.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(ids(filterCollections(all, customers, {}, CollectionFilterState::defaults().copyWith(sort), kNow, &instants)),
              QStringList({"p4", "p3", "p2", "p1"}));
}

// collectionFigures ignores the customer filter and uses the date filter alone. With "today" set,
// p1 and p2 both count while February's p3 and the debt do not. collectionMethodSums adds a
// payment with no method to cash. chartOrder lists only methods with a sum, by descending amount:
// check 1000, cash 100, card 50.
TEST(CollectionsLogicTest, FiguresFollowTheDateFilterAloneAndSumsCountNoMethodAsCash) {
  const LedgerTransactionList all{
      payment("p1", at(2026, 3, 11, 9), 100, std::nullopt, "c1"),
      payment("p2", at(2026, 3, 11, 8), 50, PaymentMethod::card, "c2"),
      payment("p3", at(2026, 2, 11), 1000, PaymentMethod::check, "c1"),
      debt("d1", at(2026, 3, 11), 70),
  };
  CollectionFilterState f;
  f.dateFilter = CollectionDateFilter::today;
  f.customerId = "c2";
  // 150 and 2 are the sum and count of p1 and p2, and 75 is 150 divided by 2.
  EXPECT_EQ(collectionFigures(all, f, kNow), (CollectionFigures{150, 2, 75}));
  EXPECT_EQ(collectionFigures({}, f, kNow), (CollectionFigures{0, 0, 0}));

  // With an empty search and the default filter, all three payments pass, so the total is 100 + 50
  // + 1000 = 1150.
  const CollectionMethodSums sums = collectionMethodSums(filterCollections(all, {}, {}, {}, kNow));
  EXPECT_EQ(sums.of(PaymentMethod::cash), 100);
  EXPECT_EQ(sums.of(PaymentMethod::card), 50);
  EXPECT_EQ(sums.of(PaymentMethod::transfer), 0);
  EXPECT_EQ(sums.total, 1150);
  EXPECT_EQ(sums.chartOrder(), (std::vector<PaymentMethod>{PaymentMethod::check, PaymentMethod::cash, PaymentMethod::card}));
  EXPECT_EQ(collectionMethodSums({}).total, 0);
}

// 45 rows at 20 a page take three pages, and an empty list still reports one page.
TEST(CollectionsLogicTest, PageCounts) {
  EXPECT_EQ(customerPage(45, 20, 2).pageCount, 3);
  EXPECT_EQ(customerPage(0, 20, 0).pageCount, 1);
}

// The export starts with a UTF-8 byte order mark and separates fields with semicolons. Text fields
// are quoted with inner quotes doubled. A semicolon inside a note becomes a comma and a line feed
// a space, while the name keeps its semicolon. Cells starting with = or - get a leading
// apostrophe, which stops a spreadsheet from reading them as formulas. Amounts are unquoted, with
// a decimal comma and two places, and a missing name or note leaves an empty cell.
TEST(CollectionsLogicTest, CsvBytes) {
  const LedgerTransactionList all{
      payment("p1", at(2026, 3, 10, 9, 5), 1250.5, std::nullopt, "c1", QStringLiteral("Ali; Veli"),
              QStringLiteral("a;b\nc")),
      payment("p2", at(2026, 3, 9, 18, 0), 3, PaymentMethod::transfer, "c2", QStringLiteral("=HYPERLINK(\"x\")"),
              QStringLiteral("-2\r\nx")),
      payment("p3", at(2026, 3, 8, 7, 0), 10, PaymentMethod::card, "c3", std::nullopt),
  };
  const QByteArray bytes = collectionsCsv(filterCollections(all, {}, {}, {}, kNow));
  const QByteArray expected =
      "\xEF\xBB\xBF"
      "\"Tarih\";\"Müşteri\";\"Ödeme Tipi\";\"Açıklama\";\"Tutar\"\n"
      "10.03.2026 09:05;\"Ali; Veli\";\"Nakit\";\"a,b c\";1250,50\n"
      "09.03.2026 18:00;\"'=HYPERLINK(\"\"x\"\")\";\"Havale/EFT\";\"'-2\r x\";3,00\n"
      "08.03.2026 07:00;;\"Kart\";;10,00\n";
  EXPECT_EQ(QString::fromUtf8(bytes), QString::fromUtf8(expected));
  // The file name stamps the given time as year, month and day, then hour and minute.
  EXPECT_EQ(collectionsCsvFileName(QDateTime(QDate(2024, 3, 7), QTime(9, 5))), "tahsilatlar_20240307_0905.csv");
}

}  // namespace
}  // namespace zentrova
