// A shop whose file holds records with a field of another type (customers whose name is a
// number, an entry, sales, a product, an expense and a quotation with a text where a number or
// a time belongs), written past the repositories: every screen still shows every other record
// and says how many it could not read; the owner sees them and removes them after the PIN.
//   ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:130 app_tests --gtest_filter='Sizes/UnreadableRecordsWalk.*'
#include <gtest/gtest.h>

#include <QLabel>

#include "core/lists/unreadable_notice.h"
#include "core/lock/owner_password_confirm_dialog.h"
#include "dialog_support.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/collections_screen.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/transactions_feed_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/expenses/presentation/expense_list_screen.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/quotes/presentation/quotes_list_screen.h"
#include "features/sales/presentation/sales_screen.h"
#include "seeded_walk.h"
#include "unreadable_store.h"
#include "unreadable_notice_lookup.h"

namespace zentrova::testing {
namespace {

class UnreadableRecordsWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(UnreadableRecordsWalk, EveryScreenShowsTheRestAndCountsTheUnreadable) {
  const auto [width, height, dark] = GetParam();
  UnreadableStore store;
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark,
                      [&](AppContext::Options& options) {
                        auto db = docstore::Database::openEmbedded(options.dataDir, std::make_shared<SystemClock>());
                        store = damagedCopies(*db);
                        for (const auto& [path, data] : store.documents) db->doc(path).set(data);
                      }),
            QString());
  ASSERT_FALSE(store.customerId.isEmpty());
  const auto& good = store.readable;
  const auto& bad = store.damaged;
  ASSERT_GT(bad.expenses + bad.quotes + bad.products, 2) << "the seeded shop holds every kind";
  Application& app = walk.app();
  const QString text = QStringLiteral("%1 kayıt okunamadı; bu sayfada ve toplamlarda yer almıyor.");

  // Ana Sayfa: its figures and lists over the customers, entries and sales that read.
  auto* home = walk.go<DashboardScreen>("/home");
  ASSERT_TRUE(home);
  UnreadableNotice* notice = noticeNaming(app, bad.customers + bad.entries + bad.sales);
  ASSERT_TRUE(notice) << "no notice on Ana Sayfa";
  EXPECT_EQ(notice->text()->text(), text.arg(bad.customers + bad.entries + bad.sales));
  EXPECT_EQ(home->bodyMessage(), QString());
  EXPECT_TRUE(waitUntil([&] { return !home->recentEntryIds().isEmpty(); }));
  walk.snap("unreadable-home");

  auto* customers = walk.go<CustomerListScreen>("/customers");
  ASSERT_TRUE(customers);
  ASSERT_TRUE(waitUntil([&] { return int(customers->filtered().size()) == good.customers; }))
      << int(customers->filtered().size()) << " of " << good.customers;
  ASSERT_TRUE(noticeNaming(app, bad.customers + bad.entries));
  walk.snap("unreadable-customers");

  auto& providers = app.providers().get<CustomerProviders>();
  auto* feed = walk.go<TransactionsFeedScreen>("/transactions");
  ASSERT_TRUE(feed);
  ASSERT_TRUE(noticeNaming(app, bad.entries + bad.customers)) << "Veresiyeler";
  EXPECT_EQ(feed->errorText(), QString());
  EXPECT_EQ(providers.allTransactionsStreamProvider()->get().value().size(), good.entries);
  EXPECT_FALSE(feed->shown().isEmpty());
  walk.snap("unreadable-transactions");

  auto* collections = walk.go<CollectionsScreen>("/collections");
  ASSERT_TRUE(collections);
  ASSERT_TRUE(noticeNaming(app, bad.entries + bad.customers)) << "Tahsilatlar";
  walk.snap("unreadable-collections");

  auto* sales = walk.go<SalesScreen>("/sales");
  ASSERT_TRUE(sales);
  ASSERT_TRUE(waitUntil([&] { return sales->view().all.size() == good.sales; })) << sales->view().all.size();
  EXPECT_EQ(sales->view().state, SalesView::State::data);
  ASSERT_TRUE(noticeNaming(app, bad.sales)) << "Satışlar";
  walk.snap("unreadable-sales");

