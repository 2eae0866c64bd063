/*
 * Tests the owner's staff management screen over a real session, with the owner signed in by
 * SetUp. The member list drives figure cards, row subtitles, a side panel on wide windows and
 * sheets on narrow ones. Members are added through the repository or through AddStaffSheet, and
 * pausing, removing and reactivating go through the screen, with dialogs answered by their action
 * label. Sheets are found by dynamic_cast over the host's widgets and waited on until deleted,
 * because they are built and destroyed after event turns and a new one may sit at an old one's
 * address.
 */
#include "features/staff/presentation/staff_management_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_visibility.h"
#include "core/window/keyboard_support.h"
#include "features/staff/presentation/widgets/staff_widgets.h"
#include "staff_screen_fixture.h"

using zentrova::testing::need;

using namespace zentrova;
using zentrova::testing::drainEvents;
using zentrova::testing::StaffScreenTest;
using zentrova::testing::waitUntil;

namespace {

class StaffManagementScreenTest : public StaffScreenTest {
 protected:
  void SetUp() override {
    StaffScreenTest::SetUp();
    // Every test here acts as the owner of business 123456.
    signInOwner();
  }
  void TearDown() override {
    // Closes open sheets before the base teardown deletes the host's widgets.
    sheetVisibilityController().closeAll();
    StaffScreenTest::TearDown();
  }

  StaffManagementScreen* open() { return show(new StaffManagementScreen(services())); }

  // Outside an event loop a deleteLater waits for an explicit turn.
  static bool waitUntilDeleted(const QPointer<QWidget>& widget) {
    return waitUntil([&] {
      // Runs pending deleteLater calls on each poll; the guarded pointer goes null once the widget
      // is destroyed.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return widget.isNull();
    });
  }

  void waitForRows(StaffManagementScreen* screen, int n) {
    // On timeout the failure shows the current subtitles joined by " | ".
    ASSERT_TRUE(waitUntil([&] { return screen->rowSubtitles().size() == n; }))
        << screen->rowSubtitles().join(" | ").toStdString();
  }

