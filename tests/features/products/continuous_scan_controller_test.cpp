/*
 * Tests ContinuousScanController through a Scanner harness. The harness records each cue as a
 * string, looks codes up in a small map and steps time with a manual clock. A lookup either
 * answers inside the call or is parked in `waiting`, so a test decides when and in what order
 * answers land; the code "boom" throws. Scanner::scan pairs each accepted detection with endPause,
 * modelling a scan after the pause. Tests cover the same-code window, dropping while busy,
 * duplicate handling, pending confirmation, cue choice, stale and orphaned answers, typed-code
 * cleanup, line editing and camera error text.
 */
#include <gtest/gtest.h>

#include <map>

#include "features/products/application/continuous_scan_controller.h"

namespace zentrova {
namespace {

Product product(const QString& id, const QString& name, double price) {
  Product p;
  p.id = id;
  p.name = name;
  p.price = price;
  return p;
}

// A controller over a small catalogue, recording every cue in order.
struct Scanner {
  explicit Scanner(BarcodeSettings s = {}) : settings(s) {}

  // Each call replaces the controller. It must be called before scan, since scan dereferences
  // controller.
  ContinuousScanController& make() {
    ScanCues cues;
    cues.scanBeep = [this] { cuesHeard.push_back("beep"); };
    cues.notFoundSound = [this] { cuesHeard.push_back("notFound"); };
    // Any impact other than heavy is recorded as "medium".
    cues.haptic = [this](camera::HapticImpact i) {
      cuesHeard.push_back(i == camera::HapticImpact::heavy ? "heavy" : "medium");
    };
    controller = std::make_unique<ContinuousScanController>(
        settings, clock,
        [this](const QString& code, QObject*, std::function<void(const ScanLookupAnswer&)> answer) {
          // The code is counted and recorded before the throw, so a failing lookup still shows up
          // in lookups and lookedUp.
          ++lookups;
          lookedUp.push_back(code);
          if (code == QLatin1String("boom")) throw std::runtime_error("store down");
          const auto it = catalogue.find(code);
          const ScanLookupAnswer found{it == catalogue.end() ? std::nullopt : std::optional<Product>(it->second)};
          if (deferAnswers)
            waiting.push_back([answer, found] { answer(found); });
          else
            answer(found);
        },
        cues);
    controller->setOnSettled([this] { ++settled; });
    return *controller;
  }

  // A detection after the pause of the last one.
  bool scan(const QString& code) {
    const bool handled = controller->onDetect({code});
    // The pause is ended only for an accepted detection. A dropped one leaves the controller as it
    // was.
    if (handled) controller->endPause();
    return handled;
  }

