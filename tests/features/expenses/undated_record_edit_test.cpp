// A record stored without a date (by an older version, or an import) reads with the time it
// was opened as its date. Its editor shows that date and, saved unchanged later, must not be
// refused as changed meanwhile; a real change by another writer still is.
#include <gtest/gtest.h>

#include <functional>

#include "core/data/stale_record.h"
#include "features/customers/data/customer_repository.h"
#include "features/expenses/data/expense_repository.h"
#include "features/quotes/application/quote_editor_state.h"
#include "features/quotes/data/quote_repository.h"
#include "test_support.h"

using namespace zentrova;
using namespace zentrova::docstore;

namespace {

// Three repositories share one database and one business, so each case can write a raw undated
// document and then save it through its own repository.
class UndatedRecordEditTest : public ::testing::Test {
 protected:
  static inline const QString kBusiness = QStringLiteral("123456");

  zentrova::testing::TempDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
  std::unique_ptr<Database> db = Database::openEmbedded(dir.path(), clock);
  QuoteRepository quotes{*db, kBusiness};
  ExpenseRepository expenses{*db, kBusiness};
  CustomerRepository customers{*db, kBusiness};

  // Builds a path under the business, matching where the repositories read.
  DocumentReference doc(const QString& path) { return db->doc("businesses/" + kBusiness + "/" + path); }
};

TEST_F(UndatedRecordEditTest, AnUndatedRecordSavedUnchangedIsWrittenAndAChangeMeanwhileIsRefused) {
  struct Case {
    const char* record;
    DocumentReference ref;
    MapValue undated;
    // Opens the record as its editor does (now) and gives the save of it unchanged.
    std::function<std::function<void()>()> open;
  };
  const MapValue line{{"name", "Montaj"}, {"quantity", 1}, {"unit", "iş"}, {"unitPrice", 250.0}, {"type", "service"}};
  // The ledger entry needs its customer; the balance of 100 is checked at the end to show the
  // unchanged save did not move it.
  doc("customers/c1").set({{"name", "Ayşe"}, {"balance", 100.0}});
  const Case cases[] = {
      {"quotation", doc("quotes/q1"),
       MapValue{{"quoteNumber", "TKL-1"}, {"customerName", "Ayşe"}, {"items", ArrayValue{Value(line)}}, {"note", "ilk"}},
       [&]() -> std::function<void()> {
         const Quotation opened = *quotes.fetchQuote("q1");
         // Derives the input exactly as the quote editor would save it untouched.
         const QuoteInput unchanged = QuoteEditorState::forExisting(opened).input();
         return [=, this] { quotes.updateQuotation("q1", unchanged, opened); };
       }},
      {"expense", doc("expenses/e1"), MapValue{{"amount", 120.0}, {"category", "rent"}, {"note", "ilk"}},
       [&]() -> std::function<void()> {
         const Expense opened = *expenses.fetchExpense("e1");
         const ExpenseInput unchanged{opened.amount, opened.category, opened.date, opened.payee.toOptional(),
                                      opened.note.toOptional()};
         return [=, this] { expenses.updateExpense("e1", unchanged, opened); };
       }},
      {"ledger entry", doc("customers/c1/transactions/t1"), MapValue{{"type", "debt"}, {"amount", 100.0}, {"note", "ilk"}},
       [&]() -> std::function<void()> {
         const LedgerTransaction opened = LedgerTransaction::fromDocument(
             doc("customers/c1/transactions/t1").get(), clock->now(), QStringLiteral("c1"));
         LedgerEntryEdit unchanged{"c1", opened.id, opened.amount, opened.items, opened.note.toOptional(),
                                   opened.dueDate.toOptional()};
         // Carrying the opened entry makes the save check for a change since opening.
         unchanged.opened = opened;
         return [=, this] { customers.updateTransaction(unchanged); };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    c.ref.set(c.undated);
    // Opened now, so the missing date reads as the current clock time.
    std::function<void()> save = c.open();
    c.ref.update({{"note", "başka cihaz"}});
    // The hour passes after the other writer's change, so the refusal must come from the changed
    // note.
    clock->advanceSecs(3600);
    EXPECT_THROW(save(), StaleRecordError) << "changed by another writer";
    EXPECT_EQ(c.ref.get().getString("note"), "başka cihaz");

    // Reopened after the change, so the opened copy now matches what is stored.
    save = c.open();
    // Another hour passes: a reread now gives a later fallback date, which must not count as a
    // change.
    clock->advanceSecs(3600);
    EXPECT_NO_THROW(save()) << "opened an hour ago, unchanged since";
    // The unchanged save writes the same note back.
    EXPECT_EQ(c.ref.get().getString("note"), "başka cihaz");
  }
  EXPECT_EQ(doc("customers/c1").get().getDouble("balance"), 100.0) << "the unchanged entry left the balance";
}

}  // namespace
