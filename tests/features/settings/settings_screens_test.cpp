/*
 * Widget tests for each settings screen, built on SettingsScreenTest. Each test signs in the
 * owner, shows a screen built from services(), and drives it with clicks, key events and the
 * fixture's dialog helpers. It then checks both the widgets and the documents in the embedded
 * database. Values that reach a screen through the database's streams are awaited with waitUntil,
 * while a document a test has just written is read back directly with get().
 */
#include <QApplication>
#include <QKeyEvent>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTextCursor>
#include <QMenu>
#include <set>

#include "core/kit/kit_switch.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/barcode_settings_screen.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/general_settings_screen.h"
#include "features/settings/presentation/help_center_screen.h"
#include "features/settings/presentation/logo_crop_screen.h"
#include "features/settings/presentation/module_visibility_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/tax_settings_screen.h"
#include "features/settings/presentation/trash_retention_screen.h"
#include "features/settings/presentation/whatsapp_settings_screen.h"
#include "core/kit/faq_row.h"
#include "core/window/keyboard_support.h"
#include "core/overlays/popups.h"
#include "settings_screen_fixture.h"

namespace zentrova::testing {
namespace {

// Encodes a solid-colour image as PNG bytes in memory, to feed the logo upload without touching
// files.
QByteArray pngOf(QSize size, QColor color) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// Reads a fresh snapshot on each call, so a check always sees the latest write.
docstore::DocumentSnapshot settingsDoc(docstore::Database& db) { return db.doc("businesses/123456/settings/business").get(); }

TEST_F(SettingsScreenTest, HubShowsTheBusinessAndSignsOutOnlyOnYes) {
  signInOwner();
  db().doc("businesses/123456/settings/business").set({{"businessName", "Yılmaz Hırdavat"}, {"businessAddress", "Ankara"}});
  auto* hub = show(new SettingsScreen(services()));
  // The header card fills from the settings document once its stream delivers, so the name is
  // awaited before anything else is checked.
  ASSERT_TRUE(waitUntil([&] { return hub->headerData().name == "Yılmaz Hırdavat"; }));
  EXPECT_EQ(hub->headerData().subtitle, "Ankara");
  EXPECT_TRUE(hub->headerData().tappable);
  for (const char* title : {"Personel Yönetimi", "İşletme Şifresi", "Gizlilik Modu", "Bildirimler", "İşletme Profili",
                            "Tema", "Vergi ve Fatura", "Banka Bilgileri", "WhatsApp Ayarları", "Barkod Ayarları",
                            "Modüler Yapı", "Veri Yedekleme", "Veri Aktarımı", "Çöp Kutusu Ayarları"})
    EXPECT_NE(hub->tile(QString::fromUtf8(title)), nullptr) << title;

  // The wide layout starts at a host width of 900: at 900 it is wide, at 899 it is not.
  host.resize(900, 800);
  drainEvents();
  EXPECT_TRUE(hub->isWideLayout());
  host.resize(899, 800);
  drainEvents();
  EXPECT_FALSE(hub->isWideLayout());

  // Signing out needs a confirmation. Cancelling, or dismissing the dialog with pop(), keeps the
  // user signed in. Only "Çıkış Yap" signs them out.
  hub->signOutButton()->click();
  drainEvents();
  ASSERT_TRUE(press("İptal"));
  EXPECT_TRUE(app->authService().currentUser().has_value());
  hub->signOutButton()->click();
  drainEvents();
  topDialog()->pop();  // dismissed: "no"
  drainEvents();
  EXPECT_TRUE(app->authService().currentUser().has_value());
  hub->signOutButton()->click();
  drainEvents();
  ASSERT_TRUE(press("Çıkış Yap"));
  EXPECT_FALSE(app->authService().currentUser().has_value());
}

TEST_F(SettingsScreenTest, ThemeAndHelpCentre) {
  signInOwner();
  auto* theme = show(new GeneralSettingsScreen(services()));
  // With no stored theme, Light is checked. Clicking System stores "system" under theme_mode. A
  // change made elsewhere reaches the radio buttons through the theme stream, hence the wait.
  EXPECT_TRUE(theme->option(theme::ThemeMode::Light)->isChecked()) << "no stored mode is light";
  theme->option(theme::ThemeMode::System)->click();
  EXPECT_EQ(app->preferences().getString("theme_mode"), "system");
  app->themeMode().setThemeMode(theme::ThemeMode::Dark);
  ASSERT_TRUE(waitUntil([&] { return theme->option(theme::ThemeMode::Dark)->isChecked(); }));

  auto* help = show(new HelpCenterScreen);
  // The help centre has four questions, all closed at first. Opening the second leaves the others
  // closed.
  ASSERT_EQ(help->entries().size(), 4u);
  for (FaqRow* row : help->entries()) EXPECT_FALSE(row->isExpanded());
  help->entries()[1]->header()->click();
  EXPECT_TRUE(help->entries()[1]->isExpanded());
  EXPECT_FALSE(help->entries()[0]->isExpanded());
  EXPECT_TRUE(help->entries()[1]->answerLabel()->text().contains("\"KDV Oranı\""));
}

// A question opened from the keyboard keeps its focus ring, and the ring stays clear of the
// answer's first line.
TEST_F(SettingsScreenTest, TheFocusRingOfAnOpenedQuestionLeavesItsAnswerClear) {
  // KeyboardSupport tracks which widget the focus ring is drawn around, through ringTarget().
  KeyboardSupport keys;
  auto* help = show(new HelpCenterScreen);
  host.activateWindow();
  // Key focus and the ring need an active window, so activation is awaited before any key is sent.
  ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
  FaqRow* row = help->entries()[0];
  row->header()->setFocus(Qt::TabFocusReason);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(row->header(), &enter);
  ASSERT_TRUE(row->isExpanded());
  // Tab on to the next question and Shift+Tab back: the ring is drawn anew around the open row.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(row->header(), &tab);
  ASSERT_EQ(QApplication::focusWidget(), help->entries()[1]->header());
  // Going back with Shift+Tab makes the ring be drawn again around the question that is now open.
  QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
  QApplication::sendEvent(help->entries()[1]->header(), &backtab);
  ASSERT_EQ(keys.ringTarget(), row->header());
  QWidget* ring = nullptr;
  // The ring is taken as any visible direct child of the row other than its header and answer. The
  // wait ends once the ring reaches below the header, meaning it has been laid out around the
  // opened row.
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* w : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (w != row->header() && w != row->answerLabel() && w->isVisible()) ring = w;
    return ring && row->answerLabel()->isVisible() && ring->geometry().bottom() > row->header()->geometry().bottom();
  }));
  QLabel* answer = row->answerLabel();
  // The first text line starts at the label's top plus its top margin, and the ring's bottom edge
  // must stay above it.
  const int firstLine = answer->geometry().top() + answer->contentsMargins().top();
  EXPECT_LT(ring->geometry().bottom(), firstLine) << "the ring covers the answer";
}

