/*
 * Checks the customer list's pure logic against a fixed clock. Filter states are built from the
 * empty state through copyWith, then counted and turned into chips. applyCustomerFilters runs a
 * list through the search text, the filter and three side inputs: bought ids, due dates by id and
 * latest entries by id. The remaining tests cover the list figures, group and tag lists, paging,
 * tag merging, and the CSV export with its file name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "features/customers/application/customer_filter_state.h"
#include "features/customers/application/customer_list_logic.h"
#include "core/text/quantity_format.h"

using namespace zentrova;

namespace {

// Fixed at 15 March 2026, 10:00, so "this month", the due-date windows and the day ranges give the
// same answer on any run.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 0));

// The id doubles as the name, so search text and id lists use the same strings.
Customer make(const QString& id, double balance = 0, QStringList tags = {}) {
  Customer c;
  c.id = id;
  c.name = id;
  c.balance = balance;
  c.tags = std::move(tags);
  return c;
}

// Rows refer to customers rather than hold them. Collecting the ids keeps the order the filter
// returned.
QStringList ids(const CustomerRows& rows) {
  QStringList out;
  for (const DebtorRef& r : rows) out << r->id;
  return out;
}

// Takes a plain function pointer, which captureless lambdas convert to, and applies only the
// changes it sets to the empty state.
CustomerFilterState with(void (*set)(CustomerFilterState::Changes&)) {
  CustomerFilterState::Changes c;
  set(c);
  return CustomerFilterState::empty().copyWith(c);
}

}  // namespace

TEST(CustomerFilterState, CopyWithClearFlagsWinAndEmptyCopyIsEqual) {
  CustomerFilterState::Changes c;
  c.minBalance = 100;
  c.maxBalance = 500;
  c.riskLevels = QList{CustomerRiskLevel::risky};
  c.tags = QStringList{"VIP"};
  c.group = QStringLiteral("Genel");
  const auto s = CustomerFilterState::empty().copyWith(c);
  // An empty Changes leaves every field as it is, so the copy compares equal.
  EXPECT_EQ(s.copyWith({}), s);

  CustomerFilterState::Changes clear;
  clear.clearBalance = true;
  // A value given beside its clear flag loses. clearBalance drops both bounds, this minBalance of
  // 5 included, and clearTags drops "X" as well.
  clear.minBalance = 5;
  clear.clearTags = true;
  clear.tags = QStringList{"X"};
  clear.clearGroup = true;
  const auto cleared = s.copyWith(clear);
  EXPECT_FALSE(cleared.minBalance.has_value());
  EXPECT_FALSE(cleared.maxBalance.has_value());
  EXPECT_TRUE(cleared.tags.isEmpty());
  EXPECT_FALSE(cleared.group.has_value());
  EXPECT_EQ(cleared.riskLevels, QList{CustomerRiskLevel::risky});

  // A bound not given stays as it was.
  CustomerFilterState::Changes onlyMin;
  onlyMin.minBalance = 50;
  EXPECT_EQ(s.copyWith(onlyMin).maxBalance, 500.0);
}

TEST(CustomerFilterState, CountsAndChips) {
  auto s = with([](auto& c) {
    c.minBalance = 100;
    c.maxBalance = 200;
    c.onlyRisky = true;
  });
  // The two balance bounds together make one filter; with onlyRisky that gives 2.
  EXPECT_EQ(s.activeCount(), 2);

  auto all = with([](auto& c) {
    c.riskLevels = QList{CustomerRiskLevel::risky, CustomerRiskLevel::good};
    c.vadeFilter = VadeFilter::overdue;
    c.minBalance = 99.5;
    c.createdRange = CustomerDayRange{QDate(2026, 3, 1), QDate(2026, 3, 3)};
    c.lastTxRange = CustomerDayRange{QDate(2026, 3, 1), QDate(2026, 3, 3)};
    c.tags = QStringList{"VIP", "Toptancı"};
    c.group = QStringLiteral("Genel");
    c.onlyWithDebt = c.onlyNoDebt = c.onlyRisky = c.onlyBoughtThisMonth = true;
  });
  // Risk levels, due filter, balance, the two date ranges, tags and group count one each, and the
  // four toggles one each: 7 + 4 = 11.
  EXPECT_EQ(all.activeCount(), 11);
  const auto chips = all.activeChips();
  QStringList labels;
  for (const auto& chip : chips) labels << chip.label;
  // A lone bound shows with the other side blank. 99.5 is shown whole as 100, since halves round
  // away from zero, as -2.5 giving "-3" below also shows.
  EXPECT_EQ(labels, (QStringList{"Risk Durumu: Riskli / Veresiye Verilmesin, Düzenli Ödüyor", "Vade: Vadesi Geçmiş",
                                 "Bakiye: 100₺ - ₺", "Kayıt Tarihi seçili", "Son İşlem Tarihi seçili",
                                 "Etiket: VIP, Toptancı", "Grup: Genel", "Borcu Olanlar", "Borcu Olmayanlar",
                                 "Riskli Müşteriler", "Bu Ay Alışveriş Yapanlar"}));
  // Each reset drops exactly its own filter.
  for (const auto& chip : chips) EXPECT_EQ(chip.reset().activeCount(), 10) << chip.label.toStdString();

  EXPECT_TRUE(CustomerFilterState::empty().isEmpty());
  // A risk list holding only none still counts as a filter with its own chip, and resetting that
  // chip gives back the empty state.
  EXPECT_TRUE(with([](auto& c) { c.riskLevels = QList{CustomerRiskLevel::none}; })
                  .activeChips()
                  .first()
                  .reset()
                  .isEmpty());
  EXPECT_EQ(wholeNumberText(-2.5), "-3");
  EXPECT_EQ(label(VadeFilter::upcoming), "Vadesi Yaklaşan (7 gün)");
  // toString gives the enum's qualified name, which is separate from the label shown to the user.
  EXPECT_EQ(toString(VadeFilter::none), "VadeFilter.none");
}

TEST(CustomerListFilters, EachRuleOnItsBoundary) {
  Customer a = make("Ahmet", 100);
  a.accountCode = QStringLiteral("CR-00042");
  a.phone = QStringLiteral("5321234567");
  a.createdAt = QDateTime(QDate(2026, 3, 3), QTime(23, 59));
  a.riskLevel = CustomerRiskLevel::risky;
  Customer b = make("Berk", 0, {"VIP", "Toptancı"});
  b.createdAt = QDateTime(QDate(2026, 3, 4), QTime(0, 0));
  Customer c = make("Cem", -30, {"Toptancı"});
  Customer d = make("Deniz", 500);
  const CustomerList list{a, b, c, d};

  // Due dates and latest entries come in side maps keyed by id. A customer missing from the due
  // map has no due date, and that is what the none filter picks. Overdue does not depend on the
  // balance, and the upcoming window takes 7 days 23 hours but not 8 days.
  CustomerDateMap due{{"Berk", kNow.addSecs(-3600)},                      // overdue at balance 0
                      {"Cem", kNow.addDays(7).addSecs(23 * 3600)},        // 7 d 23 h: upcoming
                      {"Deniz", kNow.addDays(8)}};                         // 8 d: not upcoming
  CustomerDateMap last{{"Ahmet", QDateTime(QDate(2026, 3, 2), QTime(9, 0))}};
  // Only ids in this set pass the bought-this-month toggle.
  QSet<QString> bought{"Cem"};

  struct Case {
    const char* name;
    QString query;
    CustomerFilterState filter;
    QStringList expected;
  };
  // The search is trimmed, ignores case and matches part of the account code. The group is the
  // first tag, or "Genel" when there is none. Balance bounds include their ends. With-debt needs a
  // balance above zero, while no-debt takes zero and below. The created range runs through the
  // whole last day, so 3 March 23:59 is in and 4 March 00:00 is out.
  const std::vector<Case> cases = {
      {"no filter", "", CustomerFilterState::empty(), {"Ahmet", "Berk", "Cem", "Deniz"}},
      {"account code in lower case", " cr-0004 ", CustomerFilterState::empty(), {"Ahmet"}},
      {"phone never searched", "532", CustomerFilterState::empty(), {}},
      {"with debt excludes 0", "", with([](auto& f) { f.onlyWithDebt = true; }), {"Ahmet", "Deniz"}},
      {"no debt includes 0 and negatives", "", with([](auto& f) { f.onlyNoDebt = true; }), {"Berk", "Cem"}},
      {"risky", "", with([](auto& f) { f.onlyRisky = true; }), {"Ahmet"}},
      {"bought this month", "", with([](auto& f) { f.onlyBoughtThisMonth = true; }), {"Cem"}},
      {"group Genel", "", with([](auto& f) { f.group = QStringLiteral("Genel"); }), {"Ahmet", "Deniz"}},
      {"group is the first tag", "", with([](auto& f) { f.group = QStringLiteral("Toptancı"); }), {"Cem"}},
      {"any tag", "", with([](auto& f) { f.tags = QStringList{"Toptancı"}; }), {"Berk", "Cem"}},
      {"tags compare exactly", "", with([](auto& f) { f.tags = QStringList{"vip"}; }), {}},
      {"min inclusive", "", with([](auto& f) { f.minBalance = 100; }), {"Ahmet", "Deniz"}},
      {"max 0 inclusive", "", with([](auto& f) { f.maxBalance = 0; }), {"Berk", "Cem"}},
      {"created 1-3 March", "",
       with([](auto& f) { f.createdRange = CustomerDayRange{QDate(2026, 3, 1), QDate(2026, 3, 3)}; }), {"Ahmet"}},
      {"last entry range", "",
       with([](auto& f) { f.lastTxRange = CustomerDayRange{QDate(2026, 3, 2), QDate(2026, 3, 2)}; }), {"Ahmet"}},
      {"overdue", "", with([](auto& f) { f.vadeFilter = VadeFilter::overdue; }), {"Berk"}},
      {"upcoming", "", with([](auto& f) { f.vadeFilter = VadeFilter::upcoming; }), {"Cem"}},
      {"no due date", "", with([](auto& f) { f.vadeFilter = VadeFilter::none; }), {"Ahmet"}},
  };
  for (const auto& kase : cases)
    EXPECT_EQ(ids(applyCustomerFilters(list, bought, due, last, kase.query, kase.filter, kNow)), kase.expected) << kase.name;

  // Ledger figures still loading: no due dates, no latest entries, nobody bought.
  EXPECT_EQ(ids(applyCustomerFilters(list, {}, {}, {}, "", with([](auto& f) { f.vadeFilter = VadeFilter::none; }), kNow))
                .size(),
            4);
  // With empty maps nobody is overdue. The call above shows the same empty maps let the none
  // filter keep all four customers.
  EXPECT_TRUE(
      applyCustomerFilters(list, {}, {}, {}, "", with([](auto& f) { f.vadeFilter = VadeFilter::overdue; }), kNow).isEmpty());
}

TEST(CustomerListFigures, SumsCountsAndNewThisMonth) {
  Customer a = make("a", 100);
  a.createdAt = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
  Customer b = make("b", -30);
  b.createdAt = QDateTime(QDate(2025, 3, 10), QTime(0, 0));  // same month, last year
  const auto f = customerListFigures(CustomerList{a, b, make("c")}, 42.5, kNow);
  // 70 is 100 - 30 + 0, and there are three customers. Only a has a positive balance, and only a
  // was created in March 2026 (b's March is a year earlier), so both counts are 1. 42.5 passes
  // through as given.
  EXPECT_EQ(f, (CustomerListFigures{70.0, 3, 1, 42.5, 1})) << "one customer owes: the caption counts only them";
  EXPECT_EQ(groupOf(make("x")), "Genel");
  // The groups are each distinct first tag plus "Genel" for untagged customers, so "b" appears
  // once although two customers lead with it.
  EXPECT_EQ(customerGroups(CustomerList{make("x", 0, {"b", "a"}), make("y"), make("z", 0, {"b"})}),
            (QStringList{"b", "Genel"}));
  // Tags are collected from every position and kept apart by case, so "B" and "b" both stay, in
  // the order shown.
  EXPECT_EQ(customerTags(CustomerList{make("x", 0, {"b", "a"}), make("y", 0, {"B"})}), (QStringList{"a", "B", "b"}));
  EXPECT_EQ(customerTags(CustomerList{make("x", 0, {"Zincir", "Çelik", "İthalat", "Ilık", "Öncelikli"})}),
            (QStringList{"Çelik", "Ilık", "İthalat", "Öncelikli", "Zincir"}))
      << "the Turkish alphabet";
}

TEST(CustomerListPaging, PagesAndClamping) {
  struct Case {
    int count, size, stored, pages, shown, first, onPage;
  };
  // shownPage and first count from zero. 25 rows at 10 a page make 3 pages, and page 2 starts at
  // row 20 with 5 rows. No rows still make one page. A stored page past the end clamps to the last
  // one (12 rows: page 1, rows 10 and 11), and a negative page clamps to 0.
  for (const Case c : std::vector<Case>{{25, 10, 2, 3, 2, 20, 5},
                                        {0, 10, 0, 1, 0, 0, 0},
                                        {12, 10, 2, 2, 1, 10, 2},  // shrunk under a stored page 3
                                        {100, 50, -1, 2, 0, 0, 50}}) {
    const auto p = customerPage(c.count, c.size, c.stored);
    EXPECT_EQ(p.pageCount, c.pages);
    EXPECT_EQ(p.shownPage, c.shown);
    EXPECT_EQ(p.first, c.first);
    EXPECT_EQ(p.count, c.onPage);
  }
}

TEST(CustomerTags, MergeIsCaseBlindAndRemovalComesLast) {
  struct Case {
    QStringList tags, add, remove, expected;
  };
  // Adding a tag that matches an existing one ignoring case replaces it in place with the new
  // spelling. Removal runs after adding, so adding "B" and removing "b" leaves neither. Tags
  // already equal ignoring case collapse to the later spelling.
  for (const auto& c : std::vector<Case>{
           {{"VIP", "Düzenli"}, {"vip"}, {}, {"vip", "Düzenli"}},
           {{"Riskli", "VIP"}, {}, {"riskli"}, {"VIP"}},
           {{"A"}, {"B"}, {"b"}, {"A"}},
           {{"A", "a"}, {}, {}, {"a"}},
           {{}, {"Yeni", "YENİ"}, {}, {"Yeni", "YENİ"}},  // plain mapping: "İ" is not "i"
       })
    EXPECT_EQ(mergeTags(c.tags, c.add, c.remove), c.expected);
}

TEST(CustomerCsv, BytesOfTheExport) {
  Customer a = make("=1+1", -20);
  a.accountCode = QStringLiteral("CR-1");
  a.note = QStringLiteral("ilk;ikinci\nüçüncü");
  a.customerType = CustomerType::company;
  a.riskLevel = CustomerRiskLevel::good;
  Customer b = make("Ali; Veli", 1250.5, {"VIP"});
  b.phone = QStringLiteral("05321234567");
  const CustomerList list{a, b, make("gone")};
  // Ids missing from the list are skipped and the list's order is kept; "gone" is in the list but
  // not selected.
  const auto rows = selectedCustomers(list, {"=1+1", "Ali; Veli", "trashed-elsewhere"});
  ASSERT_EQ(rows.size(), 2);
  const QByteArray bytes = customersCsv(rows);
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  // Fields are separated by semicolons and text is quoted. Numbers go unquoted with a comma and
  // two decimals, and an absent text field is left empty and unquoted. A leading "=" gets an
  // apostrophe so a spreadsheet shows it as text. In the note a semicolon becomes a comma and a
  // newline a space, while the quoted name keeps its semicolon.
  EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
            QStringLiteral("\"Ad\";\"Cari Kod\";\"Telefon\";\"Grup\";\"Tür\";\"Bakiye\";\"Risk Durumu\";\"Not\"\n"
                           "\"'=1+1\";\"CR-1\";;\"Genel\";\"Firma\";-20,00;\"Düzenli Ödüyor\";\"ilk,ikinci üçüncü\"\n"
                           "\"Ali; Veli\";;\"05321234567\";\"VIP\";\"Bireysel\";1250,50;\"Belirtilmedi\";\n"));
  // The phone goes out exactly as stored: nothing invisible in front of it, nor anywhere else.
  const QString text = QString::fromUtf8(bytes.mid(3));
  EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](QChar ch) { return ch.category() == QChar::Other_Format; }));
  // The file name carries the time as yyyyMMdd_HHmm.
  EXPECT_EQ(customersCsvFileName(QDateTime(QDate(2024, 3, 7), QTime(9, 5))), "musteriler_20240307_0905.csv");
}
