#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "core/data/settings/business_profile.h"
#include "core/data/unreadable_records.h"
#include "core/overlays/messenger.h"
#include "core/services/barcode_settings.h"
#include "core/services/theme_mode.h"
#include "core/window/detail_pane.h"
#include "features/customers/application/stream_provider.h"
#include "features/customers/data/models/customer.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/dashboard/application/dashboard_figures.h"
#include "features/products/application/scan_lookup.h"
#include "features/products/data/models/product.h"
#include "platform/auth/auth_service.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QObject;
class QWidget;

namespace zentrova {

class FeatureProviders;

// The live values the home screen, its header, sheets and quick actions show. Taken from the
// application's providers when the screen is built and kept only as long as it stands.
struct DashboardData {
  state::LivePtr<state::AsyncValue<CustomerList>> customers;
  state::LivePtr<state::AsyncValue<LedgerTransactionList>> entries;
  state::LivePtr<CustomerDateMap> dueDates;
  state::LivePtr<int> overdueCount;
  // The entries have arrived and the figures over them are walked (off the GUI thread when
  // there are many): until then the figures summing entries are not shown.
  state::LivePtr<bool> entryFiguresReady;
  state::LivePtr<double> thisMonthCollections;
  state::LivePtr<DashboardSparklines> sparklines;
  state::LivePtr<int> newCustomersThisMonth;
  state::LivePtr<std::optional<MonthlyTrend>> overdueTrend;
  state::LivePtr<std::optional<MonthlyTrend>> collectionsTrend;
  state::LivePtr<DailySummary> dailySummary;
  // Until it holds, the summary's figures are not shown (today's sales may not be in yet).
  state::LivePtr<bool> dailySummaryReady;
  state::LivePtr<WeeklyCollections> weeklyCollections;
  // The newest entries for "Son İşlemler", before the whole list when the quick read has them.
  state::LivePtr<state::AsyncValue<LedgerTransactionList>> newestEntries;
  // Not arrived yet: nothing is hidden.
  state::LivePtr<state::AsyncValue<QSet<QString>>> disabledModules;
  state::LivePtr<bool> amountsMasked;
  state::LivePtr<state::AsyncValue<BusinessProfile>> businessProfile;
  state::LivePtr<theme::ThemeMode> themeMode;
  // Unread notifications of the business; 0 until the notification list exists.
  state::LivePtr<int> unreadNotifications;
  // The customers, entries and sales that could not be read (left out of every figure).
  state::LivePtr<UnreadableRecords> unreadable;
};

// The customer, entry, customer-picker, scanner, product and sale sheets of other features and
// the screens of the account menu. An empty hook opens a placeholder sheet or page.
struct DashboardHooks {
  // Answers the chosen customer, or none when the picker was dismissed.
  std::function<void(QWidget* context, std::function<void(const std::optional<Customer>&)> chosen)> pickCustomer;
  std::function<void(QWidget* context, const QString& customerId, TransactionType type)> addTransaction;
  std::function<void(QWidget* context)> addCustomer;
  // Answers the scanned code, or none when the scanner was left without one.
  std::function<void(QWidget* context, std::function<void(const std::optional<QString>&)> scanned)> scanBarcode;
  std::function<void(QWidget* context, const QString& code, const std::optional<Product>& product)> productQuickLookup;
  std::function<void(QWidget* context, const std::optional<QString>& initialBarcode)> addProduct;
  std::function<void(QWidget* context)> addSale;
  std::function<void(QWidget* context)> notificationPanel;
  // The account menu's detail screens.
  PageBuilder businessProfileScreen;
  PageBuilder staffManagementScreen;
  PageBuilder notificationSettingsScreen;
  PageBuilder helpCenterScreen;
  PageBuilder feedbackScreen;
  PageBuilder adminFeedbackScreen;
};

// How the dashboard moves on; each may be empty.
struct DashboardNavigator {
  std::function<void(const QString& location)> go;
  std::function<void(const QString& location)> push;
  // Stacks the location over the current screen, whatever section it belongs to: back returns here.
  std::function<void(const QString& location)> pushOver;
};

// What the home screen needs from the application, in the manner of the sign-in screens'
// services. Built afresh for each screen and each quick actions sheet.
struct DashboardServices {
  DashboardData data;
  DashboardNavigator navigator;
  MessengerKey messenger;
  DashboardHooks hooks;
  // The signed-in account (e-mail and last sign-in), read when the account menu opens.
  std::function<auth::AuthState()> currentUser;
  // Whether the account may open the feedback inbox.
  std::function<bool(const QString& email)> isAdministrator;
  std::function<void(theme::ThemeMode mode)> setThemeMode;
  // Signs out; throws with the reason when it fails.
  std::function<void()> signOut;
  // Looks a scanned code up among the business's products, answering later.
  ScanLookup lookupBarcode;
  std::function<BarcodeNotFoundAction()> notFoundAction;
  // Loads the business logo: encoded image bytes, or empty; never called once `context` is gone.
  std::function<void(const QString& url, QObject* context, std::function<void(const QByteArray&)> done)> loadLogo;
};

// The live values from the application's providers (customers, sales, dashboard, settings).
DashboardData dashboardDataFrom(FeatureProviders& providers,
                                state::LivePtr<state::AsyncValue<QSet<QString>>> disabledModules,
                                state::LivePtr<bool> amountsMasked, state::LivePtr<theme::ThemeMode> themeMode);

// Pushes "/customers/{id}" when the id is one the store accepts; nothing otherwise.
void pushCustomerStatement(const DashboardServices& services, const QString& customerId);

}  // namespace zentrova
