/*
 * Checks how an active staff profile is read from and written to JSON, how granted module keys
 * pick the staff start path, and two small helpers for customer paths and sign-up names. The staff
 * module list and staff path list are tested as parallel lists that must stay the same length and
 * order.
 */
#include "core/application/active_staff_profile.h"

#include <gtest/gtest.h>

using namespace zentrova;

namespace {

TEST(ActiveStaffProfileTest, JsonRoundTripsAndReadsLegacyAndSparseProfiles) {
  // A profile with every field set, including a denied permission, must come back equal after
  // toJson then fromJson.
  const ActiveStaffProfile p{"Ayşe", "5551112233", "004517", "uid-1", {{"sales", true}, {"customers", false}}};
  EXPECT_EQ(ActiveStaffProfile::fromJson(p.toJson()), p);

  // The older form names the business ownerUid; only a JSON true grants a permission, so the
  // string "true" and the number 1 read as false while their keys are kept.
  const auto legacy =
      ActiveStaffProfile::fromJson(R"({"ownerUid":"000777","permissions":{"sales":"true","debts":true,"x":1}})");
  ASSERT_TRUE(legacy);
  EXPECT_EQ(legacy->businessId, "000777");
  EXPECT_EQ(legacy->name, "");
  EXPECT_EQ(legacy->phone, "");
  EXPECT_EQ(legacy->staffUid, "");
  EXPECT_EQ(legacy->permissions, (PermissionMap{{"sales", false}, {"debts", true}, {"x", false}}));

  // When both keys are present businessId wins over ownerUid, and a missing permissions object
  // reads as empty.
  const auto both = ActiveStaffProfile::fromJson(R"({"businessId":"111111","ownerUid":"222222"})");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->businessId, "111111");
  EXPECT_TRUE(both->permissions.isEmpty());

  // Unparsable text, a non-object top level, or a known field of the wrong type each give an empty
  // result rather than a partial profile.
  for (const char* broken :
       {"", "{", "[]", "42", R"({"name":5})", R"({"permissions":[true]})", R"({"businessId":123456})"})
    EXPECT_FALSE(ActiveStaffProfile::fromJson(QString::fromUtf8(broken))) << broken;
}

// Dashboard false with products and sales true yields /staff-products, so products comes before
// sales; stock alone yields the /staff-home fallback because it is only an implied key, not a
// module key.
TEST(ActiveStaffProfileTest, FirstPermittedPathTestsOnlyTheModuleKeysInOrder) {
  const struct {
    PermissionMap permissions;
    const char* expected;
  } cases[] = {
      {{{"dashboard", false}, {"products", true}, {"sales", true}}, "/staff-products"},
      {{}, "/staff-home"},
      {{{"stock", true}}, "/staff-home"},
      {{{"dashboard", true}, {"quotes", true}}, "/staff-home"},
      {{{"customers", false}, {"sales", true}}, "/staff-sales"},
      {{{"payments", true}}, "/staff-collections"},
      {{{"quotes", true}}, "/staff-quotes"},
  };
  for (const auto& c : cases) EXPECT_EQ(firstPermittedStaffPath(c.permissions), c.expected);

  ASSERT_EQ(staffModules().size(), 8u);
  ASSERT_EQ(staffPaths().size(), 8);
  // Granting exactly one module lands on that module's path: the two lists stay aligned.
  for (std::size_t i = 0; i < staffModules().size(); ++i)
    EXPECT_EQ(firstPermittedStaffPath({{staffModules()[i].key, true}}), staffPaths()[qsizetype(i)]);
  // Module 3 carries stock as an implied key.
  EXPECT_EQ(staffModules()[3].impliedKeys, QStringList{"stock"});
}

TEST(ActiveStaffProfileTest, PathsAndSignUpNames) {
  EXPECT_EQ(customerDetailPath(true, "c1"), "/staff-customers/c1");
  EXPECT_EQ(customerDetailPath(false, "c1"), "/customers/c1");
  // Both parts are trimmed of spaces and tabs at each end; inner spaces stay.
  EXPECT_EQ(PendingSignupInfo::of("  Ayşe Kaya ", "\tKırtasiye  "), (PendingSignupInfo{"Ayşe Kaya", "Kırtasiye"}));
}

}  // namespace
