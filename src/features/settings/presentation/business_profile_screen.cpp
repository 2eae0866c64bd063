/*
 * Shows and edits the business profile: identity, tax, address and document sections are built
 * once in build(), then filled by render() each time the profile stream changes. Every editable
 * line is a Row in rows_, found by its visible label. render() matches those labels to profile
 * fields, and each pencil opens a form dialog that writes one field or a group through the profile
 * repository, after which the stream re-renders the page. A logo is picked, cropped on a pushed
 * page and uploaded, then loaded again by URL. relayout() switches the identity and document
 * sections between side by side and stacked as the width changes.
 */
#include "features/settings/presentation/business_profile_screen.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/text/text_fold.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/window/detail_pane.h"
#include "core/overlays/form_dialog.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/kit_switch.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/popups.h"
#include "features/settings/presentation/logo_crop_screen.h"

namespace zentrova {

namespace {
// Inner section widths at which the identity rows sit beside the logo (420 px) and the preview
// beside the switches (560 px); below them each section stacks.
constexpr int kLogoBesideMinWidth = 420;
constexpr int kPreviewBesideMinWidth = 560;
// Card padding on each side; relayout() subtracts it twice from the page's content width to get a
// section's inner width.
constexpr int kSectionInset = 18;
// 50 MiB cap on a picked logo file; a larger file is not read and is treated as unreadable.
constexpr qint64 kMaxPickedFileBytes = 50 * 1024 * 1024;
// Placeholder shown, in hint colour, for any empty field.
const QString kNotSet = QStringLiteral("Belirtilmedi");
const QColor kVerifiedGreen(0x2E, 0x7D, 0x32);
const QColor kDangerRed(0xC6, 0x28, 0x28);

// Repository field keys for the three document switches; the same strings key switches_ and are
// sent to updateFields.
const QString kShowLogoOnQuotes = QStringLiteral("showLogoOnQuotes");
const QString kShowLogoOnReceipts = QStringLiteral("showLogoOnReceipts");
const QString kShowBusinessInfoOnPdf = QStringLiteral("showBusinessInfoOnPdf");
}  // namespace

// Joins whichever parts exist with a space: office "Kadıköy" and id "1234567890" give "Kadıköy
// V.D. 1234567890"; only the id gives "1234567890"; neither gives an empty string, which render()
// hides.
QString profilePreviewTaxLine(const BusinessProfile& profile) {
  QStringList parts;
  if (!profile.taxOffice.isEmpty()) parts << profile.taxOffice + QStringLiteral(" V.D.");
  if (!profile.taxId.isEmpty()) parts << profile.taxId;
  return parts.join(u' ');
}

QString profilePreviewName(const BusinessProfile& profile) {
  // Turkish capitals, as the name is written on a shop's papers: i becomes İ and ı becomes I
  // (QString::toUpper would turn both into I).
  return profile.businessName.isEmpty() ? QStringLiteral("İşletme Adı") : turkishUpper(profile.businessName);
}

// A round logo: the picture covering the circle, or a grey disc with a storefront mark.
class BusinessProfileScreen::LogoCircle : public QWidget {
 public:
  // The widget is fixed to a `diameter` square; `markPx` is passed to paintLogoCircle for the
  // storefront mark drawn when there is no image.
  LogoCircle(int diameter, int markPx, QWidget* parent) : QWidget(parent), mark_(markPx) {
    setFixedSize(diameter, diameter);
  }
  void setImage(const QImage& image) {
    image_ = image;
    update();
  }

 protected:
  // All drawing is left to paintLogoCircle with the current palette's neutral colours, so a theme
  // change shows on the next paint.
  void paintEvent(QPaintEvent*) override {
    const kit::KitColors c = kit::colorsOf(this);
    QPainter p(this);
    paintLogoCircle(p, QRectF(rect()), image_, c.neutralFill, c.neutralText, mark_);
  }

