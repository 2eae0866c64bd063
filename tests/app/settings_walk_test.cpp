#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/application.h"
#include "core/window/detail_pane.h"
#include "core/kit/faq_row.h"
#include "core/window/shell_overlays.h"
#include "core/overlays/form_dialog.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_dialog.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/barcode_settings_screen.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/help_center_screen.h"
#include "features/settings/presentation/logo_crop_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/tax_settings_screen.h"
#include "features/settings/presentation/trash_retention_screen.h"
#include "features/settings/presentation/whatsapp_settings_screen.h"
#include "app_test_options.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

template <typename W>
W* visibleIn(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

// The acceptance walk over a seeded business (ZENTROVA_SEED_DIR, else a small shop seeded for
// the run): every settings screen at 1280×800 and 420×860, light and dark, its pictures kept
// in ZENTROVA_SHOT_DIR when given.
class SettingsWalkTest : public ::testing::Test {
 protected:
  void shoot(const QString& name) {
    waitUntil([&] { return routesAtRest(&app->window()); });
    Shots(app->window().width(), app->window().height(), dark).take(&app->window(), name, 350);
  }
  bool press(const QString& label) {
    auto find = [&]() -> QAbstractButton* {
      for (auto* b : app->window().findChildren<QAbstractButton*>())
        if (dynamic_cast<KitButton*>(b) && b->isVisible() && b->text() == label && b->isEnabled()) return b;
      return nullptr;
    };
    QAbstractButton* button = nullptr;
    if (!waitUntil([&] { return routesAtRest(&app->window()) && (button = find()) != nullptr; }, 5000)) return false;
    button->click();
    waitUntil([&] { return routesAtRest(&app->window()); });  // the dialog's exit
    return true;
  }
  template <typename W>
  W* open(SettingsScreen* hub, const QString& tile) {
    hub->openTile(tile);
    W* found = nullptr;
    waitUntil([&] { return (found = visibleIn<W>(&app->window())) != nullptr && routesAtRest(&app->window()); });
    return found;
  }
  FormDialogBody* form() { return visibleIn<FormDialogBody>(&app->window()); }
  void fill(const QStringList& texts) {
    FormDialogBody* f = nullptr;
    waitUntil([&] { return (f = form()) != nullptr; });
    ASSERT_NE(f, nullptr);
    int i = 0;
    for (QWidget* w : f->fields()) {
      if (i < texts.size()) {
        if (auto* l = qobject_cast<QLineEdit*>(w)) l->setText(texts[i]);
        if (auto* a = qobject_cast<QPlainTextEdit*>(w)) a->setPlainText(texts[i]);
      }
      ++i;
    }
  }

  TempDir dir;
  std::unique_ptr<Application> app;
  bool dark = false;
};

TEST_F(SettingsWalkTest, EveryScreenLightDarkWideNarrow) {
  QString why;
  const QString seed = seedDirectory(&why);
  ASSERT_FALSE(seed.isEmpty()) << why.toStdString();
  ASSERT_EQ(copySeedFiles(seed, dir.path()), QString());
  AppContext::Options o = appTestOptions(dir);
  app = std::make_unique<Application>(std::move(o));
  app->window().resize(1280, 800);
  app->window().show();
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
  app->context().authRepository().signInWithEmail("sahip@ornek.com", "bir-sifre");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/home" && app->providers().businessId(); }));
  app->router().go("/settings");
  SettingsScreen* hub = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (hub = visibleIn<SettingsScreen>(&app->window())) != nullptr; }));

  const QStringList tiles = {"İşletme Profili", "Tema", "Vergi ve Fatura", "Banka Bilgileri", "WhatsApp Ayarları",
                             "Barkod Ayarları", "Modüler Yapı", "Çöp Kutusu Ayarları", "Personel Yönetimi",
                             "İşletme Şifresi", "Bildirimler"};
  auto slug = [](QString t) {
    t = t.toLower();
    for (QChar& c : t)
      if (!c.isLetterOrNumber() || c.unicode() > 127) c = u'-';
    return t;
  };

  // The acceptance steps, wide and light.
  shoot("00-hub");
  open<SettingsPage>(hub, "Modüler Yapı");
  shoot("01-modules");
  auto* trash = open<TrashRetentionScreen>(hub, "Çöp Kutusu Ayarları");
  ASSERT_NE(trash, nullptr);
  trash->openCustomDialog();
  fill({"10"});
  shoot("02-trash-custom-dialog");
  press("Kaydet");
  shoot("03-trash-10-days");
  auto* barcode = open<BarcodeSettingsScreen>(hub, "Barkod Ayarları");
  ASSERT_NE(barcode, nullptr);
  barcode->confirmReset();
  shoot("04-barcode-reset-dialog");
  press("Sıfırla");
  auto* profile = open<BusinessProfileScreen>(hub, "İşletme Profili");
  ASSERT_NE(profile, nullptr);
  profile->editRow("Yetkili Ad Soyad");
  fill({"Ayşe Yılmaz"});
  shoot("05-profile-edit-dialog");
  press("Kaydet");
  QImage logo(900, 600, QImage::Format_RGB32);
  logo.fill(QColor(0x0F, 0x76, 0x6E));
  for (int y = 150; y < 450; ++y)
    for (int x = 300; x < 600; ++x) logo.setPixel(x, y, qRgb(255, 200, 0));
  logo.save(dir.file("logo.png"));
  // The picker is the system's file dialog; the walk hands the picked picture straight on.
  auto* crop = new LogoCropScreen(decodePickedImage([&] {
                                    QFile f(dir.file("logo.png"));
                                    f.open(QIODevice::ReadOnly);
                                    return f.readAll();
                                  }()),
                                  [profile](const std::optional<QByteArray>& png) {
                                    if (png) profile->uploadLogo(*png);
                                  });
  pushDetailPage(profile, crop);
  crop->setZoom(1.6);
  crop->dragBy({30, 20});
  shoot("06-logo-crop");
  crop->confirm();
  ASSERT_TRUE(waitUntil([&] { return hub->headerData().logoUrl.has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return profile->hasLogoImage(); }));
  shoot("07-profile-with-logo");
  auto* bank = open<BankInfoScreen>(hub, "Banka Bilgileri");
  ASSERT_NE(bank, nullptr);
  bank->openAccountDialog();
  fill({"Ziraat Bankası", "Ayşe Yılmaz", "TR12 0001 0000 0000 0000 0000 01"});
  shoot("08-bank-dialog");
  press("Kaydet");
  bank->openAccountDialog();
  fill({"Akbank", "Ayşe Yılmaz", "TR34 0004 6000 0000 0000 0000 02"});
  press("Kaydet");
  ASSERT_TRUE(waitUntil([&] { return bank->summaryCount()->text() == "2"; }));
  press("Varsayılan Yap");
  ASSERT_TRUE(waitUntil([&] { return bank->summaryDefault()->fullText() == "Akbank"; }));
  for (auto* b : app->window().findChildren<QAbstractButton*>())
    if (dynamic_cast<KitIconButton*>(b) && b->isVisible() && b->toolTip() == "Detaylar") {
      b->click();
      break;
    }
  drainEvents();
  press("Önizleme");
  shoot("09-bank-two-accounts");
  auto* tax = open<TaxSettingsScreen>(hub, "Vergi ve Fatura");
  ASSERT_NE(tax, nullptr);
  tax->seriesField()->setText("A");
  tax->startField()->setText("0007");
  tax->saveNumbering();
  drainEvents();
  tax->showInvoicePreview();
  shoot("10-tax-preview-A0007");
  for (auto* d : app->window().findChildren<QWidget*>())
    if (auto* od = dynamic_cast<OverlayDialog*>(d)) od->pop();
  drainEvents();
  auto* wa = open<WhatsappSettingsScreen>(hub, "WhatsApp Ayarları");
  ASSERT_NE(wa, nullptr);
  ASSERT_TRUE(waitUntil([&] { return wa->shownNames().size() >= 6; }));
  wa->openEditor();
  fill({"Teşekkür", "Ödeme sonrası", "Merhaba "});
  for (const char* ph : {"Müşteri Adı", "Tutar", "Banka Bilgisi (Hazır Blok)"}) press(QString::fromUtf8(ph));
  shoot("11-template-editor");
  press("Kaydet");
  ASSERT_TRUE(waitUntil([&] { return wa->shownNames().contains("Teşekkür"); }));
  shoot("12-templates");

  // Every screen, light and dark, wide and narrow.
  for (bool d : {false, true}) {
    dark = d;
    app->context().themeMode().setThemeMode(d ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
    drainEvents();
    for (const QSize size : {QSize(1280, 800), QSize(420, 860)}) {
      app->window().resize(size);
      closeShellOverlays(&app->window());
      // The pages pushed over the hub go first.
      ASSERT_TRUE(waitUntil(
          [&] { return routesAtRest(&app->window()) && (hub = visibleIn<SettingsScreen>(&app->window())) != nullptr; }));
      shoot("20-hub");
      for (const QString& t : tiles) {
        hub->openTile(t);
        waitUntil([&] { return routesAtRest(&app->window()); });
        shoot("21-" + slug(t));
        if (auto* page = visibleIn<SettingsPage>(&app->window()))
          popDetailScreen(page);
        else
          app->router().goBack();
        closeShellOverlays(&app->window());
        drainEvents();
      }
      auto* help = new HelpCenterScreen;
      pushDetailPage(hub, help);
      help->entries().front()->toggle();
      shoot("22-help-centre");
      popDetailScreen(help);
      drainEvents();
    }
  }
  app->window().resize(1280, 800);
  hub = visibleIn<SettingsScreen>(&app->window());
  hub->confirmSignOut();
  shoot("30-sign-out-dialog");
  press("Çıkış Yap");
  ASSERT_TRUE(waitUntil([&] { return app->router().location() == "/login"; }));
}

}  // namespace
}  // namespace zentrova::testing
