/*
 * Checks where the shared chrome widgets place themselves: a page header bar's actions and lock
 * buttons, a sheet header's close button and trailing widget, the app menu button that opens the
 * narrow shell's drawer, and the floating add button. The add button is checked at the page
 * corner, beside a paging row and under a dialog's dim. Each test builds a window with makeWindow,
 * lets events settle with drainEvents and then compares geometries in pixels.
 */
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/kit/app_menu_button.h"
#include "core/kit/app_shell_scaffold_key.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/lock_button_slot.h"
#include "core/kit/page_header_bar.h"
#include "core/lists/floating_add_button.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/sheet_header.h"
#include "core/widget_test_helpers.h"

using zentrova::testing::need;

namespace zentrova {
namespace {

using testing::click;
using testing::drainEvents;
using testing::makeWindow;

TEST(PageHeaderBarTest, ActionsFollowA16PixelGapAndTheLockButtonsEndThem) {
  auto window = makeWindow(1000, 200);
  auto* column = new QVBoxLayout(window.get());

  auto* plain = new PageHeaderBar(QStringLiteral("Müşteriler"), QStringLiteral("Alt başlık"));
  auto* trash = new KitIconButton(Glyph::Close, QStringLiteral("Çöp Kutusu"));
  // The lock-button factory is set only while withActions and noLocks are built and is cleared
  // afterwards, so the other bars and later tests get no lock button. noLocks turns the lock
  // buttons off with its last argument.
  setLockButtonsFactory([](QWidget* parent) {
    return QList<QWidget*>{new KitIconButton(Glyph::Lock, QStringLiteral("Ekranı Kilitle"), false, parent)};
  });
  auto* withActions = new PageHeaderBar(QStringLiteral("Ürünler"), QStringLiteral("Alt başlık"), {trash});
  auto* noLocks = new PageHeaderBar(QStringLiteral("Satışlar"), QString(), {}, nullptr, false);
  setLockButtonsFactory({});
  column->addWidget(plain);
  column->addWidget(withActions);
  column->addWidget(noLocks);
  window->resize(1000, 400);
  drainEvents();

  // Without actions the title column takes the whole width.
  EXPECT_TRUE(plain->actions().isEmpty());
  // QRect's right is left plus width minus one, so width - 1 means the label reaches the bar's
  // right edge.
  EXPECT_EQ(need<QLabel>(plain, QStringLiteral("pageHeaderTitle"))->geometry().right(), plain->width() - 1);
  EXPECT_TRUE(noLocks->actions().isEmpty());

  ASSERT_EQ(withActions->actions().size(), 2);
  EXPECT_EQ(withActions->actions()[0], trash);
  EXPECT_EQ(withActions->actions()[1]->toolTip(), QStringLiteral("Ekranı Kilitle"));
  const QLabel* title = need<QLabel>(withActions, QStringLiteral("pageHeaderTitle"));
  // The gap is the count of pixels strictly between the two: a title ending at x 499 and a button
  // starting at x 516 give 516 - 499 - 1 = 16.
  EXPECT_EQ(trash->geometry().left() - title->geometry().right() - 1, 16);
  EXPECT_EQ(withActions->actions()[1]->geometry().right(), withActions->width() - 1);
}

TEST(SheetHeaderTest, TheTrailingComponentSitsFourPixelsBeforeTheCloseButton) {
  auto window = makeWindow(500, 100);
  auto* column = new QVBoxLayout(window.get());
  auto* bare = new SheetHeader(QStringLiteral("Ürün Seç"));
  auto* badge = new QLabel(QStringLiteral("3 ürün"));
  auto* withBadge = new SheetHeader(QStringLiteral("Sepet"), badge);
  column->addWidget(bare);
  column->addWidget(withBadge);
  drainEvents();
  EXPECT_EQ(bare->closeButton()->toolTip(), QStringLiteral("Kapat"));
  EXPECT_EQ(bare->closeButton()->geometry().right(), bare->width() - 1);
  // The same gap count as in the header bar test, here 4 free pixels between the badge and the
  // close button.
  EXPECT_EQ(withBadge->closeButton()->geometry().left() - badge->geometry().right() - 1, 4);
}

TEST(AppMenuButtonTest, OpensTheDrawerOnlyWhileTheNarrowShellIsOnScreen) {
  auto window = makeWindow(600, 400);
  auto* button = new AppMenuButton(window.get());
  button->show();
  int opened = 0;
  auto scaffold = std::make_unique<QWidget>();
  // The callback counts how often the button asks the scaffold to open its drawer.
  appShellScaffoldKey().attach(scaffold.get(), [&] { ++opened; });

  click(button);  // attached but not on screen: the wide layout
  EXPECT_EQ(opened, 0);
  scaffold->show();
  click(button);
  EXPECT_EQ(opened, 1);
  // Once the scaffold is destroyed, a click opens nothing.
  scaffold.reset();
  click(button);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(button->toolTip(), QStringLiteral("Menü"));
  // The key is reached through a shared accessor, so it is detached here to keep the attachment
  // out of other tests.
  appShellScaffoldKey().detach(nullptr);
}

TEST(FloatingAddButtonTest, FloatsAboveTheBottomRightCornerAndFollowsThePage) {
  auto window = makeWindow(1000, 700);
  int taps = 0;
  auto* fab = new FloatingAddButton(QStringLiteral("Müşteri Ekle"), Glyph::PersonAdd, [&] { ++taps; });
  fab->attachTo(window.get());
  drainEvents();
  // 16 pixels from the right edge and from the bottom.
  EXPECT_EQ(fab->pillGeometry().right(), 1000 - 16 - 1);
  EXPECT_EQ(fab->pillGeometry().bottom(), 700 - 16 - 1);
  window->resize(1200, 800);
  drainEvents();
  EXPECT_EQ(fab->pillGeometry().right(), 1200 - 16 - 1);
  EXPECT_EQ(fab->pillGeometry().bottom(), 800 - 16 - 1);
  click(fab);
  EXPECT_EQ(taps, 1);
}

// Beside a paging row at the page's foot the button sits at the row's right end, the row's
// controls ending before it; a row too narrow for both has the button just above it.
TEST(FloatingAddButtonTest, SitsAtThePagingRowsEndOrAboveARowTooNarrow) {
  auto window = makeWindow(1000, 700);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(16, 0, 16, 0);
  column->addStretch(1);
  auto* row = new QWidget(window.get());
  auto* controls = new QHBoxLayout(row);
  controls->setContentsMargins(0, 0, 0, 0);
  auto* range = new QLabel(QStringLiteral("1-20 / 152 satış"), row);
  auto* pages = new QWidget(row);
  // A fixed 420-pixel page control makes the row's needed width predictable. At 1000 wide the row
  // has 968 pixels, room for the label, the pages and the button; at 560 it has 528, too few.
  pages->setFixedSize(420, 40);
  controls->addWidget(range);
  controls->addStretch(1);
  controls->addWidget(pages);
  column->addWidget(row);
  auto* fab = new FloatingAddButton(QStringLiteral("Satış Ekle"), Glyph::Add, [] {});
  fab->attachTo(window.get());
  fab->sitBeside(row);
  window->show();
  drainEvents();
  const auto onWindow = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
  EXPECT_TRUE(fab->sitsBeside());
  // Beside the row, the pill's bottom sits kBesideMargin pixels above the window's bottom.
  EXPECT_EQ(fab->pillGeometry().bottom(), 700 - FloatingAddButton::kBesideMargin - 1);
  EXPECT_LT(onWindow(pages).right(), fab->pillGeometry().left());
  // Narrower than the row's controls and the button together: the button stands above the row.
  window->resize(560, 700);
  drainEvents();
  EXPECT_FALSE(fab->sitsBeside());
  EXPECT_LT(fab->pillGeometry().bottom(), onWindow(row).top());
  // Once the button stands above the row, the row's own right margin stays 0.
  EXPECT_EQ(row->contentsMargins().right(), 0);
}

TEST(FloatingAddButtonTest, StaysUnderTheDimOfADialogOpenOverItsPage) {
  auto window = makeWindow(1000, 700);
  auto* fab = new FloatingAddButton(QStringLiteral("Müşteri Ekle"), Glyph::PersonAdd, [] {});
  fab->attachTo(window.get());
  auto* page = new QWidget(window.get());  // a page laid out later raises its button again
  page->setGeometry(window->rect());
  page->show();
  auto* other = new FloatingAddButton(QStringLiteral("Ürün Ekle"), Glyph::Add, [] {});
  other->attachTo(page);
  // The dialog opens over the whole window and dims it. Both buttons are raised afterwards, as a
  // page laid out later would raise them.
  openChoiceDialog(window.get(), QStringLiteral("Sil"), QString(), QStringLiteral("Vazgeç"), QStringLiteral("Sil"), true,
                   [](bool) {});
  drainEvents();
  fab->raiseOnPage();
  other->raiseOnPage();
  drainEvents();
  for (FloatingAddButton* button : {fab, other}) {
    const QPoint centre = button->mapTo(window.get(), button->rect().center());
    // childAt returns the topmost widget at the button's centre. That widget belonging to an
    // overlay route means the dim covers the button.
    QWidget* top = window->childAt(centre);
    ASSERT_NE(top, nullptr);
    EXPECT_NE(OverlayRoute::of(top), nullptr) << button->text().toStdString() << " shows above the dim";
  }
}

}  // namespace
}  // namespace zentrova
