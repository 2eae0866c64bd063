#include "core/overlays/overlay_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "core/kit/kit_buttons.h"
#include "core/overlays/form_dialog.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/window/keyboard_support.h"
#include "dialog_support.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The card is one surface: the content in it paints no ground of its own, in either theme.
TEST(OverlayDialogTest, TheCardIsOneSurfaceUnderItsContent) {
  for (const theme::ThemeData& theme : {theme::AppTheme::light(), theme::AppTheme::dark()}) {
    SCOPED_TRACE(theme.brightness == theme::Brightness::Dark ? "dark" : "light");
    QWidget window;
    window.setPalette(theme.palette);
    window.resize(800, 600);
    window.show();
    auto* body = new DialogBody(QStringLiteral("Personeli Kaldır"), QStringLiteral("Erişimi kaldırılsın mı?"));
    body->addAction(QStringLiteral("İptal"), false);
    QPointer<OverlayDialog> dialog = new OverlayDialog(&window, body);
    dialog->open();
    ASSERT_TRUE(waitUntil([&] { return dialog && !dialog->isAnimating() && dialog->card()->isVisible(); }));
    const QImage card = dialog->card()->grab().toImage();
    const QColor margin = card.pixelColor(12, card.height() / 2);
    // Right of the title's text, inside the content.
    const QPoint inside = body->mapTo(dialog->card(), QPoint(body->width() - 8, body->titleLabel()->y() + 4));
    EXPECT_EQ(card.pixelColor(inside), margin);
    dialog->dismissNow();
  }
}

// A window as the application's: its style, font and light theme, shown and active. The
// application's font is put back after it, for the tests that follow in the same process.
class DialogWindow : public QWidget {
 public:
  DialogWindow(int width, int height) : previousFont_(QApplication::font()) {
    theme::installAppStyle();
    theme::applyAppFont();
    setPalette(theme::AppTheme::light().palette);
    resize(width, height);
    show();
    activateWindow();
  }
  ~DialogWindow() override { QApplication::setFont(previousFont_); }

 private:
  QFont previousFont_;
};

bool anyScrollBarShown(OverlayDialog* dialog) {
  for (auto* bar : dialog->findChildren<QScrollBar*>())
    if (bar->isVisible()) return true;
  return false;
}

// A question of three lines at the window sizes shops have: the text and both buttons whole, nothing
// to scroll.
TEST(OverlayDialogTest, AThreeLineQuestionShowsItsWholeButtons) {
  for (const QSize size : {QSize(1024, 768), QSize(1280, 800), QSize(1366, 768)}) {
    SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    DialogWindow window(size.width(), size.height());
    QPointer<OverlayDialog> dialog = openChoiceDialog(
        &window, "Banka Hesabını Kaldır",
        "\"Türkiye Cumhuriyeti Ziraat Bankası\" hesabı silinsin mi? Bu hesap varsayılan — silinince kalan "
        "hesaplardan biri otomatik varsayılan yapılır.",
        "İptal", "Kaldır", true, {});
    ASSERT_TRUE(waitUntil([&] { return dialog && !dialog->isAnimating() && dialog->card()->isVisible(); }));
    auto* body = static_cast<DialogBody*>(dialog->content());
    ASSERT_GE(body->textLabel()->height(), 3 * body->textLabel()->fontMetrics().lineSpacing());
    EXPECT_TRUE(wholeInCard(dialog, body->textLabel()));
    for (KitButton* b : dialog->findChildren<KitButton*>()) EXPECT_TRUE(wholeInCard(dialog, b)) << b->text().toStdString();
    EXPECT_FALSE(anyScrollBarShown(dialog));
    dialog->dismissNow();
  }
}