// The shown icon buttons of `root` with the tooltip.
QList<KitIconButton*> iconButtons(QWidget* root, const QString& toolTip) {
  QList<KitIconButton*> out;
  for (auto* b : root->findChildren<KitIconButton*>())
    if (b->isVisibleTo(root) && b->toolTip() == toolTip) out << b;
  return out;
}

// The glyphs the shown marks of `root` paint.
QList<Glyph> marks(QWidget* root) {
  QList<Glyph> out;
  for (auto* m : root->findChildren<GlyphLabel*>())
    if (m->isVisibleTo(root)) out << m->glyph();
  return out;
}

// Each row's actions carry the icons of their meaning; the more menu's delete reads in red.
TEST_F(SettingsScreenTest, RowActionsCarryTheIconsOfTheirMeaning) {
  signInOwner();
  auto* wa = show(new WhatsappSettingsScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return wa->shownNames().size() == 6; }));
  ASSERT_EQ(iconButtons(wa, "Düzenle").size(), 6);
  for (KitIconButton* b : iconButtons(wa, "Düzenle")) EXPECT_EQ(b->glyph(), Glyph::Edit);
  for (KitIconButton* b : iconButtons(wa, "Diğer")) EXPECT_EQ(b->glyph(), Glyph::MoreVert);
  iconButtons(wa, "Diğer").first()->click();
  QMenu* menu = nullptr;
  // The menu opens as the application's active popup, which is polled until it appears.
  ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
  QStringList destructive;
  for (QAction* a : menu->actions())
    if (isDestructive(a)) destructive << a->text();
  EXPECT_EQ(destructive, QStringList{"Sil"});
  menu->close();
  drainEvents();
  // Deleting the screen takes it out of host's layout, so the tax screen shown next is the only
  // screen in the layout.
  delete wa;

  auto* tax = show(new TaxSettingsScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return tax->noPresetsLabel()->isVisible(); }));
  tax->addOrEditPreset();
  drainEvents();
  // The preset form's fields are the name and then the rate.
  ASSERT_TRUE(fill({"İndirimli", "10"}));
  // The default rate's row and the new one's; the default's delete is shown, disabled.
  ASSERT_TRUE(waitUntil([&] { return iconButtons(tax, "Sil").size() == 2; }));
  for (KitIconButton* b : iconButtons(tax, "Düzenle")) EXPECT_EQ(b->glyph(), Glyph::Edit);
  for (KitIconButton* b : iconButtons(tax, "Sil")) EXPECT_EQ(b->glyph(), Glyph::Delete);
}

// Banks are marked with a bank, not a piggy bank; the details open with an arrow down and close
// with one up.
TEST_F(SettingsScreenTest, BankMarksAreBanksAndTheDetailsArrowPointsTheWay) {
  signInOwner();
  auto* screen = show(new BankInfoScreen(services()));
  drainEvents();
  // Before any account, the bank glyph appears twice: in the summary title and in the empty state.
  // After one account, the card's glyph replaces the empty state's, so the count is still two.
  ASSERT_TRUE(waitUntil([&] { return marks(screen).count(Glyph::AccountBalance) == 2; }))
      << "the summary's title and the empty state";
  screen->openAccountDialog();
  drainEvents();
  ASSERT_TRUE(fill({"Akbank", "Ayşe", "TR12 0001"}));
  ASSERT_TRUE(waitUntil([&] { return screen->summaryCount()->text() == "1"; }));
  ASSERT_TRUE(waitUntil([&] { return marks(screen).count(Glyph::AccountBalance) == 2; }))
      << "the summary's title and the card";
  EXPECT_FALSE(marks(screen).contains(Glyph::Savings));
  // The details toggle changes both its tooltip and its glyph, from "Detaylar" with ExpandMore to
  // "Gizle" with ExpandLess. The opened details show a Chat mark.
  ASSERT_EQ(iconButtons(screen, "Detaylar").size(), 1);
  EXPECT_EQ(iconButtons(screen, "Detaylar").first()->glyph(), Glyph::ExpandMore);
  iconButtons(screen, "Detaylar").first()->click();
  ASSERT_TRUE(waitUntil([&] { return iconButtons(screen, "Gizle").size() == 1; }));
  EXPECT_EQ(iconButtons(screen, "Gizle").first()->glyph(), Glyph::ExpandLess);
  EXPECT_TRUE(marks(screen).contains(Glyph::Chat)) << "the message box";
}

