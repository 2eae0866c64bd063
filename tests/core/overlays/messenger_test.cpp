/*
 * Tests for the Messenger snack-bar overlay and for runInBackground, which reports through a
 * MessengerKey. The fixture shows a main window, creates a Messenger as its child and attaches it
 * to a key. Tests queue snack bars and poll with waitUntil while timers run, checking order,
 * timing, placement, action buttons and clearing. Background writes are deferred to a later
 * event-loop turn. Their failures appear as a snack bar made of a prefix and the error text, and
 * the optional callbacks run afterwards.
 */
#include "core/overlays/messenger.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <stdexcept>

#include "core/kit/kit_buttons.h"
#include "core/overlays/csv_open_hint.h"
#include "core/text/csv_writer.h"
#include "platform/docstore/error.h"
#include "test_support.h"

using zentrova::testing::need;

using namespace zentrova;
using zentrova::testing::drainEvents;
using zentrova::testing::waitUntil;

namespace {

class MessengerTest : public ::testing::Test {
 protected:
  // The window is shown and sized before the Messenger exists, so its first placement has real
  // dimensions. Attaching the key lets showCsvOpenHint and runInBackground reach this messenger.
  MessengerTest() {
    window.resize(900, 600);
    window.show();
    messenger = new Messenger(&window);
    key.attach(messenger);
  }

  // Reads the label the messenger paints, so tests check the visible text as well as currentText.
  QString shownLabel() const { return need<QLabel>(messenger)->text(); }

  QMainWindow window;
  // Owned by window as its Qt parent and deleted with it. key is declared last, so it is destroyed
  // first.
  Messenger* messenger;
  MessengerKey key;
};

TEST_F(MessengerTest, SnackBarsShowOneAtATimeInOrderAndDefaultToFourSeconds) {
  EXPECT_EQ(SnackBar{"x"}.durationMs, 4000);
  // Short 80 ms durations keep the run quick. The first bar shows at once and the other two wait,
  // so queuedCount starts at 2 and then drops to 1.
  messenger->showSnackBar(SnackBar{"birinci", 80});
  messenger->showSnackBar(SnackBar{"ikinci", 80});
  messenger->showSnackBar(SnackBar{"üçüncü", 80});
  EXPECT_EQ(messenger->currentText(), "birinci");
  EXPECT_EQ(shownLabel(), "birinci");
  EXPECT_EQ(messenger->queuedCount(), 2);
  EXPECT_TRUE(messenger->isVisible());

  ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == "ikinci"; }));
  EXPECT_EQ(messenger->queuedCount(), 1);
  ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == "üçüncü"; }));
  // Once the third bar expires the queue is empty and the overlay hides itself.
  ASSERT_TRUE(waitUntil([&] { return !messenger->isShowingSnackBar(); }));
  EXPECT_FALSE(messenger->isVisible());
}

TEST_F(MessengerTest, FloatsCentredAtTheBottomAndFollowsTheWindow) {
  messenger->showSnackBar("Kaydedilemedi: disk dolu");
  const QRect bar = messenger->geometry();
  // Centre within 1 px of half the window width, bottom within the last 40 px, and at least 344 px
  // wide.
  EXPECT_NEAR(bar.center().x(), window.width() / 2, 1);
  EXPECT_GT(bar.bottom(), window.height() - 40);
  EXPECT_LE(bar.bottom(), window.height());
  EXPECT_GE(bar.width(), 344);
  window.resize(500, 400);
  // Lets the resize events reach the messenger so it can re-place itself inside the 500x400
  // window.
  drainEvents();
  EXPECT_LE(messenger->geometry().right(), 500);
  EXPECT_GT(messenger->geometry().bottom(), 400 - 40);
}

TEST_F(MessengerTest, HidingAndClearingMoveOnOrStop) {
  int pressed = 0;
  // A 10 s duration means only the click can advance the queue. The click runs the callback once.
  messenger->showSnackBar(SnackBar{"silindi", 10000, "Geri Al", [&] { ++pressed; }});
  messenger->showSnackBar(SnackBar{"sonraki", 10000});
  auto* action = need<QPushButton>(messenger);
  ASSERT_TRUE(action->isVisible());
  action->click();
  EXPECT_EQ(pressed, 1);
  ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == "sonraki"; }));
  EXPECT_FALSE(action->isVisible()) << "no action on this one";

  messenger->showSnackBar("bekleyen");
  // Clearing drops both the bar on screen and the one still waiting.
  messenger->clearSnackBars();
  EXPECT_FALSE(messenger->isShowingSnackBar());
  EXPECT_EQ(messenger->queuedCount(), 0);
}