 private:
  int mark_;
  QImage image_;
};

// The widgets are built before subscribing, and the closing render() covers a value the stream
// already holds when the page opens.
BusinessProfileScreen::BusinessProfileScreen(SettingsScreenServices services, QWidget* parent)
    : SettingsPage(QStringLiteral("İşletme Profili"), parent), services_(std::move(services)) {
  if (services_.providers) profile_ = services_.providers->get<SettingsProviders>().businessProfileStreamProvider();
  build();
  QPointer<BusinessProfileScreen> self(this);
  if (profile_)
    sub_ = profile_->subscribe([self](const state::AsyncValue<BusinessProfile>&) {
      if (self) self->render();
    });
  render();
}

// An upload's waiting dialog still tracked when the page goes is dismissed with it.
BusinessProfileScreen::~BusinessProfileScreen() {
  if (waiting_) waiting_->dismissNow();
}

// One editable line: icon, caption of fixed width, elided value that takes the stretch, an
// optional trailing widget, then a pencil. The row is recorded in rows_ with its label, caption,
// value and edit action. The label is also the value's accessible name and the key that render(),
// rowValue() and editRow() look it up by, so labels must be unique. The 92-pixel caption width is
// provisional; build() widens all captions together.
QWidget* BusinessProfileScreen::infoRow(Glyph glyph, const QString& label, std::function<void()> edit, QWidget* parent,
                                        QWidget* trailing) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(10);
  auto* icon = new QLabel(row);
  icon->setPixmap(glyphIcon(glyph, kit::colorsOf(parent).neutralText).pixmap(20, 20));
  h->addWidget(icon);
  auto* caption = settingsText(label, 13, QFont::Normal, true, row);
  caption->setWordWrap(false);
  caption->setFixedWidth(92);
  h->addWidget(caption);
  auto* value = new ElidedLabel(QString(), row);
  value->setFont(kit::fontPx(font(), 14, QFont::DemiBold));
  value->setAccessibleName(label);
  h->addWidget(value, 1);
  if (trailing) {
    trailing->setParent(row);
    h->addWidget(trailing);
    h->addSpacing(6);
  }
  auto* pencil = new KitIconButton(Glyph::Edit, QStringLiteral("Düzenle"), true, row);
  pencil->setOnClick(edit);
  h->addWidget(pencil);
  rows_.push_back({label, caption, value, std::move(edit)});
  return row;
}

