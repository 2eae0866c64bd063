#pragma once

#include <QUrl>
#include <functional>
#include <memory>

class QSoundEffect;

namespace zentrova {

// A short sound kept loaded for low-latency replays. No failure of the audio device, the file
// or the player ever reaches the caller: a machine without sound simply stays silent.
class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;
  // Loads `source` (played once per call, stopping at its end, kept loaded); whether the
  // player could be prepared.
  virtual bool prepare(const QUrl& source) = 0;
  // Plays the prepared sound from its start, cutting one that still plays.
  virtual void replay() = 0;
  // Plays `source` once without preparing it first: the path for a player that is not ready.
  virtual void playOnce(const QUrl& source) = 0;
};

using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

// QSoundEffect: uncompressed WAV from a file or the resources.
class EffectSoundPlayer final : public SoundPlayer {
 public:
  EffectSoundPlayer();
  ~EffectSoundPlayer() override;

  bool prepare(const QUrl& source) override;
  void replay() override;
  void playOnce(const QUrl& source) override;

  static SoundPlayerFactory factory();

 private:
  std::unique_ptr<QSoundEffect> effect_;
  std::unique_ptr<QSoundEffect> once_;
};

}  // namespace zentrova