// A module's row shows the icon of its sidebar entry.
TEST_F(SettingsScreenTest, ModuleRowsShowTheSidebarIcons) {
  signInOwner();
  auto* screen = show(new ModuleVisibilityScreen(services()));
  // Each module key must show the same icon as its sidebar entry.
  const std::pair<const char*, shell::NavIcon> rows[] = {
      {"veresiye", shell::NavIcon::ReceiptLong}, {"urunler", shell::NavIcon::Inventory2},
      {"satis", shell::NavIcon::ShoppingCart},   {"tahsilat", shell::NavIcon::Payments},
      {"raporlar", shell::NavIcon::BarChart},    {"teklifler", shell::NavIcon::RequestQuote},
      {"gider", shell::NavIcon::Receipt}};
  for (const auto& [key, icon] : rows) {
    SCOPED_TRACE(key);
    EXPECT_EQ(screen->moduleIcon(key), icon);
  }
}

TEST_F(SettingsScreenTest, ModulesSwitchOffAndOnKeepingOtherKeys) {
  signInOwner();
  // Switched-off modules are stored as the list disabledModules on the settings document. Seeding
  // "gider" checks that the other keys survive each write.
  db().doc("businesses/123456/settings/business").set({{"disabledModules", docstore::ArrayValue{"gider"}}});
  auto* screen = show(new ModuleVisibilityScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return screen->moduleSwitch("satis")->isVisible(); }));
  EXPECT_TRUE(screen->moduleSwitch("satis")->isChecked());
  EXPECT_FALSE(screen->moduleSwitch("gider")->isChecked());
  KitSwitch* satis = screen->moduleSwitch("satis");
  satis->click();
  // The switch flips at once, before the write's stream delivery arrives.
  EXPECT_FALSE(satis->isChecked()) << "the switch shows the choice before the write arrives";
  ASSERT_TRUE(waitUntil([&] { return settingsDoc(db()).getStringList("disabledModules").contains("satis"); }));
  // The write is stored, its stream delivery may still be on its way: the next click still
  // turns the module back on.
  satis->click();
  EXPECT_TRUE(satis->isChecked());
  ASSERT_TRUE(waitUntil([&] { return settingsDoc(db()).getStringList("disabledModules") == QStringList{"gider"}; }));
  drainEvents();
  EXPECT_TRUE(satis->isChecked());

  // Three quick clicks with no turn of the event loop in between end switched off.
  for (int i = 0; i < 3; ++i) satis->click();
  EXPECT_FALSE(satis->isChecked());
  ASSERT_TRUE(waitUntil([&] { return settingsDoc(db()).getStringList("disabledModules").contains("satis"); }));
  ASSERT_TRUE(waitUntil([&] { return !screen->moduleSwitch("gider")->isChecked() && !satis->isChecked(); }));
  drainEvents();
  EXPECT_FALSE(satis->isChecked());
  EXPECT_FALSE(screen->moduleSwitch("gider")->isChecked()) << "other keys are kept";
}

TEST_F(SettingsScreenTest, TrashRetentionPresetsAndCustomDays) {
  signInOwner();
  auto* screen = show(new TrashRetentionScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return screen->isShowingBody(); }));
  // With no stored value, the 7-day preset is checked and there is no custom row.
  EXPECT_TRUE(screen->presetRow(7)->isChecked());
  EXPECT_EQ(screen->customRow(), nullptr);

  // Each refused text keeps the custom dialog open. Cancel is pressed after each, and the trash
  // document is never created.
  for (const char* refused : {"0", "366", "", "abc", "+10", "10.0"}) {
    screen->openCustomDialog();
    drainEvents();
    ASSERT_TRUE(fill({QString::fromUtf8(refused)})) << refused;
    EXPECT_NE(topDialog(), nullptr) << "the dialog stays open for " << refused;
    ASSERT_TRUE(press("İptal"));
  }
  EXPECT_FALSE(db().doc("businesses/123456/settings/trash").get().exists());

  screen->openCustomDialog();
  drainEvents();
  // A valid custom value is written at once and confirmed in a snack bar. A custom row appears,
  // and no preset stays checked.
  ASSERT_TRUE(fill({"10"}));
  EXPECT_EQ(db().doc("businesses/123456/settings/trash").get().getInt("retentionDays"), 10);
  EXPECT_EQ(snackBar(), "Çöp kutusu saklama süresi 10 gün olarak ayarlandı");
  ASSERT_TRUE(waitUntil([&] { return screen->customRow() != nullptr; }));
  EXPECT_EQ(screen->customRow()->text(), "10 gün (özel)");
  for (std::int64_t d : TrashRetentionScreen::kPresets) EXPECT_FALSE(screen->presetRow(d)->isChecked());
  // Choosing a preset replaces the custom value, and the custom row goes away.
  screen->presetRow(7)->click();
  ASSERT_TRUE(waitUntil([&] { return screen->customRow() == nullptr; }));
  EXPECT_EQ(db().doc("businesses/123456/settings/trash").get().getInt("retentionDays"), 7);

  // A damaged stored value shows as custom.
  db().doc("businesses/123456/settings/trash").set({{"retentionDays", 100000}});
  ASSERT_TRUE(waitUntil([&] { return screen->customRow() && screen->customRow()->text() == "100000 gün (özel)"; }));
}

// A sound player that adds one to the caller's counter for every replay or single play. prepare
// always reports success.
class Beeps final : public SoundPlayer {
 public:
  explicit Beeps(int& count) : count_(count) {}
  bool prepare(const QUrl&) override { return true; }
  void replay() override { ++count_; }
  void playOnce(const QUrl&) override { ++count_; }

 private:
  int& count_;
};

