/*
 * Runs the privacy mode page: the stored default (masked or shown at start), the extra options, a
 * live preview and quick actions, all through the PrivacyModeController. Subscriptions to the
 * enabled default and to the current masking both call render(), so changes made anywhere show
 * here. reload() reads the options under filling_ so the change handlers do not write them back.
 * Turning the default on needs an owner PIN; without one the user is offered the owner password
 * screen, and reload() runs when it returns.
 */
#include "features/auth/presentation/privacy_mode_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/kit_switch.h"
#include "core/overlays/overlay_dialog.h"
#include "features/auth/presentation/widgets/glyph_icon.h"
#include "features/auth/presentation/widgets/lock_screen_parts.h"

namespace zentrova {

namespace {

// Width cap handed to buildFrame for this page's column.
constexpr int kPrivacyMaxWidth = 1100;
// What the preview shows while amounts are visible.
const QString kSampleAmount = QStringLiteral("₺ 1.250");

// A card that asks for the opposite value when tapped anywhere.
class TapCard : public QFrame {
 public:
  std::function<void()> onTap;

 protected:
  // Fires only for a left-button release that ends inside the card, so dragging off the card
  // cancels the tap. The base handler still runs in every case.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) onTap();
    QFrame::mouseReleaseEvent(event);
  }
};

// Option line: branded icon tile, title over the given explanation, control on the right. Both the
// explanation and the control are reparented here, which is why callers create them without a
// parent.
QWidget* optionRow(Glyph glyph, const QString& title, QLabel* explanation, QWidget* control, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 6, 0, 6);
  layout->setSpacing(14);
  auto* icon = GlyphIcon::brand(glyph, 22, row);
  icon->setTile(40, QColor(), 12);
  layout->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(makeText(title, 15, QFont::DemiBold, false, row));
  explanation->setParent(row);
  texts->addWidget(explanation);
  layout->addLayout(texts, 1);
  control->setParent(row);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  return row;
}

// Outlined button that stretches horizontally, so the four tiles share the grid width evenly.
KitButton* actionTile(const QString& label, Glyph glyph, QWidget* parent) {
  auto* button = new KitButton(label, KitButton::Variant::Outlined, parent);
  button->setGlyph(glyph);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

}  // namespace

PrivacyModeScreen::PrivacyModeScreen(OwnerLockScreenServices services, QWidget* parent)
    : LockSettingsScreen(std::move(services), QStringLiteral("privacyModeScreen"), parent) {
  build();
  render();
  QPointer<PrivacyModeScreen> self(this);
  PrivacyModeController* privacy = services_.lock.privacy;
  // Both subscriptions hold only a guarded pointer, so a notification after the screen is
  // destroyed is ignored. The bool payload is unused, and render() reads the values afresh.
  enabledSubscription_ = privacy->state()->subscribe([self](bool) {
    if (self) self->render();
  });
  maskedSubscription_ = privacy->privacyMasked()->subscribe([self](bool) {
    if (self) self->render();
  });
  // Reading the PIN state and options waits until the next event-loop turn.
  QTimer::singleShot(0, this, [this] { reload(); });
}

