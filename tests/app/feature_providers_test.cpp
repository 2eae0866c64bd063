/*
 * Checks that the application's feature providers follow the business of whoever is signed in. The
 * fixture builds an Application on a temporary directory and registers CountingProviders, whose
 * factory records the scope's business id and counts each build in a static counter. Signing up
 * binds every bundle to the new business and names the posting author. Signing out raises the
 * session number, replaces the customer stream and clears the author, and a second sign-up sees
 * none of the first shop's data. A business change for the same account rebinds bundles in place
 * while CountingProviders is built anew, and asking for an unregistered type or adding one twice
 * throws std::logic_error.
 */
#include <gtest/gtest.h>

#include "app/application.h"
#include "features/customers/application/customer_providers.h"
#include "features/expenses/application/expense_providers.h"
#include "features/products/application/product_providers.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Providers counted by the owner: built once per session, rebuilt when a business comes in
// because they cannot follow one.
struct CountingProviders {
  // Static, so it counts across instances; it also outlives each test, hence the reset in SetUp.
  static inline int built = 0;
  std::optional<QString> businessId;
  // Each factory call counts one build, so a rebuild shows as a rise in built.
  explicit CountingProviders(const FeatureScope& scope) : businessId(scope.businessId) { ++built; }
};

class FeatureProvidersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<Application>(appTestOptions(dir));
    // Reset before registering, since the counter still holds the previous test's builds.
    CountingProviders::built = 0;
    app->providers().add<CountingProviders>([](const FeatureScope& s) { return std::make_unique<CountingProviders>(s); });
  }

  // Signs a new owner up and waits until the providers work for the new business.
  QString signUpOwner(const QString& email, const QString& ownerName, const QString& businessName) {
    // The owner and business names are handed over before the sign-up call; the tests later expect
    // the owner name as the actor name.
    app->session().pendingSignupInfo()->set(PendingSignupInfo::of(ownerName, businessName));
    app->context().authRepository().signUpWithEmail(email, "gizli-123");
    // Binding happens after sign-up, so this polls; on a timeout the failure is recorded and an
    // empty id is returned.
    EXPECT_TRUE(waitUntil([&] { return app->providers().businessId().has_value(); }));
    return app->providers().businessId().value_or(QString());
  }

  void signOut() {
    app->context().authRepository().signOut();
    EXPECT_TRUE(waitUntil([&] { return !app->providers().businessId().has_value(); }));
  }

  // Declared before app, so the application is destroyed before its temporary directory.
  TempDir dir;
  std::unique_ptr<Application> app;
};

TEST_F(FeatureProvidersTest, FollowTheSignedInOwnersBusinessAndStartAfreshAfterSignOut) {
  FeatureProviders& providers = app->providers();
  EXPECT_FALSE(providers.businessId().has_value());

  const QString first = signUpOwner("ayse@yilmaz.com.tr", "Ayşe Yılmaz", "Yılmaz Hırdavat");
  EXPECT_EQ(providers.get<CustomerProviders>().customerRepositoryProvider().businessId(), first);
  EXPECT_EQ(providers.get<ExpenseProviders>().expenseRepositoryProvider().businessId(), first);
  EXPECT_EQ(providers.get<ProductProviders>().productRepositoryProvider().businessId(), first);
  EXPECT_EQ(providers.get<CountingProviders>().businessId, first);
  // The posting author comes from the signed-in owner's member document.
  EXPECT_EQ(providers.actorName(), "Ayşe Yılmaz");

  providers.get<CustomerProviders>().customerRepositoryProvider().addCustomer({.name = "Mehmet Demir"});
  auto firstList = providers.get<CustomerProviders>().customersStreamProvider();
  // One customer in the first shop, so the empty list after the second sign-up shows nothing
  // carried over.
  ASSERT_TRUE(waitUntil([&] { return firstList->get().hasValue() && firstList->get().value().size() == 1; }));

  // Read before signing out, so the check below sees the sign-out raise it.
  const int sessionBefore = providers.sessionNumber()->get();
  signOut();
  EXPECT_GT(providers.sessionNumber()->get(), sessionBefore);
  EXPECT_NE(providers.get<CustomerProviders>().customersStreamProvider(), firstList) << "torn down, not kept";
  EXPECT_EQ(providers.actorName(), std::nullopt);

  const QString second = signUpOwner("can@demir.com.tr", "Can Demir", "Demir Bakkal");
  ASSERT_NE(second, first);
  auto secondList = providers.get<CustomerProviders>().customersStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return secondList->get().hasValue(); }));
  EXPECT_TRUE(secondList->get().value().isEmpty()) << "nothing of the first owner's shop";
  EXPECT_EQ(providers.get<CountingProviders>().businessId, second);
  EXPECT_EQ(providers.actorName(), "Can Demir");
}

TEST_F(FeatureProvidersTest, AStaffProfileNamesTheAuthorAndABusinessChangeRebinds) {
  const QString first = signUpOwner("ayse@yilmaz.com.tr", "Ayşe Yılmaz", "Yılmaz Hırdavat");
  const auto* customers = &app->providers().get<CustomerProviders>();

  // The same account's business changing (here: a staff profile saved for another business)
  // rebinds the providers that can follow it and rebuilds the others.
  const int builtBefore = CountingProviders::built;
  ActiveStaffProfile profile;
  profile.name = "Kasa Görevlisi";
  profile.businessId = "000777";
  // The same signed-in uid, so only the business changes, not the account.
  profile.staffUid = app->context().authStateChanges()->get().value()->uid();
  // An active member document, so the permission sync keeps the profile.
  app->context().database().doc("businesses/000777/members/" + profile.staffUid).set(
      docstore::MapValue{{"role", "staff"}, {"status", "active"}, {"name", "Kasa Görevlisi"}});
  app->session().activeStaffProfileController().state()->set(profile);
  ASSERT_TRUE(waitUntil([&] { return app->providers().businessId() == QString("000777"); }));
  // The same object address shows the customer bundle was rebound; the counter below shows
  // CountingProviders was built anew.
  EXPECT_EQ(&app->providers().get<CustomerProviders>(), customers) << "rebound, not rebuilt";
  EXPECT_EQ(customers->customerRepositoryProvider().businessId(), "000777");
  EXPECT_GT(CountingProviders::built, builtBefore);
  EXPECT_EQ(app->providers().get<CountingProviders>().businessId, QString("000777"));
  EXPECT_EQ(app->providers().actorName(), "Kasa Görevlisi");
  EXPECT_NE(first, "000777");
}

TEST_F(FeatureProvidersTest, AskingForProvidersNeverAddedIsAProgrammingError) {
  struct Unknown {};
  EXPECT_FALSE(app->providers().has<Unknown>());
  EXPECT_THROW(app->providers().get<Unknown>(), std::logic_error);
  // SetUp already added CountingProviders, so adding it a second time throws.
  EXPECT_THROW(app->providers().add<CountingProviders>(
                   [](const FeatureScope& s) { return std::make_unique<CountingProviders>(s); }),
               std::logic_error);
}

}  // namespace
}  // namespace zentrova::testing