// A form taller than the window: the title and the actions stay whole in a card no taller than the
// window less its margin; only the fields scroll.
TEST(OverlayDialogTest, ATallFormScrollsOnlyItsFields) {
  DialogWindow window(1280, 600);
  ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
  auto* body = new FormDialogBody("Hizmet Ekle");
  QList<QLineEdit*> fields;
  for (int i = 0; i < 9; ++i) fields << body->addLineField(QString("Alan %1").arg(i + 1), {});
  body->setFieldHelp(fields[3], "Bir açıklama");
  body->addAction("Sil", false, true);
  QPointer<OverlayDialog> dialog = openFormDialog(&window, body, "İptal", "Kaydet", false, {});
  ASSERT_TRUE(waitUntil([&] { return dialog && !dialog->isAnimating() && dialog->card()->isVisible(); }));
  EXPECT_LE(dialog->card()->height(), window.height() - 2 * 20);
  EXPECT_TRUE(wholeInCard(dialog, body->titleLabel()));
  for (KitButton* b : dialog->findChildren<KitButton*>()) EXPECT_TRUE(wholeInCard(dialog, b)) << b->text().toStdString();
  EXPECT_TRUE(body->middle()->verticalScrollBar()->isVisible());
  // The last field, reached with the keyboard, is scrolled into view between them.
  fields.last()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return wholeInCard(dialog, fields.last()); }))
      << "field at " << fields.last()->mapTo(dialog->card(), QPoint()).y() << " scrolled to "
      << body->middle()->verticalScrollBar()->value() << " of " << body->middle()->verticalScrollBar()->maximum()
      << " focus " << (QApplication::focusWidget() == fields.last());
  EXPECT_TRUE(wholeInCard(dialog, body->titleLabel()));
  dialog->dismissNow();
}

// A question of five lines over one field fits a laptop's window: the field shows whole, with
// nothing to scroll, in light and dark.
TEST(OverlayDialogTest, ALongTextAboveAFieldShowsTheFieldWhole) {
  for (const QSize size : {QSize(1024, 728), QSize(1280, 760), QSize(1366, 728)}) {
    SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    DialogWindow window(size.width(), size.height());
    auto* body = new FormDialogBody(
        "İşletme Hesabını Sil",
        "Bu işlem, tüm cari, veresiye, satış ve ürün verilerinizin kalıcı olarak silinmesi için bir TALEP "
        "oluşturur. Talep ekibimiz tarafından incelenip en kısa sürede sonuçlandırılır — veri kaybını önlemek "
        "için anında silinmez.");
    QLineEdit* field = body->addLineField("Onaylamak için aşağıya \"SİL\" yaz.", QString(),
                                          [](const QString& t) { return t == "SİL" ? QString() : QString(" "); }, {},
                                          "SİL");
    QPointer<OverlayDialog> dialog = openFormDialog(&window, body, "Vazgeç", "Talebi Gönder", true, {});
    ASSERT_TRUE(waitUntil([&] { return dialog && !dialog->isAnimating() && dialog->card()->isVisible(); }));
    drainEvents();
    EXPECT_TRUE(wholeInCard(dialog, body->textLabel()));
    EXPECT_TRUE(wholeInCard(dialog, field));
    EXPECT_FALSE(anyScrollBarShown(dialog));
    for (KitButton* b : dialog->findChildren<KitButton*>()) EXPECT_TRUE(wholeInCard(dialog, b)) << b->text().toStdString();
    dialog->dismissNow();
  }
}

// Return presses the action that has the focus when a question opens: the confirming one for a
// question that destroys nothing, the safe one for one that deletes, removes or cancels, or that
// cannot be undone.
TEST(OverlayDialogTest, ReturnNeverConfirmsADestructiveQuestion) {
  struct Case {
    const char* title;
    const char* confirm;
    bool danger;
    bool irreversible;
  };
  const Case cases[] = {
      {"Gideri Sil", "Sil", true, false},
      {"Banka Hesabını Kaldır", "Kaldır", true, false},
      {"Satışı İptal Et", "İptal Et", true, false},
      {"İçe Aktarımı Onayla", "İçe Aktar", false, true},
      {"Varsayılanlara dön", "Sıfırla", false, true},
      {"Satışa Çevir", "Satışa Çevir", false, true},
      {"Vergi Bilgilerini Doğrula", "Onayla", false, false},
  };
  KeyboardSupport keys;
  DialogWindow window(1280, 800);
  ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::optional<bool> answer;
    QPointer<OverlayDialog> dialog =
        openChoiceDialog(&window, c.title, "Bu işlem geri alınamaz.", "Vazgeç", c.confirm, c.danger,
                         [&](bool yes) { answer = yes; }, c.irreversible);
    // Once the card shows, an action of it has the keyboard.
    ASSERT_TRUE(waitUntil([&] {
      auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
      return dialog && focused && dialog->isAncestorOf(focused);
    }));
    QWidget* focus = QApplication::focusWidget();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(focus, &press);
    auto* button = qobject_cast<QAbstractButton*>(focus);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }))
        << focus->metaObject()->className() << " " << (button ? button->text().toStdString() : std::string())
        << " focus " << focus->hasFocus() << " visible " << focus->isVisible() << " active " << window.isActiveWindow();
    EXPECT_EQ(*answer, !c.danger && !c.irreversible);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
  }
}

}  // namespace
}  // namespace zentrova::testing
