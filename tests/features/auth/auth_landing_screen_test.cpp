/*
 * Drives the landing screen as a shown widget through the shared fixture. The fixture supplies a
 * real account store, a messenger whose snack bar text can be read, and a navigator that records
 * routes and pages. Tests fill the e-mail and password fields and submit by button, Enter or
 * submit(). They then wait on the fixture's sign-in state and inspect field errors, the busy
 * state, snack bars and navigation. Layout tests resize the screen and check which parts show, and
 * that the card and feature strip fit or scroll. One test varies connection strings and PGSSLMODE
 * to check the tile wording.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "auth_screen_fixture.h"
#include "core/window/keyboard_support.h"
#include "features/auth/presentation/auth_landing_screen.h"
#include "features/auth/presentation/email_auth_screen.h"
#include "features/auth/presentation/widgets/auth_card.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/auth/presentation/widgets/busy_button.h"
#include "features/auth/presentation/widgets/password_reset_dialog.h"

namespace zentrova::testing {
namespace {

// Adds a landing screen built from the fixture's services, so its navigation lands in pushed_ and
// pages_ and its messages in the fixture's messenger.
class AuthLandingScreenTest : public AuthScreenTest {
 protected:
  void SetUp() override {
    // The base SetUp waits for the first auth state, so the screen is only built once that state
    // has a value.
    AuthScreenTest::SetUp();
    screen_ = std::make_unique<AuthLandingScreen>(services());
    // 1000 pixels is above the 700-pixel breakpoint, so each test starts in the wide layout.
    screen_->resize(1000, 800);
    // Showing the screen lets focus, visibility and key events behave as they do in the app.
    screen_->show();
  }

  // Sets both fields without key events, so no Enter handling or validation runs until the test
  // submits.
  void fill(const QString& email, const QString& password) {
    screen_->emailField()->setText(email);
    screen_->passwordField()->setText(password);
  }

  // Every control that a running request disables.
  std::vector<QWidget*> requestControls() const {
    // Checked as disabled while a request runs, and as enabled again once it ends.
    return {screen_->signInButton(), screen_->forgotPasswordButton(), screen_->signUpButton(),
            screen_->staffLoginButton()};
  }

  // As a member of the derived fixture, it is destroyed before the base's context and messenger
  // that it was built with.
  std::unique_ptr<AuthLandingScreen> screen_;
};

// Every row is invalid. The fields show their messages and the screen never goes busy. No snack
// bar appears afterwards, which is how the test shows no request was made.
TEST_F(AuthLandingScreenTest, InvalidInputShowsFieldMessagesAndNeverReachesTheService) {
  struct Case {
    QString email, password, emailError, passwordError;
  };
  const Case cases[] = {
      {"", "", "E-posta gerekli", "Şifre gerekli"},
      {"   ", "gizli-123", "E-posta gerekli", ""},
      {"sahip@dukkan", "gizli-123", "Geçerli bir e-posta gir", ""},
      {"sa hip@dukkan.com", "gizli-123", "Geçerli bir e-posta gir", ""},
      {"sahip@dukkan.com", "", "", "Şifre gerekli"},
  };
  for (const Case& c : cases) {
    fill(c.email, c.password);
    screen_->submit();
    // errorText() is "" for a field that passed, so each row states the expected text of both
    // fields.
    EXPECT_EQ(screen_->emailField()->errorText(), c.emailError) << c.email.toStdString();
    EXPECT_EQ(screen_->passwordField()->errorText(), c.passwordError) << c.email.toStdString();
    EXPECT_FALSE(screen_->isBusy());
    // Running the queued events gives a request started by mistake time to show a snack bar.
    settle();
    EXPECT_EQ(snackBar(), "") << "nothing reached the service";
  }
}

TEST_F(AuthLandingScreenTest, SignsInWithTheTrimmedAddressAndStaysBusyUntilTheRequestEnds) {
  // createAccount signs out again after creating the account, so the screen starts with nobody
  // signed in.
  createAccount("sahip@example.com", "gizli-123");
  // The blanks must be trimmed away, because the wait below compares against the bare address.
  fill("  sahip@example.com  ", "gizli-123");
  EXPECT_FALSE(screen_->rememberMeBox()->isHidden()) << "the embedded store keeps the sign-in";
  // The box starts checked, since one click leaves rememberMe() false. Sign-in below still
  // succeeds with it cleared.
  screen_->rememberMeBox()->click();  // "Beni Hatırla" changes nothing
  ASSERT_FALSE(screen_->rememberMe());

  // Enter in the password field submits, while Enter in the e-mail field only moves focus.
  pressEnter(screen_->passwordField()->input());
  // The request ends later, so just after Enter the screen and its button are still busy.
  EXPECT_TRUE(screen_->isBusy());
  EXPECT_TRUE(screen_->signInButton()->isBusy());
  EXPECT_EQ(screen_->signInButton()->text(), "") << "the ring shows in place of the label";
  for (QWidget* w : requestControls()) EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();

  // waitUntil keeps the event loop running until the fixture's auth state reports this address.
  ASSERT_TRUE(waitUntil([&] { return signedInEmail() == QString("sahip@example.com"); }));
  EXPECT_FALSE(screen_->isBusy());
  for (QWidget* w : requestControls()) EXPECT_TRUE(w->isEnabled());
  EXPECT_EQ(snackBar(), "");
  // A successful sign-in pushes neither a route nor a page from the screen itself.
  EXPECT_TRUE(pushed_.empty() && pages_.empty()) << "the router moves on, not the screen";
}

TEST_F(AuthLandingScreenTest, ServiceRefusalsShowAsSnackBarsAndReenableTheForm) {
  createAccount("sahip@example.com", "gizli-123");
  struct Case {
    QString email, password;
  };
  // A wrong password, and an unknown address with a one-character password: this screen
  // has no length rule, the service answers.
  const Case cases[] = {{"sahip@example.com", "yanlis-12"}, {" yok@example.com ", "x"}};
  for (const Case& c : cases) {
    // Cleared each round so the check sees only this row's message.
    messenger_->clearSnackBars();
    fill(c.email, c.password);
    screen_->signInButton()->click();
    EXPECT_TRUE(screen_->isBusy());
    // The busy state dropping marks the end of the refused request.
    ASSERT_TRUE(waitUntil([&] { return !screen_->isBusy(); }));
    // Both the wrong password and the unknown address show the same message.
    EXPECT_EQ(snackBar(), "E-posta veya şifre hatalı.") << c.email.toStdString();
    EXPECT_EQ(screen_->passwordField()->errorText(), "");
    // After a refusal the password is kept, not cleared, and no field error is set.
    EXPECT_EQ(screen_->passwordField()->text(), c.password);
    for (QWidget* w : requestControls()) EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(signedInEmail());
  }
}

// Return on "Beni Hatırla" signs in as it does in the password field; Space toggles the box.
TEST_F(AuthLandingScreenTest, ReturnOnRememberMeSignsInWithoutTogglingIt) {
  KeyboardSupport keys;
  createAccount("sahip@example.com", "gizli-123");
  fill("sahip@example.com", "gizli-123");
  // Focus only takes effect in an active window, so the test waits for activation before focusing
  // the box.
  screen_->activateWindow();
  ASSERT_TRUE(waitUntil([&] { return screen_->isActiveWindow(); }));
  QCheckBox* box = screen_->rememberMeBox();
  box->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(box->hasFocus());
  auto press = [&](int key) {
    // Space carries " " as its text, as a real key press would; Return carries none.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(box, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(box, &up);
  };
  // The box starts checked, so Space clears it and starts no request.
  press(Qt::Key_Space);
  EXPECT_FALSE(screen_->rememberMe());
  EXPECT_FALSE(screen_->isBusy());
  // Return on the box submits just as Enter in the password field does.
  press(Qt::Key_Return);
  EXPECT_FALSE(screen_->rememberMe()) << "Return does not toggle";
  EXPECT_TRUE(screen_->isBusy());
  ASSERT_TRUE(waitUntil([&] { return signedInEmail() == QString("sahip@example.com"); }));
}

TEST_F(AuthLandingScreenTest, EnterInTheEmailFieldMovesOnWithoutValidating) {
  // Enter in the e-mail field only moves focus to the password input. No error shows and no
  // request starts.
  pressEnter(screen_->emailField()->input());
  EXPECT_EQ(screen_->focusWidget(), screen_->passwordField()->input());
  EXPECT_EQ(screen_->emailField()->errorText(), "");
  EXPECT_FALSE(screen_->isBusy());
}

TEST_F(AuthLandingScreenTest, PasswordEyeTogglesTheDots) {
  ASSERT_TRUE(screen_->passwordField()->isObscured());
  EXPECT_FALSE(screen_->passwordField()->revealCrossed()) << "the open eye while hidden";
  // Each trigger() switches between dots and plain text, and revealCrossed() follows which icon
  // shows.
  screen_->passwordField()->revealAction()->trigger();
  EXPECT_FALSE(screen_->passwordField()->isObscured());
  EXPECT_TRUE(screen_->passwordField()->revealCrossed());
  screen_->passwordField()->revealAction()->trigger();
  EXPECT_TRUE(screen_->passwordField()->isObscured());
}

// The strip promises only what holds: no cloud and no encryption that the installation lacks.
TEST_F(AuthLandingScreenTest, TheFeatureStripTellsWhereTheDataLivesAndHowItTravels) {
  QStringList shown;
  // Collects every label's text in the strip, so the checks do not depend on how the tiles are
  // arranged.
  for (QLabel* label : screen_->featureStrip()->findChildren<QLabel*>()) shown << label->text();
  const QString strip = shown.join('\n');
  EXPECT_TRUE(strip.contains("Verileriniz bu bilgisayarda kalır")) << strip.toStdString();
  EXPECT_TRUE(strip.contains("Yedekleri işletme sahibi")) << strip.toStdString();

  // A row holds the connection string, the PGSSLMODE value ("" unsets it), the first tile's
  // expected text, and whether a file service is configured.
  struct Case {
    QString conninfo;
    QByteArray envMode;
    QString expected;
    bool fileService = false;
  };
  const QString required = "Sunucuyla bağlantı TLS ile şifrelenir.";
  const QString maybe = "Sunucuyla bağlantı yalnızca sunucu TLS kullanıyorsa şifrelenir.";
  const QString off = "Sunucuyla bağlantı şifrelenmez (TLS kapalı).";
  // PGSSLMODE is process-wide, so its value is saved here and put back after the loop.
  const QByteArray savedEnv = qgetenv("PGSSLMODE");
  // Barcode look-ups go to public product databases, images to a configured file service.
  for (const Case& c : {Case{"", "", "Verileriniz bu bilgisayarda kalır; yalnızca barkod sorguları ürün veritabanlarına gider."},
                        Case{"", "",
                             "Verileriniz bu bilgisayarda kalır; yalnızca barkod sorguları ürün veritabanlarına, logo ve "
                             "geri bildirim görselleri dosya servisine gider.",
                             true},
                        // A server elsewhere with no sslmode named: the device requires TLS.
                        Case{"host=10.0.0.5 dbname=dukkan", "", required},
                        Case{"host=localhost dbname=dukkan", "", maybe},
                        Case{"host=10.0.0.5 dbname=dukkan sslmode=prefer", "", maybe},
                        Case{"host=10.0.0.5 sslmode=require", "", required},
                        Case{"postgresql://kasa@10.0.0.5/dukkan?sslmode=verify-full", "", required},
                        Case{"host=10.0.0.5 sslmode=verify-ca", "disable", required},
                        Case{"host=10.0.0.5 sslmode=disable", "", off},
                        Case{"host=10.0.0.5 sslmode=allow", "", maybe},
                        Case{"host=10.0.0.5", "require", required},
                        // The environment is never asked.
                        Case{"host=10.0.0.5", "disable", required},
                        Case{"host=localhost", "require", maybe}}) {
    // Each row sets or clears the variable, so only its own value is in effect. The rows show
    // landingFeatures ignores it: "disable" in the environment still gives the TLS-required text
    // for a remote host.
    if (c.envMode.isEmpty())
      qunsetenv("PGSSLMODE");
    else
      qputenv("PGSSLMODE", c.envMode);
    // landingFeatures is called directly, so the wording is checked for each configuration without
    // building a screen. An empty connection string means the embedded store. Otherwise the
    // sslmode named in the string, and whether the host is localhost, choose the TLS sentence.
    const std::vector<LandingFeature> tiles = landingFeatures(c.conninfo, c.fileService);
    ASSERT_EQ(tiles.size(), 3u) << c.conninfo.toStdString();
    QStringList texts;
    for (const LandingFeature& tile : tiles) texts << tile.title + ": " + tile.description;
    const QString all = texts.join('\n');
    // Only the first tile depends on the connection and file service. The other tiles are checked
    // through their joined text.
    EXPECT_EQ(tiles[0].description, c.expected) << c.conninfo.toStdString() << " " << c.envMode.toStdString();
    EXPECT_FALSE(all.contains("Bulut") || all.contains("256-bit") || all.contains("her yerden") ||
                 all.contains("hiçbir sunucuya"))
        << all.toStdString();
    // The sentence about sharing the data on the server appears exactly when a connection string
    // is given.
    EXPECT_EQ(all.contains("sunucusunda, dükkândaki bilgisayarlar arasında ortaktır"), !c.conninfo.isEmpty())
        << all.toStdString();
  }
  // Puts back the value read before the loop.
  if (savedEnv.isEmpty())
    qunsetenv("PGSSLMODE");
  else
    qputenv("PGSSLMODE", savedEnv);
}

TEST_F(AuthLandingScreenTest, WideLayoutFromSevenHundredPixels) {
  struct Case {
    int width;
    bool wide;
  };
  // At 700 pixels and wider the layout is wide. At 699 and below the divider and strip hide while
  // the form and links stay visible. Going from 360 back to 900 checks the switch back to wide.
  for (const Case c : {Case{1280, true}, Case{700, true}, Case{699, false}, Case{360, false}, Case{900, true}}) {
    screen_->resize(c.width, 760);
    EXPECT_EQ(screen_->isWideLayout(), c.wide) << c.width;
    EXPECT_EQ(screen_->orDivider()->isVisibleTo(screen_.get()), c.wide) << c.width;
    EXPECT_EQ(screen_->featureStrip()->isVisibleTo(screen_.get()), c.wide) << c.width;
    for (QWidget* w : {static_cast<QWidget*>(screen_->emailField()), static_cast<QWidget*>(screen_->signUpButton()),
                       static_cast<QWidget*>(screen_->staffLoginButton())})
      EXPECT_TRUE(w->isVisibleTo(screen_.get())) << c.width;
  }
}

// The feature strip stands under or beside the card whatever the window's size: a short window
// scrolls both, the strip never covers the card's foot.
TEST_F(AuthLandingScreenTest, TheFeatureStripNeverCoversTheCard) {
  // The sign-in card: the one beside the strip's place in the layout.
  auto* card = screen_->signInButton()->parentWidget();
  while (card && !dynamic_cast<AuthCard*>(card)) card = card->parentWidget();
  ASSERT_NE(card, nullptr);
  for (const QSize size : {QSize(1280, 800), QSize(1024, 768), QSize(900, 700), QSize(1280, 560), QSize(760, 600)}) {
    screen_->resize(size);
    settle();
    // Both rectangles are mapped into the screen's coordinates so they can be compared.
    const QRect cardRect(card->mapTo(screen_.get(), QPoint(0, 0)), card->size());
    const QRect stripRect(screen_->featureStrip()->mapTo(screen_.get(), QPoint(0, 0)), screen_->featureStrip()->size());
    // The sizes include a short 1280x560 and a narrow 760x600 window, both in the wide layout,
    // where the strip must still stand apart from the card.
    EXPECT_FALSE(cardRect.intersects(stripRect)) << size.width() << "x" << size.height();
  }
}

// On a laptop's screen (the window fitted to the free area under a task bar, or the whole
// screen) the card and the strip show whole without scrolling; on a shorter window the strip is
// reached by scrolling, never cut off for good.
TEST_F(AuthLandingScreenTest, TheWholePageFitsALaptopScreenAndScrollsOnlyWhenShort) {
  auto* card = screen_->signInButton()->parentWidget();
  while (card && !dynamic_cast<AuthCard*>(card)) card = card->parentWidget();
  ASSERT_NE(card, nullptr);
  // The page content scrolls inside this scroll area on the screen.
  auto* scroll = need<QScrollArea>(screen_);
  ASSERT_NE(scroll, nullptr);
  QWidget* strip = screen_->featureStrip();
  // True only when the widget's whole rectangle, in viewport coordinates, lies within the visible
  // viewport.
  const auto inView = [&](QWidget* w) {
    return scroll->viewport()->rect().contains(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()));
  };
  struct Case {
    QSize size;
    bool fits;
  };
  // Laptop sizes such as 1366x768 and 1024x728 must fit without scrolling. 900x700 and 760x600
  // must scroll.
  for (const Case c : {Case{{1280, 800}, true}, Case{{1280, 760}, true}, Case{{1366, 768}, true},
                       Case{{1366, 728}, true}, Case{{1024, 768}, true}, Case{{1024, 728}, true},
                       Case{{900, 700}, false}, Case{{760, 600}, false}}) {
    SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
    screen_->resize(c.size);
    settle();
    ASSERT_TRUE(strip->isVisible());
    if (c.fits) {
      // A maximum of 0 means the vertical scroll bar has no range, so the content fits.
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
      // Full width is 420 plus the shadow margin on each side.
      EXPECT_EQ(card->width(), 420 + 2 * AuthCard::kShadowMargin) << "the card at its full width";
      EXPECT_TRUE(inView(card));
      EXPECT_TRUE(inView(strip));
      for (QLabel* label : strip->findChildren<QLabel*>()) EXPECT_TRUE(inView(label)) << label->text().toStdString();
    } else {
      // Scrolling first to the strip and then to the sign-in button shows both are reachable on a
      // short window.
      scroll->ensureWidgetVisible(strip, 0, 0);
      settle();
      EXPECT_TRUE(inView(strip));
      scroll->ensureWidgetVisible(screen_->signInButton(), 0, 0);
      settle();
      EXPECT_TRUE(inView(screen_->signInButton()));
    }
    // Every tile's text wraps inside the strip, none cut at its side.
    for (QLabel* label : strip->findChildren<QLabel*>())
      EXPECT_GE(label->width(), std::min(label->sizeHint().width(), label->minimumSizeHint().width()))
          << label->text().toStdString();
  }
}

TEST_F(AuthLandingScreenTest, LinksOpenTheSignUpFormWithTheTrimmedAddressAndTheStaffLogin) {
  screen_->emailField()->setText("  yeni@example.com ");
  // Sign-up pushes an EmailAuthScreen as a page, which the fixture takes ownership of in pages_.
  screen_->signUpButton()->click();
  ASSERT_EQ(pages_.size(), 1u);
  auto* signUp = dynamic_cast<EmailAuthScreen*>(pages_.front().get());
  ASSERT_NE(signUp, nullptr);
  EXPECT_TRUE(signUp->isSignUp());
  // The address typed on this screen is passed on, trimmed.
  EXPECT_EQ(signUp->emailField()->text(), "yeni@example.com");

  screen_->staffLoginButton()->click();
  // Staff login is reached by a route string rather than by a page.
  EXPECT_EQ(pushed_, std::vector<QString>{"/staff-login"});
}

TEST_F(AuthLandingScreenTest, PasswordResetValidatesItsFieldAndShowsTheServiceRefusal) {
  // Taken straight from the service so the expected snack bar text matches whatever it answers. It
  // must be a refusal, not a sent message.
  const QString refusal = serviceResetRefusal();
  ASSERT_FALSE(refusal.isEmpty());
  ASSERT_FALSE(refusal.contains("gönderildi"));

  // Opened with nothing typed: starts empty and keeps itself open on a bad address.
  QPointer<PasswordResetDialog> dialog = screen_->openForgotPassword();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->emailField()->text(), "");
  for (const auto& [text, error] : {std::pair<QString, QString>{"", "E-posta gerekli"},
                                    std::pair<QString, QString>{"sahip@dukkan", "Geçerli bir e-posta gir"}}) {
    dialog->emailField()->setText(text);
    // An empty or invalid address keeps the dialog open with the field's message.
    dialog->sendButton()->click();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->emailField()->errorText(), error);
  }
  dialog->cancelButton()->click();
  // The dialog is only gone once the event queue has run.
  settle();
  EXPECT_FALSE(dialog) << "closed and released";
  EXPECT_EQ(snackBar(), "") << "cancel sends nothing";

  // Filled in from the screen, trimmed; the service refuses honestly and the user sees why.
  screen_->emailField()->setText("  sahip@example.com ");
  dialog = screen_->openForgotPassword();
  ASSERT_TRUE(dialog);
  // The dialog copies the screen's address, trimmed.
  EXPECT_EQ(dialog->emailField()->text(), "sahip@example.com");
  dialog->sendButton()->click();
  settle();
  // Sending closes the dialog even though the service refuses. The refusal then shows as a snack
  // bar, and the screen never goes busy.
  EXPECT_FALSE(dialog);
  EXPECT_EQ(snackBar(), refusal);
  EXPECT_FALSE(screen_->isBusy());
}

}  // namespace
}  // namespace zentrova::testing
