/*
 * Assembles the running application. The constructor builds the context, session and feature
 * providers, then the owner lock, the notifications and the window, whose route table comes from
 * appScreens. Screens reach the router and the theme mode through shared slots. The router slot is
 * empty while appScreens runs and is filled once the window exists, so every navigation lambda
 * checks it before use. Route builders make fresh customer, staff and auth services each time a
 * page is built. The destructor tears down in a fixed order, the subscriptions and the window
 * before the session.
 */
#include "app/application.h"

#include <malloc.h>

#include <cstdlib>

#include <QPointer>

#include "app/dashboard_setup.h"
#include "app/feature_setup.h"
#include "app/feedback_setup.h"
#include "app/product_setup.h"
#include "app/quote_setup.h"
#include "app/sales_setup.h"
#include "app/scanner_setup.h"
#include "core/application/device_settings_providers.h"
#include "core/router/session_redirect_sources.h"
#include "core/shell/app_shell_services.h"
#include "core/data/error_text.h"
#include "core/window/detail_pane.h"
#include "core/window/shell_overlays.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/otp_verification_screen.h"
#include "features/customers/presentation/collections_screen.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/transactions_feed_screen.h"
#include "features/customers/presentation/trash_screens.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_picker_sheet.h"
#include "features/customers/presentation/widgets/customer_sheet.h"
#include "features/customers/presentation/widgets/customer_summary_panel.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "features/expenses/presentation/expense_list_screen.h"
#include "features/products/application/product_providers.h"
#include "features/products/application/scan_lookup.h"
#include "features/products/presentation/widgets/barcode_scanner_screens.h"
#include "features/products/presentation/widgets/product_quick_lookup_sheet.h"
#include "features/notifications/presentation/notification_settings_screen.h"
#include "features/expenses/presentation/widgets/add_edit_expense_sheet.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "features/settings/presentation/data_backup_screen.h"
#include "features/settings/presentation/data_import_screen.h"
#include "features/settings/presentation/feedback_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/widgets/whatsapp_template_send_sheet.h"
#include "features/splash/presentation/splash_screen.h"
#include "features/staff/application/staff_figures.h"
#include "features/staff/presentation/staff_home_screen.h"
#include "features/staff/presentation/staff_login_screen.h"
#include "features/staff/presentation/staff_management_screen.h"

