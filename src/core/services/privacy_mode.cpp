/*
 * Stores the device privacy options in preferences and turns amounts and texts into their masked
 * forms. The controller holds two live flags: enabled_ mirrors the saved default, and masked_ is
 * the switch screens react to. amountsMasked_ is the same object as masked_. The free functions
 * take either a plain bool or a live flag, and a null live pointer counts as unmasked.
 */
#include "core/services/privacy_mode.h"

#include <QRegularExpression>

#include "core/text/formatters.h"

namespace zentrova {

QString maskedCurrency(bool masked, double amount) { return masked ? kMaskedAmount : Formatters::currency(amount); }

QString maskedCurrency(const state::LivePtr<bool>& amountsMasked, double amount) {
  // A null live pointer counts as not masked, so the real amount shows.
  return maskedCurrency(amountsMasked && amountsMasked->get(), amount);
}

QString maskedText(bool masked, const QString& text) { return masked ? kMaskedText : text; }

QString maskedText(const state::LivePtr<bool>& amountsMasked, const QString& text) {
  return maskedText(amountsMasked && amountsMasked->get(), text);
}

QString maskNotificationBody(const QString& body, bool hideAmounts) {
  if (!hideAmounts) return body;
  // The number and its unit are replaced together: "Toplam 150 TL ödendi" becomes "Toplam ••••
  // ödendi". Dots and commas inside the digits are part of the match.
  static const QRegularExpression amount(QStringLiteral(R"((₺\s?[\d.,]+|[\d.,]+\s?(TL|₺)))"),
                                         QRegularExpression::CaseInsensitiveOption);
  QString out = body;
  out.replace(amount, kMaskedNotificationAmount);
  return out;
}

bool shouldHideAmountsInNotifications(const Preferences& preferences) {
  return preferences.getBool(privacy_keys::hideAmountsInNotifications, true);
}

PrivacyModeController::PrivacyModeController(Preferences& preferences)
    : prefs_(preferences),
      enabled_(state::Live<bool>::create(false)),
      masked_(state::Live<bool>::create(false)) {
  // One flag: what the screens watch is the switch itself, so it never lags behind it.
  amountsMasked_ = masked_;
  // Amounts start masked exactly when the saved default says so.
  const bool saved = prefs_.getBool(privacy_keys::enabled, false);
  // The switch starts equal to the saved default.
  enabled_->set(saved);
  masked_->set(saved);
}

bool PrivacyModeController::setEnabled(bool enabled) {
  enabled_->set(enabled);
  // The live switch is set even when storing fails, so screens follow the request either way.
  const bool stored = prefs_.setBool(privacy_keys::enabled, enabled);
  masked_->set(enabled);
  return stored;
}

std::optional<int> PrivacyModeController::getAutoHideMinutes() const {
  const std::int64_t value = prefs_.getInt(privacy_keys::autoHideMinutes, 0);
  // Unset (0), zero, negative and anything above 1,000,000 read as off.
  if (value < 1 || value > 1'000'000) return std::nullopt;
  return static_cast<int>(value);
}

bool PrivacyModeController::setAutoHideMinutes(std::optional<int> minutes) {
  if (!minutes || *minutes < 1) return prefs_.remove(privacy_keys::autoHideMinutes);
  return prefs_.setInt(privacy_keys::autoHideMinutes, *minutes);
}

bool PrivacyModeController::getHideAmountsInNotifications() const { return shouldHideAmountsInNotifications(prefs_); }

bool PrivacyModeController::setHideAmountsInNotifications(bool hide) {
  return prefs_.setBool(privacy_keys::hideAmountsInNotifications, hide);
}

bool PrivacyModeController::getScreenshotProtectionEnabled() const {
  return prefs_.getBool(privacy_keys::screenshotProtection, false);
}

namespace ScreenshotProtection {
void setEnabled(bool) {}
}  // namespace ScreenshotProtection

}  // namespace zentrova
