/*
 * Tests for the barcode scanner settings and the two scan sounds. BarcodeSettings is turned to and
 * from JSON. BarcodeSettingsController and ScanSoundController keep their values in a Preferences
 * file, and a second controller on the same file reads them back. NotFoundSoundController plays
 * its beeps through a SoundPlayerFactory; RecordingPlayer stands in for real audio and writes each
 * request into a shared BeepLog, so the tests can count beeps and measure the pause between them.
 * The last test builds the real providers to check that they run without an audio device.
 */
#include "core/services/barcode_settings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include "core/application/device_settings_providers.h"
#include "core/services/scan_sound.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

using testing::TempDir;
using testing::waitUntil;

// Stands in for the audio device: counts the beeps asked for.
struct BeepLog {
  // Counts replay() calls; with prepareSucceeds false the tests expect none.
  int replays = 0;
  // Counts playOnce() calls, the single beep a not-found controller plays when prepare() fails.
  int onceFromScratch = 0;
  // What prepare() answers, so a test can force the unprepared path.
  bool prepareSucceeds = true;
  QList<qint64> at;  // ms since start of each replay
  QElapsedTimer clock;
};

class RecordingPlayer final : public SoundPlayer {
 public:
  explicit RecordingPlayer(BeepLog& log) : log_(log) {}
  bool prepare(const QUrl& source) override {
    // Every player in these tests must be asked to load only the bundled beep resource.
    EXPECT_EQ(source, QUrl("qrc:/sounds/beep.wav"));
    return log_.prepareSucceeds;
  }
  void replay() override {
    ++log_.replays;
    log_.at << log_.clock.elapsed();
  }
  void playOnce(const QUrl&) override { ++log_.onceFromScratch; }

 private:
  BeepLog& log_;
};

SoundPlayerFactory recording(BeepLog& log) {
  // Starting the clock here makes each time in `at` relative to the factory's creation.
  log.clock.start();
  // The factory captures the log by reference, so the BeepLog must outlive every controller built
  // from it.
  return [&log] { return std::make_unique<RecordingPlayer>(log); };
}

TEST(BarcodeSettingsTest, JsonRoundTripInTheStoredOrder) {
  // The expected text fixes both the defaults and the key order, so any reordering in toJson fails
  // this test.
  EXPECT_EQ(BarcodeSettings{}.toJson(),
            R"({"vibrateOnScan":true,"soundOnNotFound":true,"autoAddToCart":true,"duplicateBehavior":"incrementQuantity",)"
            R"("fastScanMode":false,"notFoundAction":"showLookupSheet","cameraFacing":"back","flashMode":"off"})");
  BarcodeSettings changed;
  changed.vibrateOnScan = false;
  changed.duplicateBehavior = DuplicateBarcodeBehavior::warnOnly;
  changed.fastScanMode = true;
  changed.notFoundAction = BarcodeNotFoundAction::openCreateProductDirectly;
  changed.cameraFacing = CameraFacing::front;
  changed.flashMode = BarcodeFlashMode::on;
  // Six fields changed from their defaults must all survive the round trip.
  EXPECT_EQ(BarcodeSettings::fromJson(changed.toJson()), changed);
}

TEST(BarcodeSettingsTest, StoredFormsReadWithFallbacksOrNotAtAll) {
  BarcodeSettings warnOnly;
  warnOnly.duplicateBehavior = DuplicateBarcodeBehavior::warnOnly;
  const struct {
    const char* json;
    BarcodeSettings expected;
  } readable[] = {
      {R"({"duplicateBehavior":"warnOnly"})", warnOnly},
      {R"({"flashMode":"ON","cameraFacing":"FRONT","duplicateBehavior":5,"notFoundAction":null})", BarcodeSettings{}},
      {R"({"vibrateOnScan":null,"extra":1})", BarcodeSettings{}},
      {"{}", BarcodeSettings{}},
  };
  // Enum values in the wrong case, of the wrong type or null fall back to their default, and
  // unknown keys are ignored; a flag of the wrong type, a non-object, or text that is not JSON
  // throws instead (next loop).
  for (const auto& c : readable) EXPECT_EQ(BarcodeSettings::fromJson(c.json), c.expected) << c.json;
  for (const char* unreadable : {R"({"vibrateOnScan":"true"})", R"({"fastScanMode":1})", "[]", "not json", ""})
    EXPECT_THROW(BarcodeSettings::fromJson(unreadable), std::invalid_argument) << unreadable;
}