  auto* products = walk.go<ProductListScreen>("/products");
  ASSERT_TRUE(products);
  ASSERT_TRUE(waitUntil([&] { return int(products->rows().size()) == good.products; }));
  ASSERT_TRUE(noticeNaming(app, bad.products)) << "Ürünler";
  walk.snap("unreadable-products");

  auto* expenses = walk.go<ExpenseListScreen>("/expenses");
  ASSERT_TRUE(expenses);
  ASSERT_TRUE(noticeNaming(app, bad.expenses)) << "Giderler";
  EXPECT_GT(expenses->model()->rowCount(), 0);
  walk.snap("unreadable-expenses");

  auto* quotes = walk.go<QuotesListScreen>("/quotes");
  ASSERT_TRUE(quotes);
  ASSERT_TRUE(waitUntil([&] { return quotes->bodyState() == "list"; }));
  EXPECT_EQ(quotes->list()->model()->rowCount(), good.quotes);
  ASSERT_TRUE(noticeNaming(app, bad.quotes)) << "Teklifler";
  walk.snap("unreadable-quotes");

  // The statement of the customer with the damaged entry.
  auto* statement = walk.go<CustomerDetailScreen>("/customers/" + store.customerId);
  ASSERT_TRUE(statement);
  ASSERT_TRUE(noticeNaming(app, bad.customerEntries)) << "Ekstre";
  EXPECT_EQ(providers.transactionsStreamProvider(store.customerId)->get().value().size(), good.customerEntries);
  walk.snap("unreadable-statement");

  // The owner lists the sales that could not be read and removes them with the PIN; the
  // others stay.
  if (width != 1366 || dark) return;
  bool saved = false;
  app.context().ownerAuth().setPassword("2468", nullptr, [&saved](bool ok) { saved = ok; });
  ASSERT_TRUE(waitUntil([&] { return saved; }));
  sales = walk.go<SalesScreen>("/sales");
  notice = noticeNaming(app, bad.sales);
  ASSERT_TRUE(notice);
  notice->showButton()->click();
  OverlayDialog* list = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (list = topDialogOf(&app.window())) != nullptr; }));
  QStringList named;
  for (auto* label : list->findChildren<QLabel*>())
    if (label->objectName() == "unreadableRecord") named << label->text();
  EXPECT_EQ(named, (QStringList{"Satış · bozuk-satis-1", "Satış · bozuk-satis-2", "Satış · bozuk-satis-3"}));
  walk.snap("unreadable-sales-list");
  ASSERT_TRUE(clickTopDialogAction(&app.window(), "Kayıtları Sil"));
  OwnerPinDialogBody* pin = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    OverlayDialog* d = topDialogOf(&app.window());
    return d && (pin = dynamic_cast<OwnerPinDialogBody*>(d->content()));
  }));
  pin->field()->setText("2468");
  walk.snap("unreadable-sales-pin");
  pin->submit();
  ASSERT_TRUE(waitUntil([&] { return app.window().messenger().currentText() == "3 kayıt silindi"; }))
      << app.window().messenger().currentText().toStdString();
  ASSERT_TRUE(waitUntil([&] { return !need<UnreadableNotice>(sales)->isVisible(); }));
  EXPECT_EQ(sales->view().all.size(), good.sales);
  for (int i = 1; i <= 3; ++i)
    EXPECT_FALSE(
        app.context().database().doc(QStringLiteral("businesses/%1/sales/bozuk-satis-%2").arg(store.businessId).arg(i)).get().exists());
  walk.snap("unreadable-sales-removed");
}

INSTANTIATE_TEST_SUITE_P(Sizes, UnreadableRecordsWalk,
                         ::testing::Values(std::make_tuple(1366, 768, false), std::make_tuple(1024, 768, false),
                                           std::make_tuple(1024, 768, true)));

}  // namespace
}  // namespace zentrova::testing
