/*
 * Checks the staff helpers that need no widgets: relative sign-in labels, stat counts and the role
 * distribution, module toggling with implied keys, the home tiles a permission map allows, and the
 * form validators. Most tests are tables in which each row feeds one call, and the failure message
 * names that row's input. The helper member() builds entries with only the preset and active flag
 * set.
 */
#include "features/staff/application/staff_figures.h"

#include <gtest/gtest.h>

using namespace zentrova;

namespace {

StaffAccessEntry member(StaffRolePreset preset, bool active = true) {
  StaffAccessEntry e;
  e.rolePreset = preset;
  e.isActive = active;
  return e;
}

}  // namespace

TEST(StaffFiguresTest, RelativeSignInLabelsTruncateToWholeUnits) {
  // A fixed UTC "now" keeps every label deterministic; each label is cut down to whole units, so
  // 59 seconds is still "az önce" and 61 minutes is one hour.
  const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
  struct Case {
    qint64 secondsAgo;
    QString expected;
  } cases[] = {
      {-300, "az önce"},  // a clock ahead of this one
      {0, "az önce"},
      {59, "az önce"},
      {60, "1 dk önce"},
      {59 * 60 + 59, "59 dk önce"},
      {61 * 60, "1 sa önce"},
      {23 * 3600 + 3599, "23 sa önce"},
      {86400, "1 gün önce"},
      {6 * 86400, "6 gün önce"},
      {7 * 86400 - 1, "6 gün önce"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(relativeSignInLabel(now.addSecs(-c.secondsAgo), now), c.expected) << c.secondsAgo;
  const QDateTime weekAgo = now.addSecs(-7 * 86400);
  // From exactly seven days back, the label is a date in local time, so the expected text is
  // formatted the same way.
  EXPECT_EQ(relativeSignInLabel(weekAgo, now), weekAgo.toLocalTime().toString("dd.MM.yyyy"));
}

TEST(StaffFiguresTest, FiguresCountEveryRowAndTheDistributionOrdersByCount) {
  EXPECT_EQ(staffStatCounts({}), (StaffStatCounts{0, 0, 0, 0}));
  const std::vector<StaffAccessEntry> three{member(StaffRolePreset::full), member(StaffRolePreset::salesOnly),
                                            member(StaffRolePreset::custom, false)};
  // Both cases fix the field order: total, full-preset rows, active, inactive. One full row among
  // three, two active, one inactive gives {3, 1, 2, 1}.
  EXPECT_EQ(staffStatCounts(three), (StaffStatCounts{3, 1, 2, 1}));
  EXPECT_EQ(staffStatCounts({member(StaffRolePreset::full, false)}), (StaffStatCounts{1, 1, 0, 1}));

  // Eight rows: equal counts keep the order of first occurrence.
  const std::vector<StaffAccessEntry> eight{
      member(StaffRolePreset::custom),        member(StaffRolePreset::salesOnly), member(StaffRolePreset::full),
      member(StaffRolePreset::full),          member(StaffRolePreset::salesOnly), member(StaffRolePreset::full),
      member(StaffRolePreset::customersOnly), member(StaffRolePreset::full),
  };
  // Shares are counts over eight rows: 4 is 50, 2 is 25, and 1 is 12.5, shown as 13. Each value is
  // rounded on its own, so the total is 101. The custom row comes before customersOnly because it
  // appears first.
  const std::vector<RoleShare> expected{{StaffRolePreset::full, 4, 50},
                                        {StaffRolePreset::salesOnly, 2, 25},
                                        {StaffRolePreset::custom, 1, 13},
                                        {StaffRolePreset::customersOnly, 1, 13}};
  EXPECT_EQ(roleDistribution(eight), expected);
  // Empty input gives no shares, so there is nothing to divide by zero.
  EXPECT_TRUE(roleDistribution({}).empty());
}

TEST(StaffFiguresTest, TogglingAModuleSetsItsImpliedKeysAndLeavesTheRestAlone) {
  // "extra" and "settings" have no editor row; every case checks that they pass through unchanged.
  const PermissionMap start{{"customers", true}, {"settings", true}, {"extra", false}};
  struct Case {
    QString key;
    bool granted;
    PermissionMap expected;
  } cases[] = {
      {"products",
       true,
       {{"customers", true}, {"settings", true}, {"extra", false}, {"products", true}, {"stock", true}}},
      {"products",
       false,
       {{"customers", true}, {"settings", true}, {"extra", false}, {"products", false}, {"stock", false}}},
      {"customers", false, {{"customers", false}, {"settings", true}, {"extra", false}}},
      {"dashboard", true, {{"customers", true}, {"settings", true}, {"extra", false}, {"dashboard", true}}},
      {"settings", false, start},  // no row of the editor
  };
  // Each case toggles from the same start map, not from the previous result.
  for (const auto& c : cases) EXPECT_EQ(toggleStaffModule(start, c.key, c.granted), c.expected) << c.key.toStdString();
  // The full preset ticks three rows yet counts 4.
  EXPECT_EQ(grantedCount(StaffRolePresetX::permissions(StaffRolePreset::full)), 4) << "products and stock count twice";
}

TEST(StaffFiguresTest, EachHomeTileNeedsItsOwnPermission) {
  using A = StaffHomeAction;
  struct Case {
    PermissionMap permissions;
    // Tiles keep the fixed order AddDebt, TakePayment, MakeSale, ScanBarcode, whatever the map
    // holds. Dashboard, stock or customers alone adds no tile, and false values grant nothing.
    std::vector<A> expected;
  } cases[] = {
      {{}, {}},
      {{{"dashboard", true}}, {}},
      {{{"debts", true}}, {A::AddDebt}},
      {{{"payments", true}, {"sales", true}}, {A::TakePayment, A::MakeSale}},
      {{{"products", true}}, {A::ScanBarcode}},
      {{{"stock", true}}, {}},
      {{{"customers", true}, {"sales", true}}, {A::MakeSale}},
      {{{"debts", true}, {"payments", true}, {"sales", true}, {"products", true}},
       {A::AddDebt, A::TakePayment, A::MakeSale, A::ScanBarcode}},
      {{{"debts", false}, {"payments", false}}, {}},
  };
  for (const auto& c : cases) {
    std::vector<A> shown;
    for (const auto& tile : permittedStaffHomeTiles(c.permissions)) shown.push_back(tile.action);
    EXPECT_EQ(shown, c.expected) << c.permissions.keys().join(',').toStdString();
  }
}

TEST(StaffFiguresTest, FormChecksGiveEachFieldItsMessage) {
  struct Case {
    // A plain function pointer lets one table cover every validator with this signature.
    std::optional<QString> (*check)(const QString&);
    QString text;
    std::optional<QString> expected;
  } cases[] = {
      {validateBusinessNumber, " 123456 ", std::nullopt},
      {validateBusinessNumber, "12345", "6 haneli işletme numarası gerekli"},
      {validateBusinessNumber, "1234567", "6 haneli işletme numarası gerekli"},
      {validateBusinessNumber, "12a456", "6 haneli işletme numarası gerekli"},
      {validateBusinessNumber, "", "6 haneli işletme numarası gerekli"},
      {validateLoginPhone, "   ", "Telefon numarası gerekli"},
      {validateLoginPhone, "abcdefghijkl", "Telefon numarası en az 10 rakam olmalı"},
      {validateLoginPhone, "555 12 34", "Telefon numarası en az 10 rakam olmalı"},
      {validateLoginPhone, "(555) 123-45-67", std::nullopt},
      {validateLoginPassword, "", "Şifre gerekli"},
      {validateLoginPassword, "   ", std::nullopt},
      {validateStaffName, "  ", "İsim gerekli"},
      {validateStaffName, " Ayşe ", std::nullopt},
      {validateStaffName, QString(200, u'a') + "  ", std::nullopt},
      {validateStaffName, QString(201, u'a'), "İsim en fazla 200 karakter olabilir"},
      {validateStaffName, "\u200E\n\t", "İsim gerekli"},
      {validateStaffPhone, "", "Telefon gerekli"},
      {validateStaffPhone, "telefon-yok", "Telefon numarası en az 10 rakam olmalı"},
      {validateStaffPhone, "0555 111 22 33", std::nullopt},
      {validateStaffPassword, "12345", "En az 6 karakter olmalı"},
      {validateStaffPassword, "      ", std::nullopt},
      {validateStaffPassword, "şğüöçı", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.check(c.text), c.expected) << c.text.toStdString();
}