// Creates every section once, in page order; the widgets kept in members are refilled by render()
// and rearranged by relayout().
void BusinessProfileScreen::build() {
  QWidget* host = columnWidget();
  column()->addWidget(
      settingsText(QStringLiteral("İşletmenize ait bilgileri görüntüleyin ve düzenleyin."), 14, QFont::Normal, true, host));
  QPointer<BusinessProfileScreen> self(this);
  // Each section is a padded card with a title and an optional pencil in its head row. The card is
  // appended to the page column at once and returned, and its content column comes back through
  // `content`.
  auto section = [&](Glyph glyph, const QString& title, QVBoxLayout** content, std::function<void()> edit = {}) {
    QVBoxLayout* c = nullptr;
    auto* card = settingsCard(host, &c, kSectionInset);
    c->setSpacing(16);
    auto* head = new QHBoxLayout;
    head->addWidget(sectionTitle(glyph, title, card), 1);
    if (edit) {
      auto* pencil = new KitIconButton(Glyph::Edit, QStringLiteral("Düzenle"), true, card);
      pencil->setOnClick(edit);
      head->addWidget(pencil);
    }
    c->addLayout(head);
    *content = c;
    column()->addWidget(card);
    return card;
  };
  // rowsColumn gives a zero-margin column; addRow puts 20 px between rows but none before the
  // first.
  auto rowsColumn = [](QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    return std::make_pair(box, v);
  };
  auto addRow = [](QVBoxLayout* v, QWidget* row) {
    if (v->count() > 0) v->addSpacing(20);
    v->addWidget(row);
  };

  // İşletme Bilgileri
  QVBoxLayout* c = nullptr;
  identitySection_ = section(Glyph::Badge, QStringLiteral("İşletme Bilgileri"), &c);
  auto* identity = new QWidget(identitySection_);
  // A QBoxLayout rather than a fixed horizontal one, so relayout() can turn it from side by side
  // to stacked.
  identityLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, identity);
  identityLayout_->setContentsMargins(0, 0, 0, 0);
  identityLayout_->setSpacing(20);
  auto* logoColumn = new QWidget(identity);
  auto* lc = new QVBoxLayout(logoColumn);
  lc->setContentsMargins(0, 0, 0, 0);
  lc->setSpacing(10);
  logoCircle_ = new LogoCircle(88, 36, logoColumn);
  lc->addWidget(logoCircle_, 0, Qt::AlignHCenter);
  logoButton_ = new KitButton(QStringLiteral("Logoyu Değiştir"), KitButton::Variant::Outlined, logoColumn);
  logoButton_->setGlyph(Glyph::Upload);
  logoButton_->setOnClick([self] {
    if (self) self->pickAndUploadLogo();
  });
  lc->addWidget(logoButton_, 0, Qt::AlignHCenter);
  identityLayout_->addWidget(logoColumn, 0, Qt::AlignTop);
  auto [identityRows, ir] = rowsColumn(identity);
  // Builds a pencil callback that opens editText with the repository key, the dialog label and
  // optional helper text.
  auto textEdit = [self](const QString& key, const QString& label, const QString& helper = {}) {
    return [self, key, label, helper] {
      if (self) self->editText(key, label, helper);
    };
  };
  addRow(ir, infoRow(Glyph::Groups, QStringLiteral("İşletme Adı"), textEdit(QStringLiteral("businessName"), QStringLiteral("İşletme Adı")), identityRows));
  addRow(ir, infoRow(Glyph::Person, QStringLiteral("Yetkili Ad Soyad"), textEdit(QStringLiteral("ownerName"), QStringLiteral("Yetkili Ad Soyad")), identityRows));
  addRow(ir, infoRow(Glyph::Phone, QStringLiteral("Telefon"), textEdit(QStringLiteral("businessPhone"), QStringLiteral("Telefon")), identityRows));
  addRow(ir, infoRow(Glyph::Mail, QStringLiteral("E-posta"), textEdit(QStringLiteral("businessEmail"), QStringLiteral("E-posta")), identityRows));
  identityLayout_->addWidget(identityRows, 1);
  c->addWidget(identity);

  // Vergi & Resmi Bilgiler
  section(Glyph::AccountBalance, QStringLiteral("Vergi & Resmi Bilgiler"), &c);
  // The tax card was not kept in a variable; it is reached as the parent widget of its content
  // column.
  auto* taxCard = c->parentWidget();
  auto [taxRows, tr] = rowsColumn(taxCard);
  // Created without a parent: infoRow reparents it into the tax id row. render() decides whether
  // the chip or the verify button shows.
  auto* trailing = new QWidget;
  auto* tl = new QHBoxLayout(trailing);
  tl->setContentsMargins(0, 0, 0, 0);
  verifiedChip_ = chipLabel(QStringLiteral("✓ Doğrulandı"), kVerifiedGreen, trailing, true);
  tl->addWidget(verifiedChip_);
  verify_ = new KitButton(QStringLiteral("Doğrula"), KitButton::Variant::Outlined, trailing);
  verify_->setGlyph(Glyph::Check);
  verify_->setOnClick([self] {
    if (self) self->verifyTaxId();
  });
  tl->addWidget(verify_);
  // The tax id has its own dialog because it is stored through setTaxId, not as a plain field.
  addRow(tr, infoRow(Glyph::Pin, QStringLiteral("Vergi Kimlik No"), [self] { if (self) self->editTaxId(); }, taxRows, trailing));
  addRow(tr, infoRow(Glyph::LocationCity, QStringLiteral("Vergi Dairesi"), textEdit(QStringLiteral("taxOffice"), QStringLiteral("Vergi Dairesi")), taxRows));
  addRow(tr, infoRow(Glyph::Business, QStringLiteral("İşletme Türü"),
                     textEdit(QStringLiteral("businessType"), QStringLiteral("İşletme Türü"),
                              QStringLiteral("Örn: Şahıs İşletmesi, Limited Şirket, Anonim Şirket.")),
                     taxRows));
  addRow(tr, infoRow(Glyph::Work, QStringLiteral("Faaliyet Alanı"), textEdit(QStringLiteral("businessActivity"), QStringLiteral("Faaliyet Alanı")), taxRows));
  c->addWidget(taxRows);
  // The green box shows whenever the profile is verified; its date label hides when there is no
  // verification time.
  verifiedBox_ = new QFrame(taxCard);
  verifiedBox_->setObjectName(QStringLiteral("verifiedBox"));
  verifiedBox_->setStyleSheet(QStringLiteral("QFrame#verifiedBox { background: rgba(46,125,50,0.12); border-radius: 10px; }"));
  auto* vb = new QHBoxLayout(verifiedBox_);
  vb->setContentsMargins(12, 10, 12, 10);
  auto* vIcon = new QLabel(verifiedBox_);
  vIcon->setPixmap(glyphIcon(Glyph::VerifiedUser, kVerifiedGreen).pixmap(20, 20));
  vb->addWidget(vIcon);
  auto* vText = settingsText(QStringLiteral("Vergi bilgileri doğrulandı"), 14, QFont::DemiBold, false, verifiedBox_);
  vb->addWidget(vText, 1);
  verifiedDate_ = settingsText(QString(), 13, QFont::Normal, false, verifiedBox_);
  vb->addWidget(verifiedDate_);
  auto* vCheck = new QLabel(verifiedBox_);
  vCheck->setPixmap(glyphIcon(Glyph::CheckCircle, kVerifiedGreen).pixmap(18, 18));
  vb->addWidget(vCheck);
  c->addWidget(verifiedBox_);

  // Adres Bilgileri
  auto address = [self] {
    if (self) self->editAddress();
  };
  section(Glyph::LocationOn, QStringLiteral("Adres Bilgileri"), &c, address);
  auto [addressRows, ar] = rowsColumn(c->parentWidget());
  addRow(ar, infoRow(Glyph::Map, QStringLiteral("İl"), address, addressRows));
  addRow(ar, infoRow(Glyph::Signpost, QStringLiteral("İlçe"), address, addressRows));
  addRow(ar, infoRow(Glyph::Home, QStringLiteral("Açık Adres"), address, addressRows));
  c->addWidget(addressRows);

  // Logo & Belge Görünümü
  documentSection_ = section(Glyph::Image, QStringLiteral("Logo & Belge Görünümü"), &c);
  auto* docs = new QWidget(documentSection_);
  documentLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, docs);
  documentLayout_->setContentsMargins(0, 0, 0, 0);
  documentLayout_->setSpacing(16);
  auto [switchBox, sv] = rowsColumn(docs);
  const std::vector<std::tuple<QString, QString, Glyph>> docSwitches = {
      {kShowLogoOnQuotes, QStringLiteral("Tekliflerde logoyu göster"), Glyph::Description},
      {kShowLogoOnReceipts, QStringLiteral("Fişlerde logoyu göster"), Glyph::Receipt},
      {kShowBusinessInfoOnPdf, QStringLiteral("PDF'lerde işletme bilgilerini göster"), Glyph::PictureAsPdf}};
  // Each click writes only its own key through updateFields and hands the write to
  // writeWithoutWaiting. The switches start unset here and get their state in render(), with
  // signals blocked.
  for (const auto& [key, title, glyph] : docSwitches) {
    auto* row = new QWidget(switchBox);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(12);
    auto* icon = new QLabel(row);
    icon->setPixmap(glyphIcon(glyph, kit::colorsOf(this).neutralText).pixmap(20, 20));
    h->addWidget(icon);
    h->addWidget(settingsText(title, 14, QFont::Normal, false, row), 1);
    auto* sw = new KitSwitch(row);
    sw->setAccessibleName(title);
    h->addWidget(sw);
    // A structured binding cannot be captured by a lambda before C++20, so the key is copied into
    // a plain variable first.
    const QString k = key;
    connect(sw, &KitSwitch::clicked, this, [self, k](bool on) {
      if (!self || !self->services_.providers) return;
      const BusinessProfileRepository repo = self->services_.providers->get<SettingsProviders>().businessProfileRepositoryProvider();
      writeWithoutWaiting([repo, k, on] { repo.updateFields({{k, on}}); }, "Document option");
    });
    sv->addWidget(row);
    switches_.emplace_back(key, sw);
  }
  sv->addStretch(1);
  documentLayout_->addWidget(switchBox, 1);
  // The preview repeats the logo, the capitalised name, the activity and the tax line as documents
  // would show them; relayout() fixes its width to 260 px only when it sits beside the switches.
  preview_ = new QFrame(docs);
  preview_->setObjectName(QStringLiteral("profilePreview"));
  const kit::KitColors kc = kit::colorsOf(this);
  preview_->setStyleSheet(QStringLiteral("QFrame#profilePreview { background: %1; border: 1px solid %2; border-radius: 14px; }")
                              .arg(kc.neutralFill.name(QColor::HexArgb), kc.neutralBorder.name(QColor::HexArgb)));
  auto* pv = new QVBoxLayout(preview_);
  pv->setContentsMargins(16, 16, 16, 16);
  pv->setSpacing(8);
  pv->addWidget(settingsText(QStringLiteral("Önizleme"), 14, QFont::DemiBold, false, preview_));
  auto* pr = new QHBoxLayout;
  pr->setSpacing(10);
  previewLogo_ = new LogoCircle(44, 20, preview_);
  pr->addWidget(previewLogo_, 0, Qt::AlignTop);
  auto* pt = new QVBoxLayout;
  pt->setSpacing(2);
  previewName_ = settingsText(QString(), 14, QFont::Bold, false, preview_);
  previewActivity_ = settingsText(QString(), 12, QFont::Normal, true, preview_);
  previewTax_ = settingsText(QString(), 12, QFont::Normal, true, preview_);
  pt->addWidget(previewName_);
  pt->addWidget(previewActivity_);
  pt->addWidget(previewTax_);
  pr->addLayout(pt, 1);
  pv->addLayout(pr);
  pv->addSpacing(4);
  pv->addWidget(settingsText(QStringLiteral("Teklif, fiş ve PDF belgelerinizde bu bilgiler görünecektir."), 12,
                             QFont::Normal, true, preview_));
  documentLayout_->addWidget(preview_);
  c->addWidget(docs);

  // Danger box
  auto* danger = new QFrame(host);
  danger->setObjectName(QStringLiteral("dangerBox"));
  danger->setStyleSheet(QStringLiteral("QFrame#dangerBox { background: rgba(229,57,53,0.08); border: 1px solid #E53935; "
                                       "border-radius: 16px; }"));
  auto* dv = new QVBoxLayout(danger);
  dv->setContentsMargins(16, 16, 16, 16);
  dv->setSpacing(12);
  auto* dh = settingsText(QStringLiteral("⚠ Tehlikeli İşlemler"), 15, QFont::Bold, false, danger);
  dh->setStyleSheet(QStringLiteral("color: #C62828;"));
  dv->addWidget(dh);
  auto* dr = new QHBoxLayout;
  dr->setSpacing(12);
  auto* dIcon = new QLabel(danger);
  dIcon->setPixmap(glyphIcon(Glyph::Delete, kDangerRed).pixmap(22, 22));
  dr->addWidget(dIcon);
  auto* dt = new QVBoxLayout;
  dt->addWidget(settingsText(QStringLiteral("İşletme hesabını sil"), 14, QFont::DemiBold, false, danger));
  dt->addWidget(settingsText(QStringLiteral("Tüm verileriniz kalıcı olarak silinecektir."), 13, QFont::Normal, true, danger));
  dr->addLayout(dt, 1);
  deleteButton_ = new KitButton(QStringLiteral("Hesabı Sil"), KitButton::Variant::Outlined, danger);
  deleteButton_->setProperty("danger", true);
  deleteButton_->setOnClick([self] {
    if (self) self->requestAccountDeletion();
  });
  dr->addWidget(deleteButton_);
  dv->addLayout(dr);
  column()->addWidget(danger);

  auto* note = new QFrame(host);
  note->setObjectName(QStringLiteral("noteBox"));
  note->setStyleSheet(QStringLiteral("QFrame#noteBox { background: %1; border-radius: 12px; }").arg(kc.neutralFill.name(QColor::HexArgb)));
  auto* nr = new QHBoxLayout(note);
  nr->setContentsMargins(14, 12, 14, 12);
  nr->setSpacing(10);
  auto* nIcon = new QLabel(note);
  nIcon->setPixmap(glyphIcon(Glyph::InfoOutline, kc.neutralText).pixmap(18, 18));
  nr->addWidget(nIcon, 0, Qt::AlignTop);
  nr->addWidget(settingsText(QStringLiteral("İşletme bilgilerinizi doğru ve güncel tutmanız yasal yükümlülüklerinizi "
                                            "yerine getirmeniz açısından önemlidir."),
                             13, QFont::Normal, true, note),
                1);
  column()->addWidget(note);
  column()->addStretch(1);

  // One caption column for every row, wide enough for the longest label ("Yetkili Ad Soyad").
  int captionWidth = 92;
  // Widest measured label plus 2, never below 92: if the widest label measures 110 px, every
  // caption becomes 112 px, so all values start at the same x.
  for (const Row& r : rows_)
    captionWidth = std::max(captionWidth, r.caption->fontMetrics().horizontalAdvance(r.label) + 2);
  for (const Row& r : rows_) r.caption->setFixedWidth(captionWidth);
}

