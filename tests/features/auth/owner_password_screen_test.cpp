/*
 * Tests the owner PIN settings screen: setting a first PIN, changing it with the old one, the
 * auto-lock and reminder options, removal behind a confirm dialog, and the narrow layout. Results
 * arrive as messenger snack bars, and save() waits for each one because saving is asynchronous.
 * History lines show times from the fixture's manual clock, which is moved forward to order two
 * changes.
 */
#include "features/auth/presentation/owner_password_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "owner_lock_screen_fixture.h"

namespace zentrova::testing {
namespace {

class OwnerPasswordScreenTest : public OwnerLockScreenFixture {
 protected:
  OwnerPasswordScreen* open() {
    auto* screen = show(new OwnerPasswordScreen(services));
    // The screen loads its state asynchronously, so tests start only after loading ends.
    EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    return screen;
  }
  // An empty oldPin leaves the old-PIN field empty, as on a screen with no PIN yet.
  void save(OwnerPasswordScreen* screen, const QString& oldPin, const QString& pin, const QString& repeat) {
    screen->oldPinField()->setText(oldPin);
    screen->newPinField()->setText(pin);
    screen->repeatPinField()->setText(repeat);
    screen->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaving(); }));
  }
};

TEST_F(OwnerPasswordScreenTest, TheFirstPinThenAChangeWithTheRightOldPin) {
  OwnerPasswordScreen* screen = open();
  EXPECT_EQ(screen->statusTitle()->text(), "Kilit Kapalı");
  EXPECT_EQ(screen->pinCardTitle()->text(), "Şifre Belirle");
  EXPECT_FALSE(screen->oldPinField()->isVisible());
  EXPECT_FALSE(screen->removeButton()->isVisible());
  EXPECT_FALSE(screen->lengthRequirementMet());
  EXPECT_FALSE(screen->matchRequirementMet());
  EXPECT_FALSE(screen->autoLockBox()->isEnabled());
  EXPECT_TRUE(screen->optionsNote()->isVisible());
  EXPECT_EQ(screen->changeLines(), QStringList{"Henüz şifre değişikliği yok."});

  screen->newPinField()->input()->setFocus();
  // Each character arrives as a key event carrying text, so the field's input filter decides and
  // only the digits "123" stay.
  for (const QChar c : QStringLiteral("ab12 3")) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(screen->newPinField()->input(), &key);
  }
  EXPECT_EQ(screen->newPinField()->text(), "123") << "only digits can be typed";
  screen->newPinField()->setText({});

  // Each refused save is checked and its snack bar cleared, so the next currentText belongs to the
  // next save.
  save(screen, {}, "123", "123");
  EXPECT_EQ(messenger->currentText(), "Şifre en az 4 haneli olmalı");
  EXPECT_FALSE(auth.hasPassword());
  messenger->clearSnackBars();
  save(screen, {}, "1111", "1112");
  EXPECT_EQ(messenger->currentText(), "Şifreler eşleşmiyor");
  messenger->clearSnackBars();

  screen->newPinField()->setText("1111");
  screen->repeatPinField()->setText("1111");
  EXPECT_TRUE(screen->lengthRequirementMet());
  EXPECT_TRUE(screen->matchRequirementMet());
  save(screen, {}, "1111", "1111");
  EXPECT_EQ(messenger->currentText(), "Şifre belirlendi");
  EXPECT_TRUE(auth.hasPassword());
  EXPECT_EQ(screen->pinCardTitle()->text(), "Şifreyi Değiştir");
  EXPECT_TRUE(screen->oldPinField()->isVisible());
  EXPECT_TRUE(screen->newPinField()->text().isEmpty());
  EXPECT_TRUE(screen->autoLockBox()->isEnabled());
  // A first PIN already counts as a change and is recorded at the clock's current time.
  EXPECT_EQ(screen->changeLines(), QStringList{"14.12.2026 09:00"});
  messenger->clearSnackBars();

  // With a PIN set, the old one is required before the new one is checked.
  save(screen, {}, "2468", "2468");
  EXPECT_EQ(messenger->currentText(), "Eski şifreni gir");
  messenger->clearSnackBars();
  save(screen, "9999", "2468", "2468");
  EXPECT_EQ(messenger->currentText(), "Eski şifre yanlış");
  EXPECT_EQ(screen->newPinField()->text(), "2468") << "what was typed stays";
  messenger->clearSnackBars();
  clock->advanceSecs(3600);
  // One hour on, the second change appears above the first: newest first.
  save(screen, "1111", "2468", "2468");
  EXPECT_EQ(messenger->currentText(), "Şifre güncellendi");
  EXPECT_EQ(screen->changeLines(), (QStringList{"14.12.2026 10:00", "14.12.2026 09:00"}));
}

TEST_F(OwnerPasswordScreenTest, OptionsStoreAtOnceAndRemovalKeepsThem) {
  setPin("2468");
  // One failure before opening gives one failed-attempt line at the clock's time.
  auth.recordFailedAttempt();
  OwnerPasswordScreen* screen = open();
  EXPECT_EQ(screen->failedLines(), QStringList{"14.12.2026 09:00"});
  // Each selection is stored at once. Index 2 means 15 minutes and index 3 of the reminder box
  // means 90 days.
  screen->autoLockBox()->setCurrentIndex(2);
  EXPECT_EQ(auth.getAutoLockMinutes(), 15);
  EXPECT_EQ(reload->get(), 1) << "the idle watcher reads it again";
  screen->reminderBox()->setCurrentIndex(3);
  EXPECT_EQ(auth.getPasswordChangeReminderDays(), 90);
  // "Kapalı" at index 0 deletes the preference key instead of storing zero, and index 1 then
  // stores the 5 minutes checked after removal.
  screen->autoLockBox()->setCurrentIndex(0);
  EXPECT_FALSE(prefs.contains("owner_auto_lock_minutes")) << "\"Kapalı\" removes it";
  screen->autoLockBox()->setCurrentIndex(1);

  screen->removeButton()->click();
  ASSERT_TRUE(topDialog());
  // "İptal" keeps the PIN. "Kaldır" removes it and clears both histories.
  ASSERT_TRUE(clickDialogAction("İptal"));
  EXPECT_TRUE(auth.hasPassword());
  screen->removeButton()->click();
  ASSERT_TRUE(clickDialogAction("Kaldır"));
  EXPECT_FALSE(auth.hasPassword());
  EXPECT_EQ(screen->statusTitle()->text(), "Kilit Kapalı");
  EXPECT_EQ(screen->changeLines(), QStringList{"Henüz şifre değişikliği yok."});
  EXPECT_EQ(screen->failedLines(), QStringList{"Hatalı deneme kaydı yok."});
  EXPECT_FALSE(screen->autoLockBox()->isEnabled());
  // The options are disabled with no PIN but keep their stored values.
  EXPECT_EQ(screen->autoLockBox()->currentText(), "5 dakika") << "greyed, still showing the stored value";
  EXPECT_TRUE(screen->optionsNote()->isVisible());
}

TEST_F(OwnerPasswordScreenTest, TheHistoryCardsStackOnANarrowWindow) {
  OwnerPasswordScreen* screen = open();
  EXPECT_FALSE(screen->historyStacked());
  // At 420 px wide the two history cards sit one above the other.
  window->resize(420, 860);
  screen->resize(420, 860);
  drainEvents();
  EXPECT_TRUE(screen->historyStacked());
}

}  // namespace
}  // namespace zentrova::testing
