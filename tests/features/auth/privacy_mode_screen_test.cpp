/*
 * Tests the privacy mode screen, which controls the default masking of amounts, the quick show and
 * hide actions, auto-hide, notifications and screenshots, against the fixture's
 * PrivacyModeController. Without a PIN the default cannot be turned on, and the dialog can send
 * the user to the password screen through the fixture's fake. The preview's five sample amounts
 * show the masking seen now, which can differ from the stored default read through
 * privacy.state().
 */
#include "features/auth/presentation/privacy_mode_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "core/kit/kit_buttons.h"
#include "owner_lock_screen_fixture.h"

namespace zentrova::testing {
namespace {

class PrivacyModeScreenTest : public OwnerLockScreenFixture {
 protected:
  PrivacyModeScreen* open() {
    auto* screen = show(new PrivacyModeScreen(services));
    EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    return screen;
  }
};

// The five preview amounts as they read unmasked and masked.
const QStringList kShown(5, QStringLiteral("₺ 1.250"));
const QStringList kMasked(5, QStringLiteral("₺ ••••"));

TEST_F(PrivacyModeScreenTest, WithoutAPinTheDefaultCannotBeSwitchedOn) {
  PrivacyModeScreen* screen = open();
  EXPECT_EQ(screen->lockLine()->text(), "Kapalı — açmak için İşletme Şifresi belirle.");
  EXPECT_FALSE(screen->autoHideBox()->isEnabled());
  EXPECT_FALSE(screen->screenshotSwitch()->isEnabled());
  EXPECT_TRUE(screen->notificationSwitch()->isChecked());

  // With no PIN, the click raises a dialog and the switch stays off.
  screen->defaultSwitch()->click();
  ASSERT_TRUE(topDialog());
  EXPECT_FALSE(screen->defaultSwitch()->isChecked());
  ASSERT_TRUE(clickDialogAction("Vazgeç"));
  EXPECT_FALSE(privacy.state()->get());
  EXPECT_EQ(passwordScreensOpened, 0);

  // "Şifre Belirle": a PIN is set in the settings that open; back here the auto-hide is
  // usable, and the default is still off.
  onPasswordScreen = [this] { setPin("2468"); };
  screen->defaultSwitch()->click();
  ASSERT_TRUE(clickDialogAction("Şifre Belirle"));
  EXPECT_EQ(passwordScreensOpened, 1);
  EXPECT_FALSE(privacy.state()->get());
  EXPECT_TRUE(screen->autoHideBox()->isEnabled());
  EXPECT_EQ(screen->lockLine()->text(), "Aktif — İşletme Şifresi ekranından yönetilir.");
}

TEST_F(PrivacyModeScreenTest, TheDefaultTheQuickActionsAndThePreview) {
  setPin("2468");
  PrivacyModeScreen* screen = open();
  EXPECT_EQ(screen->previewAmounts(), kShown);
  screen->defaultSwitch()->click();
  EXPECT_TRUE(privacy.state()->get());
  EXPECT_EQ(screen->previewAmounts(), kMasked) << "switching on masks at once";
  EXPECT_EQ(screen->defaultBadge()->text().trimmed(), "Açık");

  // "Show now" only unmasks the preview, and the stored default stays on.
  screen->showNowButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen->previewAmounts() == kShown; }));
  EXPECT_TRUE(privacy.state()->get()) << "showing now leaves the default";
  // Resetting turns the default off and reports it with a snack bar.
  screen->resetDefaultButton()->click();
  EXPECT_FALSE(privacy.state()->get());
  EXPECT_EQ(messenger->currentText(), "Varsayılan sıfırlandı");
  messenger->clearSnackBars();

  // "Hide now" masks without touching the default, and saving then stores the current masking as
  // the new default.
  screen->hideNowButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen->previewAmounts() == kMasked; }));
  EXPECT_FALSE(privacy.state()->get());
  screen->saveDefaultButton()->click();
  EXPECT_TRUE(privacy.state()->get());
  ASSERT_TRUE(waitUntil([&] { return screen->defaultBadge()->text().trimmed() == "Açık"; }));
  EXPECT_EQ(messenger->currentText(), "Varsayılan güncellendi");

  screen->defaultSwitch()->click();
  EXPECT_FALSE(privacy.state()->get());
  EXPECT_EQ(screen->previewAmounts(), kShown) << "switching off unmasks at once";

  // Index 3 stores 30 minutes and bumps the reload counter once.
  screen->autoHideBox()->setCurrentIndex(3);
  EXPECT_EQ(privacy.getAutoHideMinutes(), 30);
  EXPECT_EQ(reload->get(), 1);
  screen->notificationSwitch()->click();
  EXPECT_FALSE(privacy.getHideAmountsInNotifications());
  // The screenshot switch stays unchecked even with a PIN set.
  screen->screenshotSwitch()->click();
  EXPECT_FALSE(screen->screenshotSwitch()->isChecked()) << "never changes";
}

TEST_F(PrivacyModeScreenTest, PartsStackBelowEightHundredPixels) {
  PrivacyModeScreen* screen = open();
  EXPECT_TRUE(screen->sideBySide());
  // At 420 px wide the parts stack, below the 800 px named by the test.
  window->resize(420, 860);
  screen->resize(420, 860);
  drainEvents();
  EXPECT_FALSE(screen->sideBySide());
}

}  // namespace
}  // namespace zentrova::testing
