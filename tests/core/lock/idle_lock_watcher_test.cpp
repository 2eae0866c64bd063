/*
 * Tests IdleLockWatcher on top of the owner lock fixture. The fixture's manual clock is advanced
 * and checkTimers is called by hand, so timeouts fire without real waiting. Setting changes reach
 * the watcher through the reload live value: the tests bump it after changing the auth or privacy
 * settings, and the watcher then picks up the new timeouts.
 */
#include "core/lock/idle_lock_watcher.h"

#include <QWheelEvent>

#include "owner_lock_fixture.h"

namespace zentrova::testing {
namespace {

class IdleLockWatcherTest : public OwnerLockFixture {
 protected:
  // A PIN and a five-minute auto-lock are set before the watcher is built, so it starts with both.
  void SetUp() override {
    setPin("2468");
    ASSERT_TRUE(auth.setAutoLockMinutes(5));
    watcher = std::make_unique<IdleLockWatcher>(services, reload, clock);
  }
  // Advances the clock and then runs the watcher's timer check once, so a timeout fires only
  // inside idle().
  void idle(int seconds) {
    clock->advanceSecs(seconds);
    watcher->checkTimers();
  }

  QWidget* target = new QWidget(window.get());
  state::LivePtr<int> reload = state::Live<int>::create(0);
  std::unique_ptr<IdleLockWatcher> watcher;
};

// Sends one event at point (5, 5): a wheel turn of one notch (120), a press of the 5 key, or a
// mouse event whose button is none for moves and left otherwise, with buttons saying what is held.
void send(QWidget* target, QEvent::Type type, Qt::MouseButtons buttons) {
  const QPointF p(5, 5);
  if (type == QEvent::Wheel) {
    QWheelEvent wheel(p, target->mapToGlobal(p), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  } else if (type == QEvent::KeyPress) {
    pressKey(target, Qt::Key_5);
  } else {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, p, target->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
}

// A press, a drag and a wheel turn at 4:59 start the five minutes anew; hovering and keys
// do not.
TEST_F(IdleLockWatcherTest, OnlyPressesDragsAndWheelTurnsCountAsActivity) {
  struct Case {
    const char* what;
    QEvent::Type type;
    Qt::MouseButtons buttons;
    bool resets;
  };
  const Case cases[] = {
      {"press", QEvent::MouseButtonPress, Qt::LeftButton, true},
      {"drag", QEvent::MouseMove, Qt::LeftButton, true},
      {"wheel", QEvent::Wheel, Qt::NoButton, true},
      {"hover", QEvent::MouseMove, Qt::NoButton, false},
      {"key", QEvent::KeyPress, Qt::NoButton, false},
  };
  for (const Case& c : cases) {
    // Each case unlocks first, because the previous case ended locked.
    auth.verifyPassword("2468", false, nullptr, {});
    ASSERT_TRUE(waitUntil([&] { return auth.isOpen(); }));
    // Starts the idle count afresh from the clock's current time.
    watcher->handleActivity();
    // At 299 seconds nothing has fired; the event plus one more second reaches 300, so the session
    // stays open only if the event restarted the count.
    idle(4 * 60 + 59);
    send(target, c.type, c.buttons);
    idle(1);
    EXPECT_EQ(auth.isOpen(), c.resets) << c.what;
    // Five more idle minutes lock in every case, whichever start applied.
    idle(5 * 60);
    EXPECT_FALSE(auth.isOpen()) << c.what << ": five idle minutes lock";
  }
}

TEST_F(IdleLockWatcherTest, AutoHideMasksAndAFiredTimerWaitsForActivity) {
  ASSERT_TRUE(privacy.setAutoHideMinutes(15));
  reload->set(1);
  // The new hide timeout is taken up only after reload changes.
  ASSERT_TRUE(waitUntil([&] { return watcher->autoHideMinutes() == 15; }));
  // The lock fires at 5 minutes; the hide comes at 15, ten minutes later.
  idle(5 * 60);
  EXPECT_FALSE(auth.isOpen());
  EXPECT_FALSE(privacy.isMasked());
  EXPECT_FALSE(watcher->lockTimerRunning()) << "fired, not started again";
  idle(10 * 60);
  EXPECT_TRUE(privacy.isMasked()) << "masked also while the lock screen shows";
  auth.verifyPassword("2468", false, nullptr, {});
  ASSERT_TRUE(waitUntil([&] { return auth.isOpen(); }));
  EXPECT_TRUE(privacy.isMasked()) << "and stays masked after the unlock";
  // A fired timer is not restarted until activity comes, and then both timers run again.
  send(target, QEvent::MouseButtonPress, Qt::LeftButton);
  EXPECT_TRUE(watcher->lockTimerRunning());
  EXPECT_TRUE(watcher->hideTimerRunning());
}

TEST_F(IdleLockWatcherTest, AChangedTimeoutAppliesAtOnce) {
  ASSERT_TRUE(auth.setAutoLockMinutes(15));
  reload->set(reload->get() + 1);
  ASSERT_TRUE(waitUntil([&] { return watcher->autoLockMinutes() == 15; }));
  idle(5 * 60);
  EXPECT_TRUE(auth.isOpen());
  idle(10 * 60);
  EXPECT_FALSE(auth.isOpen());

  ASSERT_TRUE(auth.setAutoLockMinutes(std::nullopt));
  reload->set(reload->get() + 1);
  ASSERT_TRUE(waitUntil([&] { return !watcher->autoLockMinutes(); }));
  EXPECT_FALSE(watcher->lockTimerRunning());
}

TEST_F(IdleLockWatcherTest, AStaffSessionIsNeverLockedOrMasked) {
  ASSERT_TRUE(privacy.setAutoHideMinutes(5));
  // The settings are reloaded directly here rather than through reload.
  watcher->reloadSettings();
  signInStaff();
  idle(60 * 60);
  EXPECT_TRUE(auth.isOpen());
  EXPECT_FALSE(privacy.isMasked());
}

TEST_F(IdleLockWatcherTest, WithoutAPinTheTimerFiresButNothingLocks) {
  // Without a password the lock timer still fires at five minutes, yet auth stays open.
  ASSERT_TRUE(auth.removePassword());
  idle(5 * 60);
  EXPECT_TRUE(auth.isOpen());
}

}  // namespace
}  // namespace zentrova::testing
