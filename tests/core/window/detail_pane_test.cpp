/*
 * Tests opening detail screens, either as a side pane or as full pages pushed through a host. The
 * controller is global, so SetUp installs a recording host, and TearDown closes the pane and
 * removes the host so nothing leaks into the next test. A screen is given as a builder that the
 * pane calls when it is shown, and pushes and pops inside a pane stay in the pane.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <vector>

#include "core/kit/kit_buttons.h"
#include "core/widget_test_helpers.h"
#include "core/window/detail_pane.h"

namespace zentrova {
namespace {

using testing::makeWindow;

// The narrow shell's part: pages pushed over it, in order.
class RecordingHost : public DetailScreenHost {
 public:
  // Pushed pages are owned here and freed with the host; popped pages are only recorded.
  void pushFullPage(QWidget* page) override { pages.emplace_back(page); }
  void popFullPage(QWidget* page) override { popped.push_back(page); }
  std::vector<std::unique_ptr<QWidget>> pages;
  std::vector<QWidget*> popped;
};

class DetailPaneTest : public ::testing::Test {
 protected:
  void SetUp() override { detailPaneController().setHost(&host); }
  void TearDown() override {
    // The pane is closed while the host is still set.
    detailPaneController().close();
    detailPaneController().setHost(nullptr);
  }
  RecordingHost host;
};

TEST_F(DetailPaneTest, WindowsFrom900PixelsShowThePaneNarrowerOnesPushAFullPage) {
  struct Case {
    int width;
    bool pane;
  };
  // The split is at 900 pixels of window width: 899 pushes a full page and 900 opens the pane.
  for (const Case c : {Case{899, false}, Case{900, true}, Case{1400, true}, Case{360, false}}) {
    SCOPED_TRACE(c.width);
    // The cases share the controller and the host, so both are reset per width.
    detailPaneController().close();
    host.pages.clear();
    auto window = makeWindow(c.width, 700);
    int built = 0;
    openDetailScreen(window.get(), [&] {
      ++built;
      return new QLabel(QStringLiteral("İşletme Profili"));
    });
    EXPECT_EQ(detailPaneController().isOpen(), c.pane);
    EXPECT_EQ(host.pages.size(), c.pane ? 0u : 1u);
    // The pane builds its page when the shell shows it, the narrow layout at once.
    EXPECT_EQ(built, c.pane ? 0 : 1);
  }
}

TEST_F(DetailPaneTest, BackFromAPushedPageReturnsToTheDetailScreenAndBackFromThatClosesThePane) {
  auto window = makeWindow(1200, 800);
  openDetailScreen(window.get(), [] { return new QLabel(QStringLiteral("Ayarlar")); });
  ASSERT_TRUE(detailPaneController().isOpen());
  // The pane builds its page from the controller's current value.
  DetailPane pane(*detailPaneController().value(), window.get());
  QWidget* detail = pane.currentPage();
  ASSERT_NE(detail, nullptr);

  auto* sub = new QWidget;
  KitIconButton* back = makeDetailBackButton(sub);
  // Inside a pane, a pushed page stacks in the pane, to depth 2, and never reaches the host.
  pushDetailPage(detail, sub);
  pane.resize(800, 600);
  pane.show();
  EXPECT_EQ(pane.depth(), 2);
  EXPECT_EQ(pane.currentPage(), sub);

  EXPECT_EQ(back->toolTip(), QStringLiteral("Geri"));
  // The back button pops only the sub page; the detail screen stays and the pane stays open.
  testing::click(back);
  EXPECT_EQ(pane.depth(), 1);
  EXPECT_EQ(pane.currentPage(), detail);
  EXPECT_TRUE(detailPaneController().isOpen());

  // Popping the detail screen itself empties and closes the pane without going through the host.
  popDetailScreen(detail);
  EXPECT_EQ(pane.depth(), 0);
  EXPECT_FALSE(detailPaneController().isOpen());
  EXPECT_TRUE(host.popped.empty());
}

TEST_F(DetailPaneTest, OutsideAPaneBackAndPushGoThroughTheHost) {
  // A page that is not in any pane sends both its push and its pop to the host.
  auto page = std::make_unique<QLabel>(QStringLiteral("Tam sayfa"));
  pushDetailPage(page.get(), new QLabel(QStringLiteral("Alt sayfa")));
  EXPECT_EQ(host.pages.size(), 1u);
  popDetailScreen(page.get());
  EXPECT_EQ(host.popped, std::vector<QWidget*>{page.get()});
}

// Two openings with one builder give different values, so the value tells one opening from
// another.
TEST_F(DetailPaneTest, EachOpeningIsANewValueEvenForTheSameScreen) {
  auto window = makeWindow(1000, 700);
  const PageBuilder builder = [] { return new QLabel(QStringLiteral("Profil")); };
  openDetailScreen(window.get(), builder);
  const DetailPaneController::Value first = detailPaneController().value();
  openDetailScreen(window.get(), builder);
  EXPECT_NE(detailPaneController().value(), first);
}

}  // namespace
}  // namespace zentrova
