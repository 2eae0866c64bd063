// Money is whole kuruş: what a user types is refused beyond two decimals, what a repository is
// handed is rounded half away from zero, and every balance and total is the sum of what the
// screens show.
#include <gtest/gtest.h>

#include "core/data/record_limits.h"
#include "core/text/formatters.h"
#include "core/text/number_input.h"
#include "features/customers/application/customer_form.h"
#include "features/customers/ledger_fixture.h"
#include "features/expenses/data/expense_repository.h"
#include "features/sales/data/sale_repository.h"

using namespace zentrova;

namespace {

class MoneyToTheKurus : public zentrova::testing::LedgerFixture {
 protected:
  SaleRepository sales{*db, kBusiness};
  ExpenseRepository expenses{*db, kBusiness};

  double onlyAmount(const QString& customerId) { return onlyEntry(customerId).getDouble("amount"); }
};

std::int64_t shownKurus(double amount) { return Formatters::kurus(amount); }

}  // namespace

TEST_F(MoneyToTheKurus, TypedAmountsAreStoredAndShownToTheKurus) {
  struct Case {
    const char* typed;
    QString error;       // empty: accepted
    const char* shown;   // as the stored collection shows
  };
  const Case cases[] = {
      {"0,001", kAmountDecimalsMessage, ""},
      {"0,005", kAmountDecimalsMessage, ""},
      {"12,345", kAmountDecimalsMessage, ""},
      {"99999999999,995", kAmountDecimalsMessage, ""},
      {"1,5e-3", kNumberFormMessage, ""},
      {"1 250", kNumberFormMessage, ""},
      {"₺1.250", kNumberFormMessage, ""},
      {"1.250 TL", kNumberFormMessage, ""},
      {"1.250,00 ₺", kNumberFormMessage, ""},
      {"1.25", kNumberFormMessage, ""},
      {"on lira", kAmountInvalidMessage, ""},
      {"0,00", kAmountInvalidMessage, ""},
      {"0,01", "", "₺0,01"},
      {"0,10", "", "₺0,10"},
      {"1.250", "", "₺1.250,00"},
      {"1250,5", "", "₺1.250,50"},
      {"2,675", kAmountDecimalsMessage, ""},
      {"2,67", "", "₺2,67"},
      {"99999999999,99", "", "₺99.999.999.999,99"},
      {"1.000.000.000.000", "", "₺1.000.000.000.000,00"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const AmountInput input = parseAmountInput(QString::fromUtf8(c.typed));
    EXPECT_EQ(input.error, c.error);
    if (!input.isValid()) continue;
    const QString id = QStringLiteral("c%1").arg(++n);
    putCustomer(id, "Ali", 0);
    repo.addTransaction({.customerId = id, .type = TransactionType::payment, .amount = *input.value});
    const double stored = onlyAmount(id);
    EXPECT_EQ(stored, limits::roundToKurus(stored)) << "a whole number of kuruş";
    EXPECT_EQ(Formatters::currency(stored), QString::fromUtf8(c.shown));
    EXPECT_EQ(balance(id), -stored);
  }
}

// What reaches a repository without the form (an import, another client) is rounded there.
TEST_F(MoneyToTheKurus, RepositoriesRoundHalfAwayFromZeroAndSumsAreSumsOfWhatIsShown) {
  struct Case {
    double given;
    double stored;
  };
  const Case cases[] = {{0.005, 0.01}, {1.005, 1.01}, {2.675, 2.68}, {12.344999, 12.34},
                        {99999999999.995, 100000000000.0}, {36.26000000000022, 36.26}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const QString id = QStringLiteral("d%1").arg(++n);
    putCustomer(id, "Veli", 0);
    repo.addTransaction({.customerId = id, .amount = c.given});
    EXPECT_EQ(onlyAmount(id), c.stored);
    EXPECT_EQ(balance(id), c.stored);
    const QString expense = expenses.addExpense({.amount = c.given, .date = clock->now()});
    EXPECT_EQ(db->doc(business() + "/expenses/" + expense).get().getDouble("amount"), c.stored);
  }

  // Three collections of 0,005 each show ₺0,01 and take ₺0,03 off the balance.
  putCustomer("s", "Ayşe", 0);
  for (int i = 0; i < 3; ++i) repo.addTransaction({.customerId = "s", .type = TransactionType::payment, .amount = 0.005});
  EXPECT_EQ(Formatters::currency(balance("s")), "-₺0,03");

  // Many small amounts of every fraction: the balance is exactly the sum of the amounts shown.
  putCustomer("m", "Marmara Oto Servis", 0);
  std::int64_t shown = 0;
  for (int i = 0; i < 400; ++i) {
    const double amount = 0.1 + 0.0037 * i;
    const TransactionType type = i % 3 == 0 ? TransactionType::payment : TransactionType::debt;
    repo.addTransaction({.customerId = "m", .type = type, .amount = amount});
    shown += (type == TransactionType::debt ? 1 : -1) * shownKurus(amount);
  }
  const double total = balance("m");
  EXPECT_EQ(Formatters::kurus(total), shown);
  EXPECT_EQ(total, static_cast<double>(shown) / 100.0) << "no stray fraction in the stored balance";

  // A balance stored with a stray fraction before reads as it shows.
  putCustomer("old", "Marmara Oto Servis", 36.26000000000022);
  EXPECT_EQ(Customer::fromDocument(customerRef("old").get()).balance, 36.26);
}

// Unit prices keep their decimals; each line's total is rounded before the lines are summed.
TEST_F(MoneyToTheKurus, SaleLinesAreRoundedBeforeTheyAreSummed) {
  putProduct("p", "Vida", 100);
  putProduct("r", "Somun", 100);
  const QString id = sales.addSale({.cashierName = "İşletmem",
                                    .items = {line("p", 3, 0.335, "Vida"), line("r", 7, 12.345, "Somun")}});
  const Sale sale = *sales.fetchSale(id);
  // 3 × 0,335 = 1,005 → 1,01; 7 × 12,345 = 86,415 → 86,42.
  EXPECT_EQ(sale.items[0].total(), 1.01);
  EXPECT_EQ(sale.items[1].total(), 86.42);
  EXPECT_EQ(sale.amount, 87.43);

  // Returned one by one, each vida pays back 0,34; the return that takes back the last line
  // pays back what is left, so the returns add up to the sale and never pass it.
  for (int i = 0; i < 3; ++i) sales.refundSaleItems(id, {line("p", 1, 0.335, "Vida")}, std::nullopt);
  sales.refundSaleItems(id, {line("r", 7, 12.345, "Somun")}, std::nullopt);
  const Sale back = *sales.fetchSale(id);
  ASSERT_EQ(back.returns.size(), 4);
  EXPECT_EQ(back.returns[0].amount, 0.34);
  EXPECT_EQ(back.returns[1].amount, 0.34);
  EXPECT_EQ(back.returns[2].amount, 0.34);
  EXPECT_EQ(back.returns[3].amount, 86.41);
  EXPECT_EQ(Formatters::kurus(back.returnedAmount()), 8743);
  EXPECT_EQ(back.status(), SaleStatus::returned);
}

// A credit limit is money too: the sheet takes it to the kuruş, the repository rounds what any
// other writer hands it, and a limit stored with a fraction before reads as it is shown.
TEST_F(MoneyToTheKurus, CreditLimitsAreWholeKurusWhoeverWritesThem) {
  const QString decimals = QStringLiteral("Veresiye Limiti: en fazla 2 ondalık yazın");
  struct Case {
    const char* typed;
    QString error;  // the sheet's; empty: accepted
    double given;   // what another writer hands the repository
    double stored;
  };
  const Case cases[] = {
      {"5.000", "", 5000, 5000},
      {"1.234,56", "", 1234.56, 1234.56},
      {"1.234,565", decimals, 1234.565, 1234.57},
      {"0,005", decimals, 0.005, 0.01},
      {"2,675", decimals, 2.675, 2.68},
      {"0,004", decimals, 0.004, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CustomerForm form;
    form.name = QStringLiteral("Ali");
    form.creditLimit = QString::fromUtf8(c.typed);
    EXPECT_EQ(customerFormError(form).value_or(QString()), c.error);

    NewCustomer added;
    added.name = QStringLiteral("Ali");
    added.creditLimit = c.given;
    const QString id = repo.addCustomer(added);
    EXPECT_EQ(customerRef(id).get().getDouble("creditLimit"), c.stored);

    const QString edited = QStringLiteral("e%1").arg(++n);
    putCustomer(edited, "Veli", 0);
    CustomerChanges change;
    change.creditLimit = c.given;
    repo.updateCustomer(edited, {}, change);
    EXPECT_EQ(customerRef(edited).get().getDouble("creditLimit"), c.stored);
    EXPECT_EQ(Customer::fromDocument(customerRef(edited).get()).creditLimit, c.stored);
  }

  customerRef("old").set({{"name", "Ayşe"}, {"balance", 0.0}, {"creditLimit", 1500.004999}});
  EXPECT_EQ(Customer::fromDocument(customerRef("old").get()).creditLimit, 1500.0);
}