TEST_F(SettingsScreenTest, BarcodeSwitchesBeepAndReset) {
  int beeps = 0;
  // Set before signInOwner, so the device providers are built with this factory.
  players = [&beeps] { return std::make_unique<Beeps>(beeps); };
  signInOwner();
  auto* screen = show(new BarcodeSettingsScreen(services()));
  // Defaults: beep off, vibration on, fast scan off.
  EXPECT_FALSE(screen->switchRow("Okutunca Bip Sesi")->isChecked());
  EXPECT_TRUE(screen->switchRow("Okutunca Titreşim")->isChecked());
  EXPECT_FALSE(screen->switchRow("Hızlı Tarama Modu")->isChecked());
  screen->switchRow("Okutunca Bip Sesi")->click();
  // Turning the beep on plays one sound as a sample, and turning it off plays none.
  EXPECT_EQ(beeps, 1);
  screen->switchRow("Okutunca Bip Sesi")->click();
  EXPECT_EQ(beeps, 1) << "switching off plays nothing";
  screen->switchRow("Okutunca Bip Sesi")->click();
  screen->switchRow("Hızlı Tarama Modu")->click();
  // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the signal
  // is emitted by hand to trigger the save.
  screen->dropDown("Flaş")->setCurrentIndex(1);
  Q_EMIT screen->dropDown("Flaş")->activated(1);
  auto& device = providers->get<DeviceSettingsProviders>();
  EXPECT_TRUE(device.barcodeSettingsProvider().state()->get().fastScanMode);
  EXPECT_EQ(device.barcodeSettingsProvider().state()->get().flashMode, BarcodeFlashMode::on);
  // Barcode settings are kept in the device preferences under barcode_settings_v1, not in the
  // business database.
  EXPECT_TRUE(app->preferences().getString("barcode_settings_v1").contains("fastScanMode"));

  screen->confirmReset();
  drainEvents();
  // The reset confirmation makes "İptal" the keyboard's default action.
  EXPECT_EQ(keyboardDialogAction(&host), "İptal") << "a stray Return resets nothing";
  ASSERT_TRUE(press("Sıfırla"));
  // Reset restores BarcodeSettings{} and turns the scan sound off, and the switches and the flash
  // menu show the defaults again.
  EXPECT_EQ(device.barcodeSettingsProvider().state()->get(), BarcodeSettings{});
  EXPECT_FALSE(device.scanSoundProvider().state()->get());
  EXPECT_FALSE(screen->switchRow("Okutunca Bip Sesi")->isChecked());
  EXPECT_FALSE(screen->switchRow("Hızlı Tarama Modu")->isChecked());
  EXPECT_EQ(screen->dropDown("Flaş")->currentIndex(), 0);
}

TEST_F(SettingsScreenTest, ProfileRowsTaxVerificationAddressAndDeletion) {
  signInOwner();
  auto* screen = show(new BusinessProfileScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return screen->isShowingBody(); }));
  // An empty profile shows "Belirtilmedi". The verify button and verified chip stay hidden until a
  // tax id exists.
  EXPECT_EQ(screen->rowValue("İşletme Adı"), "Belirtilmedi");
  EXPECT_FALSE(screen->verifyButton()->isVisible());
  EXPECT_FALSE(screen->verifiedChip()->isVisible());
  EXPECT_EQ(screen->previewName()->text(), "İşletme Adı");
  EXPECT_TRUE(screen->documentSwitch("showLogoOnQuotes")->isChecked());
  // Every row's caption shows whole, the longest too, and they share one column.
  std::set<int> captionWidths;
  for (const char* caption : {"İşletme Adı", "Yetkili Ad Soyad", "Telefon", "E-posta", "Vergi Kimlik No", "Faaliyet Alanı"}) {
    QLabel* label = nullptr;
    for (QLabel* l : screen->findChildren<QLabel*>())
      if (l->text() == QString::fromUtf8(caption) && l->minimumWidth() == l->maximumWidth()) label = l;
    ASSERT_NE(label, nullptr) << caption;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << caption;
    captionWidths.insert(label->width());
  }
  EXPECT_EQ(captionWidths.size(), 1u);

  screen->editRow("İşletme Adı");
  drainEvents();
  // Only the outer spaces are trimmed: inner spaces and all 10,000 characters are stored, so the
  // length is that of "istanbul kırtasiye  " plus 10,000.
  ASSERT_TRUE(fill({"  istanbul kırtasiye  " + QString(10000, u'x') + "  "}));
  EXPECT_EQ(settingsDoc(db()).getString("businessName").size(), QString("istanbul kırtasiye  ").size() + 10000);
  EXPECT_TRUE(settingsDoc(db()).getString("businessName").startsWith("istanbul kırtasiye"));

  screen->editRow("Vergi Kimlik No");
  drainEvents();
  // The tax id is stored trimmed. The verify button appears once the stream delivers it, and
  // "Onayla" confirms the verification.
  ASSERT_TRUE(fill({" 1234567890 "}));
  ASSERT_TRUE(waitUntil([&] { return screen->verifyButton()->isVisible(); }));
  screen->verifyTaxId();
  drainEvents();
  ASSERT_TRUE(press("Onayla"));
  ASSERT_TRUE(waitUntil([&] { return screen->verifiedChip()->isVisible() && screen->verifiedBox()->isVisible(); }));
  EXPECT_TRUE(settingsDoc(db()).getBool("taxVerified"));
  screen->editRow("Vergi Kimlik No");
  drainEvents();
  // Saving the same id again clears taxVerified and removes taxVerifiedAt.
  ASSERT_TRUE(fill({"1234567890"}));
  EXPECT_FALSE(settingsDoc(db()).getBool("taxVerified")) << "an unchanged save clears the verification";
  EXPECT_FALSE(settingsDoc(db()).contains("taxVerifiedAt"));

  screen->editRow("İl");
  drainEvents();
  // The address dialog's third field is the street. The stored address joins street and city with
  // ", ", and the empty middle field adds nothing.
  ASSERT_TRUE(fill({"Ankara", "", "Atatürk Cad. 5"}));
  EXPECT_EQ(settingsDoc(db()).getString("businessAddress"), "Atatürk Cad. 5, Ankara");

  screen->documentSwitch("showLogoOnReceipts")->click();
  ASSERT_TRUE(waitUntil([&] { return settingsDoc(db()).contains("showLogoOnReceipts"); }));
  // The switch starts on, so the stored value is read with a default of true. Switching it off
  // writes false.
  EXPECT_FALSE(settingsDoc(db()).getBool("showLogoOnReceipts", true));

  // The deletion request: only "SİL" (trimmed) enables the button.
  screen->requestAccountDeletion();
  drainEvents();
  KitButton* send = nullptr;
  for (auto* b : topDialog()->findChildren<KitButton*>())
    if (b->text() == "Talebi Gönder") send = b;
  ASSERT_NE(send, nullptr);
  auto* field = qobject_cast<QLineEdit*>(topForm()->fields().front());
  // Lower case, the dotless "SIL", empty text and an extra letter all keep the button disabled.
  // "SİL" with a trailing space enables it.
  for (const char* text : {"sil", "SIL", "", "SİLL"}) {
    field->setText(QString::fromUtf8(text));
    EXPECT_FALSE(send->isEnabled()) << text;
  }
  field->setText("SİL ");
  EXPECT_TRUE(send->isEnabled());
  send->click();
  drainEvents();
  // One pending request is stored under the business's id, and the snack bar confirms it.
  const auto requests = db().collection("account_deletion_requests").get();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.begin()->getString("businessId"), "123456");
  EXPECT_EQ(requests.begin()->getString("status"), "pending");
  EXPECT_EQ(snackBar(), "Silme talebin alındı. Ekibimiz en kısa sürede seninle iletişime geçecek.");
}

