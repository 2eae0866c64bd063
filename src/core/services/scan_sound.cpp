/*
 * Plays the scan beep from a bundled resource through players made by the given factory. Each
 * controller makes and prepares its player once, at construction. A prepared player is replayed;
 * otherwise the source is passed to playOnce on each play. Every player call swallows exceptions,
 * and only ScanSoundController::setEnabled throws, when the choice could not be stored.
 * NotFoundSoundController plays two beeps kPauseMs apart.
 */
#include "core/services/scan_sound.h"

#include <QTimer>

#include "core/services/app_resources.h"

namespace zentrova {

QUrl scanBeepSource() {
  ensureAppResources();
  return QUrl(QStringLiteral("qrc:/sounds/beep.wav"));
}

namespace {
// A player and whether it could be prepared; no failure leaves here.
std::unique_ptr<SoundPlayer> preparedPlayer(const SoundPlayerFactory& players, bool& ready) {
  // Set false first, so a missing factory, a missing player or a throw leaves it false.
  ready = false;
  try {
    std::unique_ptr<SoundPlayer> player = players ? players() : nullptr;
    if (player) ready = player->prepare(scanBeepSource());
    return player;
  } catch (...) {
    // A throw from the factory or from prepare gives no player, and that controller then never
    // plays.
    return nullptr;
  }
}
}  // namespace

ScanSoundController::ScanSoundController(Preferences& preferences, const SoundPlayerFactory& players)
    : preferences_(preferences), state_(state::Live<bool>::create(false)) {
  // The saved choice is read before the player is made; unset means off.
  state_->set(preferences_.getBool(kPreferenceKey, false));
  player_ = preparedPlayer(players, ready_);
}

void ScanSoundController::play() {
  if (!player_) return;
  try {
    if (ready_)
      player_->replay();
    else
      player_->playOnce(scanBeepSource());
  } catch (...) {
  }
}

void ScanSoundController::playIfEnabled() {
  if (state_->get()) play();
}

void ScanSoundController::setEnabled(bool enabled) {
  state_->set(enabled);
  const bool stored = preferences_.setBool(kPreferenceKey, enabled);
  // Turning the sound on plays a sample even if storing failed. The throw comes only after the
  // switch and the sound have already changed.
  if (enabled) play();
  if (!stored) throw std::runtime_error("Ses ayarı kaydedilemedi");
}

NotFoundSoundController::NotFoundSoundController(const SoundPlayerFactory& players)
    : guard_(std::make_unique<QObject>()) {
  player_ = preparedPlayer(players, ready_);
}

NotFoundSoundController::~NotFoundSoundController() = default;

void NotFoundSoundController::play() {
  if (!player_) return;
  try {
    // An unprepared player gives a single beep through playOnce, with no second beep.
    if (!ready_) {
      player_->playOnce(scanBeepSource());
      return;
    }
    player_->replay();
    SoundPlayer* player = player_.get();
    // The second beep follows on the event loop; a controller gone by then plays nothing.
    QTimer::singleShot(kPauseMs, guard_.get(), [player] {
      try {
        player->replay();
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

}  // namespace zentrova
