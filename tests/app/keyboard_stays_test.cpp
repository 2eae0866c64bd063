#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "app/application.h"
#include "core/lists/floating_add_button.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/overlay_route.h"
#include "features/auth/presentation/owner_password_screen.h"
#include "features/auth/presentation/widgets/auth_text_field.h"
#include "features/dashboard/presentation/dashboard_header.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/feedback_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "app_test_options.h"
#include "signed_up_owner.h"
#include "screenshot_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The keyboard stays where the user was: a page opened for typing takes it into its field and
// nothing moves it from there while keys come at typing speed; back from a page, it is on the
// control that led there.
class KeyboardStaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(startSignedUpOwner(app, dir, QSize(1366, 768)));
  }
  void TearDown() override {
    app.reset();
    drainEvents();
  }
  QWidget* window() { return &app->window(); }
  static QWidget* focus() { return QApplication::focusWidget(); }
  template <typename W>
  W* visible() {
    for (QWidget* w : window()->findChildren<QWidget*>())
      if (auto* page = dynamic_cast<W*>(w); page && page->isVisible()) return page;
    return nullptr;
  }
  // One key as a person types it: pressed and let go where the keyboard is, then the window
  // goes on with its own work until the key has done what it does (`done`).
  static void press(int key, const QString& text, const std::function<bool()>& done,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = focus();
    ASSERT_NE(to, nullptr) << "the keyboard is nowhere";
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(to, &down);
    if (focus()) {
      QKeyEvent up(QEvent::KeyRelease, key, mods, text);
      QApplication::sendEvent(focus(), &up);
    }
    EXPECT_TRUE(waitUntil(done, 2000));
    drainEvents();
  }
  // Types `digits` into whatever has the keyboard, each key once the one before landed.
  static void typeDigits(const QString& digits) {
    for (const QChar c : digits) {
      QLineEdit* line = qobject_cast<QLineEdit*>(focus());
      const QString before = line ? line->text() : QString();
      press(Qt::Key_0 + c.digitValue(), QString(c), [line, before] { return line && line->text() != before; });
    }
  }
  SettingsScreen* settingsHub() {
    app->router().go("/settings");
    SettingsScreen* hub = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (hub = findIn<SettingsScreen>(app->router().currentPage())) != nullptr; }));
    return hub;
  }

  TempDir dir;
  std::unique_ptr<Application> app;
};

// "İşletme Şifresi" opens with the keyboard in "Yeni Şifre": 1234, Tab, 1234 typed at once
// fills both fields, at both window widths.
TEST_F(KeyboardStaysTest, APinTypedTabAndTypedAgainFillsBothFields) {
  for (const int width : {1366, 1024}) {
    SCOPED_TRACE(width);
    app->window().resize(width, 768);
    SettingsScreen* hub = settingsHub();
    ASSERT_NE(hub, nullptr);
    hub->openTile(QStringLiteral("İşletme Şifresi"));
    OwnerPasswordScreen* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = visible<OwnerPasswordScreen>()) && !page->isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<QLineEdit*>(focus()) != nullptr; }))
        << "the page did not take the keyboard into a field";
    EXPECT_EQ(focus(), page->newPinField()->input());
    typeDigits("1234");
    QWidget* before = focus();
    press(Qt::Key_Tab, QString(), [before] { return focus() != before; });
    typeDigits("1234");
    EXPECT_EQ(page->newPinField()->text(), "1234");
    EXPECT_EQ(page->repeatPinField()->text(), "1234");
    EXPECT_EQ(focus(), page->repeatPinField()->input());
    // Back: the keyboard is on the tile that opened the page, not on the sidebar's first entry.
    ASSERT_TRUE(app->router().goBack());
    ASSERT_TRUE(waitUntil([&] { return !visible<OwnerPasswordScreen>(); }));
    drainEvents();
    ASSERT_NE(focus(), nullptr);
    EXPECT_TRUE(hub->isAncestorOf(focus())) << focus()->metaObject()->className();
  }
}