  // The widgets have no meta-object of their own, so findChild cannot tell them apart.
  // `except` is a guarded pointer: a new widget may be built at the address of a deleted one.
  template <typename T>
  T* child(const QPointer<QWidget>& except = {}) {
    for (QWidget* w : host.findChildren<QWidget*>())
      if (auto* t = dynamic_cast<T*>(w); t && t != except.data()) return t;
    return nullptr;
  }
  template <typename T>
  T* waitForChild(const QPointer<QWidget>& except = {}) {
    T* found = nullptr;
    // EXPECT rather than ASSERT so the helper can return null and the caller decides.
    EXPECT_TRUE(waitUntil([&] { return (found = child<T>(except)) != nullptr; }));
    return found;
  }
};

TEST_F(StaffManagementScreenTest, FiguresRowsAndTheSidePanelFollowTheList) {
  const QString full = addStaff("Ayşe", StaffRolePresetX::permissions(StaffRolePreset::full), "05550000001");
  // Five seconds between adds gives each member a distinct creation time; the rows at 354 list the
  // newest first.
  clock->advanceSecs(5);
  addStaff("Berk", StaffRolePresetX::permissions(StaffRolePreset::salesOnly), "05550000002");
  clock->advanceSecs(5);
  const QString custom = addStaff("Cem", {{"reports", true}}, "05550000003");
  session->staffRepository().setStaffStatus(false, "123456", custom);
  session->staffRepository().touchLastLogin("123456", full);
  // Ayşe's last login is then 61 minutes old, shown as one hour ago.
  clock->advanceSecs(61 * 60);

  auto* screen = open();
  waitForRows(screen, 3);
  // After removing Ayşe, the full, logged-in member, these figures change as checked at 376.
  EXPECT_EQ(screen->figureTexts(), (QStringList{"3", "1", "2", "1"}));
  EXPECT_EQ(screen->rowSubtitles(),
            (QStringList{"05550000003 · Özel Yetkiler · Hiç giriş yapmadı", "05550000002 · Satışçı · Hiç giriş yapmadı",
                         "05550000001 · Tam Yetkili Personel · Son giriş 1 sa önce"}));
  EXPECT_TRUE(screen->isWide());
  EXPECT_EQ(screen->sidePanelKind(), "distribution");

  // On a wide window a tap shows the member's detail in the side panel rather than a sheet.
  screen->tapRow(full);
  EXPECT_EQ(screen->sidePanelKind(), "detail");
  ASSERT_NE(host.findChild<QWidget*>("staffDetail"), nullptr);

  // Removing the selected member asks first, then clears the panel back to the distribution.
  StaffAccessEntry entry;
  // removeStaff takes an entry, so it is copied from the live list by id.
  for (const auto& e : session->staffAccessList()->get().value())
    if (e.id == full) entry = e;
  screen->removeStaff(entry);
  answerDialog("İptal");
  // Cancelling keeps both the member and the selection.
  EXPECT_EQ(screen->selectedId(), std::optional<QString>(full));
  screen->removeStaff(entry);
  answerDialog("Kaldır");
  waitForRows(screen, 2);
  // Removing the selected member clears the selection.
  EXPECT_FALSE(screen->selectedId());
  EXPECT_EQ(screen->sidePanelKind(), "distribution");
  EXPECT_EQ(screen->figureTexts(), (QStringList{"2", "0", "2", "1"}));
}

TEST_F(StaffManagementScreenTest, PausingAsksAndReactivatingDoesNot) {
  const QString uid = addStaff("Ayşe", {{"sales", true}}, "05550000001");
  auto* screen = open();
  waitForRows(screen, 1);
  auto entry = [&] { return session->staffAccessList()->get().value().at(0); };

  // Pausing asks first; cancelling leaves the member active.
  screen->toggleStaffStatus(entry());
  answerDialog("İptal");
  drainEvents();
  EXPECT_TRUE(entry().isActive);

  screen->toggleStaffStatus(entry());
  answerDialog("Pasife Al");
  EXPECT_EQ(snackBar(), "Ayşe pasife alındı");
  ASSERT_TRUE(waitUntil([&] { return !entry().isActive; }));
  // A paused member's membership no longer comes back from the repository.
  EXPECT_FALSE(session->staffRepository().fetchMembership("123456", uid));

  messenger->clearSnackBars();
  // Reactivation shows its snack bar at once, before the store has caught up.
  screen->toggleStaffStatus(entry());  // no dialog
  EXPECT_EQ(snackBar(), "Ayşe tekrar aktif");
  ASSERT_TRUE(waitUntil([&] { return entry().isActive; }));
}

TEST_F(StaffManagementScreenTest, AddingThroughTheSheetCreatesTheMemberAndNamesThePreset) {
  auto* screen = open();
  waitForRows(screen, 0);
  screen->addStaff();
  auto* sheet = waitForChild<AddStaffSheet>();
  ASSERT_TRUE(sheet);
  // The name is stored trimmed with inner runs of spaces collapsed, and the phone without spaces.
  sheet->nameField()->setText(" Ayşe   Nur ");  // the message names the member as stored
  sheet->phoneField()->setText("0555 111 22 33");
  sheet->passwordField()->setText("parola1");
  sheet->editor()->presetButton(StaffRolePreset::customersOnly)->click();
  // Adding sales to the customersOnly preset no longer matches any preset, so the snack bar names
  // the custom label.
  sheet->editor()->moduleBox("sales")->click();
  sheet->submit();
  // Busy right after submit, since the password work runs on a worker.
  EXPECT_TRUE(sheet->isBusy());
  waitForRows(screen, 1);
  EXPECT_EQ(snackBar(),
            "Ayşe Nur eklendi (Özel Yetkiler). Personel, giriş ekranında İşletme Numaranı, ardından bu telefon numarası "
            "ve şifreyi yazarak kendi cihazından giriş yapabilir.");
  const auto member = session->staffAccessList()->get().value().at(0);
  EXPECT_EQ(member.name, "Ayşe Nur");
  EXPECT_EQ(member.phone, "05551112233");
  EXPECT_TRUE(isGranted(member.permissions, "customers"));
  EXPECT_TRUE(isGranted(member.permissions, "sales"));
}

TEST_F(StaffManagementScreenTest, ClosingTheScreenWhileAMemberIsBeingAddedLeavesNothingBehindToCrash) {
  // Guarded pointers, because the screen is deleted below and the sheet must be checked for later
  // deletion.
  QPointer<StaffManagementScreen> screen = open();
  waitForRows(screen, 0);
  screen->addStaff();
  QPointer<AddStaffSheet> sheet = waitForChild<AddStaffSheet>();
  ASSERT_TRUE(sheet);
  sheet->nameField()->setText("Ayşe");
  sheet->phoneField()->setText("0555 111 22 33");
  sheet->passwordField()->setText("parola1");
  sheet->submit();
  ASSERT_TRUE(sheet->isBusy());
  delete screen.data();  // the password work is still on its worker
  // The add still finishes in the store with the screen gone.
  ASSERT_TRUE(waitUntil([&] { return session->staffAccessList()->get().value().size() == 1; }));
  drainEvents();
  EXPECT_EQ(snackBar(), "") << "no answer reaches the closed screen";
  ASSERT_TRUE(sheet);
  // The sheet outlives the screen and must be closed and deleted without a crash.
  closeStaffSheet(sheet);
  EXPECT_TRUE(waitUntilDeleted(sheet.data()));
}

TEST_F(StaffManagementScreenTest, APhoneInUseIsExplainedAndARemovedMemberCanBeBroughtBack) {
  // The account starts with its own password so the end of the test can tell old from new.
  const QString uid = addStaff("Ayşe", {{"sales", true}}, "05551112233", "eski-sifre");
  auto* screen = open();
  waitForRows(screen, 1);

  QPointer<QWidget> previous;
  const auto submit = [&](const QString& name, const QString& password) -> AddStaffSheet* {
    screen->addStaff();
    // Each call opens a fresh sheet; skipping the previous one keeps the search from returning a
    // sheet that is still being deleted.
    AddStaffSheet* sheet = waitForChild<AddStaffSheet>(previous);
    if (!sheet) return nullptr;
    previous = sheet;
    sheet->nameField()->setText(name);
    sheet->phoneField()->setText("0555 111 22 33");
    sheet->passwordField()->setText(password);
    sheet->submit();
    EXPECT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    return sheet;
  };

  // Still listed and active: nothing written, the sheet says who has the number.
  AddStaffSheet* sheet = submit("Ayşe 2", "yeni-sifre");
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->problemText().startsWith("Bu telefon numarasıyla zaten bir personel hesabı var"))
      << sheet->problemText().toStdString();
  EXPECT_TRUE(sheet->problemAction()->isHidden());
  // Another number makes the message moot; the name or the password does not.
  sheet->passwordField()->setText("baska-sifre");
  EXPECT_FALSE(sheet->problemText().isEmpty());
  sheet->phoneField()->setText("0555 111 22 34");
  EXPECT_EQ(sheet->problemText(), "");
  sheetVisibilityController().closeAll();
  // Gone before the next one opens, so the next may well reuse its memory.
  ASSERT_TRUE(waitUntilDeleted(previous));