TEST(BarcodeSettingsTest, ControllerLoadsUpdatesAndResets) {
  TempDir dir;
  Preferences prefs(dir.file("preferences.ini"));
  {
    BarcodeSettingsController controller(prefs);
    EXPECT_EQ(controller.state()->get(), BarcodeSettings{});
    // update() takes the current settings and stores what the function returns; the controller is
    // then destroyed, so the next one must read the value from the file.
    controller.update([](BarcodeSettings s) {
      s.flashMode = BarcodeFlashMode::on;
      return s;
    });
  }
  BarcodeSettingsController reloaded(prefs);
  EXPECT_EQ(reloaded.state()->get().flashMode, BarcodeFlashMode::on);
  reloaded.resetToDefaults();
  // Reset removes the stored key rather than writing default values.
  EXPECT_FALSE(prefs.contains(BarcodeSettingsController::kPreferenceKey));
  EXPECT_EQ(BarcodeSettingsController(prefs).state()->get(), BarcodeSettings{});

  // One flag of the wrong type makes the whole record unreadable, so even the valid flashMode is
  // not applied.
  ASSERT_TRUE(prefs.setString(BarcodeSettingsController::kPreferenceKey, R"({"vibrateOnScan":"yes","flashMode":"on"})"));
  EXPECT_EQ(BarcodeSettingsController(prefs).state()->get(), BarcodeSettings{}) << "an unreadable record is ignored whole";
}

TEST(ScanSoundTest, TheSwitchIsStoredAndSwitchingOnBeepsOnce) {
  TempDir dir;
  Preferences prefs(dir.file("preferences.ini"));
  BeepLog log;
  ScanSoundController sound(prefs, recording(log));
  EXPECT_FALSE(sound.state()->get()) << "off when never stored";
  sound.playIfEnabled();
  EXPECT_EQ(log.replays, 0);
  // Switching on plays one beep straight away, counted as a replay.
  sound.setEnabled(true);
  EXPECT_EQ(log.replays, 1);
  sound.playIfEnabled();
  EXPECT_EQ(log.replays, 2);
  sound.setEnabled(false);
  sound.playIfEnabled();
  EXPECT_EQ(log.replays, 2);
  sound.setEnabled(true);
  // A fresh controller on the same file reads the last stored switch, true here.
  EXPECT_TRUE(ScanSoundController(prefs, recording(log)).state()->get());
}

// Runs the loop until a timer of `ms` started now has fired: Qt fires timers in the order they
// fall due, so every timer of at most `ms` started before it (a second beep) has fired too,
// however late a loaded machine runs them.
void passTimersStartedBefore(int ms) {
  QObject context;
  bool fired = false;
  QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&] { fired = true; });
  ASSERT_TRUE(waitUntil([&] { return fired; }));
  // Then handles anything the fired timers posted, such as work queued by a second beep.
  testing::drainEvents();
}

TEST(ScanSoundTest, NotFoundBeepsTwiceOrOnceWithoutAPreparedPlayer) {
  BeepLog log;
  NotFoundSoundController twice(recording(log));
  twice.play();
  EXPECT_EQ(log.replays, 1) << "returns before the second beep";
  ASSERT_TRUE(waitUntil([&] { return log.replays == 2; }));
  // The 5 ms slack allows for millisecond granularity of the clock and the timer when comparing
  // the gap with kPauseMs.
  EXPECT_GE(log.at[1] - log.at[0], NotFoundSoundController::kPauseMs - 5);

  BeepLog unprepared;
  unprepared.prepareSucceeds = false;
  NotFoundSoundController once(recording(unprepared));
  once.play();
  // Waiting out the pause shows that no delayed replay follows the single playOnce.
  passTimersStartedBefore(NotFoundSoundController::kPauseMs);
  EXPECT_EQ(unprepared.replays, 0);
  EXPECT_EQ(unprepared.onceFromScratch, 1);

  // A controller destroyed during the pause plays no second beep.
  BeepLog cut;
  {
    NotFoundSoundController gone(recording(cut));
    gone.play();
  }
  // With the controller gone before its pause ends, only the first, immediate beep is logged.
  passTimersStartedBefore(NotFoundSoundController::kPauseMs);
  EXPECT_EQ(cut.replays, 1);
}

TEST(ScanSoundTest, RealPlayersStaySilentWithoutAnAudioDevice) {
  QFile beep(":/sounds/beep.wav");
  scanBeepSource();
  ASSERT_TRUE(beep.open(QIODevice::ReadOnly));
  // A WAV resource begins with the four bytes RIFF, so this checks that the bundled sound is a
  // wave file.
  EXPECT_TRUE(beep.read(4) == "RIFF");
  TempDir dir;
  Preferences prefs(dir.file("preferences.ini"));
  DeviceSettingsProviders device(prefs);
  device.scanSoundProvider().setEnabled(true);
  device.scanSoundProvider().playIfEnabled();
  device.notFoundSoundProvider().play();
  passTimersStartedBefore(NotFoundSoundController::kPauseMs);
  // Each call must hand out the same provider object.
  EXPECT_EQ(&device.barcodeSettingsProvider(), &device.barcodeSettingsProvider());
}

}  // namespace
}  // namespace zentrova