namespace zentrova {

namespace {

// Collections load and lists map on worker threads; an arena per thread (glibc's default is
// eight per core) kept 20-30 MB more resident after start-up at shop scale. A limit the user
// set is left alone. Called before the store starts any thread.
void limitMallocArenas() {
  // getenv returns null only when the variable is unset, so any value the user gave skips the
  // call; otherwise glibc is held to four arenas.
  if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 4);
}

// The router exists only once the root is built; screens reach it through this slot.
using RouterSlot = std::shared_ptr<QPointer<router::Router>>;

// The single scanner, then what the code is: the product found or "Yeni Ürün Ekle" for it.
void scanThenLookUp(QWidget* from, AppContext& context, FeatureProviders& providers,
                    const ProductScreenServices& products) {
  // The guard becomes null once the starting widget is destroyed, so the scanner's later callback
  // can tell whether there is still somewhere to show the sheet.
  QPointer<QWidget> guard(from);
  showBarcodeScannerScreen(from, scannerServices(context, providers),
                           [guard, &providers, products](const std::optional<QString>& code) {
                             // A cancelled scan (no code), an empty code, or a starting widget
                             // that is gone or hidden ends the flow with nothing shown.
                             if (!code || code->isEmpty() || !guard || !guard->isVisible()) return;
                             // show keeps its own copy of the code, because the lookup answers
                             // later than this callback returns. It checks the guard again for the
                             // same reason.
                             auto show = [guard, products, code = *code](const std::optional<Product>& product) {
                               if (guard && guard->isVisible()) showProductQuickLookupSheet(guard, products, code, product);
                             };
                             try {
                               // A failed lookup shows the not-found form; the product can still be added there.
                               productScanLookup(providers.get<ProductProviders>())(
                                   *code, guard, [show](const ScanLookupAnswer& a) { show(a.product); });
                             } catch (...) {
                               // catch (...) takes every exception type, not only those derived
                               // from std::exception, so nothing thrown by the lookup call leaves
                               // the scanner's callback.
                               show(std::nullopt);
                             }
                           });
}

// Builds the route table, where each entry in screens.pages is a builder called with the matched
// route that returns a new widget. The builders hold context, session, providers, notifications
// and the owner lock by reference, so these must outlive the table. Application's destructor
// resets the window before them for that reason.
router::AppScreens appScreens(AppContext& context, SessionContext& session, FeatureProviders& providers,
                              const MessengerKey& messenger, const RouterSlot& routerSlot,
                              const OwnerLockSetup& ownerLock, NotificationSetup& notifications,
                              const std::shared_ptr<theme::ThemeModeNotifier*>& themeSlot) {
  using router::RouteMatch;
  using router::Screen;
  router::AppScreens screens;
  screens.pages[Screen::Splash] = [](const RouteMatch&) { return new SplashScreen; };

  // authServices runs once per page build, so each auth screen gets a navigator over the router
  // slot and the session's pending signup info as it is at that moment.
  auto authServices = [&context, &session, messenger, routerSlot] {
    AuthNavigator nav;
    nav.push = [routerSlot](const QString& location) {
      if (*routerSlot) (*routerSlot)->push(location);
    };
    // While no router exists, the page is deleted so the new widget does not leak. The caller must
    // not use it after handing it over.
    nav.pushPage = [routerSlot](QWidget* page) {
      if (*routerSlot)
        (*routerSlot)->pushPage(page);
      else
        delete page;
    };
    nav.pop = [routerSlot] {
      if (*routerSlot) (*routerSlot)->pop();
    };
    return AuthScreenServices{context, messenger, session.pendingSignupInfo(), nav};
  };
  screens.pages[Screen::AuthLanding] = [authServices](const RouteMatch&) {
    return new AuthLandingScreen(authServices());
  };
  screens.pages[Screen::OtpVerification] = [authServices](const RouteMatch& m) {
    return new OtpVerificationScreen(authServices(), m.extra.toString());
  };

  // A customer's statement, for the owner's and the staff member's path alike.
  auto customerServices = [&context, &session, &providers, messenger, routerSlot, &ownerLock] {
    // The seven empty members are the callbacks filled in below, push first.
    CustomerScreenServices services{context, session, providers, messenger, {}, {}, {}, {}, {}, {}, {}};
    services.push = [routerSlot](const QString& location) {
      if (*routerSlot) (*routerSlot)->push(location);
    };
    services.scanBarcodes = [&context, &providers](QWidget* from, BarcodeLookup lookup,
                                                   std::function<void(std::vector<ScannedCartItem>)> done) {
      showContinuousBarcodeScannerScreen(from, scannerServices(context, providers), std::move(lookup), std::move(done));
    };
    services.scanTyped = [&context, &providers](QObject* on, BarcodeLookup lookup, const QString& code,
                                                std::function<void(std::vector<ScannedCartItem>, const QString&)> done) {
      handleTypedScan(on, scannerServices(context, providers), std::move(lookup), code, std::move(done));
    };
    // base = services copies the struct as it is at this line. The summary sheet's copy therefore
    // has push and both scan callbacks, but not editCustomer, openCustomerTrash or
    // sendWhatsappReminder, which are set later.
    services.showCustomerSummary = [base = services](QWidget* from, const Customer& customer) {
      showCustomerSummarySheet(from, base, customer);
    };
    // This copy adds showCustomerSummary to what the summary sheet sees, but still lacks the trash
    // and reminder callbacks.
    services.editCustomer = [base = services](QWidget* from, const Customer& customer) {
      showAddCustomerSheet(from, base, customer);
    };
    // The trash screen's copy has the summary and edit callbacks but not sendWhatsappReminder. The
    // owner lock's services are taken once, when customerServices runs.
    services.openCustomerTrash = [base = services, routerSlot, lock = ownerLock.services()](QWidget*) {
      if (*routerSlot) (*routerSlot)->pushPage(new CustomerTrashScreen(base, lock));
    };
    // The reminder sheet gets the customer's name, phone and balance, and the bank info, which may
    // be empty.
    services.sendWhatsappReminder = [&context, &providers, messenger](QWidget* from, const Customer& customer,
                                                                      const std::optional<BankInfo>& bank) {
      showWhatsappTemplateSendSheet(from, context, providers, messenger, bank, customer.name, customer.phone,
                                    customer.balance);
    };
    return services;
  };
  auto staffServices = [&context, &session, &providers, messenger, routerSlot] {
    StaffNavigator nav;
    nav.go = [routerSlot](const QString& location) {
      if (*routerSlot) (*routerSlot)->go(location);
    };
    nav.push = [routerSlot](const QString& location) {
      if (*routerSlot) (*routerSlot)->push(location);
    };
    nav.pop = [routerSlot] {
      // pop runs only when the router can pop, so a staff screen at the bottom of the stack cannot
      // empty it.
      if (*routerSlot && (*routerSlot)->canPop()) (*routerSlot)->pop();
    };
    StaffScreenServices services{context, session, messenger, nav, {}, {}, {}};
    // scanSound is the provider's state object, read once per build of the staff services.
    services.scanSound = providers.get<DeviceSettingsProviders>().scanSoundProvider().state();
    services.setScanSound = [&providers, messenger](bool on) {
      // A failed save is reported in the staff snack bar, with the error text after the fixed
      // prefix, instead of escaping the toggle's handler.
      try {
        providers.get<DeviceSettingsProviders>().scanSoundProvider().setEnabled(on);
      } catch (...) {
        showStaffSnackBar(messenger, QStringLiteral("Ses ayarı kaydedilemedi: ") + errorText(std::current_exception()));
      }
    };
    return services;
  };
  // The owner lock adds its own routes to the same table before the staff pages are registered.
  ownerLock.addScreens(screens);
  screens.pages[Screen::StaffLogin] = [staffServices](const RouteMatch&) {
    return new StaffLoginScreen(staffServices());
  };
  // sales and products are built once here and copied into every builder that captures them. All
  // later page builds share them, unlike the per-build customer and staff services.
  const SalesScreenServices sales = makeSalesServices(context, session, providers, messenger);
  const ProductScreenServices products =
      makeProductScreenServices(context, providers, messenger, ownerLock.services(), routerSlot);
  screens.pages[Screen::StaffHome] = [staffServices, customerServices, sales, products, &context,
                                      &providers](const RouteMatch&) {
    StaffScreenServices services = staffServices();
    services.homeActions[StaffHomeAction::MakeSale] = [sales](QWidget* from) { showAddSaleSheet(from, sales); };
    services.homeActions[StaffHomeAction::ScanBarcode] = [products, &context, &providers](QWidget* from) {
      scanThenLookUp(from, context, providers, products);
    };
    // The loop wires AddDebt and TakePayment the same way; they differ only in the transaction
    // type handed to the entry sheet. type = type copies the structured binding, which a lambda
    // cannot capture by name before C++20.
    for (const auto& [action, type] : {std::pair{StaffHomeAction::AddDebt, TransactionType::debt},
                                       std::pair{StaffHomeAction::TakePayment, TransactionType::payment}}) {
      services.homeActions[action] = [customerServices, &providers, type = type](QWidget* from) {
        QPointer<QWidget> guard(from);
        showCustomerPickerSheet(from, providers.get<CustomerProviders>().customersStreamProvider(),
                                [guard, customerServices, type](const std::optional<Customer>& chosen) {
                                  // A closed picker without a choice, or a home screen that is
                                  // gone, shows nothing. The entry sheet gets freshly built
                                  // customer services.
                                  if (chosen && guard) showAddTransactionSheet(guard, customerServices(), chosen->id, type);
                                });
      };
    }
    return new StaffHomeScreen(std::move(services));
  };
  // The device's notification settings, from the settings hub and the account menu.
  const PageBuilder notificationSettings = [&notifications, messenger] {
    return new NotificationSettingsScreen({&notifications.settings(), messenger, {}});
  };
  // The password and privacy openers are taken from the owner lock once, when the table is built,
  // and copied into each settings page.
  screens.pages[Screen::Settings] = [&context, &session, &providers, messenger, staffServices, notificationSettings,
                                     openPassword = ownerLock.ownerPasswordOpener(),
                                     openPrivacy = ownerLock.privacyModeOpener()](const RouteMatch&) {
    SettingsScreenServices services;
    services.app = &context;
    services.session = &session;
    services.providers = &providers;
    services.messenger = messenger;
    services.openStaffManagement = [staffServices](QWidget* from) {
      // openDetailScreen gets a builder rather than a page, so the staff management screen is made
      // only when it is opened.
      openDetailScreen(from, [staffServices] { return buildStaffManagementScreen(staffServices()); });
    };
    services.openOwnerPassword = openPassword;
    services.openPrivacyMode = openPrivacy;
    services.openNotificationSettings = [notificationSettings](QWidget* from) {
      openDetailScreen(from, notificationSettings);
    };
    // One transfer value is copied into both the backup and the import builders; its last member
    // is left empty.
    const DataTransferServices transfer{context, providers, messenger, {}};
    services.openDataBackup = [transfer](QWidget* from) {
      openDetailScreen(from, [transfer] { return new DataBackupScreen(transfer); });
    };
    services.openDataImport = [transfer](QWidget* from) {
      openDetailScreen(from, [transfer] { return new DataImportScreen(transfer); });
    };
    return new SettingsScreen(std::move(services));
  };

  screens.pages[Screen::CustomerList] = [customerServices](const RouteMatch&) {
    return buildCustomerListScreen(customerServices());
  };
  screens.pages[Screen::CustomerDetail] = [customerServices](const RouteMatch& m) {
    // The detail page is chosen by the route's "id" parameter.
    return buildCustomerDetailScreen(customerServices(), m.param(QStringLiteral("id")));
  };
  screens.pages[Screen::Collections] = [customerServices](const RouteMatch&) {
    return new CollectionsScreen(customerServices());
  };
  screens.pages[Screen::TransactionsFeed] = [customerServices](const RouteMatch&) {
    return new TransactionsFeedScreen(customerServices());
  };
  screens.pages[Screen::CustomerTrash] = [customerServices, lock = ownerLock.services()](const RouteMatch& m) {
    return new TrashScreen(customerServices(), lock, m.param(QStringLiteral("id")));
  };

  // shellServices collects add actions from here and from the installers below, which take it by
  // reference. It is handed to the shell only at the end.
  shell::AppShellServices shellServices = shell::appShellServices(context, session);
  // The shell calls this to acquire the notification poller's lifecycle; the result is whatever
  // NotificationSetup's lifecycle hands back.
  shellServices.notificationPollerLifecycle = [&notifications] { return notifications.lifecycle().acquire(); };
  shellServices.addActions[shell::AddAction::AddCustomer] = [customerServices](QWidget* from) {
    showAddCustomerSheet(from, customerServices());
  };
  const ExpenseScreenServices expenses{context, providers, messenger};
  screens.pages[Screen::ExpenseList] = [expenses](const RouteMatch&) { return new ExpenseListScreen(expenses); };
  shellServices.addActions[shell::AddAction::AddExpense] = [expenses](QWidget* from) { showAddEditExpenseSheet(from, expenses); };
  // The wiring's members are given in the struct's declaration order. A shared_ptr lets the
  // dashboard route and the quick-actions sheet hold the same copy.
  installDashboard(screens, shellServices,
                   std::make_shared<const DashboardWiring>(DashboardWiring{
                       context, session, providers, messenger, routerSlot, themeSlot,
                       [staffServices] { return buildStaffManagementScreen(staffServices()); },
                       [customerServices](QWidget* from, const QString& customerId, TransactionType type) {
                         showAddTransactionSheet(from, customerServices(), customerId, type);
                       },
                       [sales](QWidget* from) { showAddSaleSheet(from, sales); },
                       std::make_shared<const ProductScreenServices>(products),
                       notificationSettings,
                       [customerServices](QWidget* from) { showAddCustomerSheet(from, customerServices()); }}));
  // Each installer adds its feature's routes to screens, and the first two also add shell actions,
  // before the shell is installed.
  installProducts(screens, shellServices, products);
  installSales(screens, shellServices, sales);
  installFeedback(screens, context, session, providers, messenger);
  installQuotes(screens, context, session, providers, messenger, routerSlot, ownerLock.services());
  // The same reports page for the owner's and the staff member's branch.
  screens.pages[Screen::Reports] = [&context, &providers, messenger, routerSlot](const RouteMatch&) {
    // The masked-amounts state and the shared clock are read from the context each time the
    // reports page is built.
    ReportsServices services = reportsServicesFrom(providers, context.privacyMode().amountsMasked(), context.sharedClock());
    services.push = [routerSlot](const QString& location) {
      if (*routerSlot) (*routerSlot)->push(location);
    };
    services.messenger = messenger;
    services.print = &context.printService();
    services.share = &context.shareService();
    return new ReportsScreen(std::move(services));
  };
  // installAppShell must come last: it gets a const copy moved out of shellServices, so an add
  // action set after this line would never reach the shell.
  shell::installAppShell(screens, std::make_shared<const shell::AppShellServices>(std::move(shellServices)));
  return screens;
}

}  // namespace

