/*
 * Builds a dashboard test fixture on top of the ledger fixture: real customer, sale and dashboard
 * providers over the store, plus `Live` values that tests set to change masking, modules, profile,
 * theme and unread count. `services()` wires these into a fresh `DashboardServices` whose
 * navigator, account and barcode callbacks write into fixture fields, and whose screen hooks
 * append to a shared `HookLog`. `screenAt` and `settle` show a screen only after the customer,
 * entry and sale streams have delivered, and `closeAll` tears down every open overlay route.
 */
#pragma once

#include <QApplication>
#include <vector>

#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/ledger_fixture.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/sales/application/sale_providers.h"

namespace zentrova::testing {

// What the recording hooks heard, in order.
struct HookLog {
  // Each hook appends one text, such as "picker" or "entry:<id>:<type>", so tests can check both
  // which hooks ran and in what order.
  std::vector<QString> calls;
  // Passed unchanged to the picker's callback; left unset, the callback gets an empty optional.
  std::optional<Customer> pickerAnswer;
  std::optional<QString> scannerAnswer;
  std::function<void()> beforeAnswer;  // what happens while the picker or scanner is open
  // Matches an exact text anywhere in the log.
  bool contains(const QString& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// The dashboard over a real store: the customer, sale and dashboard providers of business
// "123456", settable masking, modules, profile and theme, and hooks that record their calls.
class DashboardFixture : public LedgerFixture {
 protected:
  // Declared before `dashboard`, whose getters return references to `customers` and `sales`; the
  // members are constructed in this order, so the referenced providers already exist.
  CustomerProviders customers{*db, kBusiness, clock};
  SaleProviders sales{*db, kBusiness};
  DashboardProviders dashboard{{[this]() -> CustomerProviders& { return customers; }, [this]() -> SaleProviders& { return sales; }},
                               clock};
  // Starts as loaded data with no disabled modules.
  state::LivePtr<state::AsyncValue<QSet<QString>>> disabled =
      state::Live<state::AsyncValue<QSet<QString>>>::create(state::AsyncValue<QSet<QString>>::data({}));
  state::LivePtr<bool> masked = state::Live<bool>::create(false);
  state::LivePtr<state::AsyncValue<BusinessProfile>> profile =
      state::Live<state::AsyncValue<BusinessProfile>>::create(state::AsyncValue<BusinessProfile>::data({}));
  state::LivePtr<theme::ThemeMode> themeMode = state::Live<theme::ThemeMode>::create(theme::ThemeMode::System);
  state::LivePtr<int> unread = state::Live<int>::create(0);
  // Held by a shared pointer so the hooks can keep their own copy of it.
  std::shared_ptr<HookLog> log = std::make_shared<HookLog>();
  // Targets of `push`, `go` and `pushOver`, one vector per navigator method.
  std::vector<QString> pushed, went, pushedOver;
  std::optional<theme::ThemeMode> themeSet;
  int signOuts = 0;
  QString signOutError;
  // Read each time `currentUser` is called, so a test can swap the account between menu builds.
  auth::AuthState user;
  QString adminEmail = "admin@zentrova.app";
  std::optional<Product> barcodeProduct;
  BarcodeNotFoundAction notFound = BarcodeNotFoundAction::showLookupSheet;

  // Each call builds a new set of services over the same providers and fixture fields.
  DashboardServices services() {
    DashboardData d;
    d.customers = customers.customersStreamProvider();
    d.entries = customers.allTransactionsStreamProvider();
    d.dueDates = customers.customerDueDatesProvider();
    d.overdueCount = customers.overdueCustomerCountProvider();
    d.entryFiguresReady = customers.entryFiguresReadyProvider();
    d.thisMonthCollections = customers.thisMonthCollectionsProvider();
    d.sparklines = dashboard.dashboardSparklinesProvider();
    d.newCustomersThisMonth = dashboard.newCustomersThisMonthProvider();
    d.overdueTrend = dashboard.overdueTrendProvider();
    d.collectionsTrend = dashboard.collectionsTrendProvider();
    d.dailySummary = dashboard.dailySummaryProvider();
    d.dailySummaryReady = dashboard.dailySummaryReadyProvider();
    d.newestEntries = dashboard.newestEntriesProvider();
    d.weeklyCollections = dashboard.weeklyCollectionsChartProvider();
    d.disabledModules = disabled;
    d.amountsMasked = masked;
    d.businessProfile = profile;
    d.themeMode = themeMode;
    d.unreadNotifications = unread;
    d.unreadable = dashboard.unreadableProvider();
    // The ten trailing members start empty and are filled in below.
    DashboardServices s{std::move(d), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    s.navigator.push = [this](const QString& l) { pushed.push_back(l); };
    s.navigator.go = [this](const QString& l) { went.push_back(l); };
    s.navigator.pushOver = [this](const QString& l) { pushedOver.push_back(l); };
    s.currentUser = [this] { return user; };
    // Both sides are trimmed and compared without regard to case; a blank setting matches no one.
    s.isAdministrator = [this](const QString& email) {
      return !adminEmail.trimmed().isEmpty() && email.trimmed().compare(adminEmail.trimmed(), Qt::CaseInsensitive) == 0;
    };
    s.setThemeMode = [this](theme::ThemeMode m) { themeSet = m; };
    // Counts every attempt, including failed ones, and throws with `signOutError` as the message
    // when it is set.
    s.signOut = [this] {
      ++signOuts;
      if (!signOutError.isEmpty()) throw std::runtime_error(signOutError.toStdString());
    };
    // The answer arrives at once, inside the call, carrying `barcodeProduct`.
    s.lookupBarcode = [this](const QString&, QObject*, std::function<void(const ScanLookupAnswer&)> answer) {
      answer({barcodeProduct});
    };
    s.notFoundAction = [this] { return notFound; };
    // The hooks capture this copy rather than `this`, so the log stays alive as long as any copy
    // of the hooks.
    auto l = log;
    s.hooks.pickCustomer = [l](QWidget*, std::function<void(const std::optional<Customer>&)> chosen) {
      l->calls.push_back("picker");
      // `beforeAnswer` runs while the picker counts as open, before the choice is handed back.
      if (l->beforeAnswer) l->beforeAnswer();
      chosen(l->pickerAnswer);
    };
    s.hooks.addTransaction = [l](QWidget*, const QString& id, TransactionType type) {
      l->calls.push_back("entry:" + id + ":" + storageName(type));
    };
    s.hooks.scanBarcode = [l](QWidget*, std::function<void(const std::optional<QString>&)> scanned) {
      l->calls.push_back("scanner");
      if (l->beforeAnswer) l->beforeAnswer();
      scanned(l->scannerAnswer);
    };
    s.hooks.productQuickLookup = [l](QWidget*, const QString& code, const std::optional<Product>& p) {
      l->calls.push_back("lookup:" + code + ":" + (p ? p->id : QString("none")));
    };
    s.hooks.addProduct = [l](QWidget*, const std::optional<QString>& code) {
      l->calls.push_back("addProduct:" + code.value_or("none"));
    };
    s.hooks.addSale = [l](QWidget*) { l->calls.push_back("sale"); };
    s.hooks.addCustomer = [l](QWidget*) { l->calls.push_back("customer"); };
    return s;
  }

  // Wraps a fresh set of services in a const shared pointer.
  std::shared_ptr<const DashboardServices> shared() { return std::make_shared<const DashboardServices>(services()); }

  // The screen in a window of the given size, with the lists arrived and drawn.
  std::unique_ptr<DashboardScreen> screenAt(int width, int height = 800) {
    auto screen = std::make_unique<DashboardScreen>(services());
    screen->resize(width, height);
    screen->show();
    settle(*screen);
    return screen;
  }

  void settle(DashboardScreen& screen) {
    // The screen is drawn only after all three streams have a value, so later checks see the data.
    EXPECT_TRUE(waitUntil([&] {
      return customers.customersStreamProvider()->get().hasValue() && customers.allTransactionsStreamProvider()->get().hasValue() &&
             sales.salesStreamProvider()->get().hasValue();
    }));
    // Queued events are handled first, then the screen redraws at once.
    drainEvents();
    screen.refreshNow();
  }

  // Every route open over the window of `w`, newest last.
  static QList<OverlayRoute*> routes(QWidget* w) { return OverlayRoute::presentRoutes(w->window()); }
  static void closeAll(QWidget* w) {
    for (OverlayRoute* r : routes(w)) r->dismissNow();
    drainEvents();
    // Dismissed routes may only be scheduled for deletion; sending the deferred deletes removes
    // them before the next test step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Writes the customer document directly with a stored creation timestamp, for tests that depend
  // on when a customer was created.
  void putCustomerCreated(const QString& id, const QString& name, double balance, const QDateTime& created) {
    customerRef(id).set({{"name", name}, {"balance", balance}, {"createdAt", docstore::Timestamp::fromDateTime(created)}});
  }
};

}  // namespace zentrova::testing
