// The strip that tells what became of a save the connection broke during.
#include <gtest/gtest.h>

#include <QPushButton>

#include "core/shell/commit_notice_banner.h"
#include "support/test_support.h"

using zentrova::testing::need;

namespace zentrova::shell {
namespace {

TEST(CommitNoticeBannerTest, ShowsTheNoticeUntilTamamIsPressed) {
  auto notice = state::Live<QString>::create(QString());
  CommitNoticeBanner banner(notice);
  EXPECT_TRUE(banner.isHidden());
  const QString landed = QStringLiteral("Bağlantı koparken gönderilen kayıt sunucuya ulaşmış ve kaydedilmiş; yeniden girmeyin.");
  notice->set(landed);
  zentrova::testing::drainEvents();
  EXPECT_FALSE(banner.isHidden());
  EXPECT_EQ(banner.text(), landed);
  auto* ok = need<QPushButton>(&banner, QStringLiteral("commitNoticeOk"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), QStringLiteral("Tamam"));
  ok->click();
  zentrova::testing::drainEvents();
  EXPECT_TRUE(banner.isHidden());
  EXPECT_EQ(notice->get(), QString());
  // Nothing to follow (the embedded store): never shown.
  CommitNoticeBanner none(nullptr);
  EXPECT_TRUE(none.isHidden());
}

}  // namespace
}  // namespace zentrova::shell
