// The credit feed, the collections and the customer list walk for their rows on a worker at
// shop scale. Here every walk goes to a worker (as at shop scale) and each screen is held
// against a twin that walks on the GUI thread, as the screens always did for small lists.
#include <QAbstractItemModel>
#include <QListView>
#include <QTableView>
#include <climits>

#include "core/kit/circular_progress_indicator.h"
#include "core/services/latest_walk.h"
#include "features/customers/presentation/collections_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/transactions_feed_screen.h"
#include "ledger_review_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

// Keeps the order of `pointerList`, so comparing two lists checks row order as well as which rows
// are present.
QStringList entryIds(const LedgerRows& rows) {
  QStringList ids;
  for (const LedgerTransaction* e : rows.pointerList()) ids << e->id;
  return ids;
}

// Works for any range of pointer-like rows that have an `id`, and keeps their order.
template <typename Rows>
QStringList customerIds(const Rows& rows) {
  QStringList ids;
  for (const auto& r : rows) ids << r->id;
  return ids;
}

// The page's progress ring is up (whether or not the window has been painted yet).
bool spinnerShown(QWidget* screen) {
  // Any visible ring anywhere under the screen counts; a screen with no ring gives false.
  for (auto* ring : screen->findChildren<CircularProgressIndicator*>())
    if (ring->isVisibleTo(screen)) return true;
  return false;
}

// The `everyWalkOnAWorker` member sends every walk to a worker for the whole test. Only a scope
// that raises the threshold keeps a walk on the GUI thread.
class ListWalksTest : public LedgerReviewFixture {
 protected:
  // A small business whose entries tell every filter apart: both types, dates from February
  // to today, dues past, today's and later, four methods and none, two authors.
  void putShop() {
    // Balances come from 100*(c-1), giving -100, 0, 100, 200 and 300 for c0 to c4. Phone numbers
    // end in the customer's digit, so "05320000003" matches only c3.
    const QString names[] = {"Ayşe Demir", "Ali Veli", "Berk Can", "Cem Işık", "Deniz Ak"};
    for (int c = 0; c < 5; ++c)
      putCustomer(QStringLiteral("c%1").arg(c), names[c], 100.0 * (c - 1), QStringLiteral("0532000000%1").arg(c));
    const QString methods[] = {"cash", "card", "transfer", "check"};
    std::vector<Entry> list;
    for (int i = 0; i < 40; ++i) {
      // Entries cycle through the customers, so each of the five customers gets eight entries.
      const int c = i % 5;
      Entry e;
      e.id = QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
      e.customerId = QStringLiteral("c%1").arg(c);
      // Every third entry (0, 3, … 39) is a payment: 14 payments and 26 debts.
      e.type = i % 3 == 0 ? "payment" : "debt";
      // Amounts fall between 10 and 209. For example, i=5 gives 185 % 200 + 10 = 195.
      e.amount = 10.0 + (i * 37) % 200;
      // Day offsets stay below 42, so dates run from Feb 1 to Mar 14. For example, i=7 gives (7+9)
      // % 42 = 16, which is Feb 17 at 16:00.
      e.date = QDateTime(QDate(2026, 2, 1).addDays((i + (i % 4) * 3) % 42), QTime(9 + i % 8, 0));  // before today
      // `i % 5 == 4` is exactly customer c4, so all of c4's entries have no method. The other
      // entries cycle through the four methods by `i % 4`.
      e.method = i % 5 == 4 ? std::nullopt : std::optional<QString>(methods[i % 4]);
      e.name = names[c];
      // Notes "kira <i>" go on i = 0, 7, … 35, which is six entries.
      e.note = i % 7 == 0 ? std::optional<QString>(QStringLiteral("kira %1").arg(i)) : std::nullopt;
      // Debts with i % 4 == 1 stay without a due date. For other debts, due dates run from Feb 17
      // (i=2) to Mar 25 (i=38), so some are past and some are later.
      if (e.type == "debt" && i % 4 != 1) e.due = QDateTime(QDate(2026, 3, 1).addDays(i - 14), QTime(12, 0));
      e.author = i % 2 ? QString("Kasa") : QString("Sahip");
      list.push_back(e);
    }
    putEntries(list);
    // Both streams must show the whole shop before any screen is built. Otherwise a screen could
    // fill from a partial list.
    ASSERT_TRUE(entriesLoaded(40));
    ASSERT_TRUE(waitUntil([&] {
      const auto& v = providers->get<CustomerProviders>().customersStreamProvider()->get();
      return v.hasValue() && v.value().size() == 5;
    }));
    drainEvents();
  }
  // A screen placed at once: it fills (or starts its walk) as it is made.
  template <typename Screen>
  Screen* place() {
    // The host owns the screen through its layout. Building it with `services()` is what starts
    // its first fill or walk.
    auto* screen = new Screen(services(), &host);
    host.layout()->addWidget(screen);
    return screen;
  }
  // Its twin, which walks on the GUI thread.
  template <typename Screen>
  Screen* placeWalkingHere() {
    // While `sync` lives, the threshold is INT_MAX, so walks started while the screen is built
    // stay on this thread. Later calls on this twin raise it again through `ask`.
    LatestWalk::ScopedOffThreadFrom sync(INT_MAX);
    return place<Screen>();
  }
  // A screen whose walks go to a worker and its twin walking here, side by side in a wide
  // window over the shop; the first shows its progress ring until its first rows arrive.
  template <typename Screen>
  std::pair<Screen*, Screen*> twins() {
    putShop();
    // 1280 is wide enough for the wide layout; the narrow check below uses 899.
    host.resize(1280, 800);
    host.show();
    auto* walked = place<Screen>();
    // Checked before `drainEvents`, while the worker's first result has not yet been delivered.
    EXPECT_TRUE(spinnerShown(walked));
    auto* here = placeWalkingHere<Screen>();
    EXPECT_FALSE(spinnerShown(here));
    drainEvents();
    // After the queued result is handled, the ring must be gone.
    EXPECT_FALSE(spinnerShown(walked));
    return {walked, here};
  }
  // Every model reset of `view` with its row count then.
  static std::shared_ptr<std::vector<int>> resets(QAbstractItemView* view) {
    // `counts` is shared so the lambda can keep appending after this returns. Using the model as
    // the connection context ties the slot's life to the model.
    auto counts = std::make_shared<std::vector<int>>();
    QAbstractItemModel* model = view->model();
    // Records the row count at each reset, so the vector shows how many results were applied and
    // their sizes.
    QObject::connect(model, &QAbstractItemModel::modelReset, model, [counts, model] { counts->push_back(model->rowCount()); });
    return counts;
  }