  // Removed earlier: the sheet offers to bring the same account back with the new details.
  screen->removeStaff(session->staffAccessList()->get().value().at(0));
  answerDialog("Kaldır");
  waitForRows(screen, 0);
  // After removal the same phone is offered as a return of the earlier account.
  sheet = submit("Ayşe Yılmaz", "yeni-sifre");
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->problemText().contains("daha önce kaldırılmış")) << sheet->problemText().toStdString();
  ASSERT_FALSE(sheet->problemAction()->isHidden());
  EXPECT_EQ(sheet->problemAction()->text(), "Yeniden Etkinleştir");
  sheet->problemAction()->click();
  waitForRows(screen, 1);
  const auto member = session->staffAccessList()->get().value().at(0);
  // Reactivation reuses the uid and takes the new name and password.
  EXPECT_EQ(member.id, uid) << "the same account";
  EXPECT_EQ(member.name, "Ayşe Yılmaz");
  // The sheet's permissions were never touched, and the snack bar names them as the full preset.
  EXPECT_TRUE(snackBar().startsWith("Ayşe Yılmaz eklendi (Tam Yetkili Personel)"));

  // The new password signs in; the old one does not.
  app->authRepository().signOut();
  // A separate auth instance checks the credentials without touching the app's own sign-in; the
  // login email is built from business id and phone.
  auth::AuthService& probe = auth().instance("probe");
  EXPECT_THROW(probe.signInWithEmailAndPassword("123456_05551112233@staff.test", "eski-sifre"), auth::AuthException);
  EXPECT_EQ(probe.signInWithEmailAndPassword("123456_05551112233@staff.test", "yeni-sifre").user.uid(), uid);
  // The probe instance is removed so it does not outlive the test.
  auth().deleteInstance("probe");
}

