/*
 * Checks the privacy-mode helpers and their controller. The free functions mask amounts, free text
 * and notification bodies by a flag or by a Live<bool>. PrivacyModeController sits on a
 * Preferences file in a fresh temporary directory. Its state() follows the stored default, while
 * amountsMasked() is the live switch. setMasked moves only the switch, while setEnabled,
 * saveCurrentAsDefault and resetDefault write or clear the stored key, so a controller built later
 * in the same test starts from whatever was stored.
 */
#include "core/services/privacy_mode.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zentrova::testing {
namespace {

// A masked amount becomes one fixed placeholder whatever its size or sign, so 1250 and -80 mask
// alike. Unmasked, 1250 shows a dot for thousands and a comma for decimals, and 0 still shows two
// decimals.
TEST(PrivacyMaskingTest, AmountsAndTextsFollowTheFlag) {
  struct Case {
    bool masked;
    double amount;
    const char* shown;
  };
  const Case cases[] = {
      {false, 1250, "₺1.250,00"}, {true, 1250, "₺ ••••"}, {true, -80, "₺ ••••"}, {false, 0, "₺0,00"},
  };
  for (const Case& c : cases) EXPECT_EQ(maskedCurrency(c.masked, c.amount), QString::fromUtf8(c.shown)) << c.shown;
  // The masked text is a fixed run of eight bullets that does not follow the input's length: both
  // the 14-character phone here and a 7-letter word give the same run.
  EXPECT_EQ(maskedText(true, "0532 123 45 67"), "••••••••");
  EXPECT_EQ(maskedText(false, "0532 123 45 67"), "0532 123 45 67");

  // The Live<bool> overload reads the current value at each call, so the set() between the two
  // calls changes the second result.
  auto live = state::Live<bool>::create(true);
  EXPECT_EQ(maskedCurrency(live, 5), "₺ ••••");
  live->set(false);
  EXPECT_EQ(maskedCurrency(live, 5), "₺5,00");
}

// Only currency amounts become bullets: the symbol may come before or after the number, with or
// without a space, and TL may be in any case. A plain count such as the stock line stays as it is,
// an empty body stays empty, and with the flag off every body comes back unchanged.
TEST(PrivacyMaskingTest, NotificationBodiesLoseTheirAmountsOnly) {
  struct Case {
    const char* body;
    const char* masked;
  };
  const Case cases[] = {
      {"Ahmet Yılmaz için ₺1.250,00 veresiye eklendi", "Ahmet Yılmaz için •••• veresiye eklendi"},
      {"Tahsilat: ₺ 300", "Tahsilat: ••••"},
      {"150 TL ödendi", "•••• ödendi"},
      {"150tl ödendi", "•••• ödendi"},
      {"Toplam 1.250,50₺ ve 20 Tl", "Toplam •••• ve ••••"},
      {"Düşük Stok: Çay (5 adet kaldı)", "Düşük Stok: Çay (5 adet kaldı)"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(maskNotificationBody(QString::fromUtf8(c.body), true), QString::fromUtf8(c.masked)) << c.body;
    EXPECT_EQ(maskNotificationBody(QString::fromUtf8(c.body), false), QString::fromUtf8(c.body));
  }
}

class PrivacyModeTest : public ::testing::Test {
 protected:
  // Declared before prefs, so the directory exists when the preferences file path is taken from
  // it.
  TempDir dir;
  Preferences prefs{dir.file("preferences.ini")};
};

// With no keys stored: amounts shown, no auto-hide value, amounts hidden in notifications (the
// controller and the free function agree), and no screenshot protection.
TEST_F(PrivacyModeTest, NothingStoredMeansShownAndNotificationsMasked) {
  PrivacyModeController privacy(prefs);
  EXPECT_FALSE(privacy.state()->get());
  EXPECT_FALSE(privacy.amountsMasked()->get());
  EXPECT_FALSE(privacy.getAutoHideMinutes());
  EXPECT_TRUE(privacy.getHideAmountsInNotifications());
  EXPECT_TRUE(shouldHideAmountsInNotifications(prefs));
  EXPECT_FALSE(privacy.getScreenshotProtectionEnabled());
}

TEST_F(PrivacyModeTest, TheSavedDefaultDecidesTheStartAndTheSwitchNeverStoresItself) {
  {
    // This controller is destroyed at the end of the block, so the next one sees only what
    // setEnabled stored.
    PrivacyModeController privacy(prefs);
    ASSERT_TRUE(privacy.setEnabled(true));
    EXPECT_TRUE(privacy.amountsMasked()->get()) << "the switch follows at once";
  }
  PrivacyModeController privacy(prefs);
  EXPECT_TRUE(privacy.state()->get());
  EXPECT_TRUE(privacy.amountsMasked()->get()) << "starts masked";
  EXPECT_EQ(maskedText(privacy.amountsMasked(), "Kadıköy"), "••••••••");

  // setMasked moves only the live switch; the stored default changes only through
  // saveCurrentAsDefault, setEnabled or resetDefault.
  privacy.setMasked(false);
  EXPECT_TRUE(prefs.getBool(privacy_keys::enabled)) << "the eye button leaves the default alone";
  ASSERT_TRUE(privacy.saveCurrentAsDefault());
  // The fallback true makes this check fail if the key were missing, so it proves that false was
  // actually stored.
  EXPECT_FALSE(prefs.getBool(privacy_keys::enabled, true));

  privacy.setMasked(true);
  ASSERT_TRUE(privacy.saveCurrentAsDefault());
  EXPECT_TRUE(prefs.getBool(privacy_keys::enabled));
  // resetDefault clears the stored default and unmasks the live switch in the same call.
  ASSERT_TRUE(privacy.resetDefault());
  EXPECT_FALSE(privacy.state()->get());
  EXPECT_FALSE(privacy.amountsMasked()->get()) << "resetting unmasks at once";
}

TEST_F(PrivacyModeTest, OptionsAreStoredAndOffRemovesTheMinutes) {
  PrivacyModeController privacy(prefs);
  ASSERT_TRUE(privacy.setAutoHideMinutes(15));
  EXPECT_EQ(privacy.getAutoHideMinutes(), 15);
  // Zero means off: the key is removed rather than stored as 0, so a later read finds no value at
  // all.
  ASSERT_TRUE(privacy.setAutoHideMinutes(0));
  EXPECT_FALSE(prefs.contains(privacy_keys::autoHideMinutes));
  EXPECT_FALSE(privacy.getAutoHideMinutes());
  ASSERT_TRUE(privacy.setHideAmountsInNotifications(false));
  EXPECT_FALSE(shouldHideAmountsInNotifications(prefs));
}

}  // namespace
}  // namespace zentrova::testing