void PrivacyModeScreen::build() {
  QVBoxLayout* column = buildFrame(QStringLiteral("Gizlilik Modu"), kPrivacyMaxWidth);
  QWidget* columnWidget = column->parentWidget();

  column->addWidget(makeText(
      QStringLiteral("Ana Sayfa, Müşteriler, Veresiyeler, Tahsilatlar, Satışlar ve Raporlar'daki tüm tutarlar sağ "
                     "üstteki kilit ikonuyla her an anlık olarak gizlenip gösterilebilir (₺ ••••). Buradaki anahtar "
                     "sadece uygulama her açıldığında bu tutarların varsayılan olarak gizli mi görünür mü "
                     "başlayacağını belirler."),
      13, QFont::Normal, true, columnWidget));

  // The default.
  auto* defaultCard = new TapCard;
  defaultCard->setParent(columnWidget);
  defaultCard->setProperty("card", true);
  defaultCard->setCursor(Qt::PointingHandCursor);
  auto* defaultRow = new QHBoxLayout(defaultCard);
  defaultRow->setContentsMargins(20, 18, 20, 18);
  defaultRow->setSpacing(14);
  defaultIcon_ = GlyphIcon::brand(Glyph::Visibility, 26, defaultCard);
  defaultIcon_->setTile(48, QColor(), 24);
  defaultRow->addWidget(defaultIcon_, 0, Qt::AlignTop);
  auto* defaultTexts = new QVBoxLayout;
  defaultTexts->setSpacing(4);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(makeText(QStringLiteral("Gizlilik Modu"), 17, QFont::Bold, false, defaultCard));
  badge_ = new QLabel(defaultCard);
  badge_->setFont(kit::fontPx(font(), 12, QFont::DemiBold));
  titleRow->addWidget(badge_);
  titleRow->addStretch(1);
  defaultTexts->addLayout(titleRow);
  defaultTexts->addWidget(makeText(QStringLiteral("Kapalı — uygulama her açıldığında tutarlar görünür başlar."), 13,
                                   QFont::Normal, true, defaultCard));
  defaultTexts->addWidget(makeText(QStringLiteral("Açık — uygulama her açıldığında tutarlar gizli başlar."), 13,
                                   QFont::Normal, true, defaultCard));
  defaultRow->addLayout(defaultTexts, 1);
  defaultSwitch_ = new KitSwitch(defaultCard);
  defaultSwitch_->setAccessibleName(QStringLiteral("Gizlilik Modu"));
  defaultRow->addWidget(defaultSwitch_, 0, Qt::AlignVCenter);
  // A tap anywhere on the card asks for the opposite of the stored default, not of what the switch
  // shows.
  defaultCard->onTap = [this] { toggleDefault(!services_.lock.privacy->state()->get()); };
  column->addWidget(defaultCard);

  // The options and the info box.
  auto* optionsHost = new QWidget(columnWidget);
  optionsGrid_ = new QGridLayout(optionsHost);
  optionsGrid_->setContentsMargins(0, 0, 0, 0);
  optionsGrid_->setSpacing(16);
  QVBoxLayout* optionsColumn = nullptr;
  optionsCard_ = makeSettingsCard(optionsHost, &optionsColumn, 4);
  optionsColumn->addWidget(makeText(QStringLiteral("Ek Güvenlik Seçenekleri"), 17, QFont::Bold, false, optionsCard_));
  // Parentless until optionRow reparents it into the option row.
  lockLine_ = makeText(QString(), 13, QFont::Normal, true, nullptr);
  manage_ = new QPushButton(QStringLiteral("Yönet"));
  manage_->setProperty("variant", QStringLiteral("text"));
  manage_->setCursor(Qt::PointingHandCursor);
  manage_->setAutoDefault(false);
  optionsColumn->addWidget(optionRow(Glyph::Lock, QStringLiteral("Uygulama Kilidi"), lockLine_, manage_, optionsCard_));
  // Entry 0 has invalid data for "Kapalı"; the others carry their minutes.
  autoHide_ = new QComboBox;
  autoHide_->addItem(QStringLiteral("Kapalı"), QVariant());
  for (int m : {5, 15, 30, 60}) autoHide_->addItem(QStringLiteral("%1 dakika").arg(m), m);
  autoHide_->setMinimumWidth(140);
  optionsColumn->addWidget(optionRow(
      Glyph::Timer, QStringLiteral("Otomatik Gizle"),
      makeText(QStringLiteral("Belirli bir süre işlem yapılmadığında tutarları otomatik olarak gizle."), 13,
               QFont::Normal, true, nullptr),
      autoHide_, optionsCard_));
  screenshot_ = new KitSwitch(nullptr);
  // Shown but never editable here; reload() only sets its checked state.
  screenshot_->setEnabled(false);
  optionsColumn->addWidget(optionRow(
      Glyph::Smartphone, QStringLiteral("Ekran Görüntüsü Koruması"),
      makeText(QStringLiteral("Bilgisayarda ekran görüntüsü alınması engellenemez."), 13, QFont::Normal, true,
               nullptr),
      screenshot_, optionsCard_));
  notifications_ = new KitSwitch(nullptr);
  optionsColumn->addWidget(optionRow(
      Glyph::Notifications, QStringLiteral("Bildirimlerde Tutarları Gizle"),
      makeText(QStringLiteral("Gelen bildirimlerde tutar bilgilerini gizle."), 13, QFont::Normal, true, nullptr),
      notifications_, optionsCard_));
  auto* info = new QFrame(optionsHost);
  info->setProperty("card", true);
  auto* infoColumn = new QVBoxLayout(info);
  infoColumn->setContentsMargins(20, 18, 20, 18);
  infoColumn->setSpacing(10);
  auto* shield = GlyphIcon::brand(Glyph::Shield, 26, info);
  shield->setTile(48, QColor(), 24);
  infoColumn->addWidget(shield);
  infoColumn->addWidget(makeText(QStringLiteral("Neden Gizlilik Modu?"), 16, QFont::Bold, false, info));
  infoColumn->addWidget(makeText(QStringLiteral("Zentrova, işletmenizin finansal verilerini korumaya yardımcı olur. "
                                                "Gizlilik modu ile tutarlar sadece siz istediğinizde görünür."),
                                 13, QFont::Normal, true, info));
  infoColumn->addStretch(1);
  infoBox_ = info;
  column->addWidget(optionsHost);

  // The preview and the quick actions.
  auto* previewHost = new QWidget(columnWidget);
  previewGrid_ = new QGridLayout(previewHost);
  previewGrid_->setContentsMargins(0, 0, 0, 0);
  previewGrid_->setSpacing(16);
  QVBoxLayout* previewColumn = nullptr;
  previewCard_ = makeSettingsCard(previewHost, &previewColumn, 8);
  previewColumn->addWidget(makeText(QStringLiteral("Gizlilik Önizleme"), 17, QFont::Bold, false, previewCard_));
  previewColumn->addWidget(makeText(QStringLiteral("Aşağıdaki alanlar Gizlilik Modu açıkken maskelenir."), 13,
                                    QFont::Normal, true, previewCard_));
  // Preview rows; each value label is collected in previewValues_ so render() can switch them all
  // between sample and masked text.
  const std::pair<Glyph, QString> rows[] = {
      {Glyph::Wallet, QStringLiteral("Cari Bakiye")},
      {Glyph::Receipt, QStringLiteral("Veresiye Toplamı")},
      {Glyph::Savings, QStringLiteral("Tahsilat Tutarları")},
      {Glyph::ShoppingCart, QStringLiteral("Satış Tutarları")},
      {Glyph::BarChart, QStringLiteral("Günlük / Aylık Raporlar")},
  };
  for (const auto& [glyph, label] : rows) {
    auto* row = new QWidget(previewCard_);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(12);
    rowLayout->addWidget(GlyphIcon::brand(glyph, 20, row));
    rowLayout->addWidget(makeText(label, 14, QFont::Normal, false, row), 1);
    QLabel* value = makeText(QString(), 14, QFont::DemiBold, false, row);
    value->setWordWrap(false);
    rowLayout->addWidget(value);
    previewValues_.append(value);
    previewColumn->addWidget(row);
  }
  previewColumn->addWidget(new NoteBox(Glyph::CheckCircle, QStringLiteral("Gizlilik modu aktifken tüm tutarlar maskelenir."),
                                       NoteTone::Success, previewCard_));
  QVBoxLayout* actionsColumn = nullptr;
  actionsCard_ = makeSettingsCard(previewHost, &actionsColumn, 10);
  actionsColumn->addWidget(makeText(QStringLiteral("Hızlı İşlemler"), 17, QFont::Bold, false, actionsCard_));
  auto* tiles = new QGridLayout;
  tiles->setSpacing(10);
  hideNow_ = actionTile(QStringLiteral("Şimdi Gizle"), Glyph::VisibilityOff, actionsCard_);
  showNow_ = actionTile(QStringLiteral("Şimdi Göster"), Glyph::Visibility, actionsCard_);
  saveDefault_ = actionTile(QStringLiteral("Varsayılanı Kaydet"), Glyph::CheckCircle, actionsCard_);
  resetDefault_ = actionTile(QStringLiteral("Varsayılanı Sıfırla"), Glyph::Cancel, actionsCard_);
  tiles->addWidget(hideNow_, 0, 0);
  tiles->addWidget(showNow_, 0, 1);
  tiles->addWidget(saveDefault_, 1, 0);
  tiles->addWidget(resetDefault_, 1, 1);
  actionsColumn->addLayout(tiles);
  actionsColumn->addStretch(1);
  column->addWidget(previewHost);
  column->addStretch(1);

  PrivacyModeController* privacy = services_.lock.privacy;
  // The switch is snapped back to the stored default before the request. It changes only when
  // toggleDefault stores the new value and calls render(). A refused or pending request leaves it
  // at the old value.
  QObject::connect(defaultSwitch_, &QCheckBox::clicked, this, [this](bool checked) {
    // The switch shows the stored default, never a wish that was refused.
    defaultSwitch_->setChecked(services_.lock.privacy->state()->get());
    toggleDefault(checked);
  });
  QObject::connect(manage_, &QPushButton::clicked, this, [this] { openOwnerPasswordSettings(); });
  // Writes the chosen minutes, or nullopt for "Kapalı". The idle lock counter is bumped even when
  // storing failed.
  QObject::connect(autoHide_, &QComboBox::currentIndexChanged, this, [this, privacy] {
    if (filling_) return;
    const QVariant data = autoHide_->currentData();
    if (!privacy->setAutoHideMinutes(data.isValid() ? std::optional(data.toInt()) : std::nullopt))
      services_.lock.showSnackBar(QStringLiteral("Ayar kaydedilemedi, tekrar dene."));
    if (services_.idleLockReload) services_.idleLockReload->set(services_.idleLockReload->get() + 1);
  });
  // Like the other handlers, this ignores changes made by reload() while filling_ is set.
  QObject::connect(notifications_, &QCheckBox::toggled, this, [this, privacy](bool hide) {
    if (filling_) return;
    if (!privacy->setHideAmountsInNotifications(hide))
      services_.lock.showSnackBar(QStringLiteral("Ayar kaydedilemedi, tekrar dene."));
  });
  // These change only the current masking; the stored default stays as it is, and the subscription
  // re-renders the preview.
  hideNow_->setOnClick([privacy] { privacy->setMasked(true); });
  showNow_->setOnClick([privacy] { privacy->setMasked(false); });
  saveDefault_->setOnClick([this, privacy] {
    privacy->saveCurrentAsDefault();
    services_.lock.showSnackBar(QStringLiteral("Varsayılan güncellendi"));
  });
  resetDefault_->setOnClick([this, privacy] {
    privacy->resetDefault();
    services_.lock.showSnackBar(QStringLiteral("Varsayılan sıfırlandı"));
  });
  applyLayout();
}