// "Geri Bildirim Gönder" opens with the keyboard in the message: typing goes there, and Return
// starts a new line, never presses the back button.
TEST_F(KeyboardStaysTest, TheFeedbackFormsReturnNeverGoesBack) {
  for (const int width : {1366, 1024}) {
    SCOPED_TRACE(width);
    app->window().resize(width, 768);
    app->router().go("/home");
    ProfileChip* chip = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (chip = findIn<ProfileChip>(app->router().currentPage())) && chip->isVisible(); }));
    chip->choose(QStringLiteral("feedback"));
    FeedbackScreen* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = visible<FeedbackScreen>()) != nullptr; }));
    auto* message = page->findChild<QPlainTextEdit*>("feedbackMessage");
    ASSERT_NE(message, nullptr);
    ASSERT_TRUE(waitUntil([&] { return focus() == message; })) << "the keyboard is not in the message";
    for (const QChar c : QStringLiteral("Merhaba")) {
      const QString before = message->toPlainText();
      press(Qt::Key_unknown, QString(c), [&] { return message->toPlainText() != before; });
    }
    press(Qt::Key_Return, QStringLiteral("\r"), [&] { return message->toPlainText().contains('\n'); });
    press(Qt::Key_Return, QStringLiteral("\r"), [&] { return message->toPlainText().count('\n') == 2; });
    EXPECT_TRUE(page->isVisible()) << "Return went back and dropped the message";
    EXPECT_EQ(message->toPlainText(), "Merhaba\n\n");
    ASSERT_TRUE(app->router().goBack());
    ASSERT_TRUE(waitUntil([&] { return !visible<FeedbackScreen>(); }));
  }
}

// Whatever kind of layer the keyboard opened, closing it gives the keyboard back to the control
// that opened it: a sheet from a list's add button, a form dialog from a page's button, a
// detail screen from its tile (by Esc, and by its back button).
TEST_F(KeyboardStaysTest, ClosingASheetDialogOrPageGivesTheKeyboardBackToItsOpener) {
  const auto pressReturnOn = [](QWidget* opener) {
    opener->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return opener->hasFocus(); }));
    press(Qt::Key_Return, QStringLiteral("\r"), [opener] { return !opener->hasFocus(); });
    ASSERT_FALSE(opener->hasFocus()) << opener->metaObject()->className() << " " << opener->isEnabled() << " "
                                     << opener->objectName().toStdString();
  };
  const auto closeByEscape = [this](QWidget* opener) {
    ASSERT_TRUE(waitUntil([&] { return routesAtRest(window()) && OverlayRoute::topOf(window()) != nullptr; }));
    press(Qt::Key_Escape, QString(), [&] { return OverlayRoute::topOf(window()) == nullptr; });
    ASSERT_TRUE(waitUntil([&] { return routesAtRest(window()); }));
    EXPECT_EQ(focus(), opener) << (focus() ? focus()->metaObject()->className() : "nowhere");
  };
  for (const char* route : {"/customers", "/products", "/expenses", "/sales"}) {
    SCOPED_TRACE(route);
    app->router().go(route);
    QWidget* add = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      // No meta-object of its own: told apart by its C++ type.
      for (auto* b : app->router().currentPage()->findChildren<QAbstractButton*>())
        if (dynamic_cast<FloatingAddButton*>(b) && b->isVisible()) add = b;
      return add != nullptr;
    }));
    pressReturnOn(add);
    closeByEscape(add);
  }
  {
    SCOPED_TRACE("Yeni Banka Ekle");
    SettingsScreen* hub = settingsHub();
    ASSERT_NE(hub, nullptr);
    hub->openTile(QStringLiteral("Banka Bilgileri"));
    BankInfoScreen* bank = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (bank = visible<BankInfoScreen>()) != nullptr; }));
    QAbstractButton* addBank = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (auto* b : bank->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == "Yeni Banka Ekle") addBank = b;
      return addBank != nullptr;
    }));
    pressReturnOn(addBank);
    closeByEscape(addBank);
    // Back from the page: the keyboard is on its tile in the hub.
    press(Qt::Key_Escape, QString(), [&] { return !visible<BankInfoScreen>(); });
    ASSERT_NE(focus(), nullptr);
    EXPECT_TRUE(hub->isAncestorOf(focus())) << focus()->metaObject()->className();
  }
}

}  // namespace
}  // namespace zentrova::testing
