/*
 * Tests the two-step staff login screen: step one checks a six-digit business number and looks it
 * up in businessDirectory, and step two checks phone and password locally before signing in
 * through the session. confirm types a number, confirms it and waits for the screen to stop being
 * busy. seedBusinessWithStaff builds a business with one member and signs the owner out, so a
 * login starts with no business in the session. Results are read from field error texts, the snack
 * bar, the navigator's recorded paths and pop count, and session live values.
 */
#include "features/staff/presentation/staff_login_screen.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "features/staff/presentation/widgets/staff_widgets.h"
#include "staff_screen_fixture.h"

using namespace zentrova;
using zentrova::testing::drainEvents;
using zentrova::testing::StaffScreenTest;
using zentrova::testing::waitUntil;

namespace {

class StaffLoginScreenTest : public StaffScreenTest {
 protected:
  StaffLoginScreen* open() { return show(new StaffLoginScreen(services())); }

  void confirm(StaffLoginScreen* screen, const QString& number) {
    screen->businessField()->setText(number);
    screen->confirmBusinessId();
    // Waits even after rejected input, since a lookup may finish later; an ASSERT in this helper
    // returns only from the helper, not from the test.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  }

  // Business 123456 with one member, Ayşe (customers and sales), phone 0555 111 22 33; nobody
  // signed in afterwards.
  void seedBusinessWithStaff() {
    signInOwner();
    addStaff("Ayşe", {{"customers", true}, {"sales", true}}, "0555 111 22 33");
    app->authRepository().signOut();
    // The login must start from a session with no business, so the test waits until the sign-out
    // has reached it.
    ASSERT_TRUE(waitUntil([&] { return !session->businessUid()->get().has_value(); }));
  }
};

TEST_F(StaffLoginScreenTest, TheBusinessNumberIsCheckedThenLookedUp) {
  db().doc("businessDirectory/123456").set({{"ownerUid", "x"}, {"businessName", "Deneme Dükkanı"}});
  // This entry has no businessName, to check the fallback name at 186.
  db().doc("businessDirectory/654321").set({{"ownerUid", "y"}});
  auto* screen = open();

  // Five digits, seven digits, a letter and an empty string each get the six-digit error and stay
  // on step one.
  for (const QString bad : {"12345", "1234567", "12a456", ""}) {
    confirm(screen, bad);
    EXPECT_EQ(screen->businessField()->errorText(), "6 haneli işletme numarası gerekli") << bad.toStdString();
    EXPECT_FALSE(screen->onCredentialsStep());
  }
  // Well formed but absent from the directory: a snack bar, still step one, and the continue
  // button usable again.
  confirm(screen, "111111");
  EXPECT_EQ(snackBar(), "Bu numarayla kayıtlı bir işletme bulunamadı");
  EXPECT_FALSE(screen->onCredentialsStep());
  EXPECT_TRUE(screen->continueButton()->isEnabled());

  // Surrounding spaces are dropped for the lookup, so the confirmed id is "654321", while the
  // field keeps the text as typed (checked at 193).
  confirm(screen, " 654321 ");
  ASSERT_TRUE(screen->onCredentialsStep());
  EXPECT_EQ(screen->confirmedBusinessId(), "654321");
  EXPECT_EQ(screen->businessName(), "İşletme") << "a directory entry without a name";

  // Back to the first step: phone and password are gone, the number stays.
  screen->phoneField()->setText("05551112233");
  screen->passwordField()->setText("parola1");
  // Going back clears phone and password, as 197 and 198 show after the next confirm.
  screen->changeBusinessId();
  EXPECT_FALSE(screen->onCredentialsStep());
  EXPECT_EQ(screen->businessField()->text(), " 654321 ");
  confirm(screen, "123456");
  ASSERT_TRUE(screen->onCredentialsStep());
  EXPECT_EQ(screen->businessName(), "Deneme Dükkanı");
  EXPECT_EQ(screen->phoneField()->text(), "");
  EXPECT_EQ(screen->passwordField()->text(), "");
}

TEST_F(StaffLoginScreenTest, TheSecondStepRefusesShortPhonesAndEmptyPasswordsBeforeAnyCall) {
  db().doc("businessDirectory/123456").set({{"ownerUid", "x"}, {"businessName", "Dükkan"}});
  auto* screen = open();
  confirm(screen, "123456");
  struct Case {
    QString phone, password, phoneError, passwordError;
  } cases[] = {
      {"   ", "", "Telefon numarası gerekli", "Şifre gerekli"},
      {"telefonum-yok", "x", "Telefon numarası en az 10 rakam olmalı", ""},
      {"555 12 34", "x", "Telefon numarası en az 10 rakam olmalı", ""},
  };
  for (const auto& c : cases) {
    screen->phoneField()->setText(c.phone);
    screen->passwordField()->setText(c.password);
    screen->signIn();
    EXPECT_EQ(screen->phoneField()->errorText(), c.phoneError) << c.phone.toStdString();
    EXPECT_EQ(screen->passwordField()->errorText(), c.passwordError);
    // Neither busy nor a pending session sign-in, so the checks stop the attempt before any call.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(session->staffSignInPending()->get()) << "nothing was called";
  }
}

TEST_F(StaffLoginScreenTest, ASignInGoesToTheFirstPermittedPathAndARefusalReachesTheUser) {
  seedBusinessWithStaff();
  auto* screen = open();
  confirm(screen, "123456");
  ASSERT_TRUE(screen->onCredentialsStep());

  screen->phoneField()->setText("0555 111 22 33");
  screen->passwordField()->setText("yanlis-sifre");
  screen->signIn();
  // While the attempt runs, both buttons are disabled so neither step can change under it.
  EXPECT_TRUE(screen->isBusy());
  EXPECT_FALSE(screen->signInButton()->isEnabled());
  EXPECT_FALSE(screen->changeButton()->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  EXPECT_EQ(snackBar(), "Bu telefon numarası ve şifreyle kayıtlı bir personel bulunamadı");
  EXPECT_EQ(screen->phoneField()->text(), "0555 111 22 33") << "the fields keep their contents";
  // The refusal keeps the fields and navigates nowhere.
  EXPECT_TRUE(gone.empty());

  messenger->clearSnackBars();
  screen->passwordField()->setText("parola1");
  screen->signIn();
  ASSERT_TRUE(waitUntil([&] { return !gone.empty(); }));
  // The member holds customers and sales, and the first permitted path is the customers one.
  EXPECT_EQ(gone, std::vector<QString>{"/staff-customers"});
  EXPECT_TRUE(screen->isBusy()) << "busy stays while the page leaves";
  const auto& profile = session->activeStaffProfile()->get();
  ASSERT_TRUE(profile.has_value());
  EXPECT_EQ(profile->name, "Ayşe");
  // The profile stores the phone without spaces: "0555 111 22 33" becomes "05551112233".
  EXPECT_EQ(profile->phone, "05551112233");
}

TEST_F(StaffLoginScreenTest, ARefusalArrivingAfterTheRouterReplacedThePageStillReachesTheUser) {
  seedBusinessWithStaff();
  auto* screen = open();
  confirm(screen, "123456");
  screen->phoneField()->setText("05551112233");
  screen->passwordField()->setText("yanlis-sifre");
  screen->signIn();
  // The screen is deleted while its sign-in is pending; the snack bar lives in the host's
  // messenger, so the refusal still shows.
  delete screen;  // what the router does when it shows the splash
  ASSERT_TRUE(waitUntil([&] { return !session->staffSignInPending()->get() && !snackBar().isEmpty(); }));
  EXPECT_EQ(snackBar(), "Bu telefon numarası ve şifreyle kayıtlı bir personel bulunamadı");
}

TEST_F(StaffLoginScreenTest, EscapeAndAltLeftGoBack) {
  auto* screen = open();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(screen, &esc);
  QKeyEvent altLeft(QEvent::KeyPress, Qt::Key_Left, Qt::AltModifier);
  QApplication::sendEvent(screen, &altLeft);
  // Escape and Alt+Left each call the navigator's pop once, so the count is two.
  EXPECT_EQ(pops, 2);
}

}  // namespace
