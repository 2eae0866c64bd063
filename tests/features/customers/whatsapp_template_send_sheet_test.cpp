/*
 * Tests the WhatsApp template send sheet: which template it picks first, how the preview fills
 * placeholders, how rows are chosen by click or Space and keep keyboard focus and a focus ring
 * after they are rebuilt, and that a quick second Return on send does not reopen it. The fixture
 * adds templates through the settings repository and opens the sheet with fixed bank info, the
 * customer name Ayşe and a balance of 150. It finds rows by the object name "template:" plus id
 * and the preview by "whatsappPreview". Sending is seen through the recording launcher and the
 * template's usageCount in the store.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "core/application/settings_providers.h"
#include "core/kit/keyboard_focus.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/modal_sheet.h"
#include "core/window/keyboard_support.h"
#include "features/settings/presentation/widgets/whatsapp_template_send_sheet.h"
#include "recording_launcher.h"
#include "screenshot_walk.h"
#include "statement_screen_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class WhatsappSendSheetTest : public StatementScreenFixture {
 protected:
  WhatsappTemplateRepository repo() { return providers->get<SettingsProviders>().whatsappTemplateRepositoryProvider(); }
  // Returns the new template's id, which later lookups by row and document use.
  QString add(const QString& name, WhatsappTemplateCategory category, const QString& content) {
    return repo().addTemplate({category, content, QString(), name});
  }
  // Opens the sheet over a fresh anchor and returns its content, or null when the top route is not
  // a modal sheet.
  QWidget* open(const std::optional<QString>& phone) {
    auto* anchor = show(new QWidget);
    showWhatsappTemplateSendSheet(anchor, *app, *providers, messengerKey, BankInfo{"Ziraat", "Ali", "TR12"}, "Ayşe",
                                  phone, 150.0);
    auto* sheet = dynamic_cast<ModalSheet*>(topRoute());
    return sheet ? sheet->content() : nullptr;
  }
  // A collection template (chosen) and a reminder; the sheet once its preview shows.
  QWidget* openTwoRows(QString* first, QString* second) {
    *first = add("A Tahsilat", WhatsappTemplateCategory::tahsilat, "Birinci {musteri_adi}");
    *second = add("B Vade", WhatsappTemplateCategory::vadeHatirlatma, "İkinci {musteri_adi}");
    QWidget* sheet = open(QStringLiteral("05321234567"));
    // Gives null when the sheet is missing or the first template's filled preview never appears.
    return sheet && waitUntil([&] { return preview(sheet) == "Birinci Ayşe"; }) ? sheet : nullptr;
  }
  // The shown row of the template `id`.
  static QAbstractButton* row(QWidget* sheet, const QString& id) {
    // Hidden buttons with the same name are skipped, so only the row on show is returned.
    QAbstractButton* found = nullptr;
    for (auto* b : sheet->findChildren<QAbstractButton*>())
      if (b->objectName() == "template:" + id && !b->isHidden()) found = b;
    return found;
  }
  static QString preview(QWidget* sheet) {
    // An empty string stands for a missing label as well as an empty preview.
    auto* l = sheet->findChild<QLabel*>("whatsappPreview");
    return l ? l->text() : QString();
  }
};

}  // namespace

TEST_F(WhatsappSendSheetTest, PicksTheDefaultCollectionTemplateSendsAndCountsTheUse) {
  add("A Hoş", WhatsappTemplateCategory::hosGeldiniz, "Merhaba {musteri_adi}");
  add("B Tahsilat", WhatsappTemplateCategory::tahsilat, "Borç {musteri_adi}");
  const QString chosen = add("C Tahsilat", WhatsappTemplateCategory::tahsilat, "Sayın {musteri_adi}, {banka_adi}");
  // C is the collection default, so it wins over B; the welcome template belongs to another
  // category.
  repo().setDefaultForCategory(chosen, WhatsappTemplateCategory::tahsilat);
  QWidget* sheet = open(QStringLiteral("0532 123 45 67"));
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !preview(sheet).isEmpty(); }));
  // {musteri_adi} takes the customer name and {banka_adi} the bank name passed when opening.
  EXPECT_EQ(preview(sheet), "Sayın Ayşe, Ziraat");

  needButton(sheet, "whatsappSend")->click();
  auto& launcher = dynamic_cast<RecordingLauncher&>(app->launcher());
  ASSERT_EQ(launcher.opened.size(), 1);
  // "0532 123 45 67" is sent as 905321234567: the spaces are gone and the leading 0 becomes 90.
  EXPECT_TRUE(launcher.opened[0].toString().contains("905321234567"));
  // Sending closes the sheet.
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  EXPECT_EQ(db().doc(business() + "/whatsappTemplates/" + chosen).get().getInt("usageCount"), 1);
}

TEST_F(WhatsappSendSheetTest, WithoutACollectionTemplateTheFirstActiveOneAndABlankPreview) {
  // The only collection template is inactive, so the pick falls to the first active one, B, whose
  // blank content previews as "(boş mesaj)".
  const QString off = add("A Kapalı", WhatsappTemplateCategory::tahsilat, "x");
  repo().setActive(off, false);
  add("B Boş", WhatsappTemplateCategory::diger, "   ");
  add("C Diğer", WhatsappTemplateCategory::diger, "Selam");
  QWidget* sheet = open(std::nullopt);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !preview(sheet).isEmpty(); }));
  EXPECT_EQ(preview(sheet), "(boş mesaj)");
  // With no templates at all, nothing is picked.
  EXPECT_EQ(initialWhatsappTemplate({}), std::nullopt);
}

// A row is chosen by a click or by Space; the rows are made anew, and the keyboard stays on the
// row it chose, which alone reads as chosen.
TEST_F(WhatsappSendSheetTest, ChoosingARowMovesTheMarkAndKeepsTheKeyboardOnIt) {
  QString first, second;
  QWidget* sheet = openTwoRows(&first, &second);
  ASSERT_NE(sheet, nullptr);
  // Each call looks the row up again, since choosing rebuilds the rows and a kept pointer could
  // refer to a replaced button.
  auto row = [&](const QString& id) { return WhatsappSendSheetTest::row(sheet, id); };
  ASSERT_NE(row(first), nullptr);
  EXPECT_TRUE(row(first)->isChecked());
  EXPECT_FALSE(row(second)->isChecked());
  EXPECT_EQ(row(second)->accessibleDescription(), "Vade Hatırlatma");

  host.activateWindow();
  row(second)->setFocus(Qt::TabFocusReason);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  // A button clicks on the Space release, so both the press and the release are sent.
  QApplication::sendEvent(row(second), &space);
  QApplication::sendEvent(row(second), &spaceUp);
  ASSERT_TRUE(waitUntil([&] { return preview(sheet) == "İkinci Ayşe"; }));
  EXPECT_TRUE(row(second)->isChecked());
  EXPECT_FALSE(row(first)->isChecked());
  EXPECT_EQ(host.focusWidget(), row(second));
}

// A row the keyboard reaches shows a ring along its edge in the theme's highlight, and the row
// a key chose keeps it when the rows are made anew; the focus a click gives shows none.
TEST_F(WhatsappSendSheetTest, TheRowTheKeyboardIsOnShowsARing) {
  QString first, second;
  QWidget* sheet = openTwoRows(&first, &second);
  ASSERT_NE(sheet, nullptr);
  auto row = [&](const QString& id) { return WhatsappSendSheetTest::row(sheet, id); };
  // Just inside the middle of the left edge, where the ring's line runs straight.
  auto edge = [](QWidget* w) { return w->grab().toImage().pixelColor(3, w->height() / 2); };
  ASSERT_NE(row(second), nullptr);
  // The row draws its own ring, so the window-wide ring does not.
  EXPECT_TRUE(row(second)->property("ownFocusRing").toBool()) << "the window's own ring stays off it";
  const QColor highlight = row(second)->palette().color(QPalette::Highlight);
  const QColor atRest = edge(row(second));
  EXPECT_NE(atRest, highlight);

  host.activateWindow();
  // Marks the keyboard as in use; the ring shows only then, as the mouse case below confirms.
  setKeyboardInUse(true);
  row(second)->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(row(second)->hasFocus());
  EXPECT_EQ(edge(row(second)), highlight);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(row(second), &space);
  QApplication::sendEvent(row(second), &spaceUp);
  // Waits for the rebuilt row to hold focus before reading its edge.
  ASSERT_TRUE(waitUntil([&] { return preview(sheet) == "İkinci Ayşe" && row(second) && row(second)->hasFocus(); }));
  EXPECT_EQ(edge(row(second)), highlight) << "the row made anew keeps the ring";

  // Focus given by a mouse click with the keyboard marked unused shows no ring on either row.
  row(first)->setFocus(Qt::MouseFocusReason);
  setKeyboardInUse(false);
  ASSERT_TRUE(row(first)->hasFocus());
  EXPECT_NE(edge(row(first)), highlight);
  EXPECT_NE(edge(row(second)), highlight) << "the ring leaves with the focus";
}

// Two quick Returns on "WhatsApp'a Gönder": the first sends and closes the sheet, and the second,
// pressed while the sheet still leaves, lands on the button that opened it and opens nothing.
TEST_F(WhatsappSendSheetTest, AQuickSecondReturnOnSendDoesNotOpenTheSheetAgain) {
  KeyboardSupport keys;
  add("A Tahsilat", WhatsappTemplateCategory::tahsilat, "Sayın {musteri_adi}");
  auto* anchor = show(new QWidget);
  auto* remind = new KitButton(QStringLiteral("Hatırlat"), KitButton::Variant::Filled, anchor);
  int opened = 0;
  remind->setOnClick([&] {
    ++opened;
    showWhatsappTemplateSendSheet(anchor, *app, *providers, messengerKey, BankInfo{"Ziraat", "Ali", "TR12"}, "Ayşe",
                                  QStringLiteral("05321234567"), 150.0);
  });
  remind->show();
  host.activateWindow();
  // Each event goes to whatever holds focus at that moment, so a second Return lands wherever
  // focus moved after the first.
  const auto returnKey = [] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(QApplication::focusWidget(), &release);
  };
  remind->setFocus(Qt::TabFocusReason);
  returnKey();
  ASSERT_EQ(opened, 1);
  QWidget* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    auto* top = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&host));
    sheet = top ? top->content() : nullptr;
    // Waits until the preview is filled and the sheet has stopped animating, so the send button is
    // in place.
    return sheet && !preview(sheet).isEmpty() && !top->isAnimating();
  }));
  QAbstractButton* send = button(sheet, "whatsappSend");
  ASSERT_NE(send, nullptr);
  send->setFocus(Qt::TabFocusReason);
  returnKey();
  // Sent at once, while the sheet is still leaving.
  returnKey();
  // Waits for every route to settle and none to remain on top.
  ASSERT_TRUE(waitUntil([&] { return routesAtRest(&host) && OverlayRoute::topOf(&host) == nullptr; }));
  EXPECT_EQ(opened, 1) << "the second Return opened the sheet again";
  EXPECT_EQ(dynamic_cast<RecordingLauncher&>(app->launcher()).opened.size(), 1);
  EXPECT_EQ(QApplication::focusWidget(), remind) << "the keyboard is back where the sheet was opened";
  // Once the sheet is gone, Return on the button opens it as always.
  returnKey();
  EXPECT_EQ(opened, 2);
}