// Falls back to an empty profile while the stream is loading, has failed, or is missing, so a
// dialog opened then shows blank fields.
BusinessProfile BusinessProfileScreen::current() const {
  if (profile_ && profile_->get().hasValue()) return profile_->get().value();
  return {};
}

void BusinessProfileScreen::render() {
  // With no provider the page renders an empty profile as data, not the loading state.
  const auto value = profile_ ? profile_->get() : state::AsyncValue<BusinessProfile>::data({});
  // Loading and error replace the body and return early, leaving the widgets as they were.
  if (value.isLoading()) return showLoading();
  if (value.hasError()) return showError(QStringLiteral("Durum okunamadı: ") + value.error());
  showBody();
  const BusinessProfile& p = value.value();
  // Profile fields keyed by row label; a row whose label is missing here keeps its old text.
  const std::vector<std::pair<QString, QString>> values = {
      {QStringLiteral("İşletme Adı"), p.businessName},   {QStringLiteral("Yetkili Ad Soyad"), p.ownerName},
      {QStringLiteral("Telefon"), p.businessPhone},      {QStringLiteral("E-posta"), p.businessEmail},
      {QStringLiteral("Vergi Kimlik No"), p.taxId},      {QStringLiteral("Vergi Dairesi"), p.taxOffice},
      {QStringLiteral("İşletme Türü"), p.businessType},  {QStringLiteral("Faaliyet Alanı"), p.businessActivity},
      {QStringLiteral("İl"), p.city},                    {QStringLiteral("İlçe"), p.district},
      {QStringLiteral("Açık Adres"), p.addressLine}};
  const kit::KitColors kc = kit::colorsOf(this);
  for (Row& row : rows_)
    for (const auto& [label, text] : values)
      if (row.label == label) {
        row.value->setFullText(text.isEmpty() ? kNotSet : text);
        QPalette pal = row.value->palette();
        pal.setColor(QPalette::WindowText, text.isEmpty() ? kc.hintText : kc.strongText);
        row.value->setPalette(pal);
      }
  // The verify button shows only for an entered, unverified id and the chip only for an entered,
  // verified one; the box depends on the verified flag alone.
  verify_->setVisible(!p.taxId.isEmpty() && !p.taxVerified);
  verifiedChip_->setVisible(!p.taxId.isEmpty() && p.taxVerified);
  verifiedBox_->setVisible(p.taxVerified);
  // The verification date is shown as day.month.year, e.g. 05.03.2024.
  verifiedDate_->setText(p.taxVerifiedAt ? p.taxVerifiedAt->toString(QStringLiteral("dd.MM.yyyy")) : QString());
  verifiedDate_->setVisible(p.taxVerifiedAt.has_value());
  const std::vector<std::pair<QString, bool>> flags = {{kShowLogoOnQuotes, p.showLogoOnQuotes},
                                                       {kShowLogoOnReceipts, p.showLogoOnReceipts},
                                                       {kShowBusinessInfoOnPdf, p.showBusinessInfoOnPdf}};
  for (const auto& [key, on] : flags)
    if (KitSwitch* sw = documentSwitch(key)) {
      const QSignalBlocker block(sw);
      sw->setChecked(on);
    }
  previewName_->setText(profilePreviewName(p));
  previewActivity_->setText(p.businessActivity);
  previewActivity_->setVisible(!p.businessActivity.isEmpty());
  const QString tax = profilePreviewTaxLine(p);
  previewTax_->setText(tax);
  previewTax_->setVisible(!tax.isEmpty());

  // The logo is loaded again only when its URL changes. Both circles are cleared first, so an old
  // picture never shows under a new URL, and a load that finishes after the URL has changed again
  // is dropped.
  const QString url = p.hasLogo() ? *p.logoUrl : QString();
  if (url != logoUrl_) {
    logoUrl_ = url;
    logo_ = QImage();
    logoCircle_->setImage({});
    previewLogo_->setImage({});
    if (!url.isEmpty() && services_.providers) {
      QPointer<BusinessProfileScreen> self(this);
      services_.providers->get<SettingsProviders>().logoImageLoader().load(url, this, [self, url](const QByteArray& bytes) {
        if (!self || self->logoUrl_ != url) return;
        self->logo_ = QImage::fromData(bytes);
        self->logoCircle_->setImage(self->logo_);
        self->previewLogo_->setImage(self->logo_);
      });
    }
  }
  // Called last so the section directions match the current width once the texts are in place.
  relayout();
}