TEST_F(StaffManagementScreenTest, NarrowWindowsHaveNoSidePanelAndATapOpensTheRoleSheet) {
  const QString uid = addStaff("Ayşe", {{"sales", true}}, "05550000001");
  host.resize(420, 860);
  auto* screen = open();
  waitForRows(screen, 1);
  EXPECT_FALSE(screen->isWide());
  // A narrow window has no side panel, so the kind is empty and a tap opens a sheet instead.
  EXPECT_EQ(screen->sidePanelKind(), "");
  screen->tapRow(uid);
  auto* sheet = waitForChild<EditRoleSheet>();
  ASSERT_TRUE(sheet);
  sheet->saveButton()->click();  // unchanged, still written
  // A sales-only member is described with the custom label.
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Ayşe artık Özel Yetkiler"; }));
}

// The narrow grid's figure cards stay 1.7 times as wide as high at any width; the wide row's
// are as high as what they hold.
TEST_F(StaffManagementScreenTest, NarrowFigureCardsKeepTheirProportion) {
  addStaff("Ayşe", {{"sales", true}}, "05550000001");
  for (const int width : {420, 640, 880, 1024, 1280}) {
    SCOPED_TRACE(width);
    // Resized before the screen opens, so each width's layout is built fresh.
    host.resize(width, 900);
    auto* screen = open();
    waitForRows(screen, 1);
    QList<QWidget*> cards;
    ASSERT_TRUE(waitUntil([&] {
      cards = host.findChildren<QWidget*>("staffFigure");
      // Visible with a width above zero, so the ratio is taken after layout.
      return cards.size() == 4 && cards.front()->isVisible() && cards.front()->width() > 0;
    }));
    drainEvents();
    for (QWidget* card : cards) {
      const double ratio = double(card->width()) / card->height();
      // Wide cards only need to be clearly wider than high; narrow ones keep 1.7 within 0.05.
      if (screen->isWide()) EXPECT_GT(ratio, 2.5);
      else EXPECT_NEAR(ratio, 1.7, 0.05) << card->width() << "x" << card->height();
      // The title keeps to one line, however narrow the card ("Toplam Personel" ends in "…").
      auto* title = need<QLabel>(card, "staffFigureLabel");
      ASSERT_NE(title, nullptr);
      // Under two line spacings means the title fits on one line.
      EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing()) << title->text().toStdString();
    }
    // Deleted each round so the next round finds only the new screen's four cards.
    delete screen;
    drainEvents();
  }
}

}  // namespace