  // A threshold of 0 sends every walk to a worker, whatever the list size.
  LatestWalk::ScopedOffThreadFrom everyWalkOnAWorker{0};
};

template <typename Screen, typename Filter>
void ask(Screen* screen, const Filter& filter, const QString& query, bool onThisThread) {
  // Filter and search are set inside the same scope, so a twin's two walks both stay on this
  // thread. On the worker screen, the second call's walk can overtake the first.
  std::optional<LatestWalk::ScopedOffThreadFrom> here;
  if (onThisThread) here.emplace(INT_MAX);
  screen->setFilter(filter);
  screen->setSearchText(query);
}

TEST_F(ListWalksTest, CreditFeedShowsTheRingUntilItsRowsAndTheSameRowsForEveryFilterAndOrder) {
  auto [walked, here] = twins<TransactionsFeedScreen>();
  ASSERT_TRUE(walked->isWide());
  EXPECT_FALSE(spinnerShown(walked));
  // Every one of the five customers is a debtor before any filter is applied.
  ASSERT_EQ(walked->debtors().size(), 5);
  EXPECT_EQ(customerIds(walked->debtors()), customerIds(here->debtors()));

  using F = TransactionsFeedFilterState;
  struct Case {
    const char* name;
    F filter;
    QString query;
  };
  std::vector<Case> cases;
  const auto with = [](auto change) {
    F f;
    change(f);
    return f;
  };
  // Five sort orders times six filter sets gives 30 cases.
  for (TransactionSortOption sort : {TransactionSortOption::newest, TransactionSortOption::oldest, TransactionSortOption::amountHigh,
                                     TransactionSortOption::amountLow, TransactionSortOption::mostOverdue}) {
    cases.push_back({"every entry", with([&](F& f) { f.sortOption = sort; }), {}});
    cases.push_back({"debts overdue", with([&](F& f) {
                       f.sortOption = sort;
                       f.typeFilter = TransactionTypeFilter::debt;
                       f.dueStatus = TransactionDueStatus::overdue;
                     }), {}});
    cases.push_back({"this month, by name", with([&](F& f) {
                       f.sortOption = sort;
                       f.dateFilter = TransactionDateFilter::month;
                     }), QStringLiteral("ali")});
    cases.push_back({"amounts, method, author", with([&](F& f) {
                       f.sortOption = sort;
                       f.minAmount = 50;
                       f.maxAmount = 180;
                       f.performedBy = QStringLiteral("Kasa");
                     }), {}});
    cases.push_back({"one customer, no due", with([&](F& f) {
                       f.sortOption = sort;
                       f.customerId = QStringLiteral("c2");
                       f.dueStatus = TransactionDueStatus::noDueDate;
                     }), {}});
    cases.push_back({"payments by card this week", with([&](F& f) {
                       f.sortOption = sort;
                       f.typeFilter = TransactionTypeFilter::payment;
                       f.dateFilter = TransactionDateFilter::week;
                     }), {}});
  }
  // Counts cases with rows, so equality is not met trivially by two empty lists.
  int nonEmpty = 0;
  for (const Case& c : cases) {
    ask(here, c.filter, c.query, true);
    ask(walked, c.filter, c.query, false);
    drainEvents();
    EXPECT_EQ(entryIds(walked->shown()), entryIds(here->shown())) << c.name;
    EXPECT_EQ(customerIds(walked->debtors()), customerIds(here->debtors())) << c.name;
    EXPECT_EQ(walked->emptyText(), here->emptyText()) << c.name;
    if (!here->shown().isEmpty()) ++nonEmpty;
  }
  // With 30 cases, more than 15 must show rows.
  EXPECT_GT(nonEmpty, int(cases.size()) / 2) << "the cases tell the filters apart";

  // Narrow, the tiles list every shown entry in its order.
  host.resize(899, 800);
  drainEvents();
  ASSERT_FALSE(walked->isWide());
  ask(here, F(), {}, true);
  ask(walked, F(), {}, false);
  drainEvents();
  // With the default filter, the tiles list all 40 entries.
  EXPECT_EQ(walked->list()->model()->rowCount(), 40);
  EXPECT_EQ(entryIds(walked->shown()), entryIds(here->shown()));
}

