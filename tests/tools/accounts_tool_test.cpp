// zentrova-accounts run as the operator runs it.
#include <gtest/gtest.h>

#include <QProcess>

#include "platform/auth/auth_service.h"
#include "platform/clock/clock.h"
#include "support/test_support.h"

namespace zentrova {
namespace {

// Exit code and the merged stdout/stderr of one run of the accounts tool.
struct ToolRun {
  int exitCode;
  QString output;
};

// Runs the binary at the build-time path ZENTROVA_ACCOUNTS_TOOL; a run longer than 30 seconds is
// reported as exit code -1.
ToolRun runTool(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(ZENTROVA_ACCOUNTS_TOOL), args);
  // Closing stdin means any prompt sees end of input instead of waiting.
  p.closeWriteChannel();
  if (!p.waitForFinished(30000)) return {-1, QStringLiteral("timed out")};
  return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

TEST(AccountsToolTest, DoubleDashEndsTheOptionsSoAnAddressMayStartWithADash) {
  testing::TempDir dir;
  const QString address = QStringLiteral("-kasa@shop.com");
  {
    // The block ends the service before the tool runs against the same directory.
    auth::AuthService service(dir.path(), auth::AuthOptions::minimalForTests(), std::make_shared<ManualClock>());
    service.createUserWithEmailAndPassword(address, QStringLiteral("secret1"));
  }
  // Without `--`, the dash-led address is read as an option and the tool exits with 2.
  const ToolRun refused = runTool({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("disable"), address});
  EXPECT_EQ(refused.exitCode, 2) << refused.output.toStdString();

  const ToolRun disabled = runTool({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--"), QStringLiteral("disable"), address});
  EXPECT_EQ(disabled.exitCode, 0) << disabled.output.toStdString();
  const ToolRun list = runTool({QStringLiteral("--data-dir"), dir.path(), QStringLiteral("list")});
  EXPECT_TRUE(list.output.contains(address)) << list.output.toStdString();
  // The list marks the disabled account with the Turkish word for disabled.
  EXPECT_TRUE(list.output.contains(QStringLiteral("devre dışı"))) << list.output.toStdString();
}

}  // namespace
}  // namespace zentrova