// The comma expression runs limitMallocArenas before AppContext is constructed, since context_ is
// the first member initialised. session_ and providers_ follow in declaration order, each built
// over the one before.
Application::Application(AppContext::Options options)
    : context_((limitMallocArenas(), std::make_unique<AppContext>(std::move(options)))),
      session_(std::make_unique<SessionContext>(*context_)),
      providers_(std::make_unique<FeatureProviders>(*context_, *session_)) {
  addFeatureProviders(*providers_);
  // The slot stays empty until the window exists; every navigation lambda built by appScreens
  // shares this one pointer.
  auto routerSlot = std::make_shared<QPointer<router::Router>>();
  ownerLock_ = std::make_unique<OwnerLockSetup>(*context_, *session_, rootMessengerKey_, routerSlot);
  // The feedback builder captures this, so it reads the context, session and providers when the
  // screen is opened.
  ownerLock_->setFeedbackScreen([this] {
    return new FeedbackScreen(makeFeedbackServices(*context_, *session_, *providers_, rootMessengerKey_));
  });
  // The device's theme mode is the context's from the start: a page built with the window (the
  // dashboard of a signed-in start) reads the stored mode, not a stand-in.
  auto themeSlot = std::make_shared<theme::ThemeModeNotifier*>(&context_->themeMode());
  notifications_ = std::make_unique<NotificationSetup>(*context_, *session_, rootMessengerKey_);
  window_ = std::make_unique<TalloraApp>(
      *context_, rootMessengerKey_,
      appScreens(*context_, *session_, *providers_, rootMessengerKey_, routerSlot, *ownerLock_, *notifications_, themeSlot),
      redirectSourcesFor(*context_, *session_));
  *routerSlot = &window_->router();
  *themeSlot = &window_->themeMode();
  // The idle watcher starts only after both slots are filled.
  ownerLock_->startIdleWatcher();

  // An account reset or disabled by the operator leaves the running window too.
  sessionWatch_ = std::make_unique<SessionWatch>(context_->authService(), window_.get());

  // Sheets, panels and detail screens show one business's data: another business closes them.
  business_ = session_->businessUid()->get();
  businessChange_ = session_->businessUid()->subscribe([this](const std::optional<QString>& id) {
    // Equal optionals return early, including both empty. A business going to no business, or the
    // reverse, counts as a change and closes the overlays.
    if (id == business_) return;
    business_ = id;
    closeShellOverlays(window_.get());
  });
  // A staff account turned away at the owner's sign-in hears why (6 s: it is a long text).
  accountRefusal_ = session_->accountRefusal()->subscribe([this](const std::optional<QString>& text) {
    if (!text) return;
    // With no messenger attached yet, the text is dropped. The snack bar stays up for 6000 ms.
    if (Messenger* messenger = rootMessengerKey_.currentState()) messenger->showSnackBar(SnackBar(*text, 6000));
  });
}

// The window goes first: its screens hold references into the session and the context.
Application::~Application() {
  // The subscriptions go first, because their callbacks use window_ and rootMessengerKey_ and must
  // not run while those are being destroyed.
  businessChange_.reset();
  accountRefusal_.reset();
  sessionWatch_.reset();
  window_.reset();
  notifications_.reset();
  ownerLock_.reset();
  providers_.reset();
  // context_ is not reset here; as the first declared member it is destroyed last, after these
  // resets and after the remaining members.
  session_.reset();
}

}  // namespace zentrova