// Reads the PIN state and every option, then renders.
void PrivacyModeScreen::reload() {
  PrivacyModeController* privacy = services_.lock.privacy;
  hasPin_ = services_.lock.ownerAuth->hasPassword();
  filling_ = true;
  const std::optional<int> minutes = privacy->getAutoHideMinutes();
  int index = 0;
  // Starts at 1 because entry 0 is "Kapalı" with no number. The last matching entry is kept.
  for (int i = 1; i < autoHide_->count(); ++i)
    if (minutes && autoHide_->itemData(i).toInt() == *minutes) index = i;
  // Example: a stored 45 is not offered, so "45 dakika" is appended and selected. A later reload
  // finds it and does not add it twice.
  if (minutes && index == 0) {
    autoHide_->addItem(QStringLiteral("%1 dakika").arg(*minutes), *minutes);
    index = autoHide_->count() - 1;
  }
  autoHide_->setCurrentIndex(index);
  notifications_->setChecked(privacy->getHideAmountsInNotifications());
  const bool protection = privacy->getScreenshotProtectionEnabled();
  screenshot_->setChecked(protection);
  filling_ = false;
  loading_ = false;
  // The stored protection setting only ever switches protection on here; a stored false does not
  // switch it off.
  if (protection) ScreenshotProtection::setEnabled(true);
  render();
}

