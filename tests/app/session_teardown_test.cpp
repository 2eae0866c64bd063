#include <gtest/gtest.h>

#include <QLabel>

#include "app/application.h"
#include "core/shell/app_shell.h"
#include "core/shell/shell_add_button.h"
#include "core/window/detail_pane.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_visibility.h"
#include "app_test_options.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// Nothing a shell opened over the window outlives it: sheets, filter panels, date pickers,
// the drawer, the sheet count and the detail pane all go when the owner signs out, and the
// next owner's shell starts clean.
class SessionTeardownTest : public ::testing::Test {
 protected:
  void start(int width) {
    app = std::make_unique<Application>(appTestOptions(dir));
    app->window().resize(width, 800);
    app->window().show();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  }

  shell::AppShell* signUpOwner(const QString& email) {
    app->context().authRepository().signUpWithEmail(email, "gizli-123");
    shell::AppShell* found = nullptr;
    EXPECT_TRUE(waitUntil([&] { return app->router().location() == "/home" && (found = shellOnScreen()); }));
    drainEvents();
    return found;
  }

  shell::AppShell* shellOnScreen() {
    for (auto* w : app->window().findChildren<QWidget*>())
      if (auto* s = dynamic_cast<shell::AppShell*>(w); s && s->isVisible()) return s;
    return nullptr;
  }

  void signOut() {
    app->context().authRepository().signOut();
    ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  }

  // Widgets still floating over the window: routes and the compact calendar.
  int overlaysOnScreen() {
    int n = 0;
    for (QWidget* child : app->window().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible() && (dynamic_cast<OverlayRoute*>(child) || child->property("zentrovaWindowOverlay").toBool()))
        ++n;
    return n;
  }

  static QWidget* dateRangeContent(FilterDateRangeField** field) {
    auto* content = new QWidget;
    *field = new FilterDateRangeField(std::nullopt, [](std::optional<DateRange>) {}, content);
    return content;
  }

  void TearDown() override {
    app.reset();
    drainEvents();
  }

  TempDir dir;
  std::unique_ptr<Application> app;
};

TEST_F(SessionTeardownTest, SignOutInTheWideLayoutClosesSheetsPanelsPickersAndTheDetailPane) {
  start(1280);
  shell::AppShell* shell = signUpOwner("ayse@yilmaz.com.tr");
  ASSERT_NE(shell, nullptr);

  openSheet(shell, new QLabel("Müşteri Ekle"));
  FilterDateRangeField* field = nullptr;
  openRightFilterPanel(shell, [&] { return dateRangeContent(&field); });
  ASSERT_TRUE(waitUntil([&] { return field && field->isVisible(); }));
  field->openPicker();
  ASSERT_NE(field->popup(), nullptr);
  openDetailScreen(shell, [] { return new QLabel("Ayarlar"); });
  drainEvents();
  ASSERT_EQ(sheetVisibilityController().count(), 1);
  ASSERT_TRUE(detailPaneController().isOpen());
  ASSERT_EQ(overlaysOnScreen(), 3);

  signOut();
  EXPECT_EQ(overlaysOnScreen(), 0);
  EXPECT_EQ(sheetVisibilityController().count(), 0);
  EXPECT_FALSE(detailPaneController().isOpen()) << "no builder of the last session is kept";
  drainEvents();
  EXPECT_TRUE(OverlayRoute::presentRoutes(&app->window()).isEmpty());

  // The next owner's shell shows its own branch, not the last detail screen.
  shell = signUpOwner("can@demir.com.tr");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(shell->detailPane(), nullptr);
}

TEST_F(SessionTeardownTest, SignOutInTheNarrowLayoutLeavesTheNextShellsAddButtonInItsAddState) {
  start(420);
  shell::AppShell* shell = signUpOwner("ayse@yilmaz.com.tr");
  ASSERT_NE(shell, nullptr);

  FilterDateRangeField* field = nullptr;
  openSheet(shell, [&] { return dateRangeContent(&field); });
  openSheet(shell, new QLabel("İkinci"));
  ASSERT_TRUE(waitUntil([&] { return field && field->isVisible(); }));
  field->openPicker();  // the full-window picker below 640 pixels
  ASSERT_NE(field->pickerRoute(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return shell->addButton()->showsClose(); }));

  signOut();
  EXPECT_EQ(overlaysOnScreen(), 0);
  EXPECT_EQ(sheetVisibilityController().count(), 0);

  shell = signUpOwner("can@demir.com.tr");
  ASSERT_NE(shell, nullptr);
  drainEvents();
  EXPECT_FALSE(shell->addButton()->showsClose());
  EXPECT_EQ(overlaysOnScreen(), 0);

  // The drawer is the shell's too.
  shell->openDrawer();
  ASSERT_TRUE(shell->drawer() && shell->drawer()->isPresent());
  signOut();
  EXPECT_EQ(overlaysOnScreen(), 0);
}

TEST_F(SessionTeardownTest, ABusinessChangeClosesWhatShowedTheLastBusiness) {
  start(1280);
  shell::AppShell* shell = signUpOwner("ayse@yilmaz.com.tr");
  ASSERT_NE(shell, nullptr);
  openSheet(shell, new QLabel("Müşteri Ekle"));
  openDetailScreen(shell, [] { return new QLabel("Ayarlar"); });
  drainEvents();
  ASSERT_EQ(sheetVisibilityController().count(), 1);

  // A staff profile for another business on this device: its business now.
  ActiveStaffProfile profile;
  profile.name = "Kasa";
  profile.businessId = "000777";
  profile.staffUid = app->context().authStateChanges()->get().value()->uid();
  app->context().database().doc("businesses/000777/members/" + profile.staffUid).set(
      docstore::MapValue{{"role", "staff"}, {"status", "active"}, {"name", "Kasa"}});
  app->session().activeStaffProfileController().state()->set(profile);
  ASSERT_TRUE(waitUntil([&] { return app->session().businessUid()->get() == QString("000777"); }));
  drainEvents();
  EXPECT_EQ(overlaysOnScreen(), 0);
  EXPECT_EQ(sheetVisibilityController().count(), 0);
  EXPECT_FALSE(detailPaneController().isOpen());
}

}  // namespace
}  // namespace zentrova::testing