// Finds a document switch by its repository key; null when none matches.
KitSwitch* BusinessProfileScreen::documentSwitch(const QString& key) const {
  for (const auto& [k, sw] : switches_)
    if (k == key) return sw;
  return nullptr;
}

// Returns the text a row shows, which is the placeholder for an empty field; empty when no row has
// `label`.
QString BusinessProfileScreen::rowValue(const QString& label) const {
  for (const Row& row : rows_)
    if (row.label == label) return row.value->fullText();
  return {};
}

// Runs the row's pencil action; nothing happens when no row matches or it has no action.
void BusinessProfileScreen::editRow(const QString& label) {
  for (const Row& row : rows_)
    if (row.label == label && row.edit) return row.edit();
}

// Both sections are judged from the same inner width. With a content width of 500, the inner width
// is 464: the identity rows sit beside the logo (464 ≥ 420) and the preview stacks under the
// switches (464 < 560).
void BusinessProfileScreen::relayout() {
  // The sections fill the column: their inner width follows from the page's width at once,
  // before their own geometry catches up.
  const int identityWidth = contentWidth() - 2 * kSectionInset;
  const int documentWidth = identityWidth;
  identityLayout_->setDirection(identityWidth >= kLogoBesideMinWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  const bool beside = documentWidth >= kPreviewBesideMinWidth;
  documentLayout_->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  if (beside)
    preview_->setFixedWidth(260);
  else {
    // When stacked, the fixed 260-pixel width set for the side-by-side case is lifted so the
    // preview spans the column.
    preview_->setMinimumWidth(0);
    preview_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

// The base class handles the resize first, then the sections are rearranged for the new width.
void BusinessProfileScreen::resizeEvent(QResizeEvent* event) {
  SettingsPage::resizeEvent(event);
  relayout();
}

// Runs one store and logs a failure by `what` without rethrowing; the page keeps showing what the
// stream last delivered.
void BusinessProfileScreen::write(const std::function<void()>& fn, const char* what) {
  try {
    fn();
  } catch (...) {
    qWarning("%s could not be stored.", what);
  }
}

// Prefills the dialog from the current profile by repository key; an unknown key opens an empty
// field. The saved text is trimmed, so an all-blank entry is stored as an empty string, which
// render() then shows as not set.
void BusinessProfileScreen::editText(const QString& key, const QString& label, const QString& helper) {
  const BusinessProfile p = current();
  const std::map<QString, QString> values = {{QStringLiteral("businessName"), p.businessName},
                                             {QStringLiteral("ownerName"), p.ownerName},
                                             {QStringLiteral("businessPhone"), p.businessPhone},
                                             {QStringLiteral("businessEmail"), p.businessEmail},
                                             {QStringLiteral("taxOffice"), p.taxOffice},
                                             {QStringLiteral("businessType"), p.businessType},
                                             {QStringLiteral("businessActivity"), p.businessActivity}};
  auto* body = new FormDialogBody(label, helper);
  // `count` guards `at`, which would throw for a key missing from the map.
  QLineEdit* field = body->addLineField(label, values.count(key) ? values.at(key) : QString());
  if (key == QLatin1String("businessPhone")) field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  if (key == QLatin1String("businessEmail")) field->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  QPointer<BusinessProfileScreen> self(this);
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
                 [self, key](const std::optional<QStringList>& texts) {
                   if (!self || !texts || !self->services_.providers) return;
                   const QString value = texts->value(0).trimmed();
                   const auto repo = self->services_.providers->get<SettingsProviders>().businessProfileRepositoryProvider();
                   self->write([&] { repo.updateFields({{key, value}}); }, "A profile field");
                 });
}

// Same flow as editText, but with a digits-only input hint and storage through setTaxId.
void BusinessProfileScreen::editTaxId() {
  auto* body = new FormDialogBody(QStringLiteral("Vergi Kimlik No"));
  QLineEdit* field = body->addLineField(QStringLiteral("Vergi Kimlik No"), current().taxId);
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  QPointer<BusinessProfileScreen> self(this);
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
                 [self](const std::optional<QStringList>& texts) {
                   if (!self || !texts || !self->services_.providers) return;
                   const QString value = texts->value(0).trimmed();
                   const auto repo = self->services_.providers->get<SettingsProviders>().businessProfileRepositoryProvider();
                   self->write([&] { repo.setTaxId(value); }, "The tax id");
                 });
}

// The dialog returns texts in field order, city, district, address line, while setAddressParts
// takes the line first.
void BusinessProfileScreen::editAddress() {
  const BusinessProfile p = current();
  auto* body = new FormDialogBody(QStringLiteral("Adres Bilgileri"));
  body->addLineField(QStringLiteral("İl"), p.city);
  body->addLineField(QStringLiteral("İlçe"), p.district);
  body->addTextArea(QStringLiteral("Açık Adres"), p.addressLine, {}, 2);
  QPointer<BusinessProfileScreen> self(this);
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
                 [self](const std::optional<QStringList>& texts) {
                   if (!self || !texts || !self->services_.providers) return;
                   const QString city = texts->value(0).trimmed();
                   const QString district = texts->value(1).trimmed();
                   const QString line = texts->value(2).trimmed();
                   const auto repo = self->services_.providers->get<SettingsProviders>().businessProfileRepositoryProvider();
                   self->write([&] { repo.setAddressParts(line, city, district); }, "The address");
                 });
}