// The spreadsheet hint stays until "Kapat" (no time runs it out), gives way to a newer message,
// and the "i" beside an export shows it again, once however often it is pressed.
TEST_F(MessengerTest, AHintThatStaysUntilClosedAndIsShownAgainOnAsking) {
  showCsvOpenHint(key);
  EXPECT_EQ(messenger->currentText(), kCsvOpenHint);
  auto* action = need<QPushButton>(messenger);
  ASSERT_TRUE(action->isVisible());
  EXPECT_EQ(action->text(), "Kapat");
  // Waiting past a default bar's 4 s plus 1.5 s and still seeing the hint shows it has no timeout.
  EXPECT_FALSE(waitUntil([&] { return !messenger->isShowingSnackBar(); }, SnackBar::kDefaultDurationMs + 1500));
  action->click();
  ASSERT_TRUE(waitUntil([&] { return !messenger->isShowingSnackBar(); }));

  KitIconButton* again = makeCsvOpenHintButton(key, &window);
  EXPECT_EQ(again->toolTip(), "CSV dosyası nasıl açılır?");
  again->click();
  again->click();
  EXPECT_EQ(messenger->currentText(), kCsvOpenHint);
  // Two presses while the hint is already up must not queue a second copy.
  EXPECT_EQ(messenger->queuedCount(), 0) << "shown once";
  messenger->showSnackBar(SnackBar{"Dosya kaydedilemedi", 80});
  ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == "Dosya kaydedilemedi"; }));
}

TEST_F(MessengerTest, BackgroundWritesRunOnTheNextTurnAndReportOnlyFailures) {
  bool ran = false;
  runInBackground(
      key, [&] { ran = true; }, "Kaydedilemedi");
  // The write is posted, not run inside runInBackground.
  EXPECT_FALSE(ran) << "never inside the call";
  ASSERT_TRUE(waitUntil([&] { return ran; }));
  drainEvents();
  EXPECT_FALSE(messenger->isShowingSnackBar());

  struct Case {
    std::function<void()> write;
    QString expected;
  };
  // Each failure becomes prefix, ": ", then the message. A DatabaseException gives its second
  // argument, and a non-standard throw gives the fallback text.
  const Case cases[] = {
      {[] { throw std::runtime_error("Stok yetersiz"); }, "Satış kaydedilemedi: Stok yetersiz"},
      {[] { throw docstore::DatabaseException("not-found", "Satış bulunamadı"); },
       "Satış kaydedilemedi: Satış bulunamadı"},
      {[] { throw 42; }, "Satış kaydedilemedi: Bilinmeyen hata"},
  };
  for (const Case& c : cases) {
    // Clears the previous case's failure so the wait below sees only this case's bar.
    messenger->clearSnackBars();
    runInBackground(key, c.write, "Satış kaydedilemedi");
    ASSERT_TRUE(waitUntil([&] { return messenger->isShowingSnackBar(); }));
    EXPECT_EQ(messenger->currentText(), c.expected);
    EXPECT_EQ(shownLabel(), c.expected);
  }
}

TEST_F(MessengerTest, CallbacksHearTheOutcomeAfterTheWrite) {
  QStringList heard;
  BackgroundCallbacks callbacks;
  callbacks.onSuccess = [&] { heard << "ok"; };
  callbacks.onFailure = [&](const QString& error) {
    heard << "failed: " + error;
    // Checked inside onFailure, which proves the snack bar is posted before the callback runs.
    EXPECT_EQ(messenger->currentText(), "Hareket çöp kutusuna taşınamadı: Hareket bulunamadı")
        << "the snack bar is up before the failure is told";
  };
  runInBackground(key, [] {}, "Hareket çöp kutusuna taşınamadı", callbacks);
  EXPECT_TRUE(heard.isEmpty()) << "never inside the call";
  ASSERT_TRUE(waitUntil([&] { return heard.size() == 1; }));
  EXPECT_EQ(heard, QStringList{"ok"});
  EXPECT_FALSE(messenger->isShowingSnackBar());

  runInBackground(
      key, [] { throw docstore::DatabaseException("not-found", "Hareket bulunamadı"); },
      "Hareket çöp kutusuna taşınamadı", callbacks);
  ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }));
  EXPECT_EQ(heard.last(), "failed: Hareket bulunamadı");

  // A callback that throws stays inside the turn that ran it.
  BackgroundCallbacks throwing;
  throwing.onFailure = [](const QString&) { throw std::runtime_error("geri çağrı"); };
  throwing.onSuccess = [] { throw std::runtime_error("geri çağrı"); };
  runInBackground(key, [] { throw std::runtime_error("x"); }, "Kaydedilemedi", throwing);
  runInBackground(key, [] {}, "Kaydedilemedi", throwing);
  // Passes only if the callbacks' exceptions do not escape this event-loop turn.
  drainEvents();
}

// A key with nothing attached must swallow the failure without a messenger to show it.
TEST(MessengerKeyTest, AFailureWithNoMessengerYetIsDroppedQuietly) {
  MessengerKey key;
  bool ran = false;
  runInBackground(
      key,
      [&] {
        ran = true;
        throw std::runtime_error("erken");
      },
      "Kaydedilemedi");
  ASSERT_TRUE(waitUntil([&] { return ran; }));
  drainEvents();
  EXPECT_EQ(key.currentState(), nullptr);

  // A key whose messenger is gone behaves the same.
  {
    QWidget host;
    auto* messenger = new Messenger(&host);
    MessengerKey copy = key;
    copy.attach(messenger);
    // The copy and the original share one handle, so attaching through either is seen by both.
    EXPECT_EQ(key.currentState(), messenger) << "copies share the handle";
  }
  // Destroying host deleted the messenger, and the shared handle now reads null.
  EXPECT_EQ(key.currentState(), nullptr);
  runInBackground(
      key, [] { throw std::runtime_error("geç"); }, "Kaydedilemedi");
  drainEvents();
}

}  // namespace