TEST_F(SettingsScreenTest, LogoUploadUpdatesTheHubOrLeavesTheLogoOnFailure) {
  int status = 200;
  // The reply follows `status`: 200 returns a JSON url, anything else an error body.
  server.respond = [&status](const LocalHttpServer::Request&) {
    return LocalHttpServer::Reply{status, status == 200 ? QByteArray(R"({"url":"https://files.example/logo-1.png"})")
                                                        : QByteArray(R"({"error":"boom"})")};
  };
  signInOwner();
  db().doc("businesses/123456/settings/business").set({{"logoUrl", "https://old.example/logo.png"}});
  auto* hub = show(new SettingsScreen(services()));
  auto* screen = show(new BusinessProfileScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return screen->isShowingBody(); }));

  status = 500;
  // A failed upload shows a waiting dialog, closes it, and leaves the old logoUrl unchanged.
  screen->uploadLogo(pngOf({300, 300}, Qt::red));
  ASSERT_NE(screen->waitingDialog(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return !screen->waitingDialog() || !screen->waitingDialog()->isVisible(); }));
  EXPECT_EQ(settingsDoc(db()).getString("logoUrl"), "https://old.example/logo.png");

  status = 200;
  screen->uploadLogo(pngOf({300, 300}, Qt::red));
  // A successful upload reaches the hub's header card through the settings stream.
  ASSERT_TRUE(waitUntil([&] { return hub->headerData().logoUrl == QString("https://files.example/logo-1.png"); }));
  ASSERT_TRUE(waitUntil([&] { return !screen->waitingDialog() || !screen->waitingDialog()->isVisible(); }));

  // A picked file that is no picture, and a cancelled picker, upload nothing.
  const int before = static_cast<int>(server.requests.size());
  pickedFile = dir.file("not-a-picture.png");
  QFile f(pickedFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("hello");
  f.close();
  // A file that does not decode as an image shows "Görsel açılamadı". An empty pickedFile acts as
  // a cancel. Neither sends a request or leaves a dialog open.
  screen->pickAndUploadLogo();
  EXPECT_EQ(snackBar(), "Görsel açılamadı");
  pickedFile.clear();
  screen->pickAndUploadLogo();
  drainEvents();
  EXPECT_EQ(static_cast<int>(server.requests.size()), before);
  EXPECT_EQ(topDialog(), nullptr);
}

