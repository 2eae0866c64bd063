/*
 * Exercises expense records over an embedded document database driven by a manual clock. It covers
 * how stored maps read back as Expense values, and how ExpenseRepository adds, edits, deletes and
 * fetches them. It also checks that the list streamed by ExpenseProviders follows those writes,
 * and that bounds checks refuse bad input before anything is stored. Each test gets a fresh
 * temporary folder, so the fixture's repository and its raw expenses collection start empty and
 * share one store. The raw collection lets a test write shapes the repository never produces, and
 * read back exactly what it stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data/record_error.h"
#include "core/data/record_limits.h"
#include "core/data/stale_record.h"
#include "features/expenses/application/expense_list_logic.h"
#include "features/expenses/application/expense_providers.h"
#include "features/expenses/data/expense_repository.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::waitUntil;

namespace {

// One database per test, with the repository and the raw collection both pointed at the same
// business path, so raw writes are what the repository reads.
class ExpenseTest : public ::testing::Test {
 protected:
  zentrova::testing::TempDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
  // Members initialise in declaration order, so the folder and clock exist before the database
  // opens, and repo and expenses below can bind to it.
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), clock);
  ExpenseRepository repo{*db, QString("123456")};
  CollectionReference expenses = db->collection("businesses/123456/expenses");

  // Overwrites the single document "e" each call, so every case parses only its own map; the
  // clock's current time is passed in as the date used when none is stored.
  Expense read(const MapValue& data) {
    expenses.doc("e").set(data);
    return Expense::fromDocument(expenses.doc("e").get(), clock->now());
  }
};

// Category names match case-sensitively: "Rent" is not "rent", and unknown, empty or missing names
// all fall back to other.
TEST_F(ExpenseTest, RecordFallbacks) {
  struct Case {
    std::optional<QString> stored;
    ExpenseCategory expected;
  };
  for (const auto& c : std::vector<Case>{{QString("rent"), ExpenseCategory::rent},
                                         {QString("maintenance"), ExpenseCategory::maintenance},
                                         {QString("Rent"), ExpenseCategory::other},
                                         {QString(""), ExpenseCategory::other},
                                         {std::nullopt, ExpenseCategory::other}}) {
    // The amount is always present so that only the category differs between cases.
    MapValue data{{"amount", 5}};
    if (c.stored) data.set("category", *c.stored);
    EXPECT_EQ(read(data).category, c.expected) << c.stored.value_or("(missing)").toStdString();
  }
  // An empty map reads as amount 0, dated at the clock's now, with no payee.
  const Expense sparse = read({});
  EXPECT_EQ(sparse.amount, 0.0);
  EXPECT_EQ(sparse.date, clock->now());
  EXPECT_FALSE(sparse.payee.has_value());
  // A whole number is accepted and read as a double, but a string in a number field or text in
  // createdAt throws rather than falling back.
  EXPECT_EQ(read({{"amount", 250}}).amount, 250.0);
  EXPECT_THROW(read({{"amount", "250"}}), RecordFormatError);
  EXPECT_THROW(read({{"createdAt", "dün"}}), RecordFormatError);
  EXPECT_EQ(label(ExpenseCategory::supplies), "Tedarik / Stok Alımı");
  EXPECT_EQ(label(ExpenseCategory::tax), "Vergi / SGK");
}

TEST_F(ExpenseTest, AddEditDeleteAndTheList) {
  ExpenseProviders providers(*db, QString("123456"));
  auto list = providers.expensesStreamProvider();
  // Waits for the first snapshot so the later waits observe the writes below and not the initial
  // load.
  ASSERT_TRUE(waitUntil([&] { return list->get().hasData(); }));

  const QDateTime march1(QDate(2026, 3, 1), QTime(0, 0)), march5(QDate(2026, 3, 5), QTime(0, 0));
  const QString rent = repo.addExpense({.amount = 12000, .category = ExpenseCategory::rent, .date = march1});
  const QString bill = repo.addExpense({.amount = 850.5, .category = ExpenseCategory::utilities, .date = march5, .payee = "Elektrik"});
  // Written around the repository, with no date, to show such a record stays out of the list.
  expenses.doc("undated").set({{"amount", 1.0}});

  const DocumentSnapshot stored = expenses.doc(rent).get();
  // Every field is written even when not given: payee and note as explicit nulls, amount as a
  // double although 12000 is an integer, category by name, createdAt from the clock.
  EXPECT_EQ(stored.data().size(), 6u);
  EXPECT_TRUE(stored.get("payee")->isNull());
  EXPECT_TRUE(stored.get("note")->isNull());
  EXPECT_TRUE(stored.get("amount")->isDouble());
  EXPECT_EQ(stored.getString("category"), "rent");
  EXPECT_EQ(stored.getTimestamp("createdAt")->micros, clock->nowMicros());

  ASSERT_TRUE(waitUntil([&] { return list->get().value().size() == 2; })) << "an expense without a date is not listed";
  // The bill, dated after the rent, is first, so the list puts the later date on top.
  EXPECT_EQ(list->get().value()[0].id, bill);
  EXPECT_EQ(list->get().value()[0].payee, QString("Elektrik"));

  // Thirty seconds pass so the check below can tell whether createdAt was rewritten: 30 s is
  // 30'000'000 microseconds.
  clock->advanceSecs(30);
  repo.updateExpense(bill, {.amount = 900, .category = ExpenseCategory::utilities, .date = march5, .payee = "", .note = "Mart"});
  const DocumentSnapshot edited = expenses.doc(bill).get();
  // The default "x" would come back if payee were missing; an empty payee is stored as an empty
  // string.
  EXPECT_EQ(edited.getString("payee", "x"), "");
  EXPECT_EQ(edited.getString("note"), "Mart");
  EXPECT_EQ(edited.getDouble("amount"), 900.0);
  EXPECT_EQ(edited.getTimestamp("createdAt")->micros, clock->nowMicros() - 30'000'000) << "createdAt stays";
  // Leaving payee out now stores null, so an edit replaces all values rather than merging.
  repo.updateExpense(bill, {.amount = 900, .category = ExpenseCategory::utilities, .date = march5});
  EXPECT_TRUE(expenses.doc(bill).get().get("payee")->isNull()) << "an edit writes every value as given";

  // Editing an id that does not exist, or deleting a path-like id, throws instead of creating or
  // touching anything.
  EXPECT_THROW(repo.updateExpense("gone", {.amount = 1, .date = march1}), DatabaseException);
  EXPECT_THROW(repo.deleteExpense("a/b"), DatabaseException);

  repo.deleteExpense(rent);
  // One left: the bill; the undated record is still hidden.
  ASSERT_TRUE(waitUntil([&] { return list->get().value().size() == 1; }));
  EXPECT_FALSE(expenses.doc(rent).get().exists());
}

TEST_F(ExpenseTest, ValuesOutsideTheBoundsAreRefusedWithTheSheetsWordsAndNothingWritten) {
  const QDateTime march1(QDate(2026, 3, 1), QTime(0, 0));
  // The only record that should exist after every refused case, still with amount 10.
  const QString kept = repo.addExpense({.amount = 10, .category = ExpenseCategory::rent, .date = march1});
  // Starts from a valid input and changes one field, so each case fails for a single reason.
  auto with = [&](auto change) {
    ExpenseInput e{.amount = 10, .date = march1};
    change(e);
    return e;
  };
  auto amount = [&](double v) { return ExpenseInput{.amount = v, .date = march1}; };
  // 1 << 20 is 1,048,576 characters, far past either length bound.
  const QString megabyte(1 << 20, u'a');
  const struct {
    const char* name;
    ExpenseInput input;
    QString message;
  } cases[] = {
      {"NaN", amount(std::nan("")), limits::kInvalidExpenseAmountMessage},
      {"infinity", amount(std::numeric_limits<double>::infinity()), limits::kInvalidExpenseAmountMessage},
      {"negative", amount(-5), limits::kInvalidExpenseAmountMessage},
      {"zero", amount(0), limits::kInvalidExpenseAmountMessage},
      {"past the bound", amount(1e13), limits::kInvalidExpenseAmountMessage},
      {"1e308", amount(1e308), limits::kInvalidExpenseAmountMessage},
      {"category 99", with([](ExpenseInput& e) { e.category = static_cast<ExpenseCategory>(99); }),
       limits::kInvalidCategoryMessage},
      {"category -1", with([](ExpenseInput& e) { e.category = static_cast<ExpenseCategory>(-1); }),
       limits::kInvalidCategoryMessage},
      {"no date", {.amount = 10}, limits::kInvalidDateMessage},
      {"1 MB payee", with([&](ExpenseInput& e) { e.payee = megabyte; }),
       limits::tooLongMessage("Kime Ödendi", limits::kMaxNameLength)},
      {"1 MB note", with([&](ExpenseInput& e) { e.note = megabyte; }), limits::tooLongMessage("Not", limits::kMaxNoteLength)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each bad input is tried both as a new expense and as an edit of kept; both must fail the
    // same way.
    for (const bool edit : {false, true}) {
      try {
        if (edit)
          repo.updateExpense(kept, c.input);
        else
          repo.addExpense(c.input);
        // Reached only if neither call threw.
        ADD_FAILURE() << "expected a failure";
      } catch (const DatabaseException& e) {
        EXPECT_EQ(e.code(), ErrorCode::InvalidArgument);
        EXPECT_EQ(e.message(), c.message);
      }
    }
    // After both attempts the collection still holds just kept, unchanged.
    EXPECT_EQ(expenses.get().size(), 1u);
    EXPECT_EQ(expenses.doc(kept).get().getDouble("amount"), 10.0);
  }
  // The sheet says the same of the same amounts.
  for (const char* typed : {"-5", "0", "1000000000000,01"}) EXPECT_EQ(checkExpenseAmount(typed).error, limits::kInvalidExpenseAmountMessage);
  // The typed form uses a comma as decimal separator: "1000000000000" is accepted as 1e12, while
  // one hundredth more is refused.
  EXPECT_EQ(checkExpenseAmount("1000000000000").value, 1e12);
  // The largest amount goes in, and a payee is kept plain: marks and controls are taken out.
  ExpenseInput largest = amount(limits::kMaxPrice);
  // U+202E and U+0007 are removed on save; the space after the mark stays, giving "Elektrik A.Ş.".
  largest.payee = QString::fromUtf16(u"Elektrik\u202E A.Ş.\u0007");
  const QString id = repo.addExpense(largest);
  EXPECT_EQ(expenses.doc(id).get().getDouble("amount"), limits::kMaxPrice);
  EXPECT_EQ(expenses.doc(id).get().getString("payee"), "Elektrik A.Ş.");
}

}  // namespace

// An edit writes only over the expense its sheet was opened on; a change made meanwhile (on
// another page or device) is kept and the edit refused.
TEST_F(ExpenseTest, AnEditWritesOnlyOverTheExpenseItWasOpenedOn) {
  const QDateTime march1(QDate(2026, 3, 1), QTime(0, 0));
  const QString id = repo.addExpense({.amount = 100, .category = ExpenseCategory::rent, .date = march1});
  // The snapshot as the editor opened it; passing it to updateExpense makes the write conditional
  // on the record being unchanged since.
  const Expense opened = *repo.fetchExpense(id);
  repo.updateExpense(id, {.amount = 120, .category = ExpenseCategory::rent, .date = march1}, opened);
  EXPECT_EQ(repo.fetchExpense(id)->amount, 120);

  // The same snapshot is now stale because of the edit at 120, so the save is refused.
  EXPECT_THROW(repo.updateExpense(id, {.amount = 90, .category = ExpenseCategory::rent, .date = march1}, opened),
               zentrova::StaleRecordError);
  EXPECT_EQ(repo.fetchExpense(id)->amount, 120) << "the newer edit stays";
  // An unknown id gives an empty optional rather than an exception.
  EXPECT_EQ(repo.fetchExpense("yok"), std::nullopt);
}