namespace {

const QString kKey = QStringLiteral("staffFocusKey");

// After a save the rows are made anew: the keyboard stays on the row's control it was on, found
// by its member wherever the list now puts it.
TEST_F(StaffManagementScreenTest, TheKeyboardStaysOnTheRowActedOnAfterASave) {
  KeyboardSupport keys;
  addStaff("Ayşe", {{"sales", true}}, "05550000001");
  const QString cem = addStaff("Cem", {{"sales", true}}, "05550000002");
  auto* screen = open();
  waitForRows(screen, 2);
  // A default entry when the id is not listed.
  const auto entryOf = [&](const QString& id) {
    for (const auto& e : session->staffAccessList()->get().value())
      if (e.id == id) return e;
    return StaffAccessEntry{};
  };
  // Finds the visible control whose staffFocusKey equals `key`, such as "more:" followed by a
  // member id.
  const auto control = [&](const QString& key) -> QWidget* {
    for (QWidget* w : screen->findChildren<QWidget*>())
      if (w->property("staffFocusKey").toString() == key && w->isVisible()) return w;
    return nullptr;
  };
  // Keyboard focus can only land in an active window.
  host.activateWindow();
  // Paused first, with a dialog, then back to active, without one.
  for (const bool active : {false, true}) {
    SCOPED_TRACE(active ? "back to active" : "paused");
    QWidget* more = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (more = control("more:" + cem)) != nullptr; }));
    more->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return more->hasFocus(); }));
    QPointer<QWidget> before = more;
    screen->toggleStaffStatus(entryOf(cem));
    if (!active) answerDialog("Pasife Al");
    ASSERT_TRUE(waitUntil([&] { return entryOf(cem).isActive == active; }));
    // The old control is deleted or hidden once the rows are rebuilt.
    ASSERT_TRUE(waitUntil([&] { return !before || !before->isVisible(); })) << "the rows were not made anew";
    drainEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // On failure prints the class, object name and tooltip of the focused widget.
    EXPECT_EQ(focus->property("staffFocusKey").toString(), "more:" + cem)
        << focus->metaObject()->className() << " " << focus->objectName().toStdString() << " "
        << focus->toolTip().toStdString();
  }
}

// A number already in use: the sheet says so, and the keyboard is in the phone field it names
// (not on the close button, whose Return would drop the name, the phone and the password).
TEST_F(StaffManagementScreenTest, ARefusedAddPutsTheKeyboardInThePhoneField) {
  KeyboardSupport keys;
  addStaff("Ayşe", {{"sales", true}}, "05550000001");
  auto* screen = open();
  waitForRows(screen, 1);
  host.activateWindow();
  screen->addStaff();
  auto* sheet = waitForChild<AddStaffSheet>();
  ASSERT_TRUE(sheet);
  sheet->nameField()->setText("Berk");
  // With spaces removed this phone equals Ayşe's, so the add is refused.
  sheet->phoneField()->setText("0555 000 00 01");
  sheet->passwordField()->setText("parola1");
  QAbstractButton* submit = nullptr;
  // The submit button is found by its label.
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->text() == "Personeli Ekle") submit = b;
  ASSERT_NE(submit, nullptr);
  submit->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return submit->hasFocus(); }));
  sheet->submit();
  // The close button is told apart by its tooltip.
  const auto onClose = [] {
    const QWidget* f = QApplication::focusWidget();
    return f && f->toolTip() == "Kapat";
  };
  EXPECT_FALSE(onClose()) << "while it saves, the keyboard is on the close button";
  ASSERT_TRUE(waitUntil([&] { return !sheet->problemText().isEmpty(); }));
  drainEvents();
  EXPECT_TRUE(sheet->problemText().startsWith("Bu telefon numarasıyla zaten bir personel hesabı var"));
  // Focus lands on the phone field's inner input, and the typed name is kept.
  EXPECT_EQ(QApplication::focusWidget(), sheet->phoneField()->input());
  EXPECT_EQ(sheet->nameField()->text(), "Berk");
}

}  // namespace