TEST_F(SettingsScreenTest, CropGivesOne300PngAtPixelRatioTwoAndCancelGivesNone) {
  QImage picture(1600, 400, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  int results = 0;
  std::optional<QByteArray> png;
  auto* crop = show(new LogoCropScreen(picture, [&](const std::optional<QByteArray>& r) {
    ++results;
    png = r;
  }));
  // The frame stands in the middle: across the page, and between the hint and the zoom row.
  crop->window()->resize(900, 1100);
  drainEvents();
  QWidget* frame = crop->frame();
  QWidget* page = frame->parentWidget();
  auto* zoom = need<QSlider>(crop);
  ASSERT_NE(zoom, nullptr);
  EXPECT_NEAR(frame->geometry().center().x(), page->width() / 2.0, 1.0);
  QLabel* hint = nullptr;
  for (QLabel* l : page->findChildren<QLabel*>())
    if (l->text().startsWith("Fare ile sürükleyerek")) hint = l;
  ASSERT_NE(hint, nullptr);
  const int above = frame->geometry().top() - hint->geometry().bottom();
  const int below = zoom->mapTo(page, QPoint(0, 0)).y() - frame->geometry().bottom();
  EXPECT_GT(above, 60) << "the free height lies around the frame, not below the buttons";
  // The gap above and the gap below may differ by up to 24 pixels, which covers the zoom row's own
  // margins.
  EXPECT_NEAR(above, below, 24) << "the zoom row's own margins aside";
  crop->dragBy({50, 50});
  // At zoom 1 the pan limit is zero, so a drag does nothing.
  EXPECT_EQ(crop->pan(), QPointF(0, 0)) << "at zoom 1 nothing moves";
  crop->setZoom(4.0);
  // At zoom 4 the limit is 450, so (400, −400) fits. Zooming out to 2 clamps the pan to ±150.
  crop->dragBy({400, -400});
  crop->setZoom(2.0);
  EXPECT_EQ(crop->pan(), QPointF(150, -150));
  crop->useButton()->click();
  // A second click on "use" is ignored, so exactly one result is delivered.
  crop->useButton()->click();
  EXPECT_EQ(results, 1);
  ASSERT_TRUE(png.has_value());
  const QImage out = QImage::fromData(*png, "PNG");
  EXPECT_EQ(out.size(), QSize(300, 300));
  EXPECT_EQ(QColor(out.pixel(150, 150)), QColor(Qt::blue));

  int cancelled = 0;
  // A byte array adds 100 and nullopt adds 1, so a total of 1 means cancelling delivered exactly
  // one empty result.
  auto* second = show(new LogoCropScreen(picture, [&](const std::optional<QByteArray>& r) { cancelled += r ? 100 : 1; }));
  second->cancelButton()->click();
  EXPECT_EQ(cancelled, 1);
}

TEST_F(SettingsScreenTest, BankAccountsDefaultsAndValidation) {
  signInOwner();
  db().doc("businesses/123456/settings/business").set({{"bankName", "Ziraat"}, {"iban", "TR01"}});
  auto* screen = show(new BankInfoScreen(services()));
  // The legacy keys are migrated when the screen opens, so the summary shows one account.
  ASSERT_TRUE(waitUntil([&] { return screen->summaryCount()->text() == "1"; }));
  EXPECT_EQ(screen->summaryDefault()->fullText(), "Ziraat");

  screen->openAccountDialog();
  drainEvents();
  // A bank name of only spaces counts as blank. The dialog stays open with "Banka adı gir" on the
  // first field.
  ASSERT_TRUE(fill({"   ", "Ayşe"}));
  ASSERT_NE(topForm(), nullptr) << "a blank bank name keeps the dialog open";
  EXPECT_EQ(topForm()->errorOf(topForm()->fields().front()), "Banka adı gir");
  ASSERT_TRUE(fill({"Akbank", "Ayşe", "tr12 0001", "", "", ""}));
  ASSERT_TRUE(waitUntil([&] { return screen->summaryCount()->text() == "2"; }));
  const auto accounts = BankAccountRepository(db(), "123456").fetchAccounts();
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].bankName, "Akbank");
  // The new account is not made the default, because the migrated one already holds that role. The
  // IBAN keeps its case and spaces.
  EXPECT_FALSE(accounts[0].isDefault) << "only the first account becomes the default";
  EXPECT_EQ(accounts[0].iban, "tr12 0001") << "stored as typed";

  BankAccount preview;
  preview.bankName = "Akbank";
  EXPECT_EQ(bankPreviewText(preview), "Ödeme için:\nAkbank");

  // The carried-over account, deleted, stays deleted on the next visit.
  screen->deleteAccount(accounts[1]);
  drainEvents();
  ASSERT_TRUE(press("Kaldır"));
  ASSERT_TRUE(waitUntil([&] { return screen->summaryCount()->text() == "1"; }));
  delete screen;
  auto* again = show(new BankInfoScreen(services()));
  drainEvents();
  ASSERT_TRUE(waitUntil([&] { return again->summaryCount()->text() == "1"; }));
  drainEvents();
  EXPECT_EQ(BankAccountRepository(db(), "123456").fetchAccounts().size(), 1u);
  EXPECT_TRUE(BankAccountRepository(db(), "123456").fetchAccounts()[0].isDefault);
}

// Return walks the account form and saves from its last field; the branch fields share a row.
TEST_F(SettingsScreenTest, TheAccountFormSavesOnReturnFromItsLastField) {
  signInOwner();
  auto* screen = show(new BankInfoScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return screen->summaryCount()->text() == "0"; }));
  screen->openAccountDialog();
  drainEvents();
  FormDialogBody* form = topForm();
  ASSERT_NE(form, nullptr);
  const auto& fields = form->fields();
  // The form has six fields. The fifth and sixth share a row, which is checked by equal screen y
  // positions.
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(fields[4]->mapToGlobal(QPoint()).y(), fields[5]->mapToGlobal(QPoint()).y()) << "Şube Adı beside Şube Kodu";
  const QStringList typed{"Akbank", "Ayşe", "TR12", "", "Merkez", "0042"};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    auto* line = qobject_cast<QLineEdit*>(fields[i]);
    ASSERT_NE(line, nullptr);
    line->setFocus(Qt::TabFocusReason);
    line->setText(typed[int(i)]);
    // Return in any field but the last moves focus to the next field without closing the form.
    // Return in the last field saves.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line, &enter);
    if (i + 1 < fields.size()) {
      EXPECT_EQ(topForm(), form) << "Return in field " << i << " moves on";
      EXPECT_EQ(host.focusWidget(), fields[i + 1]) << i;
    }
  }
  ASSERT_TRUE(waitUntil([&] { return screen->summaryCount()->text() == "1"; }));
  const auto accounts = BankAccountRepository(db(), "123456").fetchAccounts();
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].branchName, "Merkez");
  EXPECT_EQ(accounts[0].branchCode, "0042");
}