// Only records the user's own confirmation of the entered id through the repository; no outside
// check is made.
void BusinessProfileScreen::verifyTaxId() {
  QPointer<BusinessProfileScreen> self(this);
  openChoiceDialog(this, QStringLiteral("Vergi Bilgilerini Doğrula"),
                   QStringLiteral("Girdiğin vergi kimlik numarasının doğru olduğunu onaylıyor musun? Bu, resmi bir "
                                  "kurum doğrulaması değildir — sadece kendi beyanını onayladığını işaretler."),
                   QStringLiteral("Vazgeç"), QStringLiteral("Onayla"), false, [self](bool yes) {
                     if (!yes || !self || !self->services_.providers) return;
                     const auto repo =
                         self->services_.providers->get<SettingsProviders>().businessProfileRepositoryProvider();
                     self->write([&] { repo.verifyTaxId(); }, "The tax verification");
                   });
}

// The send button starts disabled and turns on only when the trimmed text is exactly "SİL": " SİL
// " enables it, while "sil" or "SIL" does not. The validator returns an empty string only for that
// match. The button is taken as the last KitButton under the body. The result handler set
// afterwards replaces the empty callback given to openFormDialog and files the request only for a
// true result. The user id falls back to "anonymous" when no user is signed in, and a failed
// filing is logged without the confirmation snackbar.
void BusinessProfileScreen::requestAccountDeletion() {
  auto* body = new FormDialogBody(
      QStringLiteral("İşletme Hesabını Sil"),
      QStringLiteral("Bu işlem, tüm cari, veresiye, satış ve ürün verilerinizin kalıcı olarak silinmesi için bir TALEP "
                     "oluşturur. Talep ekibimiz tarafından incelenip en kısa sürede sonuçlandırılır — veri kaybını "
                     "önlemek için anında silinmez."));
  QLineEdit* field = body->addLineField(QStringLiteral("Onaylamak için aşağıya \"SİL\" yaz."), QString(),
                                        [](const QString& t) { return t.trimmed() == QStringLiteral("SİL") ? QString() : QStringLiteral(" "); },
                                        {}, QStringLiteral("SİL"));
  QPointer<BusinessProfileScreen> self(this);
  OverlayDialog* dialog = openFormDialog(
      this, body, QStringLiteral("Vazgeç"), QStringLiteral("Talebi Gönder"), true,
      [self](const std::optional<QStringList>&) {});
  if (!dialog) return;
  const auto buttons = body->findChildren<KitButton*>();
  KitButton* send = buttons.isEmpty() ? nullptr : buttons.last();
  if (send) {
    send->setFillColor(QColor(0xC6, 0x28, 0x28));
    send->setEnabled(false);
    connect(field, &QLineEdit::textChanged, send,
            [send](const QString& t) { send->setEnabled(t.trimmed() == QStringLiteral("SİL")); });
  }
  dialog->setResultHandler([self](const QVariant& result) {
    if (!self || !result.toBool() || !self->services_.providers) return;
    QString uid = QStringLiteral("anonymous");
    if (self->services_.app)
      if (const auth::AuthState& user = self->services_.app->authService().currentUser()) uid = user->uid();
    const BusinessProfile p = self->current();
    const auto repo = self->services_.providers->get<SettingsProviders>().businessProfileRepositoryProvider();
    try {
      repo.requestAccountDeletion(p.businessName, uid);
    } catch (...) {
      qWarning("The deletion request could not be filed.");
      return;
    }
    showSettingsSnackBar(self->services_,
                         QStringLiteral("Silme talebin alındı. Ekibimiz en kısa sürede seninle iletişime geçecek."));
  });
}

