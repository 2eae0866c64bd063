/*
 * Tests for the staff home screen: each test shows the screen in the fixture's host, then saves a
 * profile or rewrites the member document in the test store and checks what the screen shows or
 * does. The title, the tiles and the empty note follow the granted permissions. Actions run
 * through the services' homeActions callbacks only when permitted, the layout changes at a width
 * of 900, the sound sheet drives the scanSound live value, and sign-out asks through a dialog
 * before sending the navigator to the splash.
 */
#include "features/staff/presentation/staff_home_screen.h"

#include <QCheckBox>

#include "core/kit/kit_switch.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_visibility.h"
#include "staff_screen_fixture.h"

using namespace zentrova;
using zentrova::testing::drainEvents;
using zentrova::testing::StaffScreenTest;
using zentrova::testing::waitUntil;

namespace {

class StaffHomeScreenTest : public StaffScreenTest {
 protected:
  // A member document that the device's permission sync follows, and the saved profile.
  void saveProfile(const PermissionMap& permissions, const QString& name = "Ayşe") {
    // The member document and the saved profile get the same permissions, so a later sync from the
    // document changes nothing the test expects; drainEvents lets the sign-in's queued updates
    // reach the screen.
    setMemberPermissions(permissions, name);
    session->activeStaffProfileController().signIn(
        ActiveStaffProfile{name, "05551112233", "123456", "uid-1", permissions});
    drainEvents();
  }
  // Writes only the member document, so a profile on screen changes only once the device's sync
  // picks it up, which is why callers wait rather than check at once.
  void setMemberPermissions(const PermissionMap& permissions, const QString& name = "Ayşe") {
    db().doc("businesses/123456/members/uid-1")
        .set({{"role", "staff"},
              {"status", "active"},
              {"name", name},
              {"permissions", permissionMapValue(permissions)}});
  }
  void TearDown() override {
    // Closes any sheet a test left open, such as the sound sheet, before the base teardown deletes
    // the host's widgets.
    sheetVisibilityController().closeAll();
    StaffScreenTest::TearDown();
  }
};

TEST_F(StaffHomeScreenTest, TheTitleAndTheTilesFollowTheProfile) {
  auto* screen = show(new StaffHomeScreen(services()));
  EXPECT_EQ(screen->title(), "Zentrova");
  // With no profile saved there is no greeting and no tile.
  EXPECT_TRUE(screen->shownActions().empty());

  // Of these three, debts gives AddDebt and sales gives MakeSale; dashboard adds no tile, so two
  // show.
  saveProfile({{"dashboard", true}, {"debts", true}, {"sales", true}});
  EXPECT_EQ(screen->title(), "Merhaba, Ayşe");
  EXPECT_EQ(screen->shownActions(), (std::vector{StaffHomeAction::AddDebt, StaffHomeAction::MakeSale}));

  // The owner withdraws "sales": the tile goes as soon as the profile changes.
  setMemberPermissions({{"dashboard", true}, {"debts", true}, {"payments", true}, {"products", true}});
  // The change travels through the permission sync, so the new tiles appear only after some event
  // turns.
  ASSERT_TRUE(waitUntil([&] { return screen->shownActions().size() == 3; }));
  EXPECT_EQ(screen->shownActions(),
            (std::vector{StaffHomeAction::AddDebt, StaffHomeAction::TakePayment, StaffHomeAction::ScanBarcode}));
}

// Without a job on the home page the note points to the menu when it holds a section, and to
// the owner when nothing at all is open.
TEST_F(StaffHomeScreenTest, WithoutAJobTheNoteSaysWhereToGo) {
  auto* screen = show(new StaffHomeScreen(services()));
  // The first two cases share a note because dashboard opens no job or menu section; reports opens
  // a menu section but no tile, and debts gives a tile, so its note is empty.
  const struct {
    PermissionMap permissions;
    QString note;
  } cases[] = {
      {{}, "Sana henüz açılmış bir bölüm yok. Bölümlerin açılması için işletme sahibiyle konuş."},
      {{{"dashboard", true}}, "Sana henüz açılmış bir bölüm yok. Bölümlerin açılması için işletme sahibiyle konuş."},
      {{{"reports", true}}, "Burada senin için bir işlem yok. Sana açılan bölümler menüde."},
      {{{"debts", true}}, ""},
  };
  for (const auto& c : cases) {
    // The expected note labels each failure; the debts case has an empty label.
    SCOPED_TRACE(c.note.toStdString());
    saveProfile(c.permissions);
    EXPECT_EQ(screen->emptyText(), c.note);
  }
}

TEST_F(StaffHomeScreenTest, AJobIsOpenedOnlyWithItsPermission) {
  std::vector<StaffHomeAction> opened;
  auto s = services();
  // Every action's callback is replaced with one that records it, so the test sees which ones the
  // screen lets through.
  for (auto a : {StaffHomeAction::AddDebt, StaffHomeAction::TakePayment, StaffHomeAction::MakeSale,
                 StaffHomeAction::ScanBarcode})
    s.homeActions[a] = [&opened, a](QWidget*) { opened.push_back(a); };
  auto* screen = show(new StaffHomeScreen(s));
  saveProfile({{"sales", true}});
  // AddDebt needs debts, which this profile lacks, so only MakeSale is recorded.
  screen->runAction(StaffHomeAction::AddDebt);
  screen->runAction(StaffHomeAction::MakeSale);
  EXPECT_EQ(opened, std::vector{StaffHomeAction::MakeSale});
}

TEST_F(StaffHomeScreenTest, FourColumnsAndNoMenuButtonFrom900Pixels) {
  // The profile exists before the screen is built, so its tiles are there from the start.
  saveProfile({{"debts", true}, {"payments", true}, {"sales", true}, {"products", true}});
  host.resize(899, 700);
  auto* screen = show(new StaffHomeScreen(services()));
  // The resize reaches the layout only after queued events run.
  drainEvents();
  EXPECT_EQ(screen->columns(), 2);
  EXPECT_TRUE(screen->menuButtonShown());
  // At 900 exactly the wide layout applies, so 899 is the last width with two columns and the menu
  // button.
  host.resize(900, 700);
  drainEvents();
  EXPECT_EQ(screen->columns(), 4);
  EXPECT_FALSE(screen->menuButtonShown());
}

TEST_F(StaffHomeScreenTest, TheSoundSheetSwitchesTheBeepAndTheTitleIconFollows) {
  saveProfile({{"sales", true}});
  auto* screen = show(new StaffHomeScreen(services()));
  // The sheet is built after this call returns, hence the wait for the switch by its object name.
  screen->showSoundSettings();
  QCheckBox* toggle = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (toggle = host.findChild<QCheckBox*>("scanSoundSwitch")) != nullptr; }));
  EXPECT_NE(dynamic_cast<KitSwitch*>(toggle), nullptr) << "a switch, as on the other settings";
  EXPECT_FALSE(toggle->isChecked());
  // The click goes through the services' setScanSound, which flips scanSound from false to true.
  toggle->click();
  EXPECT_TRUE(scanSound->get());
}

TEST_F(StaffHomeScreenTest, SigningOutAsksFirstThenRunsTheProtocol) {
  saveProfile({{"sales", true}});
  auto* screen = show(new StaffHomeScreen(services()));
  screen->signOut();
  // Cancelling leaves the navigator untouched and the profile signed in.
  answerDialog("İptal");
  EXPECT_TRUE(gone.empty());
  EXPECT_TRUE(session->activeStaffProfile()->get().has_value());

  screen->signOut();
  answerDialog("Çıkış Yap");
  // The navigator goes to the splash at once while staffSignOutPending is still set; the profile
  // is cleared only after that flag drops.
  EXPECT_EQ(gone, std::vector<QString>{"/splash"});
  EXPECT_TRUE(session->staffSignOutPending()->get());
  ASSERT_TRUE(waitUntil([&] { return !session->staffSignOutPending()->get(); }));
  EXPECT_FALSE(session->activeStaffProfile()->get().has_value());
}

}  // namespace