TEST_F(ListWalksTest, AnOlderSearchsRowsNeverShowAndRowsFollowWritesFromAnyDevice) {
  putShop();
  host.resize(1280, 800);
  host.show();
  auto* feed = place<TransactionsFeedScreen>();
  auto* collections = place<CollectionsScreen>();
  drainEvents();
  const auto feedResets = resets(feed->table());
  const auto collectionResets = resets(collections->table());

  // Typed quickly: the walks of "x" and "ay" are overtaken by the one of "ayşe".
  for (const QString& q : {QStringLiteral("x"), QStringLiteral("ay"), QStringLiteral("ayşe")}) {
    feed->setSearchText(q);
    collections->setSearchText(q);
  }
  drainEvents();
  ASSERT_EQ(customerIds(feed->debtors()), QStringList{"c0"});
  // A single reset shows the results of the two earlier walks were dropped rather than shown and
  // then replaced.
  EXPECT_EQ(*feedResets, std::vector<int>{1}) << "only the latest search's rows were shown";
  for (const LedgerTransaction* e : collections->shown().pointerList()) EXPECT_EQ(e->customerId, "c0");
  ASSERT_EQ(collectionResets->size(), 1u);
  // The one reset the collections table saw already held the final row count.
  EXPECT_EQ(collectionResets->front(), collections->shown().size());

  // Another device books a collection for Ayşe; the rows and figures follow.
  const QString before = collections->statValue(0);
  // Fields follow the order of `Entry`: id, customer, type, amount, date, method, name. Note, due
  // date and author keep their defaults.
  putEntries({{"new", "c0", "payment", 1234, QDateTime(QDate(2026, 3, 14), QTime(18, 0)), QString("cash"),
               QString("Ayşe Demir")}});
  ASSERT_TRUE(entriesLoaded(41));
  drainEvents();
  EXPECT_TRUE(entryIds(collections->shown()).contains("new"));
  EXPECT_NE(collections->statValue(0), before);
  EXPECT_TRUE(entryIds(feed->shown()).contains("new"));
  // A debt of a customer the search leaves out: it shows once the search is cleared.
  putEntries({{"new2", "c3", "debt", 5, QDateTime(QDate(2026, 3, 14), QTime(19, 0)), std::nullopt, QString("Cem Işık")}});
  ASSERT_TRUE(entriesLoaded(42));
  drainEvents();
  EXPECT_FALSE(entryIds(feed->shown()).contains("new2"));
  feed->setSearchText({});
  drainEvents();
  // 40 shop entries plus "new" and "new2".
  EXPECT_EQ(feed->shown().size(), 42);
  EXPECT_TRUE(entryIds(feed->shown()).contains("new2"));
}

