/*
 * Keeps one QSoundEffect loaded for replays and a separate one for one-off plays, and swallows
 * every exception so audio trouble never reaches the caller.
 */
#include "platform/sound/sound_player.h"

#include <QSoundEffect>

namespace zentrova {

EffectSoundPlayer::EffectSoundPlayer() = default;
EffectSoundPlayer::~EffectSoundPlayer() = default;

bool EffectSoundPlayer::prepare(const QUrl& source) {
  try {
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setLoopCount(1);
    effect_->setSource(source);
    // Loading finishes on the event loop; only a source that already failed is not ready.
    return effect_->status() != QSoundEffect::Error;
  } catch (...) {
    effect_.reset();
    return false;
  }
}

void EffectSoundPlayer::replay() {
  if (!effect_) return;
  try {
    // A prepared effect whose source failed is tried again as a fresh one-off player.
    if (effect_->status() == QSoundEffect::Error) return playOnce(effect_->source());
    // Stopping first makes a sound that is still playing restart from its beginning.
    effect_->stop();
    effect_->play();
  } catch (...) {
  }
}

void EffectSoundPlayer::playOnce(const QUrl& source) {
  try {
    // Each call replaces the previous one-off effect.
    once_ = std::make_unique<QSoundEffect>();
    once_->setSource(source);
    once_->play();
  } catch (...) {
    once_.reset();
  }
}

SoundPlayerFactory EffectSoundPlayer::factory() {
  return [] { return std::make_unique<EffectSoundPlayer>(); };
}

}  // namespace zentrova