// An injected picker returns a path at once; otherwise the file dialog calls back later. An empty
// path means the user cancelled and nothing happens.
void BusinessProfileScreen::pickAndUploadLogo() {
  QPointer<BusinessProfileScreen> self(this);
  auto chosen = [self](const QString& path) {
    if (self && !path.isEmpty()) self->cropPickedLogo(path);
  };
  if (services_.pickImageFile)
    chosen(services_.pickImageFile(this));
  else
    pickFileToOpen(this, QStringLiteral("Logo Seç"), QStringLiteral("Görseller (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"),
                   chosen);
}

// A file that cannot be opened, is over 50 MiB, or does not decode gives the same "Görsel
// açılamadı" snackbar. The crop page gives back PNG bytes or nothing, and only bytes lead to an
// upload.
void BusinessProfileScreen::cropPickedLogo(const QString& path) {
  QFile file(path);
  QImage picture;
  if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxPickedFileBytes) picture = decodePickedImage(file.readAll());
  if (picture.isNull()) {
    showSettingsSnackBar(services_, QStringLiteral("Görsel açılamadı"));
    return;
  }
  QPointer<BusinessProfileScreen> self(this);
  auto* crop = new LogoCropScreen(std::move(picture), [self](const std::optional<QByteArray>& png) {
    if (self && png) self->uploadLogo(*png);
  });
  pushDetailPage(this, crop);
}

// The waiting dialog is kept in waiting_ so the destructor can dismiss it, and the callback holds
// its own QPointer so it closes the dialog only if it still exists. A failed upload is only
// logged; the circles are not updated here, and render() loads the new picture once the profile's
// logo URL changes.
void BusinessProfileScreen::uploadLogo(const QByteArray& png) {
  if (!services_.providers) return;
  waiting_ = openWaitingDialog(this);
  QPointer<OverlayDialog> waiting = waiting_;
  services_.providers->get<SettingsProviders>().uploadLogo(png, [waiting](const UploadResult& result) {
    if (!result.ok()) qWarning("The logo upload failed.");
    if (waiting) waiting->pop();
  });
}

}  // namespace zentrova
