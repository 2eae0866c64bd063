/*
 * Builds this device's barcode settings page: five switches and four drop-downs spread over
 * section cards, plus notes that only inform and a reset action in the bar. Each control is
 * recorded under its visible title in switches_ or combos_, and render() finds it again by that
 * same string, so a title must match exactly in both places. A user change goes through update(),
 * which copies the stored BarcodeSettings, changes one field, stores the copy through the provider
 * and re-renders. The beep switch instead writes the separate scan sound provider. Both live
 * values are subscribed, so changes made elsewhere also reach the controls, and render() blocks
 * signals while it sets them.
 */
#include "features/settings/presentation/barcode_settings_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/application/device_settings_providers.h"
#include "core/application/feature_providers.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/kit_switch.h"
#include "core/overlays/overlay_dialog.h"

namespace zentrova {

namespace {

// Lays out one switch row: icon, then a bold title over a muted subtitle that takes the stretch,
// then the switch. The switch is reparented into the row and gets the title as its accessible
// name. The icon colour is read from `parent`'s palette, not from the new row.
QWidget* switchRowWidget(Glyph glyph, const QString& title, const QString& subtitle, KitSwitch* sw, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(16, 8, 16, 8);
  h->setSpacing(16);
  auto* icon = new QLabel(row);
  icon->setPixmap(glyphIcon(glyph, kit::colorsOf(parent).neutralText).pixmap(22, 22));
  h->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(settingsText(title, 15, QFont::DemiBold, false, row));
  texts->addWidget(settingsText(subtitle, 13, QFont::Normal, true, row));
  h->addLayout(texts, 1);
  sw->setParent(row);
  sw->setAccessibleName(title);
  h->addWidget(sw);
  return row;
}

// Makes a settings card whose column starts with the section heading, and hands that column back
// through `column` so the caller keeps adding rows to it. The heading sets its own 16-pixel side
// margins to match the rows below it.
QFrame* sectionCard(Glyph glyph, const QString& title, QWidget* parent, QVBoxLayout** column) {
  QVBoxLayout* c = nullptr;
  auto* card = settingsCard(parent, &c, 0);
  auto* head = sectionTitle(glyph, title, card);
  head->setContentsMargins(16, 14, 16, 4);
  c->addWidget(head);
  *column = c;
  return card;
}

// Wraps `w` in a plain box with the given left, top, right and bottom margins so combos, chips and
// info boxes line up with the 16-pixel inset of the switch rows; `w` is reparented into the box.
QWidget* padded(QWidget* w, int l, int t, int r, int b, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* lay = new QVBoxLayout(box);
  lay->setContentsMargins(l, t, r, b);
  w->setParent(box);
  lay->addWidget(w);
  return box;
}

}  // namespace

// Every callback created here captures a QPointer to the page, so a click, a dialog answer or a
// store notification that arrives after the page is destroyed does nothing.
BarcodeSettingsScreen::BarcodeSettingsScreen(SettingsScreenServices services, QWidget* parent)
    : SettingsPage(QStringLiteral("Barkod Ayarları"), parent), services_(std::move(services)) {
  reset_ = new KitButton(QStringLiteral("Varsayılanlara Dön"), KitButton::Variant::Text, this);
  barActions()->addWidget(reset_);
  QPointer<BarcodeSettingsScreen> self(this);
  reset_->setOnClick([self] {
    if (self) self->confirmReset();
  });
  // Without providers both live values stay null: render() then shows a default BarcodeSettings
  // with the beep off, and every change handler returns before writing.
  if (services_.providers) {
    auto& device = services_.providers->get<DeviceSettingsProviders>();
    settings_ = device.barcodeSettingsProvider().state();
    beep_ = device.scanSoundProvider().state();
  }
  QWidget* host = columnWidget();

  // Creates an unparented switch (switchRowWidget gives it its parent) and records it under
  // `title`; a click passes the new state to `onChange`. The title given here must be the exact
  // string render() uses, or the switch is never synced with the stored value.
  auto makeSwitch = [&](const QString& title, std::function<void(bool)> onChange) {
    auto* sw = new KitSwitch;
    connect(sw, &KitSwitch::clicked, this, [self, onChange](bool on) {
      if (self) onChange(on);
    });
    switches_.emplace_back(title, sw);
    return sw;
  };
  // The handler receives the raw item index, so `items` must be listed in the order of the value
  // it maps to. QComboBox::activated fires only on a user's choice, never on render()'s
  // setCurrentIndex, which keeps render() from writing back.
  auto makeCombo = [&](const QString& label, const QStringList& items, std::function<void(int)> onChange) {
    auto* combo = new QComboBox;
    combo->addItems(items);
    combo->setAccessibleName(label);
    combo->setMinimumHeight(38);
    connect(combo, &QComboBox::activated, this, [self, onChange](int index) {
      if (self && index >= 0) onChange(index);
    });
    combos_.emplace_back(label, combo);
    return combo;
  };
  // Turns a pointer to a bool member of BarcodeSettings into a switch handler:
  // field(&BarcodeSettings::fastScanMode) yields a handler that, for on = true, runs update() with
  // s.fastScanMode = true.
  auto field = [this](auto member) {
    return [this, member](bool on) { update([member, on](BarcodeSettings& s) { s.*member = on; }); };
  };

  QVBoxLayout* c = nullptr;
  auto* feedback = sectionCard(Glyph::Notifications, QStringLiteral("Okuma Geri Bildirimi"), host, &c);
  c->addWidget(switchRowWidget(Glyph::Notifications, QStringLiteral("Okutunca Bip Sesi"),
                               QStringLiteral("Barkod okunduğunda kısa bir ses çal"),
                               makeSwitch(QStringLiteral("Okutunca Bip Sesi"),
                                          [this](bool on) {
                                            // The beep is kept by the scan sound provider, not in
                                            // BarcodeSettings, so this handler skips update() and
                                            // writes there directly; a failed write is only
                                            // logged.
                                            if (!services_.providers) return;
                                            try {
                                              services_.providers->get<DeviceSettingsProviders>()
                                                  .scanSoundProvider()
                                                  .setEnabled(on);
                                            } catch (...) {
                                              qWarning("The scan sound setting could not be stored.");
                                            }
                                          }),
                               feedback));
  c->addWidget(switchRowWidget(Glyph::Smartphone, QStringLiteral("Okutunca Titreşim"),
                               QStringLiteral("Her okumada kısa bir titreşim ver"),
                               makeSwitch(QStringLiteral("Okutunca Titreşim"), field(&BarcodeSettings::vibrateOnScan)),
                               feedback));
  c->addWidget(switchRowWidget(Glyph::Cancel, QStringLiteral("Başarısız Okuma Sesi"),
                               QStringLiteral("Ürün bulunamadığında ayırt edici bir çift bip çal"),
                               makeSwitch(QStringLiteral("Başarısız Okuma Sesi"), field(&BarcodeSettings::soundOnNotFound)),
                               feedback));
  c->addSpacing(8);
  column()->addWidget(feedback);

  auto* sale = sectionCard(Glyph::ShoppingCart, QStringLiteral("Satış Davranışı"), host, &c);
  c->addWidget(switchRowWidget(Glyph::ShoppingCart, QStringLiteral("Satışta Otomatik Ekle"),
                               QStringLiteral("Kapalıysa, okutulan ürün sepete eklenmeden önce onay ister"),
                               makeSwitch(QStringLiteral("Satışta Otomatik Ekle"), field(&BarcodeSettings::autoAddToCart)),
                               sale));
  c->addWidget(kit::makeDivider(sale));
  auto* dupLabel = settingsText(QStringLiteral("Aynı Barkod Tekrar Okutulursa"), 14, QFont::DemiBold, false, sale);
  dupLabel->setContentsMargins(16, 12, 16, 4);
  c->addWidget(dupLabel);
  // The three entries follow the order of DuplicateBarcodeBehavior: the index is cast straight to
  // that enum here and cast back in render(), so reordering either the items or the enum shifts
  // the mapping.
  c->addWidget(padded(makeCombo(QStringLiteral("Aynı Barkod Tekrar Okutulursa"),
                                {QStringLiteral("Adedi +1 artır"), QStringLiteral("Yeni satır olarak ekle"),
                                 QStringLiteral("Ekleme, sadece uyar")},
                                [this](int i) {
                                  update([i](BarcodeSettings& s) {
                                    s.duplicateBehavior = static_cast<DuplicateBarcodeBehavior>(i);
                                  });
                                }),
                      16, 0, 16, 12, sale));
  c->addWidget(switchRowWidget(Glyph::Timer, QStringLiteral("Hızlı Tarama Modu"),
                               QStringLiteral("Art arda taramada aynı barkodun tekrar sayılma süresini kısalt"),
                               makeSwitch(QStringLiteral("Hızlı Tarama Modu"), field(&BarcodeSettings::fastScanMode)),
                               sale));
  c->addSpacing(8);
  column()->addWidget(sale);

  auto* notFound = sectionCard(Glyph::Search, QStringLiteral("Ürün Bulunamadığında"), host, &c);
  auto* nfLabel = settingsText(QStringLiteral("Barkod Bulunamazsa"), 13, QFont::DemiBold, true, notFound);
  nfLabel->setContentsMargins(16, 12, 16, 4);
  c->addWidget(nfLabel);
  // As above, these two entries are cast to BarcodeNotFoundAction by position, first item 0 and
  // second item 1.
  c->addWidget(padded(makeCombo(QStringLiteral("Barkod Bulunamazsa"),
                                {QStringLiteral("Bilgi ekranı göster (Yeni Ürün Ekle seçeneğiyle)"),
                                 QStringLiteral("Yeni ürün oluşturma ekranını doğrudan aç")},
                                [this](int i) {
                                  update([i](BarcodeSettings& s) {
                                    s.notFoundAction = static_cast<BarcodeNotFoundAction>(i);
                                  });
                                }),
                      16, 0, 16, 12, notFound));
  c->addWidget(padded(infoBox(QStringLiteral("Bu ayar, Ana Sayfa'daki bağımsız \"Barkod Oku\" hızlı işlemi için "
                                             "geçerlidir. Satış/veresiye sepetine ekleme sırasında bulunamayan barkod her "
                                             "zaman sadece uyarı olarak gösterilir; sepet akışı kesilmez."),
                              notFound),
                      16, 0, 16, 14, notFound));
  column()->addWidget(notFound);

  auto* camera = sectionCard(Glyph::Smartphone, QStringLiteral("Kamera"), host, &c);
  auto* camLabel = settingsText(QStringLiteral("Varsayılan Kamera"), 13, QFont::DemiBold, true, camera);
  camLabel->setContentsMargins(16, 12, 16, 4);
  c->addWidget(camLabel);
  // Index 0 stores the back camera and any other index the front; render() maps back to 0 and
  // front to 1.
  c->addWidget(padded(makeCombo(QStringLiteral("Varsayılan Kamera"), {QStringLiteral("Arka Kamera"), QStringLiteral("Ön Kamera")},
                                [this](int i) {
                                  update([i](BarcodeSettings& s) {
                                    s.cameraFacing = i == 0 ? CameraFacing::back : CameraFacing::front;
                                  });
                                }),
                      16, 0, 16, 8, camera));
  auto* flashLabel = settingsText(QStringLiteral("Flaş"), 13, QFont::DemiBold, true, camera);
  flashLabel->setContentsMargins(16, 8, 16, 4);
  c->addWidget(flashLabel);
  // Index 0 stores flash off and any other index flash on, mirrored by render().
  c->addWidget(padded(makeCombo(QStringLiteral("Flaş"), {QStringLiteral("Kapalı"), QStringLiteral("Açık")},
                                [this](int i) {
                                  update([i](BarcodeSettings& s) {
                                    s.flashMode = i == 0 ? BarcodeFlashMode::off : BarcodeFlashMode::on;
                                  });
                                }),
                      16, 0, 16, 4, camera));
  c->addWidget(padded(infoBox(QStringLiteral("Kamera \"otomatik flaş\" (ortam ışığına göre kendiliğinden karar verme) "
                                             "desteklemiyor; bu yüzden sadece Kapalı/Açık seçenekleri sunuluyor. Tarama "
                                             "ekranındaki flaş düğmesiyle her zaman anlık olarak açıp kapatabilirsin."),
                              camera),
                      16, 8, 16, 14, camera));
  column()->addWidget(camera);

  auto* types = sectionCard(Glyph::Badge, QStringLiteral("Desteklenen Barkod Türleri"), host, &c);
  auto* chips = new QWidget(types);
  auto* flow = new FlowLayout(chips, 8, 8);
  // Each type name becomes a chip in a flowing layout that wraps as the card narrows; none of them
  // is tied to a setting.
  for (const char* name : {"EAN-13", "EAN-8", "UPC-A", "UPC-E", "Code 128", "Code 39", "Code 93", "Codabar", "QR Code",
                           "DataMatrix", "ITF", "PDF417", "Aztec"})
    flow->addWidget(chipLabel(QString::fromUtf8(name), kit::colorsOf(this).neutralText, chips));
  c->addWidget(padded(chips, 16, 12, 16, 12, types));
  c->addWidget(padded(infoBox(QStringLiteral("Bu türlerin tamamı otomatik olarak okunur, ayrıca bir ayar gerekmez — "
                                             "burası sadece bilgilendirme amaçlıdır."),
                              types),
                      16, 0, 16, 14, types));
  column()->addWidget(types);

  auto* external = sectionCard(Glyph::Tune, QStringLiteral("Harici Okuyucu"), host, &c);
  c->addWidget(padded(infoBox(QStringLiteral("USB veya Bluetooth ile bağlanan harici barkod okuyucular, "
                                             "telefon/bilgisayara klavye gibi görünür — herhangi bir barkod veya arama "
                                             "alanı odaktayken ekstra bir ayar yapmadan otomatik olarak çalışırlar. Bu "
                                             "yüzden burada ayrıca açıp kapatılacak bir anahtar bulunmuyor."),
                              external),
                      16, 8, 16, 14, external));
  column()->addWidget(external);

  // The footer row notes that changes are stored as they are made, since the page has no save
  // button.
  auto* footer = new QWidget(host);
  auto* fRow = new QHBoxLayout(footer);
  fRow->setContentsMargins(4, 0, 4, 0);
  fRow->setSpacing(6);
  auto* check = new QLabel(footer);
  check->setPixmap(glyphIcon(Glyph::CheckCircle, kit::colorsOf(this).neutralText).pixmap(18, 18));
  fRow->addWidget(check);
  fRow->addWidget(settingsText(QStringLiteral("Ayarlarınız otomatik olarak kaydedilir."), 13, QFont::Normal, true, footer), 1);
  column()->addWidget(footer);
  column()->addStretch(1);

  // The subscriptions are kept in members so they last as long as the page; either live value
  // changing re-runs render().
  if (settings_)
    settingsSub_ = settings_->subscribe([self](const BarcodeSettings&) {
      if (self) self->render();
    });
  if (beep_)
    beepSub_ = beep_->subscribe([self](bool) {
      if (self) self->render();
    });
  // The first render fills the controls from whatever the providers hold now, since a subscription
  // may not fire until the next change.
  render();
}

// Linear search for an exact title match; null when no switch carries that title.
KitSwitch* BarcodeSettingsScreen::switchRow(const QString& title) const {
  for (const auto& [t, sw] : switches_)
    if (t == title) return sw;
  return nullptr;
}

// Same lookup for the drop-downs by label; null when none matches.
QComboBox* BarcodeSettingsScreen::dropDown(const QString& label) const {
  for (const auto& [t, combo] : combos_)
    if (t == label) return combo;
  return nullptr;
}

// Copy-change-store: the provider's update gets a function from the current value to the next one,
// and `change` edits only the copy. Failures are logged, not rethrown, and render() runs either
// way, so the controls are set again from whatever the live value holds.
void BarcodeSettingsScreen::update(const std::function<void(BarcodeSettings&)>& change) {
  if (!services_.providers) return;
  try {
    services_.providers->get<DeviceSettingsProviders>().barcodeSettingsProvider().update(
        [&change](const BarcodeSettings& current) {
          BarcodeSettings next = current;
          change(next);
          return next;
        });
  } catch (...) {
    qWarning("The barcode settings could not be stored.");
  }
  render();
}

void BarcodeSettingsScreen::render() {
  // A missing provider gives default settings and the beep off, the same as a fresh device.
  const BarcodeSettings s = settings_ ? settings_->get() : BarcodeSettings{};
  const bool beep = beep_ && beep_->get();
  const std::vector<std::pair<QString, bool>> values = {{QStringLiteral("Okutunca Bip Sesi"), beep},
                                                        {QStringLiteral("Okutunca Titreşim"), s.vibrateOnScan},
                                                        {QStringLiteral("Başarısız Okuma Sesi"), s.soundOnNotFound},
                                                        {QStringLiteral("Satışta Otomatik Ekle"), s.autoAddToCart},
                                                        {QStringLiteral("Hızlı Tarama Modu"), s.fastScanMode}};
  // Each switch is blocked while it is set, so a state set here cannot reach the click handlers
  // and be written back.
  for (const auto& [title, on] : values)
    if (KitSwitch* sw = switchRow(title)) {
      const QSignalBlocker block(sw);
      sw->setChecked(on);
    }
  // The enum values double as combo indexes here, so they rely on the item order chosen in the
  // constructor.
  const std::vector<std::pair<QString, int>> indexes = {
      {QStringLiteral("Aynı Barkod Tekrar Okutulursa"), static_cast<int>(s.duplicateBehavior)},
      {QStringLiteral("Barkod Bulunamazsa"), static_cast<int>(s.notFoundAction)},
      {QStringLiteral("Varsayılan Kamera"), s.cameraFacing == CameraFacing::back ? 0 : 1},
      {QStringLiteral("Flaş"), s.flashMode == BarcodeFlashMode::off ? 0 : 1}};
  for (const auto& [label, index] : indexes)
    if (QComboBox* combo = dropDown(label)) {
      const QSignalBlocker block(combo);
      combo->setCurrentIndex(index);
    }
}

// Asks before resetting. On "Sıfırla", the barcode settings and the scan sound are reset in two
// separate try blocks, so a failure in one still lets the other go through; the beep ends up off.
void BarcodeSettingsScreen::confirmReset() {
  QPointer<BarcodeSettingsScreen> self(this);
  openChoiceDialog(this, QStringLiteral("Varsayılanlara dön"),
                   QStringLiteral("Tüm barkod okuyucu ayarları varsayılan değerlerine döndürülecek. Devam edilsin mi?"),
                   QStringLiteral("İptal"), QStringLiteral("Sıfırla"), false, [self](bool yes) {
                     if (!yes || !self || !self->services_.providers) return;
                     auto& device = self->services_.providers->get<DeviceSettingsProviders>();
                     try {
                       device.barcodeSettingsProvider().resetToDefaults();
                     } catch (...) {
                       qWarning("The barcode settings could not be reset.");
                     }
                     try {
                       device.scanSoundProvider().setEnabled(false);
                     } catch (...) {
                       qWarning("The scan sound setting could not be stored.");
                     }
                     // Re-rendered directly as well as through the subscriptions, so the controls
                     // reflect the reset even if a store failed silently.
                     self->render();
                   },
                   true);  // every setting goes at once: a stray Return keeps them
}

}  // namespace zentrova
