/*
 * Walks the feedback pages on a copy of a seeded data directory at four sizes, saving a picture at
 * each step. The owner writes a message, attaches a generated PNG and sends it, then opens the
 * admin feedback route, and the picture records what it shows. After signing out, the
 * administrator opens the inbox, the first item's detail and its full-screen image, then deletes
 * the media. The administrator's email comes from the configuration file when ZENTROVA_CONFIG is
 * set and is otherwise set in the options directly. The account is created through a separate auth
 * instance before the window appears.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPlainTextEdit>

#include "app/application.h"
#include "app/feedback_setup.h"
#include "features/settings/presentation/admin_feedback_screen.h"
#include "features/settings/presentation/feedback_detail_dialog.h"
#include "features/settings/presentation/feedback_inbox_model.h"
#include "features/settings/presentation/feedback_screen.h"
#include "app_test_options.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The acceptance walk of the feedback pages, on a copy of a seeded data directory whose owner
// is sahip@ornek.com and with a second account yonetici@ornek.com (password "bir-sifre"),
// the administrator (of the configuration file named by ZENTROVA_CONFIG when given):
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots ZENTROVA_CONFIG=/tmp/admin.json
//   DISPLAY=:99 app_tests --gtest_filter=FeedbackScreenshots.*
// Without them, on a small shop seeded for the run, its images kept on this computer.
class FeedbackScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(FeedbackScreenshots, SendReadAndRemove) {
  const auto [width, height, dark] = GetParam();
  QString why;
  const QString seed = seedDirectory(&why);
  // An empty path means there is no seed, and why then holds the reason.
  ASSERT_FALSE(seed.isEmpty()) << why.toStdString();
  TempDir dir;
  const QString uncopied = copySeedFiles(seed, dir.path());
  // Any text returned names the files left uncopied and becomes the failure message.
  ASSERT_TRUE(uncopied.isEmpty()) << uncopied.toStdString();
  const Shots shots(width, height, dark);
  AppContext::Options options = appTestOptions(dir);
  if (!qEnvironmentVariable("ZENTROVA_CONFIG").isEmpty())
    options.config = AppConfig::load();
  else
    options.config.adminEmail = QStringLiteral("yonetici@ornek.com");
  options.clock = std::make_shared<SystemClock>();
  auto app = std::make_unique<Application>(options);
  {
    // The account is created through a separate named instance that is deleted afterwards, so the
    // main window still starts at the sign-in route.
    auth::AuthService& setup = app->context().authService().instance("setup");
    // Any exception, such as one from an account already present in the copied seed, is ignored.
    try {
      setup.createUserWithEmailAndPassword("yonetici@ornek.com", "bir-sifre");
    } catch (...) {
    }
    app->context().authService().deleteInstance("setup");
  }
  app->window().themeMode().setThemeMode(dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
  app->window().resize(width, height);
  app->window().show();
  auto snap = [&](QWidget* what, const QString& name) { shots.take(what, name, 500); };
  auto signIn = [&](const QString& email) {
    // Waits for the sign-in route first, so each call also follows a preceding sign-out.
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
    app->context().authRepository().signInWithEmail(email, "bir-sifre");
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home"; }));
  };
  // Builds fresh feedback services from the current context, session, providers and messenger on
  // each call.
  auto services = [&] {
    return makeFeedbackServices(app->context(), app->session(), app->providers(), app->rootMessenger());
  };

  // The owner writes with a PNG.
  signIn("sahip@ornek.com");
  auto* form = new FeedbackScreen(services());
  app->router().pushPage(form);
  QImage picture(1200, 700, QImage::Format_RGB32);
  picture.fill(QColor(0xFF0F766E));
  ASSERT_TRUE(picture.save(dir.path() + "/shot.png"));
  form->findChild<QPlainTextEdit*>("feedbackMessage")
      ->setPlainText("Satış ekranında barkod okutunca fiyat bazen eski görünüyor. Ekran görüntüsü ekledim.");
  form->attachImageFile(dir.path() + "/shot.png");
  // The form is snapped only once it holds the attachment.
  ASSERT_TRUE(waitUntil([&] { return form->screenshot().has_value(); }));
  snap(&app->window(), "1-form");
  form->send();
  ASSERT_TRUE(waitUntil([&] { return form->isSent(); }));
  snap(&app->window(), "2-sent");

  // The owner is not let in.
  app->router().go("/admin/feedback");
  ASSERT_TRUE(waitUntil([&] { return findIn<AdminFeedbackScreen>(app->router().currentPage()) != nullptr; }));
  snap(&app->window(), "3-owner-refused");
  app->context().authRepository().signOut();

  // The administrator reads it.
  signIn("yonetici@ornek.com");
  app->router().go("/admin/feedback");
  AdminFeedbackScreen* inbox = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (inbox = findIn<AdminFeedbackScreen>(app->router().currentPage())); }));
  // The model may not exist yet, so it is checked before counting rows.
  ASSERT_TRUE(waitUntil([&] { return inbox->model() && inbox->model()->rowCount() > 0; }));
  snap(&app->window(), "4-inbox");
  FeedbackDetailDialog* dialog = inbox->openDetail(0);
  // The detail is snapped only once its detailFullscreen control is enabled.
  ASSERT_TRUE(waitUntil([&] { return need<QWidget>(dialog, "detailFullscreen")->isEnabled(); }));
  snap(dialog, "5-detail");
  dialog->openFullscreen();
  QWidget* viewer = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (viewer = dialog->findChild<FeedbackImageViewer*>()) != nullptr; }));
  snap(viewer, "6-fullscreen");
  viewer->close();
  // The test expects the dialog to close after the media is deleted; the inbox is snapped then.
  dialog->deleteMedia(true);
  ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
  snap(&app->window(), "7-inbox-after-delete");
  app->context().authRepository().signOut();
  // Pending events run before the test ends and the application is destroyed.
  drainEvents();
}

INSTANTIATE_TEST_SUITE_P(Sizes, FeedbackScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(420, 860, false), std::make_tuple(420, 860, true)));

}  // namespace
}  // namespace zentrova::testing
