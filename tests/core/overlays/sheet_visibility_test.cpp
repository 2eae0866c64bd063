/*
 * Exercises the shared sheet visibility controller through openSheet and closeSheet. Each open
 * sheet raises its count and records the widget it was opened from. Each way of closing lowers the
 * count once and calls the sheet's callback once with its result. The fixture asserts a zero count
 * before every test and again after destroying the window, so a sheet leaked by one test fails
 * that test rather than the next. Further cases cover failures while opening, closing the newest
 * or every sheet, sheets whose origin or window disappears, and the sheet's placement and
 * scrolling body.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/kit/kit_buttons.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_visibility.h"
#include "core/widget_test_helpers.h"

namespace zentrova {
namespace {

using testing::click;
using testing::clickAt;
using testing::makeWindow;
using testing::waitUntil;

// A sheet body with a header, as most sheets start.
QWidget* headedContent(const QString& title) {
  auto* w = new QWidget;
  auto* column = new QVBoxLayout(w);
  // The header is what the HeaderButton case later finds with needWidget to reach its close
  // button.
  column->addWidget(new SheetHeader(title));
  column->addWidget(new QLabel(QStringLiteral("İçerik")));
  return w;
}

// calls counts callback invocations so a test can prove a sheet reported exactly once; result
// keeps the last value passed.
struct Outcome {
  int calls = 0;
  QVariant result;
};

// The lambda captures the Outcome by reference, so it must outlive the sheet; tests that leave a
// sheet open reset the window before their Outcome goes out of scope.
SheetCallback record(Outcome& outcome) {
  return [&outcome](const QVariant& r) {
    ++outcome.calls;
    outcome.result = r;
  };
}

class SheetTrackingTest : public ::testing::Test {
 protected:
  // A sheet still registered from an earlier test shows up here instead of skewing this test's
  // counts.
  void SetUp() override { ASSERT_EQ(sheetVisibilityController().count(), 0); }
  void TearDown() override {
    window.reset();  // any sheet still open goes with its window
    // Back to zero only if destroying the window also unregistered every sheet it held.
    EXPECT_EQ(sheetVisibilityController().count(), 0);
  }
  // 900 by 700; the placement test relies on the width to find where the 640-wide surface is
  // centred.
  std::unique_ptr<QWidget> window = makeWindow(900, 700);
};

enum class CloseWay { Barrier, Escape, HeaderButton, ContentWithResult };

TEST_F(SheetTrackingTest, EveryWayOfClosingLowersTheCountOnceAndReportsTheResult) {
  struct Case {
    CloseWay way;
    QVariant expected;
  };
  // Only closing through the content carries a value; the barrier, Escape and the header button
  // all report an invalid QVariant.
  const std::vector<Case> cases = {
      {CloseWay::Barrier, QVariant()},
      {CloseWay::Escape, QVariant()},
      {CloseWay::HeaderButton, QVariant()},
      {CloseWay::ContentWithResult, QVariant(QStringLiteral("kaydedildi"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.way));
    Outcome outcome;
    // Content is given here as a factory; other tests pass a ready widget.
    ModalSheet* sheet = openSheet(window.get(), [] { return headedContent(QStringLiteral("Ekle")); }, record(outcome));
    ASSERT_NE(sheet, nullptr);
    // Input is sent only after the opening animation ends, so clicks and keys reach the settled
    // sheet.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating(); }));
    EXPECT_EQ(sheetVisibilityController().count(), 1);
    EXPECT_EQ(sheetVisibilityController().origins(), std::vector<QWidget*>{window.get()});
    switch (c.way) {
      // With the 640-wide surface centred in 900, its left edge is at 130, so (10, 10) lies on the
      // barrier.
      case CloseWay::Barrier: clickAt(window.get(), QPoint(10, 10)); break;
      case CloseWay::Escape: testing::pressKey(sheet, Qt::Key_Escape); break;
      case CloseWay::HeaderButton: click(testing::needWidget<SheetHeader>(sheet->content())->closeButton()); break;
      case CloseWay::ContentWithResult: closeSheet(sheet->content(), c.expected); break;
    }
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.result, c.expected);
    EXPECT_EQ(sheetVisibilityController().count(), 0);
    EXPECT_TRUE(sheetVisibilityController().origins().empty());
    // A second close of the same sheet changes nothing.
    closeSheet(sheet->content(), QStringLiteral("tekrar"));
    EXPECT_EQ(outcome.calls, 1);
    // Route removal is waited for because it may finish after the callback has already run.
    EXPECT_TRUE(waitUntil([&] { return OverlayRoute::presentRoutes(window.get()).isEmpty(); }));
  }
}

TEST_F(SheetTrackingTest, ATapOnTheSheetItselfDoesNotClose) {
  Outcome outcome;
  ModalSheet* sheet = openSheet(window.get(), new QLabel(QStringLiteral("Metin")), record(outcome));
  ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating(); }));
  const QRect surface = sheet->surface()->geometry();
  // The second click lands 5 px inside the surface's top edge, so the very edge still counts as
  // the sheet and not the barrier.
  clickAt(window.get(), surface.center());
  clickAt(window.get(), QPoint(surface.center().x(), surface.top() + 5));
  EXPECT_EQ(outcome.calls, 0);
  EXPECT_EQ(sheetVisibilityController().count(), 1);
  // Closes the still-open sheet while outcome is alive, since its callback writes into it.
  window.reset();
}

TEST_F(SheetTrackingTest, AFailureWhileOpeningReachesTheOpenerAndLeavesTheCountAsItWas) {
  Outcome first;
  openSheet(window.get(), new QLabel(QStringLiteral("Alt")), record(first));
  ASSERT_EQ(sheetVisibilityController().count(), 1);

  // A throwing factory, a factory returning null and a null origin each throw to the caller, and
  // none of them disturbs the sheet already open.
  EXPECT_THROW(openSheet(window.get(), []() -> QWidget* { throw std::runtime_error("kurulamadı"); }), std::runtime_error);
  EXPECT_THROW(openSheet(window.get(), []() -> QWidget* { return nullptr; }), std::invalid_argument);
  EXPECT_THROW(openSheet(nullptr, new QLabel), std::invalid_argument);

  EXPECT_EQ(sheetVisibilityController().count(), 1);
  EXPECT_EQ(sheetVisibilityController().origins().size(), 1u);
  EXPECT_EQ(OverlayRoute::presentRoutes(window.get()).size(), 1);
  // The existing sheet's callback is not fired by the failed openings.
  EXPECT_EQ(first.calls, 0);
  window.reset();
}

TEST_F(SheetTrackingTest, CloseTopmostClosesTheNewerSheetAndCloseAllTheRest) {
  Outcome lower, upper;
  ModalSheet* a = openSheet(window.get(), headedContent(QStringLiteral("Alt")), record(lower));
  // The second is opened from inside the first, as a picker over a sheet is.
  ModalSheet* b = openSheet(a->content(), headedContent(QStringLiteral("Üst")), record(upper));
  // Both are counted although the second's origin is the first sheet's content rather than the
  // window.
  EXPECT_EQ(sheetVisibilityController().count(), 2);

  // Only the newer sheet b closes; a keeps running.
  sheetVisibilityController().closeTopmost();
  EXPECT_EQ(upper.calls, 1);
  EXPECT_EQ(lower.calls, 0);
  EXPECT_FALSE(b->isPresent());
  EXPECT_EQ(sheetVisibilityController().count(), 1);

  // Opened without a callback, so closing it must not need one.
  ModalSheet* c = openSheet(window.get(), headedContent(QStringLiteral("Yeni")));
  EXPECT_EQ(sheetVisibilityController().count(), 2);
  // Closes both a and c, which is why lower.calls becomes 1 here.
  sheetVisibilityController().closeAll();
  EXPECT_EQ(sheetVisibilityController().count(), 0);
  EXPECT_EQ(lower.calls, 1);
  EXPECT_FALSE(c->isPresent());
  EXPECT_TRUE(OverlayRoute::presentRoutes(window.get()).isEmpty());
}

TEST_F(SheetTrackingTest, TheHeaderButtonOfTheUpperSheetClosesOnlyThatSheet) {
  Outcome lower, upper;
  ModalSheet* a = openSheet(window.get(), headedContent(QStringLiteral("Alt")), record(lower));
  ModalSheet* b = openSheet(window.get(), headedContent(QStringLiteral("Üst")), record(upper));
  // Only b is waited on; it is the one being clicked.
  ASSERT_TRUE(waitUntil([&] { return !b->isAnimating(); }));
  click(testing::needWidget<SheetHeader>(b->content())->closeButton());
  EXPECT_EQ(upper.calls, 1);
  EXPECT_EQ(lower.calls, 0);
  EXPECT_TRUE(a->isPresent());
  EXPECT_EQ(sheetVisibilityController().count(), 1);
  window.reset();
}

TEST_F(SheetTrackingTest, CloseWithNothingRegisteredOrNoOriginLeftDoesNothing) {
  // An untracked route (the filter panel) is not the controller's to close.
  RightFilterPanel* panel = openRightFilterPanel(window.get(), [] { return new QLabel(QStringLiteral("Panel")); });
  // With only the untracked panel open, neither call touches it.
  sheetVisibilityController().closeTopmost();
  sheetVisibilityController().closeAll();
  EXPECT_TRUE(panel->isPresent());
  // The panel is removed by hand, as the controller leaves it alone.
  panel->pop();

  auto* origin = new QWidget(window.get());
  Outcome outcome;
  ModalSheet* sheet = openSheet(origin, new QLabel(QStringLiteral("Yetim")), record(outcome));
  // The sheet stays open with no origin; the calls below must leave it present and counted.
  delete origin;
  sheetVisibilityController().closeTopmost();
  sheetVisibilityController().closeAll();
  EXPECT_TRUE(sheet->isPresent());
  EXPECT_EQ(sheetVisibilityController().count(), 1);
  // Closing through the content still works for the orphaned sheet and brings the count to zero.
  closeSheet(sheet->content());
  EXPECT_EQ(sheetVisibilityController().count(), 0);
}

TEST_F(SheetTrackingTest, ASheetWhoseWindowGoesAwayStillCompletes) {
  Outcome outcome;
  openSheet(window.get(), new QLabel(QStringLiteral("Metin")), record(outcome));
  // The window goes without any close, yet the callback fires once with an invalid result.
  window.reset();
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.result.isValid());
  EXPECT_EQ(sheetVisibilityController().count(), 0);
}

TEST_F(SheetTrackingTest, TheSheetSlidesUpWithinTheWindowAndLeavesABarrierAbove) {
  auto* tall = new QWidget;
  tall->setMinimumHeight(3000);
  // 3000 px of content is far taller than the 700 px window.
  ModalSheet* sheet = openSheet(window.get(), tall);
  ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating(); }));
  const QRect r = sheet->surface()->geometry();
  // The surface's bottom row is 699, the window's last.
  EXPECT_EQ(r.bottom(), window->height() - 1);
  EXPECT_GT(r.top(), 0);  // room for the barrier above: the sheet scrolls instead
  EXPECT_EQ(r.width(), 640);
  // (900 - 640) / 2 = 130.
  EXPECT_EQ(r.left(), (window->width() - 640) / 2);
}


// A SheetBody's top and foot stay whole inside the window however many rows its middle holds;
// only the middle scrolls, and a short one shows everything with no scroll bar and no room left
// for an empty top or foot.
TEST_F(SheetTrackingTest, ASheetBodyScrollsOnlyItsMiddle) {
  // 3 rows fit in the middle; 60 must scroll, and the check below splits them at 10.
  for (const int rows : {3, 60}) {
    SCOPED_TRACE(rows);
    auto* body = new SheetBody;
    auto* header = new SheetHeader(QStringLiteral("Satış Ekle"));
    body->top()->addWidget(header);
    for (int i = 0; i < rows; ++i) body->middle()->addWidget(new QLabel(QStringLiteral("Satır %1").arg(i)));
    auto* save = new KitButton(QStringLiteral("Kaydet"), KitButton::Variant::Filled);
    body->foot()->addWidget(save);
    ModalSheet* sheet = openSheet(window.get(), body);
    // Waits for the animation to stop and the slide to reach its end, so geometry is final.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating() && sheet->progress() >= 1.0; }));
    // Lets pending layout events run before sizes are read.
    testing::drainEvents();
    const QRect inWindow = window->rect();
    // Both the header in the top and the button in the foot must lie wholly inside the window and
    // the surface.
    for (QWidget* w : {static_cast<QWidget*>(header), static_cast<QWidget*>(save)}) {
      const QRect r(w->mapTo(window.get(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(inWindow.contains(r)) << w->metaObject()->className();
      EXPECT_TRUE(QRect(sheet->surface()->mapTo(window.get(), QPoint(0, 0)), sheet->surface()->size()).contains(r));
    }
    // A maximum of zero means the middle needs no scrolling.
    const int range = body->middleScroll()->verticalScrollBar()->maximum();
    if (rows > 10) EXPECT_GT(range, 0) << "the rows scroll";
    else EXPECT_EQ(range, 0) << "everything shows at once";
    // Closes at once, without animation, so the next iteration starts from a clean count.
    sheet->dismissNow();
    testing::drainEvents();
  }
  // Nothing on top: the middle starts where the sheet's padding ends.
  auto* bare = new SheetBody;
  auto* first = new QLabel(QStringLiteral("İlk satır"));
  bare->middle()->addWidget(first);
  ModalSheet* sheet = openSheet(window.get(), bare);
  ASSERT_TRUE(waitUntil([&] { return !sheet->isAnimating() && sheet->progress() >= 1.0; }));
  testing::drainEvents();
  // An empty top takes no room: the first row sits at y = 0 in the body.
  EXPECT_EQ(first->mapTo(bare, QPoint(0, 0)).y(), 0);
  sheet->dismissNow();
}

}  // namespace
}  // namespace zentrova
