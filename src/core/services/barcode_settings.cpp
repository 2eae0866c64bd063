/*
 * Converts barcode settings to and from their stored JSON text, and keeps the live state and the
 * stored preference in step. toJson writes enumerations through storageName, and fromJson reads
 * them back by comparing against each enumerator's storageName, so the two must agree. The
 * controller loads the stored record once, when it is constructed. update and resetToDefaults set
 * the live state first and then write or remove the preference, throwing when that fails.
 */
#include "core/services/barcode_settings.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zentrova {

QString storageName(DuplicateBarcodeBehavior value) {
  switch (value) {
    case DuplicateBarcodeBehavior::incrementQuantity: return QStringLiteral("incrementQuantity");
    case DuplicateBarcodeBehavior::addNewLine: return QStringLiteral("addNewLine");
    case DuplicateBarcodeBehavior::warnOnly: return QStringLiteral("warnOnly");
  }
  // A value outside the listed enumerators falls back to the default's name.
  return QStringLiteral("incrementQuantity");
}

QString storageName(BarcodeNotFoundAction value) {
  switch (value) {
    case BarcodeNotFoundAction::showLookupSheet: return QStringLiteral("showLookupSheet");
    case BarcodeNotFoundAction::openCreateProductDirectly: return QStringLiteral("openCreateProductDirectly");
  }
  return QStringLiteral("showLookupSheet");
}

QByteArray BarcodeSettings::toJson() const {
  // Written by hand: QJsonObject would sort the members.
  const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
  // The placeholders %1 to %8 are filled in order, so with the defaults the text begins
  // {"vibrateOnScan":true,"soundOnNotFound":true and ends "flashMode":"off"}.
  return QStringLiteral(
             "{\"vibrateOnScan\":%1,\"soundOnNotFound\":%2,\"autoAddToCart\":%3,\"duplicateBehavior\":\"%4\","
             "\"fastScanMode\":%5,\"notFoundAction\":\"%6\",\"cameraFacing\":\"%7\",\"flashMode\":\"%8\"}")
      .arg(flag(vibrateOnScan), flag(soundOnNotFound), flag(autoAddToCart), storageName(duplicateBehavior),
           flag(fastScanMode), storageName(notFoundAction),
           cameraFacing == CameraFacing::front ? QStringLiteral("front") : QStringLiteral("back"),
           flashMode == BarcodeFlashMode::on ? QStringLiteral("on") : QStringLiteral("off"))
      .toUtf8();
}

BarcodeSettings BarcodeSettings::fromJson(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject())
    throw std::invalid_argument("barcode settings are not a JSON object");
  const QJsonObject o = doc.object();
  const auto flag = [&](const char* name, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(name));
    // A missing or null member gives the fallback, so a record that lacks a member still reads.
    if (v.isUndefined() || v.isNull()) return fallback;
    if (!v.isBool()) throw std::invalid_argument(std::string("barcode setting is not a boolean: ") + name);
    return v.toBool();
  };
  // A missing or non-string member gives an empty text, which matches no enumerator, so the
  // default stays.
  const auto name = [&](const char* member) {
    const QJsonValue v = o.value(QLatin1String(member));
    return v.isString() ? v.toString() : QString();
  };
  BarcodeSettings s;
  s.vibrateOnScan = flag("vibrateOnScan", true);
  s.soundOnNotFound = flag("soundOnNotFound", true);
  s.autoAddToCart = flag("autoAddToCart", true);
  s.fastScanMode = flag("fastScanMode", false);
  // The default stays unless the text equals one enumerator's storage name exactly: "warnOnly"
  // selects warnOnly, but "WarnOnly" keeps incrementQuantity.
  for (auto v : {DuplicateBarcodeBehavior::incrementQuantity, DuplicateBarcodeBehavior::addNewLine,
                 DuplicateBarcodeBehavior::warnOnly})
    if (name("duplicateBehavior") == storageName(v)) s.duplicateBehavior = v;
  for (auto v : {BarcodeNotFoundAction::showLookupSheet, BarcodeNotFoundAction::openCreateProductDirectly})
    if (name("notFoundAction") == storageName(v)) s.notFoundAction = v;
  // Any text but exactly "front" gives back, and any text but exactly "on" gives off.
  s.cameraFacing = name("cameraFacing") == QLatin1String("front") ? CameraFacing::front : CameraFacing::back;
  s.flashMode = name("flashMode") == QLatin1String("on") ? BarcodeFlashMode::on : BarcodeFlashMode::off;
  return s;
}

BarcodeSettingsController::BarcodeSettingsController(Preferences& preferences)
    : preferences_(preferences), state_(state::Live<BarcodeSettings>::create()) {
  // Read at creation (the preferences are a local file); anything unreadable keeps the defaults.
  if (!preferences_.contains(kPreferenceKey)) return;
  // A parse failure is swallowed, and state_ keeps what create() gave it.
  try {
    state_->set(BarcodeSettings::fromJson(preferences_.getString(kPreferenceKey).toUtf8()));
  } catch (const std::exception&) {
  }
}

void BarcodeSettingsController::update(const std::function<BarcodeSettings(const BarcodeSettings&)>& change) {
  const BarcodeSettings next = change(state_->get());
  state_->set(next);
  if (!preferences_.setString(kPreferenceKey, QString::fromUtf8(next.toJson())))
    throw std::runtime_error("Barkod ayarları kaydedilemedi");
}

void BarcodeSettingsController::resetToDefaults() {
  state_->set(BarcodeSettings{});
  // With the key removed, a later construction finds no record and keeps the defaults.
  if (!preferences_.remove(kPreferenceKey)) throw std::runtime_error("Barkod ayarları kaydedilemedi");
}

}  // namespace zentrova