// The cards are laid out for the page's width, whether the accounts were at hand when the page
// opened or came after: at one width, one layout on every visit.
TEST_F(SettingsScreenTest, BankCardsKeepOneLayoutAtOneWidth) {
  signInOwner();
  BankAccountFields f;
  f.bankName = "Akbank";
  BankAccountRepository(db(), "123456").addAccount(f);
  // Three visits at each width must place the edit button on the same row. On a wide page it sits
  // beside the name (y < 40), on a narrow page beneath it (y > 40).
  for (const int width : {1280, 560}) {
    host.resize(width, 800);
    std::optional<int> buttonsRow;
    for (int visit = 0; visit < 3; ++visit) {
      SCOPED_TRACE(::testing::Message() << width << " visit " << visit);
      auto* screen = show(new BankInfoScreen(services()));
      ASSERT_TRUE(waitUntil([&] { return screen->summaryCount()->text() == "1"; }));
      const QString id = BankAccountRepository(db(), "123456").fetchAccounts()[0].id;
      KitButton* edit = nullptr;
      // The card can be rebuilt once the accounts arrive, so after the wait the button is looked
      // up again before its position is read.
      ASSERT_TRUE(waitUntil([&] {
        QWidget* card = screen->card(id);
        if (!card) return false;
        for (auto* b : card->findChildren<KitButton*>())
          if (b->text() == "Düzenle") edit = b;
        return edit && edit->isVisible();
      }));
      drainEvents();
      edit = nullptr;
      for (auto* b : screen->card(id)->findChildren<KitButton*>())
        if (b->text() == "Düzenle") edit = b;
      ASSERT_NE(edit, nullptr);
      const int row = edit->mapTo(screen->card(id), QPoint()).y();
      if (buttonsRow) EXPECT_EQ(row, *buttonsRow);
      else buttonsRow = row;
      if (width >= 900) EXPECT_LT(row, 40) << "beside the name on a wide page";
      else EXPECT_GT(row, 40) << "under the name on a narrow page";
      delete screen;
      drainEvents();
    }
  }
}

TEST_F(SettingsScreenTest, TaxNumberingAndRates) {
  signInOwner();
  // A stored start of 7 at padding 6 fills the field as "000007" once the session's numbering
  // stream carries the padding.
  db().doc("businesses/123456/settings/business").set({{"invoiceStartNumber", 7}, {"invoiceNumberPadding", 6}});
  ASSERT_TRUE(waitUntil([&] {
    const auto& v = session->invoiceNumbering()->get();
    return v.hasData() && v.value().invoiceNumberPadding == 6;
  }));
  auto* screen = show(new TaxSettingsScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return screen->startField()->text() == "000007"; }));

  for (const char* refused : {"-5", "0", "0x1F", "12a", "1000000000", "0000000000001"}) {
    // Each loop resets the document first, so that invoiceSeries stays absent whenever a refused
    // start writes nothing.
    db().doc("businesses/123456/settings/business").set({{"invoiceStartNumber", 7}, {"invoiceNumberPadding", 6}});
    screen->startField()->setText(QString::fromUtf8(refused));
    screen->saveNumbering();
    EXPECT_EQ(snackBar(), "Başlangıç sıra numarası geçerli bir sayı olmalı") << refused;
    messenger->hideCurrentSnackBar();
    EXPECT_FALSE(settingsDoc(db()).contains("invoiceSeries")) << refused;
  }
  const struct {
    const char* series;
    const char* start;
    std::int64_t stored, width;
  } rows[] = {{" A ", "0007", 7, 4}, {"", "", 1, 4}, {"B", "00001", 1, 5}, {"C", "12", 12, 4}, {"D", "000007", 7, 6}};
  for (const auto& r : rows) {
    screen->seriesField()->setText(QString::fromUtf8(r.series));
    screen->startField()->setText(QString::fromUtf8(r.start));
    screen->saveNumbering();
    const auto doc = settingsDoc(db());
    EXPECT_EQ(doc.getString("invoiceSeries"), QString::fromUtf8(r.series).trimmed());
    EXPECT_EQ(doc.getInt("invoiceStartNumber"), r.stored) << r.start;
    EXPECT_EQ(doc.getInt("invoiceNumberPadding"), r.width) << r.start;
    EXPECT_EQ(screen->seriesField()->text(), QString::fromUtf8(r.series)) << "the typed text stays";
  }

  screen->editDefaultVatRate();
  drainEvents();
  // Each refused rate keeps the form open with the range error. "8,5" is stored as 8.5 and shown
  // as "%8,5".
  for (const char* refused : {"nan", "inf", "1e400", "", "101"}) {
    ASSERT_TRUE(fill({QString::fromUtf8(refused)}));
    ASSERT_NE(topForm(), nullptr) << refused;
    EXPECT_EQ(topForm()->errorOf(topForm()->fields().front()), "Geçerli bir oran gir (0-100)") << refused;
  }
  ASSERT_TRUE(fill({"8,5"}));
  EXPECT_DOUBLE_EQ(settingsDoc(db()).getDouble("defaultVatRate"), 8.5);
  ASSERT_TRUE(waitUntil([&] { return screen->defaultRateLabel()->text() == "%8,5"; }));

  EXPECT_TRUE(screen->noPresetsLabel()->isVisible());
  screen->addOrEditPreset();
  drainEvents();
  // A preset needs a name. Once one is saved, the "no presets" label hides and one preset document
  // exists.
  ASSERT_TRUE(fill({"", "10"}));
  EXPECT_EQ(topForm()->errorOf(topForm()->fields().front()), "Bir ad gir");
  ASSERT_TRUE(fill({"İndirimli", "10"}));
  ASSERT_TRUE(waitUntil([&] { return !screen->noPresetsLabel()->isVisible(); }));
  EXPECT_EQ(db().collection("businesses/123456/vatRatePresets").get().size(), 1u);
}

