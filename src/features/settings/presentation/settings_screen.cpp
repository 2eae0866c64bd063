/*
 * Builds the settings home: an app bar or page header depending on width, a brand header card for
 * the business profile, three sections of tiles, and a sign-out button. The header card follows
 * the business-profile stream: each update runs renderHeader, which rebuilds the card's data
 * through SettingsHeaderCardData::from and reloads the logo only when its address changes. Tiles
 * either build a settings page in the detail pane from a copy of the services or call one of the
 * opener functions the services carry; their titles are recorded so tile() and openTile() can find
 * them. Sign-out asks for confirmation first.
 */
#include "features/settings/presentation/settings_screen.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/kit/page_header_bar.h"
#include "core/overlays/overlay_dialog.h"
#include "core/window/detail_pane.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/barcode_settings_screen.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/general_settings_screen.h"
#include "features/settings/presentation/module_visibility_screen.h"
#include "features/settings/presentation/tax_settings_screen.h"
#include "features/settings/presentation/trash_retention_screen.h"
#include "features/settings/presentation/whatsapp_settings_screen.h"
#include "features/settings/presentation/widgets/settings_page.h"

namespace zentrova {

namespace {


// open receives the widget the tile was clicked from, which here is the settings screen.
struct TileData {
  Glyph glyph;
  QString title;
  QString subtitle;
  std::function<void(QWidget* from)> open;
};

// One row of a section: icon, title over subtitle, chevron.
class Tile : public QAbstractButton {
 public:
  // The title goes into the button text so the base class and accessibility see it; the subtitle
  // is kept apart and only painted.
  Tile(const TileData& data, QWidget* parent) : QAbstractButton(parent), glyph_(data.glyph), subtitle_(data.subtitle) {
    setText(data.title);
    setAccessibleName(data.title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {320, 68}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    // A faint tint of the surface's text colour marks hover, a stronger one a press.
    if (underMouse() || isDown()) p.fillRect(rect(), kit::withAlpha(c.scheme->onSurface, isDown() ? 0.08 : 0.04));
    // In dark themes the scheme's primary colour replaces the fixed brand teal for the icon.
    const QColor brand = c.dark ? QColor::fromRgb(c.scheme->primary) : QColor::fromRgb(kit::kBrandTeal);
    paintGlyph(p, glyph_, QRectF(16, height() / 2.0 - 12, 24, 24), brand);
    const int textLeft = 56;
    // Text starts after the 16 px margin, 24 px icon and gap, and stops 44 px before the right
    // edge to leave room for the chevron: a 320 px tile gives 220 px, and longer text ends in an
    // ellipsis.
    const int textWidth = width() - textLeft - 44;
    QFont titleFont = kit::fontPx(font(), 15, QFont::DemiBold);
    QFont subFont = kit::fontPx(font(), 13);
    p.setFont(titleFont);
    p.setPen(QColor::fromRgb(c.scheme->onSurface));
    p.drawText(QRect(textLeft, 12, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, textWidth));
    p.setFont(subFont);
    p.setPen(c.neutralText);
    p.drawText(QRect(textLeft, 35, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(subFont).elidedText(subtitle_, Qt::ElideRight, textWidth));
    paintGlyph(p, Glyph::ChevronRight, QRectF(width() - 36, height() / 2.0 - 10, 20, 20), c.neutralText);
  }

 private:
  Glyph glyph_;
  QString subtitle_;
};

}  // namespace

SettingsHeaderCardData SettingsHeaderCardData::from(const state::AsyncValue<BusinessProfile>& profile) {
  SettingsHeaderCardData d;
  // These defaults stand while the profile is loading or has failed: a generic name, no subtitle,
  // no logo and a card that cannot be tapped.
  d.name = QStringLiteral("İşletmem");
  if (!profile.hasData()) return d;
  const BusinessProfile& p = profile.value();
  if (!p.businessName.isEmpty()) d.name = p.businessName;
  QStringList parts;
  // One line on the card: the lines of an address typed on two follow each other.
  const QString address =
      p.businessAddress.split(QRegularExpression(QStringLiteral("\\s*[\\r\\n]+\\s*")), Qt::SkipEmptyParts).join(u", ");
  // Example: an address typed as "A Sok. 3", a line break, then "  B Mah." becomes "A Sok. 3, B
  // Mah."; an address of only spaces adds nothing.
  if (!address.trimmed().isEmpty()) parts << address.trimmed();
  if (!p.businessPhone.isEmpty()) parts << p.businessPhone;
  // Address and phone are joined by a bullet; either alone shows without it, and neither gives an
  // empty subtitle, which the card draws as a single centred line.
  d.subtitle = parts.join(QStringLiteral(" • "));
  if (p.hasLogo()) d.logoUrl = p.logoUrl;
  // Only a loaded profile makes the card open the profile page.
  d.tappable = true;
  return d;
}

// The brand-coloured card with the business's logo, name and contact line.
class SettingsScreen::HeaderCard : public QAbstractButton {
 public:
  explicit HeaderCard(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  SettingsHeaderCardData data;
  // Set by renderHeader's loader and painted inside the 56 px avatar; it is null until a logo has
  // loaded.
  QImage logo;
  QSize sizeHint() const override { return {320, 92}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(card, QColor::fromRgb(kit::kBrandTeal));
    // Hover and press tints are drawn only when the card opens something.
    if (data.tappable && (underMouse() || isDown())) p.fillPath(card, QColor(255, 255, 255, isDown() ? 30 : 16));
    const QRectF avatar(16, height() / 2.0 - 28, 56, 56);
    paintLogoCircle(p, avatar, logo, QColor(255, 255, 255, 61), Qt::white, avatar.width() / 2);
    const int left = 16 + 56 + 16;
    const int textWidth = width() - left - 44;
    const QFont nameFont = kit::fontPx(font(), 19, QFont::Bold);
    const QFont subFont = kit::fontPx(font(), 13);
    p.setPen(Qt::white);
    p.setFont(nameFont);
    const bool twoLines = !data.subtitle.isEmpty();
    // With a subtitle, the 26 px name and 20 px subtitle, 4 px apart, are centred as a pair; alone
    // the name is centred: on a 92 px card its top is 20 or 33.
    const int nameTop = twoLines ? height() / 2 - 26 : height() / 2 - 13;
    p.drawText(QRect(left, nameTop, textWidth, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(data.name, Qt::ElideRight, textWidth));
    if (twoLines) {
      p.setFont(subFont);
      p.setPen(QColor(255, 255, 255, 179));
      p.drawText(QRect(left, nameTop + 30, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 QFontMetrics(subFont).elidedText(data.subtitle, Qt::ElideRight, textWidth));
    }
    paintGlyph(p, Glyph::ChevronRight, QRectF(width() - 36, height() / 2.0 - 10, 20, 20), QColor(255, 255, 255, 179));
  }
};

SettingsScreen::SettingsScreen(SettingsScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("settingsScreen"));
  // Without providers there is no profile stream and the header keeps its defaults.
  if (services_.providers) profile_ = services_.providers->get<SettingsProviders>().businessProfileStreamProvider();
  build();
  renderHeader();
  if (profile_) {
    QPointer<SettingsScreen> self(this);
    // The QPointer makes a stream update after destruction do nothing.
    profileSub_ = profile_->subscribe([self](const state::AsyncValue<BusinessProfile>&) {
      if (self) self->renderHeader();
    });
  }
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  appBar_ = new QWidget(this);
  appBar_->setFixedHeight(64);
  auto* barRow = new QHBoxLayout(appBar_);
  barRow->setContentsMargins(8, 0, 16, 0);
  barRow->addWidget(new AppMenuButton(appBar_));
  auto* title = new QLabel(QStringLiteral("Ayarlar"), appBar_);
  title->setFont(kit::fontPx(font(), 22));
  barRow->addSpacing(8);
  barRow->addWidget(title, 1);
  root->addWidget(appBar_);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget(scroll);
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(16, 16, 16, 24);
  col->setSpacing(0);
  pageHeader_ = new PageHeaderBar(QStringLiteral("Ayarlar"),
                                  QStringLiteral("İşletme ayarlarınızı ve tercihlerinizi yönetin."), {}, body, false);
  col->addWidget(pageHeader_);
  col->addSpacing(20);

  card_ = new HeaderCard(body);
  card_->setAccessibleName(QStringLiteral("İşletme Profili"));
  connect(card_, &QAbstractButton::clicked, this, [this] {
    // The click is ignored until the profile has loaded, matching the arrow cursor renderHeader
    // sets then.
    if (!header_.tappable) return;
    const SettingsScreenServices s = services_;
    // The factory captures a copy of the services rather than `this`.
    openDetailScreen(this, [s] { return new BusinessProfileScreen(s); });
  });
  col->addWidget(card_);
  col->addSpacing(20);

  const SettingsScreenServices s = services_;
  // detail turns a page constructor into a tile action that opens the page in the detail pane,
  // passing it a copy of the services.
  auto detail = [s](auto make) {
    return [s, make](QWidget* from) { openDetailScreen(from, [s, make] { return make(s); }); };
  };
  // external forwards to an opener from the services and ignores the title; a missing opener makes
  // the tile do nothing.
  auto external = [](const std::function<void(QWidget*)>& opener, const QString&) {
    return [opener](QWidget* from) {
      if (opener) opener(from);
    };
  };
  const std::vector<std::pair<QString, std::vector<TileData>>> sections = {
      {QStringLiteral("Hesap ve Erişim"),
       {{Glyph::PeopleAlt, QStringLiteral("Personel Yönetimi"), QStringLiteral("Personel ekle, kaldır, giriş bilgilerini gör"),
         external(s.openStaffManagement, QStringLiteral("Personel Yönetimi"))},
        {Glyph::LockOutline, QStringLiteral("İşletme Şifresi"), QStringLiteral("Cihaz açılışında sorulan yerel kilit"),
         external(s.openOwnerPassword, QStringLiteral("İşletme Şifresi"))},
        {Glyph::VisibilityOff, QStringLiteral("Gizlilik Modu"), QStringLiteral("Tutarları varsayılan olarak gizle"),
         external(s.openPrivacyMode, QStringLiteral("Gizlilik Modu"))},
        {Glyph::NotificationsActive, QStringLiteral("Bildirimler"),
         QStringLiteral("Yeni satış, tahsilat ve düşük stok bildirimleri"),
         external(s.openNotificationSettings, QStringLiteral("Bildirimler"))}}},
      {QStringLiteral("İşletme Ayarları"),
       {{Glyph::Storefront, QStringLiteral("İşletme Profili"), QStringLiteral("İsim, logo, vergi ve adres bilgileri"),
         detail([](const SettingsScreenServices& x) -> QWidget* { return new BusinessProfileScreen(x); })},
        {Glyph::Palette, QStringLiteral("Tema"), QStringLiteral("Açık, koyu ya da sistem görünümü"),
         detail([](const SettingsScreenServices& x) -> QWidget* { return new GeneralSettingsScreen(x); })},
        {Glyph::Percent, QStringLiteral("Vergi ve Fatura"), QStringLiteral("Varsayılan KDV oranı"),
         detail([](const SettingsScreenServices& x) -> QWidget* { return new TaxSettingsScreen(x); })},
        {Glyph::AccountBalance, QStringLiteral("Banka Bilgileri"), QStringLiteral("Birden fazla hesap ekle, varsayılanı seç"),
         detail([](const SettingsScreenServices& x) -> QWidget* { return new BankInfoScreen(x); })},
        {Glyph::Message, QStringLiteral("WhatsApp Ayarları"), QStringLiteral("Mesaj şablonlarını oluştur ve yönet"),
         detail([](const SettingsScreenServices& x) -> QWidget* { return new WhatsappSettingsScreen(x); })},
        {Glyph::QrCodeScanner, QStringLiteral("Barkod Ayarları"), QStringLiteral("Okutunca bip sesi"),
         detail([](const SettingsScreenServices& x) -> QWidget* { return new BarcodeSettingsScreen(x); })},
        {Glyph::DashboardCustomize, QStringLiteral("Modüler Yapı"), QStringLiteral("Kullanmadığın bölümleri ana menüden gizle"),
         detail([](const SettingsScreenServices& x) -> QWidget* { return new ModuleVisibilityScreen(x); })}}},
      {QStringLiteral("Veri ve Yedekleme"),
       {{Glyph::Backup, QStringLiteral("Veri Yedekleme"), QStringLiteral("Tüm verileri Excel veya PDF olarak dışa aktar"),
         external(s.openDataBackup, QStringLiteral("Veri Yedekleme"))},
        {Glyph::UploadFile, QStringLiteral("Veri Aktarımı"), QStringLiteral("Excel dosyasından toplu müşteri/ürün yükle"),
         external(s.openDataImport, QStringLiteral("Veri Aktarımı"))},
        {Glyph::DeleteOutline, QStringLiteral("Çöp Kutusu Ayarları"),
         QStringLiteral("Silinen kayıtların ne kadar süre bekletileceği"),
         detail([](const SettingsScreenServices& x) -> QWidget* { return new TrashRetentionScreen(x); })}}},
  };
  // Each section is a heading over one card, with a divider between tiles and 20 px before the
  // next section.
  for (const auto& [sectionTitleText, tiles] : sections) {
    auto* heading = settingsText(sectionTitleText, 16, QFont::DemiBold, false, body);
    heading->setContentsMargins(4, 0, 0, 8);
    col->addWidget(heading);
    QVBoxLayout* cardColumn = nullptr;
    auto* card = settingsCard(body, &cardColumn, 0);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      if (i > 0) cardColumn->addWidget(kit::makeDivider(card));
      auto* tile = new Tile(tiles[i], card);
      // The action is copied into the connection so it outlives the temporary sections list; it is
      // passed this screen as the widget it opens from.
      const auto open = tiles[i].open;
      connect(tile, &QAbstractButton::clicked, this,
              [this, open] { kit::invokeSafely([&] { open(this); }, "settings tile"); });
      cardColumn->addWidget(tile);
      // Titles are recorded with their tiles for tile() and openTile(); a repeated title would
      // find the first.
      tiles_.emplace_back(tiles[i].title, tile);
    }
    col->addWidget(card);
    col->addSpacing(20);
  }

  auto* button = new QPushButton(body);
  button->setText(QStringLiteral("Çıkış Yap"));
  button->setIcon(glyphIcon(Glyph::Login, QColor(0xD3, 0x2F, 0x2F)));
  button->setObjectName(QStringLiteral("settingsSignOut"));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton#settingsSignOut { color: #D32F2F; border: 1px solid #EF9A9A; "
                                       "border-radius: 12px; padding: 14px; background: transparent; font-weight: 600; }"
                                       "QPushButton#settingsSignOut:hover { background: rgba(211,47,47,0.08); }"));
  connect(button, &QPushButton::clicked, this, [this] { confirmSignOut(); });
  signOut_ = button;
  col->addWidget(button);
  col->addStretch(1);
  scroll->setWidget(body);
  root->addWidget(scroll, 1);
  // Makes the first choice between app bar and page header before any resize or show event.
  refreshLayout();
}

QAbstractButton* SettingsScreen::tile(const QString& title) const {
  for (const auto& [t, button] : tiles_)
    if (t == title) return button;
  return nullptr;
}

void SettingsScreen::openTile(const QString& title) {
  // Clicking the button runs the same connection as a user click; an unknown title does nothing.
  if (QAbstractButton* b = tile(title)) b->click();
}

void SettingsScreen::renderHeader() {
  // With no stream, from({}) yields the defaults, as a profile without data would.
  header_ = profile_ ? SettingsHeaderCardData::from(profile_->get()) : SettingsHeaderCardData::from({});
  card_->data = header_;
  card_->setCursor(header_.tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  card_->setEnabled(true);
  const QString url = header_.logoUrl.value_or(QString());
  // The logo is reloaded only when its address changes, so updates that leave it alone keep the
  // image; a change first clears the old picture.
  if (url != loadedLogoUrl_) {
    loadedLogoUrl_ = url;
    card_->logo = QImage();
    if (!url.isEmpty() && services_.providers) {
      QPointer<SettingsScreen> self(this);
      services_.providers->get<SettingsProviders>().logoImageLoader().load(url, this, [self, url](const QByteArray& bytes) {
        // A reply for an address that is no longer current is dropped, so a slow older load cannot
        // overwrite a newer logo.
        if (!self || self->loadedLogoUrl_ != url) return;
        // Bytes that are no image give a null QImage.
        self->card_->logo = QImage::fromData(bytes);
        self->card_->update();
      });
    }
  }
  card_->update();
}

void SettingsScreen::refreshLayout() {
  const QWidget* w = window();
  // Width is judged on the top-level window when the screen is embedded, else on the screen
  // itself: at kPaneMinWidth or more the page header shows, below it the app bar with the menu
  // button.
  wide_ = w && w != this ? w->width() >= DetailPaneController::kPaneMinWidth : width() >= DetailPaneController::kPaneMinWidth;
  appBar_->setVisible(!wide_);
  pageHeader_->setVisible(wide_);
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refreshLayout();
}

void SettingsScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window's width can differ between construction and first show, so the choice is made again
  // here.
  refreshLayout();
}

void SettingsScreen::confirmSignOut() {
  QPointer<SettingsScreen> self(this);
  AppContext* app = services_.app;
  openChoiceDialog(this, QStringLiteral("Çıkış Yap"),
                   QStringLiteral("Hesabından çıkış yapmak istediğine emin misin? Tekrar giriş yapman gerekecek."),
                   QStringLiteral("İptal"), QStringLiteral("Çıkış Yap"), true, [app](bool yes) {
                     // Choosing İptal or dismissing does nothing; without an app no sign-out is
                     // tried.
                     if (!yes || !app) return;
                     // A failing sign-out is logged and otherwise swallowed, so nothing is thrown
                     // out of the dialog callback.
                     try {
                       app->authRepository().signOut();
                     } catch (...) {
                       qWarning("Sign-out failed.");
                     }
                   });
}

}  // namespace zentrova
