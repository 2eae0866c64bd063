// What a user reads when the application cannot start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>

#include "app_test_options.h"
#include "core/application/app_context.h"
#include "core/application/start_failure.h"

namespace zentrova::testing {
namespace {

// The text and the buttons of the box a start over `options` ends with; empty when it starts.
std::pair<QString, QStringList> startFailure(AppContext::Options options) {
  try {
    AppContext ctx(std::move(options));
  } catch (...) {
    const auto box = makeStartFailureBox(startFailureText(std::current_exception()));
    QStringList buttons;
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    return {box->text(), buttons};
  }
  return {};
}

TEST(StartFailureTest, ASecondWindowIsToldWhyInTurkishWithATurkishButton) {
  TempDir dir;
  AppContext first(appTestOptions(dir));
  const auto [text, buttons] = startFailure(appTestOptions(dir));
  EXPECT_EQ(text, "Zentrova başlatılamadı.\n\nVeritabanı başka bir Zentrova penceresinde açık. O pencereyi kapatıp "
                  "tekrar deneyin.");
  EXPECT_FALSE(text.contains(dir.path()));
  EXPECT_EQ(buttons, QStringList{"Tamam"});
}

TEST(StartFailureTest, AFolderThatCannotBeWrittenIsNamedAsTheUserKnowsIt) {
  // The lock cannot be made in it: a folder stands where the lock file goes (permissions would
  // not stop a test run as root).
  TempDir parent;
  const QString shop = parent.file("Zentrova");
  ASSERT_TRUE(QDir().mkpath(QDir(shop).filePath(docstore::Database::embeddedFileName() + ".lock")));
  AppContext::Options options = appTestOptions(parent);
  options.dataDir = shop;
  const auto [text, buttons] = startFailure(std::move(options));
  EXPECT_EQ(text, "Zentrova başlatılamadı.\n\nVeri klasörüne (Zentrova) yazılamıyor. Klasöre yazma izni olduğunu "
                  "denetleyip tekrar deneyin.");
  EXPECT_EQ(buttons, QStringList{"Tamam"});
}

}  // namespace
}  // namespace zentrova::testing