// Quotations have taken numbers of the own series: the screen says where it goes on, the save
// says the start did not apply, and the preview shows the real next number.
TEST_F(SettingsScreenTest, ABegunSeriesSaysWhereItContinues) {
  signInOwner();
  db().doc("businesses/123456/settings/business")
      .set({{"invoiceSeries", "A"}, {"invoiceStartNumber", 7}, {"invoiceNumberPadding", 4}});
  ASSERT_TRUE(waitUntil([&] {
    const auto& v = session->invoiceNumbering()->get();
    return v.hasData() && v.value().invoiceStartNumber == 7;
  }));
  auto* screen = show(new TaxSettingsScreen(services()));
  ASSERT_TRUE(waitUntil([&] { return screen->startField()->text() == "0007"; }));
  // With no quote counter yet, no begun-series text is shown and a save reports a plain success.
  EXPECT_EQ(screen->seriesBegunText(), "") << "no quotation yet: the start still counts";
  screen->saveNumbering();
  EXPECT_EQ(snackBar(), "Değişiklikler kaydedildi");
  messenger->hideCurrentSnackBar();

  // A "custom" counter of 12 marks the series as begun, so quotations go on from 13, shown as
  // A0013.
  db().doc("businesses/123456/counters/quotes").set({{"custom", 12}, {"y2026", 3}});
  ASSERT_TRUE(waitUntil([&] { return !screen->seriesBegunText().isEmpty(); }));
  EXPECT_EQ(screen->seriesBegunText(), "Bu seri daha önce başladı: teklifler A0013 numarasından devam eder. Başlangıç "
                                       "sıra numarası artık kullanılmaz.");
  const struct {
    const char* series;
    const char* start;
    const char* snack;
  } saves[] = {
      {"A", "0100", "Kaydedildi. Seri daha önce başladığı için başlangıç numarası değişmedi; teklifler A0013 "
                    "numarasından devam eder."},
      {"B-", "000100", "Kaydedildi. Seri daha önce başladığı için başlangıç numarası değişmedi; teklifler B-000013 "
                       "numarasından devam eder."},
      {"", "1", "Değişiklikler kaydedildi"},
  };
  for (const auto& c : saves) {
    screen->seriesField()->setText(QString::fromUtf8(c.series));
    screen->startField()->setText(QString::fromUtf8(c.start));
    screen->saveNumbering();
    // The snack bar before it makes way first.
    EXPECT_TRUE(waitUntil([&] { return snackBar() == QString::fromUtf8(c.snack); })) << c.series << ": "
                                                                                     << snackBar().toStdString();
    messenger->hideCurrentSnackBar();
  }
  // With no series, yearly numbers apply and the begun-series text clears.
  ASSERT_TRUE(waitUntil([&] { return screen->seriesBegunText().isEmpty(); })) << "no series: the yearly numbers";

  screen->seriesField()->setText("A");
  screen->startField()->setText("0001");
  screen->saveNumbering();
  ASSERT_TRUE(waitUntil([&] { return !screen->seriesBegunText().isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return screen->previewButton()->isEnabled(); }));
  screen->showInvoicePreview();
  drainEvents();
  ASSERT_NE(topDialog(), nullptr);
  QStringList values;
  for (QWidget* w : topDialog()->findChildren<QWidget*>())
    if (auto* l = dynamic_cast<ElidedLabel*>(w); l && l->accessibleName() == "Sıradaki Numara") values << l->fullText();
  EXPECT_TRUE(values.contains("A0013")) << values.join(", ").toStdString();
}

TEST_F(SettingsScreenTest, WhatsappSeedsFiltersAndEdits) {
  signInOwner();
  auto* screen = show(new WhatsappSettingsScreen(services()));
  // Six templates are seeded for a new business, the last being "Ödeme Alındı". A search with no
  // match shows the "no matching template" text.
  ASSERT_TRUE(waitUntil([&] { return screen->shownNames().size() == 6; }));
  EXPECT_EQ(screen->shownNames().last(), "Ödeme Alındı");
  screen->searchField()->setText("merhaba");
  EXPECT_TRUE(screen->shownNames().isEmpty());
  EXPECT_EQ(screen->emptyLabel()->text(), "Aramanla eşleşen bir şablon bulunamadı.");
  screen->searchField()->setText("Hatırlatma");
  EXPECT_EQ(screen->shownNames().size(), 2);
  EXPECT_EQ(screen->countLabel()->text(), "Toplam 2 şablon");
  screen->searchField()->clear();

  screen->openEditor();
  drainEvents();
  // The editor's third field is the message text, the target of the placeholder buttons.
  auto* content = qobject_cast<QPlainTextEdit*>(topForm()->fields().at(2));
  content->setPlainText("Merhaba ");
  auto tap = [&](const QString& label) {
    for (auto* b : topDialog()->findChildren<KitButton*>())
      if (b->text() == label) b->click();
  };
  tap("Tutar");
  EXPECT_EQ(content->toPlainText(), "Merhaba {tutar}") << "an untouched field appends";
  QTextCursor cursor = content->textCursor();
  cursor.setPosition(0);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  // Selecting positions 0 to 7 covers "Merhaba", so the IBAN placeholder replaces it.
  content->setTextCursor(cursor);
  tap("IBAN");
  EXPECT_EQ(content->toPlainText(), "{iban} {tutar}") << "a selection is replaced";
  // A message of only spaces is refused with "Mesaj metni boş olamaz", and the form stays open.
  content->setPlainText("   ");
  ASSERT_TRUE(fill({"Yeni", ""}));
  ASSERT_NE(topForm(), nullptr);
  EXPECT_EQ(topForm()->errorOf(topForm()->fields().at(2)), "Mesaj metni boş olamaz");
  content->setPlainText("Merhaba {tutar}");
  ASSERT_TRUE(fill({"Yeni Şablon", "Kısa"}));
  ASSERT_TRUE(waitUntil([&] { return screen->shownNames().contains("Yeni Şablon"); }));
  // The new template is listed under the "diger" category alongside the seeded "Genel
  // Bilgilendirme".
  screen->selectCategory(WhatsappTemplateCategory::diger);
  EXPECT_TRUE(screen->shownNames().contains("Yeni Şablon"));
  EXPECT_TRUE(screen->shownNames().contains("Genel Bilgilendirme"));
}

}  // namespace
}  // namespace zentrova::testing
