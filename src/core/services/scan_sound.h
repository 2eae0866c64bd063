#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>

#include "platform/prefs/preferences.h"
#include "platform/sound/sound_player.h"
#include "platform/state/live.h"

namespace zentrova {

// The beep of every scan, "qrc:/sounds/beep.wav".
QUrl scanBeepSource();

// The scan beep, switched per device (`scan_sound_enabled`, off when missing).
class ScanSoundController {
 public:
  static inline const QString kPreferenceKey = QStringLiteral("scan_sound_enabled");

  ScanSoundController(Preferences& preferences, const SoundPlayerFactory& players = EffectSoundPlayer::factory());

  state::LivePtr<bool> state() const { return state_; }

  // One beep when switched on; nothing otherwise. Never waits for the sound.
  void playIfEnabled();
  // Stores the switch; switching on plays one beep as confirmation. Throws std::runtime_error
  // when the preference cannot be written (the state has already changed then).
  void setEnabled(bool enabled);

 private:
  void play();

  Preferences& preferences_;
  state::LivePtr<bool> state_;
  std::unique_ptr<SoundPlayer> player_;
  bool ready_ = false;
};

// The double beep of a code that matches no product (the scanners check soundOnNotFound).
class NotFoundSoundController {
 public:
  static constexpr int kPauseMs = 180;

  explicit NotFoundSoundController(const SoundPlayerFactory& players = EffectSoundPlayer::factory());
  ~NotFoundSoundController();

  // Two beeps 180 ms apart, or the sound once when the player is not ready; returns at once.
  void play();

 private:
  std::unique_ptr<SoundPlayer> player_;
  bool ready_ = false;
  std::unique_ptr<QObject> guard_;
};

}  // namespace zentrova