  BarcodeSettings settings;
  ManualClock clock;
  std::map<QString, Product> catalogue{{"111", product("p1", "Çay", 12.5)}, {"222", product("p2", "Şeker", 30)}};
  std::unique_ptr<ContinuousScanController> controller;
  std::vector<std::string> cuesHeard;
  std::vector<QString> lookedUp;
  int lookups = 0;
  bool deferAnswers = false;  // else the lookup answers inside the call
  std::vector<std::function<void()>> waiting;
  int settled = 0;
};

TEST(ContinuousScanController, SameCodeWindowAndBusyDrop) {
  struct Case {
    bool fast;
    int afterMs;
    bool takenAgain;
  };
  // Repeats of a code are ignored for 2000 ms, or 700 ms in fast mode. At exactly the limit the
  // code is taken again, and with default settings it raises the one line to quantity 2.
  for (const Case& c : {Case{false, 1999, false}, Case{false, 2000, true}, Case{true, 699, false}, Case{true, 700, true}}) {
    BarcodeSettings s;
    s.fastScanMode = c.fast;
    Scanner sc(s);
    auto& ctl = sc.make();
    ASSERT_TRUE(sc.scan("111"));
    sc.clock.advanceMs(c.afterMs);
    EXPECT_EQ(sc.scan("111"), c.takenAgain) << c.fast << " " << c.afterMs;
    EXPECT_EQ(ctl.lines()[0].quantity, c.takenAgain ? 2.0 : 1.0);
  }
  // While busy every detection is dropped and nothing moves: the next code is taken after the pause.
  Scanner sc;
  auto& ctl = sc.make();
  // Without endPause the controller stays busy after the answer. Both camera and typed codes are
  // then refused without a lookup, so lookups stays 1.
  ASSERT_TRUE(ctl.onDetect({"111"}));
  EXPECT_TRUE(ctl.isBusy());
  EXPECT_FALSE(ctl.onDetect({"222"}));
  EXPECT_FALSE(ctl.submitTyped("222"));
  EXPECT_EQ(sc.lookups, 1);
  ctl.endPause();
  EXPECT_TRUE(ctl.onDetect({"222"}));
  EXPECT_EQ(ctl.lines().size(), 2u);
  // An ignored repeat does not move the window's start.
  Scanner again;
  again.make();
  // The window runs from the accepted scan at 0 ms. The repeat at 1500 ms is ignored and does not
  // restart it, so the scan at 2000 ms is taken instead of waiting until 3500 ms.
  ASSERT_TRUE(again.scan("111"));
  again.clock.advanceMs(1500);
  EXPECT_FALSE(again.scan("111"));
  again.clock.advanceMs(500);
  EXPECT_TRUE(again.scan("111"));
}

TEST(ContinuousScanController, ThreeScansPerDuplicateBehaviour) {
  struct Case {
    DuplicateBarcodeBehavior behavior;
    std::vector<double> quantities;
    QString lastStatus;
  };
  // Scans are 2000 ms apart, so the window never blocks them. Increment gives one line of 3, a new
  // line each time gives three lines of 1, and warn-only keeps one line of 1 with a status naming
  // the quantity already in the cart.
  for (const Case& c : {Case{DuplicateBarcodeBehavior::incrementQuantity, {3}, "Çay eklendi"},
                        Case{DuplicateBarcodeBehavior::addNewLine, {1, 1, 1}, "Çay eklendi"},
                        Case{DuplicateBarcodeBehavior::warnOnly, {1}, "Çay zaten sepette (1 adet)"}}) {
    BarcodeSettings s;
    s.duplicateBehavior = c.behavior;
    Scanner sc(s);
    auto& ctl = sc.make();
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(sc.scan("111"));
      sc.clock.advanceMs(2000);
    }
    std::vector<double> q;
    for (const auto& l : ctl.lines()) q.push_back(l.quantity);
    EXPECT_EQ(q, c.quantities);
    EXPECT_EQ(ctl.statusText().value_or(""), c.lastStatus);
  }
}

// With auto-add off, a found product is held as pending and a later find replaces it (p2 over p1).
// A not-found scan leaves it in place, and confirmPendingAdd moves it into the lines.
TEST(ContinuousScanController, PendingProductWaitsForTheButton) {
  BarcodeSettings s;
  s.autoAddToCart = false;
  Scanner sc(s);
  auto& ctl = sc.make();
  sc.scan("111");
  sc.scan("222");
  EXPECT_TRUE(ctl.lines().empty());
  ASSERT_TRUE(ctl.pendingProduct());
  EXPECT_EQ(ctl.pendingProduct()->id, "p2");
  EXPECT_EQ(ctl.statusText().value_or(""), "Şeker bulundu — eklemek için tıkla");
  sc.scan("999");  // not found leaves it in place
  EXPECT_TRUE(ctl.pendingProduct());
  ctl.confirmPendingAdd();
  EXPECT_FALSE(ctl.pendingProduct());
  ASSERT_EQ(ctl.lines().size(), 1u);
  EXPECT_EQ(ctl.lines()[0].product.id, "p2");
}

TEST(ContinuousScanController, NotFoundCuesFollowTheSettings) {
  struct Case {
    bool vibrate, sound;
    std::vector<std::string> cues;
  };
  // Every scan beeps first. A not-found scan then adds the heavy haptic if vibration is on and the
  // not-found sound if that is on. With default settings, a found product gives the medium haptic.
  for (const Case& c : {Case{true, true, {"beep", "heavy", "notFound"}}, Case{false, true, {"beep", "notFound"}},
                        Case{true, false, {"beep", "heavy"}}, Case{false, false, {"beep"}}}) {
    BarcodeSettings s;
    s.vibrateOnScan = c.vibrate;
    s.soundOnNotFound = c.sound;
    Scanner sc(s);
    auto& ctl = sc.make();
    sc.scan("404");
    EXPECT_EQ(sc.cuesHeard, c.cues);
    EXPECT_EQ(ctl.statusText().value_or(""), "Ürün bulunamadı: 404");
    EXPECT_TRUE(ctl.lines().empty());
  }
  Scanner found;
  found.make();
  found.scan("111");
  EXPECT_EQ(found.cuesHeard, (std::vector<std::string>{"beep", "medium"}));
}

// When the lookup throws, no line is added and the status stays on searching. The lookup is no
// longer counted as running, yet onSettled still fires once and the controller stays busy until
// endPause.
TEST(ContinuousScanController, FailingLookupKeepsSearchingStatusAndStaysBusyUntilThePause) {
  Scanner sc;
  auto& ctl = sc.make();
  EXPECT_TRUE(ctl.onDetect({"boom"}));
  EXPECT_EQ(ctl.statusText().value_or(""), "Aranıyor...");
  EXPECT_TRUE(ctl.isBusy());
  EXPECT_TRUE(ctl.lines().empty());
  EXPECT_FALSE(ctl.isLookingUp());
  EXPECT_EQ(sc.settled, 1);  // the pause runs after a failure too
  ctl.endPause();
  EXPECT_TRUE(ctl.onDetect({"111"}));
}

// The answer comes later: until then the page is busy with "Aranıyor...", and the pause runs
// from the answer. An answer is acted on once, for its own code only.
TEST(ContinuousScanController, AnswersComeLaterAndOnlyTheAwaitedOneCounts) {
  Scanner sc;
  sc.deferAnswers = true;
  auto& ctl = sc.make();
  ASSERT_TRUE(ctl.onDetect({"111"}));
  EXPECT_TRUE(ctl.isLookingUp());
  EXPECT_TRUE(ctl.isBusy());
  EXPECT_EQ(ctl.statusText().value_or(""), "Aranıyor...");
  EXPECT_FALSE(ctl.onDetect({"222"}));  // a second code while the first is out is dropped
  EXPECT_FALSE(ctl.submitTyped("222"));
  EXPECT_EQ(sc.settled, 0);
  ASSERT_EQ(sc.waiting.size(), 1u);
  // The settle is counted when the answer arrives, not when the code is taken.
  sc.waiting[0]();
  EXPECT_FALSE(ctl.isLookingUp());
  EXPECT_EQ(sc.settled, 1);
  ASSERT_EQ(ctl.lines().size(), 1u);
  EXPECT_EQ(ctl.statusText().value_or(""), "Çay eklendi");
  sc.waiting[0]();  // the same answer again changes nothing
  EXPECT_EQ(ctl.lines()[0].quantity, 1.0);
  EXPECT_EQ(sc.settled, 1);

  // A code given up (the page let go of it) and a new one: the late answer of the first must
  // not land on the second, whatever the order of the answers.
  struct Case {
    const char* name;
    bool lateFirst;
  };
  for (const Case& c : {Case{"late answer before the new one", true}, Case{"late answer after the new one", false}}) {
    SCOPED_TRACE(c.name);
    Scanner two;
    two.deferAnswers = true;
    auto& t = two.make();
    // endPause releases the first code while its answer is still parked. Whether that answer comes
    // before or after the second one, it changes neither status nor lines, and only the awaited
    // answer settles.
    ASSERT_TRUE(t.submitTyped("111"));
    t.endPause();
    ASSERT_TRUE(t.submitTyped("404"));
    ASSERT_EQ(two.waiting.size(), 2u);
    if (c.lateFirst) two.waiting[0]();
    EXPECT_EQ(t.statusText().value_or(""), "Aranıyor...");
    two.waiting[1]();
    if (!c.lateFirst) two.waiting[0]();
    EXPECT_EQ(t.statusText().value_or(""), "Ürün bulunamadı: 404");
    EXPECT_TRUE(t.lines().empty());
    EXPECT_EQ(two.settled, 1);
  }

  // An answer for a page that has closed reaches nothing.
  Scanner gone;
  gone.deferAnswers = true;
  gone.make().submitTyped("111");
  // The controller is destroyed before its answer runs. The later call then has no effect, and
  // settled stays 0.
  gone.controller.reset();
  gone.waiting[0]();
  EXPECT_EQ(gone.settled, 0);
}

TEST(ContinuousScanController, TypedAndOddCodes) {
  Scanner sc;
  auto& ctl = sc.make();
  EXPECT_FALSE(ctl.submitTyped("   "));
  EXPECT_FALSE(ctl.submitTyped(""));
  // An empty first code rejects the whole detection even if a valid code follows, and an empty
  // list is rejected too. None of these reach the lookup.
  EXPECT_FALSE(ctl.onDetect({""}));
  EXPECT_FALSE(ctl.onDetect({"", "111"}));  // only the first code counts
  EXPECT_FALSE(ctl.onDetect({}));
  EXPECT_EQ(sc.lookups, 0);
  const QString longCode(10000, QLatin1Char('7'));
  // Typed codes are trimmed of surrounding whitespace, including "\r\n" and tabs. Inner control
  // characters, slashes and a 10000-character length pass through unchanged.
  for (const QString& typed : {QStringLiteral("  111\r\n"), QStringLiteral("a/b/c"), QStringLiteral("\t12\x01" "34\n"), longCode}) {
    ASSERT_TRUE(ctl.submitTyped(typed));
    ctl.endPause();
  }
  EXPECT_EQ(sc.lookedUp,
            (std::vector<QString>{"111", "a/b/c", QStringLiteral("12\x01" "34"), longCode}));
  // A camera code is taken exactly as read.
  ASSERT_TRUE(ctl.onDetect({" 111 "}));
  EXPECT_EQ(sc.lookedUp.back(), " 111 ");
  // Typed codes neither read nor set the same-code window.
  ctl.endPause();
  // The scan ends its pause, so the same code typed at once with no clock advance is still taken.
  EXPECT_TRUE(sc.scan("222"));
  EXPECT_TRUE(ctl.submitTyped("222"));
}

TEST(ContinuousScanController, QuantitiesTotalAndResult) {
  Scanner sc;
  auto& ctl = sc.make();
  EXPECT_EQ(ctl.total(), 0.0);
  sc.scan("111");
  sc.clock.advanceMs(2000);
  sc.scan("111");
  sc.scan("222");
  // Total is price times quantity summed: 2 × 12.5 + 30 = 55.
  EXPECT_DOUBLE_EQ(ctl.total(), 2 * 12.5 + 30);
  ctl.updateQuantity(1, -1);  // minus on 1 removes the line
  ASSERT_EQ(ctl.lines().size(), 1u);
  ctl.updateQuantity(0, +1);
  // Indices past the end are ignored by both updateQuantity and removeLine, so p1 ends at quantity
  // 3.
  ctl.updateQuantity(5, +1);
  ctl.removeLine(7);
  const auto items = ctl.finish();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].product.id, "p1");
  EXPECT_EQ(items[0].quantity, 3.0);
  ctl.removeLine(0);
  EXPECT_TRUE(ctl.finish().empty());
}

TEST(CameraErrorMessage, ByKind) {
  using K = camera::ScannerFailureKind;
  struct Case {
    camera::ScannerFailure failure;
    QString message;
  };
  // The "other" kind appends its detail after a colon only when the detail is non-empty. The
  // permission-denied text ignores its detail "x".
  for (const Case& c : {
           Case{{K::notInitialised, {}}, "Kamera henüz hazır değil, birkaç saniye sonra tekrar dene."},
           Case{{K::permissionDenied, "x"},
                "Kamera izni verilmedi. Telefon ayarlarından uygulamaya kamera izni ver ya da barkodu elle gir."},
           Case{{K::unsupported, {}}, "Bu cihaz kamera ile barkod taramayı desteklemiyor. Barkodu elle girebilirsin."},
           Case{{K::other, {}}, "Kamera açılamadı."},
           Case{{K::other, "Aygıt meşgul"}, "Kamera açılamadı: Aygıt meşgul"},
       })
    EXPECT_EQ(cameraErrorMessage(c.failure), c.message);
}

}  // namespace
}  // namespace zentrova
