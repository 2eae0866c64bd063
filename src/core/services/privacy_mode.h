#pragma once

#include <QString>
#include <optional>

#include "platform/prefs/preferences.h"
#include "platform/state/live.h"

namespace zentrova {

namespace privacy_keys {
inline const QString enabled = QStringLiteral("privacy_mode_enabled");
inline const QString autoHideMinutes = QStringLiteral("privacy_auto_hide_minutes");
inline const QString hideAmountsInNotifications = QStringLiteral("privacy_hide_amounts_in_notifications");
inline const QString screenshotProtection = QStringLiteral("privacy_screenshot_protection_enabled");
}  // namespace privacy_keys

// What a masked amount, a masked text and a masked amount inside a notification read.
inline const QString kMaskedAmount = QStringLiteral("₺ ••••");
inline const QString kMaskedText = QStringLiteral("••••••••");
inline const QString kMaskedNotificationAmount = QStringLiteral("••••");

// An amount as screens show it: "₺ ••••" while masked, else the formatted lira amount.
QString maskedCurrency(bool masked, double amount);
// Screens pass the live switch they watch (amountsMasked()).
QString maskedCurrency(const state::LivePtr<bool>& amountsMasked, double amount);
// Any other hidden text (a phone number, an address): eight bullets while masked.
QString maskedText(bool masked, const QString& text);
QString maskedText(const state::LivePtr<bool>& amountsMasked, const QString& text);
// A notification body with every amount ("₺1.250,00", "150 TL", "150tl") replaced by four
// bullets when `hideAmounts`; the words around them stay.
QString maskNotificationBody(const QString& body, bool hideAmounts);
// The device's choice, true when unset.
bool shouldHideAmountsInNotifications(const Preferences& preferences);

// Privacy masking on this device: the live switch that hides every amount now, the saved
// default that decides whether amounts start hidden, and the privacy options.
class PrivacyModeController {
 public:
  explicit PrivacyModeController(Preferences& preferences);

  // The saved default (false until loaded; loaded at creation).
  state::LivePtr<bool> state() const { return enabled_; }
  // The live switch: true while amounts are masked. Anyone may set it.
  state::LivePtr<bool> privacyMasked() const { return masked_; }
  // What money-showing screens watch: follows the live switch.
  state::LivePtr<bool> amountsMasked() const { return amountsMasked_; }
  void setMasked(bool masked) { masked_->set(masked); }
  bool isMasked() const { return masked_->get(); }

  // Stores the default and sets the live switch to it. False when it could not be stored
  // (the switch follows all the same).
  bool setEnabled(bool enabled);
  bool resetDefault() { return setEnabled(false); }
  bool saveCurrentAsDefault() { return setEnabled(masked_->get()); }

  std::optional<int> getAutoHideMinutes() const;
  bool setAutoHideMinutes(std::optional<int> minutes);
  bool getHideAmountsInNotifications() const;
  bool setHideAmountsInNotifications(bool hide);
  bool getScreenshotProtectionEnabled() const;

 private:
  Preferences& prefs_;
  state::LivePtr<bool> enabled_;
  state::LivePtr<bool> masked_;
  state::LivePtr<bool> amountsMasked_;
};

// Blocking screen capture: nothing on this platform does it, so this does nothing.
namespace ScreenshotProtection {
void setEnabled(bool enabled);
}

}  // namespace zentrova
