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

// An account the server closed is not "offline": the strip says what happened instead.
TEST(OfflineBannerTest, SaysWhenTheServerClosedTheAccountRatherThanOffline) {
  auto online = state::Live<bool>::create(true);
  auto problem = state::Live<QString>::create(QString());
  OfflineBanner banner(online, nullptr, problem);
  const QString closed = QStringLiteral("Bu hesap kapatıldı: sunucu bu hesapla bağlanılmasına izin vermiyor.");
  struct Step {
    bool online;
    QString problem;
    bool shown;
    const char* text;
  };
  const std::vector<Step> steps = {
      {false, {}, true, "Çevrimdışı"},
      {false, closed, true, "Bu hesap kapatıldı"},
      {true, {}, false, "Çevrimdışı"},
  };
  for (const Step& step : steps) {
    online->set(step.online);
    problem->set(step.problem);
    zentrova::testing::drainEvents();
    EXPECT_EQ(!banner.isHidden(), step.shown);
    EXPECT_TRUE(banner.text().startsWith(QString::fromUtf8(step.text))) << banner.text().toStdString();
  }
}

}  // namespace
}  // namespace zentrova::shell
