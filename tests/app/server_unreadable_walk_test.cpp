// The owner's window on a shop server whose administrator stored rows with fields of another
// type (as a member's rows written before the server checked them would be): every screen
// shows every other record and counts those it could not read.
#include <gtest/gtest.h>

#include <QDir>

#include "app/application.h"
#include "app_test_options.h"
#include "core/data/server_accounts_fixture.h"
#include "core/lists/unreadable_notice.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/data/customer_repository.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/expenses/data/expense_repository.h"
#include "features/products/data/product_repository.h"
#include "features/quotes/data/quote_repository.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/data/sale_repository.h"
#include "platform/docstore/codec.h"
#include "screenshot_walk.h"
#include "test_support.h"
#include "unreadable_store.h"
#include "unreadable_notice_lookup.h"

namespace zentrova::testing {
namespace {

std::unique_ptr<Application> startOnServer(const TempDir& dir, const docstore::ServerOptions& server) {
  auto options = appTestOptions(dir, std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC)));
  options.config.server.postgres = server.conninfo;
  options.config.server.passwordFile = server.passwordFile;
  auto app = std::make_unique<Application>(std::move(options));
  app->window().resize(1366, 768);
  app->window().show();
  return app;
}

class ServerUnreadableWalkTest : public ServerAccountsFixture {};

TEST_F(ServerUnreadableWalkTest, RowsTheAdministratorStoredWithWrongTypesLeaveEveryScreenStanding) {
  UnreadableStore store;
  {
    // The owner's records, written by the application.
    TempDir first;
    auto app = startOnServer(first, deviceOptions());
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
    app->context().authRepository().signUpWithEmail("sahip@dukkan.com", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app->session().businessUid()->get().has_value(); }, 20000));
    const QString business = *app->session().businessUid()->get();
    docstore::Database& db = app->context().database();
    CustomerRepository customers(db, business);
    const QString ali = customers.addCustomer(NewCustomer{QStringLiteral("Ali Yılmaz")});
    customers.addCustomer(NewCustomer{QStringLiteral("Ayşe Demir")});
    customers.addTransaction({.customerId = ali, .type = TransactionType::debt, .amount = 100.0});
    customers.addTransaction({.customerId = ali, .type = TransactionType::payment, .amount = 40.0});
    const QString pen = ProductRepository(db, business).addProduct({.name = QStringLiteral("Kalem"), .price = 10.0, .stock = 50.0});
    SaleRepository(db, business)
        .addSale({.cashierName = QStringLiteral("İşletmem"),
                  .items = {TransactionItem{pen, QStringLiteral("Kalem"), 2, QStringLiteral("adet"), 10.0, 20.0}}});
    ExpenseRepository(db, business).addExpense({.amount = 250.0, .date = QDateTime(QDate(2026, 12, 10), QTime(10, 0))});
    QuoteInput quote;
    quote.customerName = QStringLiteral("Ayşe Demir");
    quote.date = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
    quote.items = {QuoteItem{std::nullopt, QStringLiteral("Boya"), 1, QStringLiteral("adet"), 100.0,
                             QuoteItemType::product, 0, 20}};
    QuoteRepository(db, business).addQuotation(quote);
    store = damagedCopies(db);
    ASSERT_EQ(store.businessId, business);
  }
  ASSERT_EQ(store.documents.size(), 12u);

  // The administrator stores the damaged rows past the server's checks of a commit.
  for (const auto& [path, data] : store.documents) {
    const QString parent = path.section(u'/', 0, -2);
    PostgresServer::shared().administer(
        database_,
        QStringLiteral("WITH head AS (UPDATE docstore_head SET seq = seq + 1 RETURNING seq) "
                       "INSERT INTO docs(h, coll, coll_id, parent, id, data, version) "
                       "SELECT sha256(convert_to('%1', 'UTF8')), sha256(convert_to('%2', 'UTF8')), convert_to('%3', 'UTF8'), "
                       "convert_to('%2', 'UTF8'), convert_to('%4', 'UTF8'), decode('%5', 'hex'), head.seq FROM head")
            .arg(path, parent, parent.section(u'/', -1), path.section(u'/', -1),
                 QString::fromLatin1(docstore::encodeDocument(data).toHex())));
  }

  TempDir second;
  auto app = startOnServer(second, deviceOptions());
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->context().authRepository().signInWithEmail("sahip@dukkan.com", "gizli-123");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }, 20000));
  const auto& bad = store.damaged;
  const auto& good = store.readable;
  const QString shots = qEnvironmentVariable("ZENTROVA_SHOT_DIR");
  struct Stop {
    QString route;
    int unreadable;
  };
  const std::vector<Stop> stops = {{"/home", bad.customers + bad.entries + bad.sales},
                                   {"/customers", bad.customers + bad.entries},
                                   {"/transactions", bad.entries + bad.customers},
                                   {"/collections", bad.entries + bad.customers},
                                   {"/sales", bad.sales},
                                   {"/products", bad.products},
                                   {"/expenses", bad.expenses},
                                   {"/quotes", bad.quotes},
                                   {"/customers/" + store.customerId, bad.customerEntries}};
  for (const Stop& stop : stops) {
    app->router().go(stop.route);
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == stop.route; }));
    UnreadableNotice* notice = noticeNaming(*app, stop.unreadable);
    ASSERT_TRUE(notice) << stop.route.toStdString();
    EXPECT_EQ(notice->text()->text(),
              QStringLiteral("%1 kayıt okunamadı; bu sayfada ve toplamlarda yer almıyor.").arg(stop.unreadable));
    if (!shots.isEmpty()) {
      waitUntil([] { return false; }, 900);
      app->window().grab().save(QDir(shots).filePath("server-unreadable" + QString(stop.route).replace('/', '-') + ".png"));
    }
  }
  app->router().go("/home");
  DashboardScreen* home = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (home = findIn<DashboardScreen>(app->router().currentPage())) != nullptr; }));
  EXPECT_EQ(home->bodyMessage(), QString());
  // Every record that reads is in the lists.
  auto& customers = app->providers().get<CustomerProviders>();
  EXPECT_EQ(customers.customersStreamProvider()->get().value().size(), good.customers);
  EXPECT_EQ(customers.allTransactionsStreamProvider()->get().value().size(), good.entries);
  EXPECT_EQ(app->providers().get<SaleProviders>().salesStreamProvider()->get().value().size(), good.sales);
}

}  // namespace
}  // namespace zentrova::testing