// The switch, icon and badge follow the stored default, while the preview follows the current
// masking. The two can differ, for example after "Şimdi Göster" with the default on.
void PrivacyModeScreen::render() {
  showLoadingOrContent();
  PrivacyModeController* privacy = services_.lock.privacy;
  const bool enabled = privacy->state()->get();
  const bool masked = privacy->isMasked();
  defaultIcon_->setGlyph(enabled ? Glyph::VisibilityOff : Glyph::Visibility);
  defaultSwitch_->setChecked(enabled);
  badge_->setText(enabled ? QStringLiteral(" Açık ") : QStringLiteral(" Kapalı "));
  const QColor badgeInk = enabled ? toneColor(this, NoteTone::Success) : QColor(Qt::gray);
  // Badge text and background both come from one ink colour, the background being that colour at
  // 14% alpha.
  badge_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                            .arg(badgeInk.name(), kit::withAlpha(badgeInk, 0.14).name(QColor::HexArgb)));
  lockLine_->setText(hasPin_ ? QStringLiteral("Aktif — İşletme Şifresi ekranından yönetilir.")
                             : QStringLiteral("Kapalı — açmak için İşletme Şifresi belirle."));
  // Without an owner PIN the auto-hide choice cannot be changed.
  autoHide_->setEnabled(hasPin_);
  for (QLabel* value : previewValues_) value->setText(masked ? kMaskedAmount : kSampleAmount);
}