TEST_F(ListWalksTest, CollectionsShowTheSameRowsFiguresAndPagesForEveryFilterAndOrder) {
  auto [walked, here] = twins<CollectionsScreen>();

  using F = CollectionFilterState;
  struct Case {
    const char* name;
    F filter;
    QString query;
  };
  std::vector<Case> cases;
  // Four sort orders times six cases gives 24.
  for (CollectionSortOption sort : {CollectionSortOption::newest, CollectionSortOption::oldest,
                                    CollectionSortOption::amountHigh, CollectionSortOption::amountLow}) {
    F all;
    all.sortOption = sort;
    cases.push_back({"every collection", all, {}});
    F month = all;
    month.dateFilter = CollectionDateFilter::month;
    cases.push_back({"this month", month, {}});
    F card = all;
    card.paymentMethod = PaymentMethod::card;
    card.minAmount = 20;
    cases.push_back({"by card from 20", card, {}});
    F author = all;
    author.performedBy = QStringLiteral("Sahip");
    cases.push_back({"one author, a note", author, QStringLiteral("kira")});
    // Matches only c3's phone, built as "0532000000" followed by 3.
    cases.push_back({"a phone", all, QStringLiteral("05320000003")});
    F range = all;
    range.dateFilter = CollectionDateFilter::custom;
    // A custom range from Feb 5 to Feb 20, inside the shop's date span.
    range.customDateRange = CustomerDayRange{QDate(2026, 2, 5), QDate(2026, 2, 20)};
    cases.push_back({"a range", range, {}});
  }
  for (const Case& c : cases) {
    ask(here, c.filter, c.query, true);
    ask(walked, c.filter, c.query, false);
    drainEvents();
    EXPECT_EQ(entryIds(walked->shown()), entryIds(here->shown())) << c.name;
    // Compares the three figure cards, index 0 to 2, by both value and caption.
    for (int card = 0; card < 3; ++card) {
      EXPECT_EQ(walked->statValue(card), here->statValue(card)) << c.name << card;
      EXPECT_EQ(walked->statCaption(card), here->statCaption(card)) << c.name << card;
    }
    EXPECT_EQ(walked->pageRangeText(), here->pageRangeText()) << c.name;
    EXPECT_EQ(walked->emptyText(), here->emptyText()) << c.name;
  }
  // A page of the rows walked needs no walk.
  ask(walked, F(), {}, false);
  drainEvents();
  // With 14 payments in the shop, the default view holds between 11 and 20 rows, so pages of 10
  // give exactly two pages.
  ASSERT_GT(walked->shown().size(), 10);
  ASSERT_LE(walked->shown().size(), 20);
  walked->setPageSize(10);
  // Page 1 is the second page. Paging over rows already walked must not start a walk.
  walked->setPage(1);
  EXPECT_FALSE(walked->rowsWalking());
  EXPECT_EQ(walked->pageRangeText(), QStringLiteral("11-%1 / %1 tahsilat").arg(walked->shown().size()));
}

TEST_F(ListWalksTest, CustomerListShowsTheSameRowsAndFiguresForEveryFilterAndFollowsChanges) {
  auto [walked, here] = twins<CustomerListScreen>();
  // Figures are compared before any filter changes the lists.
  EXPECT_EQ(walked->figures(), here->figures());
  ASSERT_EQ(walked->filtered().size(), 5);

  using F = CustomerFilterState;
  struct Case {
    const char* name;
    F filter;
    QString query;
  };
  F debt;
  debt.onlyWithDebt = true;
  F none;
  none.onlyNoDebt = true;
  F overdue;
  overdue.vadeFilter = VadeFilter::overdue;
  F upcoming;
  upcoming.vadeFilter = VadeFilter::upcoming;
  F balance;
  balance.minBalance = 0;
  balance.maxBalance = 200;
  // The padded, upper-case name query checks that both twins treat spacing and case alike. With
  // balances from -100 to 300, the 0 to 200 bounds cut some customers out.
  const Case cases[] = {{"every customer", F(), {}}, {"a name", F(), QStringLiteral("  DEMİR ")},
                        {"an account code", F(), QStringLiteral("mst-0")}, {"with debt", debt, {}},
                        {"without debt", none, {}}, {"overdue", overdue, {}}, {"due soon", upcoming, {}},
                        {"balance bounds", balance, QStringLiteral("e")}};
  for (const Case& c : cases) {
    ask(here, c.filter, c.query, true);
    ask(walked, c.filter, c.query, false);
    drainEvents();
    EXPECT_EQ(customerIds(walked->filtered()), customerIds(here->filtered())) << c.name;
    // The table's row count must agree too, not just the filtered list.
    EXPECT_EQ(walked->table()->model()->rowCount(), here->table()->model()->rowCount()) << c.name;
  }

  // Another device adds a customer: figures and rows follow.
  ask(walked, F(), {}, false);
  putCustomer("c9", "Yeni Müşteri", 50);
  // The new customer arrives through the stream, so the test waits for the figures rather than
  // draining once.
  ASSERT_TRUE(waitUntil([&] { return walked->figures().customerCount == 6; }));
  drainEvents();
  EXPECT_EQ(walked->filtered().size(), 6);
  // The GUI-thread twin follows the same write, so both figures must still match.
  EXPECT_EQ(walked->figures(), here->figures());
}

}  // namespace
