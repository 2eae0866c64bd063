// The shell's strip for a device whose shared server is out of reach.
#include <gtest/gtest.h>

#include "core/shell/offline_banner.h"
#include "support/test_support.h"

namespace zentrova::shell {
namespace {

TEST(OfflineBannerTest, ShowsWhileTheServerIsOutOfReachAndGoesWhenItIsBack) {
  auto online = state::Live<bool>::create(true);
  OfflineBanner banner(online);
  EXPECT_TRUE(banner.isHidden());
  online->set(false);
  zentrova::testing::drainEvents();
  EXPECT_FALSE(banner.isHidden());
  EXPECT_TRUE(banner.text().contains(QStringLiteral("Çevrimdışı"))) << banner.text().toStdString();
  online->set(true);
  zentrova::testing::drainEvents();
  EXPECT_TRUE(banner.isHidden());
  // Nothing to follow (the embedded store): never shown.
  OfflineBanner none(nullptr);
  EXPECT_TRUE(none.isHidden());
}

}  // namespace
}  // namespace zentrova::shell