QStringList PrivacyModeScreen::previewAmounts() const {
  QStringList out;
  for (const QLabel* value : previewValues_) out << value->text();
  return out;
}

// Turning the default off is always attempted. Turning it on goes ahead only when an owner PIN
// exists; otherwise a dialog offers to set one first, and nothing is stored.
void PrivacyModeScreen::toggleDefault(bool enable) {
  PrivacyModeController* privacy = services_.lock.privacy;
  if (!enable || services_.lock.ownerAuth->hasPassword()) {
    if (!privacy->setEnabled(enable)) services_.lock.showSnackBar(QStringLiteral("Ayar kaydedilemedi, tekrar dene."));
    render();
    return;
  }
  QPointer<PrivacyModeScreen> self(this);
  openChoiceDialog(this, QStringLiteral("Önce Şifre Belirle"),
                   QStringLiteral("Gizlilik Modu'nu açabilmek için önce bir İşletme Şifresi belirlemen gerekiyor — "
                                  "tutarları tekrar görünür yapmak bu şifreyle olacak."),
                   QStringLiteral("Vazgeç"), QStringLiteral("Şifre Belirle"), false, [self](bool yes) {
                     if (yes && self) self->openOwnerPasswordSettings();
                   });
}

// Does nothing when no opener was supplied. Otherwise, when the owner password screen closes,
// reload() re-reads the PIN state, so the lock line and auto-hide box update.
void PrivacyModeScreen::openOwnerPasswordSettings() {
  if (!services_.lock.openOwnerPasswordScreen) return;
  QPointer<PrivacyModeScreen> self(this);
  services_.lock.openOwnerPasswordScreen(this, [self] {
    if (self) self->reload();
  });
}

void PrivacyModeScreen::applyLayout() {
  sideBySide_ = columnAtLeast(kSideBySideFrom);
  // Both grids are emptied and refilled, so each call places the four cards afresh for the current
  // width.
  for (QGridLayout* grid : {optionsGrid_, previewGrid_}) {
    while (grid->count() > 0) grid->takeAt(0);
  }
  optionsGrid_->addWidget(optionsCard_, 0, 0);
  optionsGrid_->addWidget(infoBox_, sideBySide_ ? 0 : 1, sideBySide_ ? 1 : 0);
  previewGrid_->addWidget(previewCard_, 0, 0);
  previewGrid_->addWidget(actionsCard_, sideBySide_ ? 0 : 1, sideBySide_ ? 1 : 0);
  // Side by side, the two columns share the width 3:2; stacked, column 1 gets no stretch.
  for (QGridLayout* grid : {optionsGrid_, previewGrid_}) {
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, sideBySide_ ? 2 : 0);
  }
}

void PrivacyModeScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // badge_ exists only after build(). render() recomputes the badge's palette-derived colours.
  if (event->type() == QEvent::PaletteChange && badge_) render();
}

}  // namespace zentrova
