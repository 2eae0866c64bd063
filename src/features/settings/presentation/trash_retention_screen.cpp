/*
 * Shows the trash retention setting as a column of preset day rows plus one custom row, and writes
 * a new choice through the settings repository. A click never decides which row is checked: each
 * click first re-renders from the live retention value, and render() alone sets which row is
 * checked, highlighted or shown. A subscription to that value re-renders whenever it changes. The
 * custom dialog checks its text with parseRetentionDaysInput before any write. Without providers
 * the screen shows 7 days and writes nothing.
 */
#include "features/settings/presentation/trash_retention_screen.h"

#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/form_dialog.h"

namespace zentrova {

// The text is trimmed first, so " 30 " gives 30. The three-character limit refuses "1000" before
// any number is read. "030" passes as 30 when 30 lies between the repository's minimum and
// maximum.
std::optional<std::int64_t> parseRetentionDaysInput(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 3) return std::nullopt;
  // Code units are compared, so signs such as "-5" or "+5" and non-ASCII digits fail here.
  for (QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  const std::int64_t days = t.toLongLong();
  if (days < TrashSettingsRepository::kMinRetentionDays || days > TrashSettingsRepository::kMaxRetentionDays)
    return std::nullopt;
  return days;
}

TrashRetentionScreen::TrashRetentionScreen(SettingsScreenServices services, QWidget* parent)
    : SettingsPage(QStringLiteral("Çöp Kutusu Ayarları"), parent), services_(std::move(services)) {
  column()->addWidget(settingsText(QStringLiteral("Silinen (çöp kutusuna taşınan) müşteri, ürün, teklif ve hareket "
                                                  "kayıtları, kalıcı olarak silinmeden önce burada seçtiğin süre kadar "
                                                  "bekletilir."),
                                   14, QFont::Normal, true, columnWidget()));
  column()->addSpacing(4);
  QVBoxLayout* cardColumn = nullptr;
  auto* card = settingsCard(columnWidget(), &cardColumn, 4);
  QPointer<TrashRetentionScreen> self(this);
  for (std::size_t i = 0; i < std::size(kPresets); ++i) {
    if (i > 0) cardColumn->addWidget(kit::makeDivider(card));
    const std::int64_t days = kPresets[i];
    auto* radio = new QRadioButton(QStringLiteral("%1 gün").arg(days), card);
    // The radio is not exclusive, so a click toggles this row on its own; render() then sets every
    // row's checked state from the stored value.
    radio->setAutoExclusive(false);
    radio->setMinimumHeight(48);
    radio->setStyleSheet(QStringLiteral("QRadioButton { padding-left: 12px; }"));
    connect(radio, &QRadioButton::clicked, this, [self, days] {
      if (!self) return;
      // Rendering before the write puts the rows back to the stored value. The subscription
      // renders again when the live value changes.
      self->render();
      self->setDays(days);
    });
    cardColumn->addWidget(radio);
    presets_.emplace_back(days, radio);
  }
  customDivider_ = kit::makeDivider(card);
  cardColumn->addWidget(customDivider_);
  custom_ = new QRadioButton(card);
  custom_->setAutoExclusive(false);
  custom_->setMinimumHeight(48);
  custom_->setStyleSheet(QStringLiteral("QRadioButton { padding-left: 12px; }"));
  // Clicking the custom row only undoes the toggle, because render() checks it again.
  connect(custom_, &QRadioButton::clicked, this, [self] {
    if (self) self->render();
  });
  cardColumn->addWidget(custom_);
  column()->addWidget(card);
  customButton_ = new KitButton(QStringLiteral("Özel süre gir"), KitButton::Variant::Outlined, columnWidget());
  customButton_->setGlyph(Glyph::CalendarMonth);
  customButton_->setOnClick([self] {
    if (self) self->openCustomDialog();
  });
  column()->addWidget(customButton_, 0, Qt::AlignLeft);
  column()->addWidget(settingsText(QStringLiteral("Varsayılan: 7 gün"), 13, QFont::Normal, true, columnWidget()));
  column()->addStretch(1);

  // Without providers, days_ stays empty, no subscription is made and render() falls back to 7
  // days.
  if (services_.providers) days_ = services_.providers->get<SettingsProviders>().trashRetentionDaysProvider();
  if (days_) {
    sub_ = days_->subscribe([self](const state::AsyncValue<std::int64_t>&) {
      if (self) self->render();
    });
  }
  render();
}

QRadioButton* TrashRetentionScreen::presetRow(std::int64_t days) const {
  for (const auto& [d, radio] : presets_)
    if (d == days) return radio;
  return nullptr;
}

// Returns null while the row is hidden, which is whenever the value matches a preset.
QRadioButton* TrashRetentionScreen::customRow() const { return custom_->isHidden() ? nullptr : custom_; }

void TrashRetentionScreen::render() {
  const auto value = days_ ? days_->get() : state::AsyncValue<std::int64_t>::data(7);
  if (value.isLoading()) return showLoading();
  // An error that still carries a value shows that value instead of the error page.
  if (value.hasError() && !value.hasValue()) return showError(QStringLiteral("Bir hata oluştu: ") + value.error());
  showBody();
  const std::int64_t days = value.value();
  const QString brand = QColor::fromRgb(kit::kBrandTeal).name();
  bool isPreset = false;
  for (const auto& [d, radio] : presets_) {
    radio->setChecked(d == days);
    radio->setStyleSheet(d == days ? QStringLiteral("QRadioButton { padding-left: 12px; color: %1; font-weight: 600; }").arg(brand)
                                   : QStringLiteral("QRadioButton { padding-left: 12px; }"));
    isPreset = isPreset || d == days;
  }
  // The custom row and its divider appear only for a value that matches no preset. For example, 10
  // shows "10 gün (özel)", while 7 checks the "7 gün" row and hides the custom row.
  custom_->setVisible(!isPreset);
  customDivider_->setVisible(!isPreset);
  // The custom row is always checked, which can only be seen while it is visible, that is, for a
  // non-preset value.
  custom_->setChecked(true);
  // A stored number beyond what the settings allow is shown as it is; it purges nothing.
  custom_->setText(QStringLiteral("%1 gün (özel)").arg(days));
}

void TrashRetentionScreen::setDays(std::int64_t days) {
  // With no providers, nothing is written and no snackbar appears.
  if (!services_.providers) return;
  try {
    services_.providers->get<SettingsProviders>().trashSettingsRepositoryProvider().setRetentionDays(days);
  } catch (...) {
    qWarning("The trash retention could not be stored.");
    render();
    return;
  }
  showSettingsSnackBar(services_, QStringLiteral("Çöp kutusu saklama süresi %1 gün olarak ayarlandı").arg(days));
}

void TrashRetentionScreen::openCustomDialog() {
  const auto value = days_ ? days_->get() : state::AsyncValue<std::int64_t>::data(7);
  // The dialog starts from the live value, or from the repository default while no value is held.
  const std::int64_t current = value.hasValue() ? value.value() : TrashSettingsRepository::kDefaultRetentionDays;
  auto* body = new FormDialogBody(QStringLiteral("Özel Saklama Süresi"));
  QLineEdit* field = body->addLineField(QStringLiteral("Gün sayısı"), QString::number(current),
                                        [](const QString& text) {
                                          // Refused silently: the dialog simply stays open.
                                          return parseRetentionDaysInput(text) ? QString() : QStringLiteral(" ");
                                        },
                                        QStringLiteral("gün"));
  field->setInputMethodHints(Qt::ImhDigitsOnly);
  // The prefilled number is selected, so typing replaces it.
  field->selectAll();
  QPointer<TrashRetentionScreen> self(this);
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
                 [self](const std::optional<QStringList>& texts) {
                   if (!self || !texts) return;
                   // The text is parsed again, and only a valid day count reaches setDays.
                   if (const auto days = parseRetentionDaysInput(texts->value(0))) self->setDays(*days);
                 });
}

}  // namespace zentrova
