/*
 * Builds the tax and invoice page: a card for the default VAT rate, a summary of the business
 * profile, a list of extra VAT presets, and the series and start fields for numbering with a save
 * button. The constructor lays out the widgets, takes live values from the session and the
 * settings providers, and subscribes to each one. Every change in any of them calls render, which
 * reads all of them again and refreshes the whole page. Edits go through form and choice dialogs
 * that write to repositories. After a write the page changes nothing itself; it waits for its
 * subscriptions. The free functions parse the typed start number and rates and produce the
 * next-number sample that the notice, the snack bar and the preview all share.
 */
#include "features/settings/presentation/tax_settings_screen.h"

#include <QBoxLayout>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/overlays/sheet_fields.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/text/number_input.h"
#include "core/window/detail_pane.h"
#include "core/kit/amount_echo.h"
#include "core/overlays/form_dialog.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/settings_look.h"

namespace zentrova {

namespace {
using settings_look::kBrand;
using settings_look::kGreen;
using settings_look::kGrey;
// Content widths in pixels from which the rows stand side by side; below them the rows stack. The
// numbering row reuses the first value.
constexpr int kRateRowMinWidth = 700;
constexpr int kDetailsRowMinWidth = 800;
// Text longer than this is rejected before toLongLong, so twelve digits can never overflow the
// 64-bit value.
constexpr int kMaxStartChars = 12;
const QString kRateError = QStringLiteral("Geçerli bir oran gir (0-100)");
const QString kStartError = QStringLiteral("Başlangıç sıra numarası geçerli bir sayı olmalı");

// Turns an empty profile field into a dash, so empty rows still show something.
QString orDash(const QString& s) { return s.isEmpty() ? QStringLiteral("—") : s; }

// Returns empty text when parseRateInput accepts the input and the range error otherwise, which is
// the shape the form field validators take here.
QString rateValidator(const QString& text) { return parseRateInput(text) ? QString() : kRateError; }
}  // namespace

// Reads the typed start number and its padding width. Empty text means start 1 with width 4. Only
// ASCII digits pass, so signs, spaces inside and decimal points give nullopt. The value must also
// lie within the repository's start limits.
std::optional<NumberingStart> parseNumberingStart(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return NumberingStart{1, 4};
  // The length check comes before the digit loop and the conversion, and it bounds both.
  if (t.size() > kMaxStartChars) return std::nullopt;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  const std::int64_t value = t.toLongLong();
  if (value < InvoiceNumberingRepository::kMinStartNumber || value > InvoiceNumberingRepository::kMaxStartNumber)
    return std::nullopt;
  // Leading zeros set the padding: "0001" gives start 1, width 4; "000042" gives 42, width 6; "7"
  // gives 7, width 4, since the width never drops below 4.
  return NumberingStart{value, std::max<std::int64_t>(4, t.size())};
}

// Accepts any decimal that parseDecimalInput understands from 0 to 100, both ends included; "150",
// "-3" and unparseable text give nullopt.
std::optional<double> parseRateInput(const QString& text) {
  const auto v = parseDecimalInput(text);
  if (!v || *v < 0.0 || *v > 100.0) return std::nullopt;
  // -0.0 compares equal to 0.0, so this branch catches negative zero and returns a positive
  // literal in its place.
  return *v == 0.0 ? 0.0 : *v;  // no "-0"
}

// The percent sign leads the number, the same way the page's texts write "%20".
QString formatRatePercent(double rate) { return QStringLiteral("%") + VatRatePreset::formatRate(rate); }

// Asks nextQuoteNumber with the live counters first, so the sample matches what the next quotation
// would get.
QString nextNumberSample(const InvoiceNumberingConfig& config, int year, const docstore::MapValue& counters) {
  try {
    return nextQuoteNumber(config, counters, year).text;
  } catch (...) {
    // A damaged counter: the quotation itself will refuse; the preview shows the plain start.
  }
  // The fallback ignores the counters. A custom config shows its own formatted start. Otherwise
  // the default pattern pads the year to four digits: year 987 gives "TKF-0987-00001".
  if (config.isCustom()) return config.format(config.invoiceStartNumber);
  return QStringLiteral("TKF-%1-00001").arg(year, 4, 10, QLatin1Char('0'));
}

// The series counts as begun only when the counters map holds a "custom" entry that is not null. A
// missing entry or a null one means the typed start still applies.
bool customSeriesBegun(const docstore::MapValue& counters) {
  const docstore::Value* custom = counters.find(QStringLiteral("custom"));
  return custom && !custom->isNull();
}

TaxSettingsScreen::TaxSettingsScreen(SettingsScreenServices services, QWidget* parent)
    : SettingsPage(QStringLiteral("Vergi ve Fatura"), parent), services_(std::move(services)) {
  // Every button, dialog and subscription callback below checks this pointer first, so a callback
  // that arrives after the page is destroyed does nothing.
  QPointer<TaxSettingsScreen> self(this);
  preview_ = new KitButton(QStringLiteral("Fatura Önizleme"), KitButton::Variant::Text, this);
  preview_->setGlyph(Glyph::Visibility);
  preview_->setOnClick([self] {
    if (self) self->showInvoicePreview();
  });
  barActions()->addWidget(preview_);
  QWidget* host = columnWidget();
  column()->addWidget(settingsText(QStringLiteral("KDV oranınızı ve fatura bilgilerinizi yönetin. Yeni teklif "
                                                  "oluştururken bu bilgiler kullanılacaktır."),
                                   14, QFont::Normal, true, host));

  // Default rate
  auto* rateSection = new QWidget(host);
  // A QBoxLayout, not a fixed H or V layout, so that relayout can switch its direction by width.
  rateLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, rateSection);
  rateLayout_->setContentsMargins(0, 0, 0, 0);
  rateLayout_->setSpacing(12);
  QVBoxLayout* c = nullptr;
  auto* rateCard = settingsCard(rateSection, &c, 16);
  c->setSpacing(8);
  c->addWidget(settingsText(QStringLiteral("Varsayılan KDV Oranı"), 16, QFont::DemiBold, false, rateCard));
  c->addWidget(settingsText(QStringLiteral("Yeni teklif ve faturalarda varsayılan olarak kullanılacak KDV oranını seçin."),
                            13, QFont::Normal, true, rateCard));
  // A flat push button that carries its own layout. The rate label and the arrow inside it let
  // mouse events pass through, so a click anywhere on the box reaches the button.
  auto* rateBox = new QPushButton(rateCard);
  rateBox->setObjectName(QStringLiteral("rateBox"));
  rateBox->setCursor(Qt::PointingHandCursor);
  rateBox->setMinimumHeight(44);
  rateBox->setStyleSheet(QStringLiteral("QPushButton#rateBox { text-align: left; border: 1px solid palette(mid); "
                                        "border-radius: 10px; padding: 0 12px; background: transparent; }"));
  auto* rb = new QHBoxLayout(rateBox);
  rb->setContentsMargins(12, 0, 12, 0);
  rateLabel_ = new QLabel(rateBox);
  rateLabel_->setFont(kit::fontPx(font(), 16, QFont::DemiBold));
  rateLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  rb->addWidget(rateLabel_, 1);
  auto* arrow = new QLabel(rateBox);
  arrow->setPixmap(glyphIcon(Glyph::ExpandMore, kit::colorsOf(this).neutralText).pixmap(20, 20));
  arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  rb->addWidget(arrow);
  connect(rateBox, &QPushButton::clicked, this, [self] {
    if (self) self->editDefaultVatRate();
  });
  // Kept so that render can hide the box while the rate is loading or has failed.
  rateBox_ = rateBox;
  c->addWidget(rateBox);
  // Stands in for the box, with "Yükleniyor…" or the read error, whenever the rate has no value.
  rateState_ = settingsText(QString(), 13, QFont::Normal, true, rateCard);
  c->addWidget(rateState_);
  // The 3 to 2 stretch gives the card the larger share next to the info box when the row is
  // horizontal.
  rateLayout_->addWidget(rateCard, 3);
  rateLayout_->addWidget(infoBox(QStringLiteral("Türkiye'de genel KDV oranı %20'dir. İhtiyacınıza göre KDV oranını "
                                                "değiştirebilirsiniz."),
                                 rateSection),
                         2);
  column()->addWidget(rateSection);

  // Invoice details and other rates
  auto* detailsSection = new QWidget(host);
  detailsLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, detailsSection);
  detailsLayout_->setContentsMargins(0, 0, 0, 0);
  detailsLayout_->setSpacing(12);
  auto* detailsCard = settingsCard(detailsSection, &c, 16);
  c->setSpacing(8);
  c->addWidget(settingsText(QStringLiteral("Fatura Bilgileri"), 16, QFont::DemiBold, false, detailsCard));
  c->addWidget(settingsText(QStringLiteral("Faturalarınızda görünecek firma bilgilerinizi düzenleyin."), 13,
                            QFont::Normal, true, detailsCard));
  // Hidden as a whole until the profile has data; detailsState_ takes its place meanwhile.
  detailsValues_ = new QWidget(detailsCard);
  auto* dv = new QVBoxLayout(detailsValues_);
  dv->setContentsMargins(0, 4, 0, 4);
  dv->setSpacing(8);
  // This order must match the values list in render, which fills the labels by index.
  for (const QString& label : {QStringLiteral("Firma / Ad Soyad"), QStringLiteral("Vergi Dairesi"),
                               QStringLiteral("Vergi No / TCKN"), QStringLiteral("E-Posta (Faturalarda görünecek)"),
                               QStringLiteral("Adres")}) {
    dv->addWidget(settingsText(label, 12, QFont::Normal, true, detailsValues_));
    auto* value = new ElidedLabel(QStringLiteral("—"), detailsValues_);
    value->setFont(kit::fontPx(font(), 14, QFont::DemiBold));
    value->setAccessibleName(label);
    dv->addWidget(value);
    // Each label text is paired with its value widget; render casts the second back to
    // ElidedLabel.
    detailLabels_.emplace_back(label, value);
  }
  c->addWidget(detailsValues_);
  detailsState_ = settingsText(QString(), 13, QFont::Normal, true, detailsCard);
  c->addWidget(detailsState_);
  auto* editProfile = new KitButton(QStringLiteral("Bilgileri Düzenle"), KitButton::Variant::Outlined, detailsCard);
  editProfile->setOnClick([self] {
    if (self) self->openBusinessProfile();
  });
  c->addWidget(editProfile, 0, Qt::AlignLeft);
  detailsLayout_->addWidget(detailsCard, 3);

  auto* presetsCard = settingsCard(detailsSection, &c, 16);
  c->setSpacing(8);
  auto* ph = new QHBoxLayout;
  ph->addWidget(settingsText(QStringLiteral("Diğer Vergi Oranları"), 16, QFont::DemiBold, false, presetsCard), 1);
  auto* addPreset = new KitIconButton(Glyph::Add, QStringLiteral("Oran Ekle"), true, presetsCard);
  addPreset->setOnClick([self] {
    if (self) self->addOrEditPreset();
  });
  ph->addWidget(addPreset);
  c->addLayout(ph);
  c->addWidget(settingsText(QStringLiteral("Teklife özel farklı KDV oranları kullanabilirsiniz."), 13, QFont::Normal,
                            true, presetsCard));
  // Parent of the rate rows, which render deletes and rebuilds on every change.
  presetHost_ = new QWidget(presetsCard);
  presetColumn_ = new QVBoxLayout(presetHost_);
  presetColumn_->setContentsMargins(0, 0, 0, 0);
  presetColumn_->setSpacing(4);
  c->addWidget(presetHost_);
  // Visible only once the preset list has loaded and turned out empty.
  noPresets_ = settingsText(QStringLiteral("Henüz ek bir vergi oranı eklemedin."), 13, QFont::Normal, true, presetsCard);
  c->addWidget(noPresets_);
  presetState_ = settingsText(QString(), 13, QFont::Normal, true, presetsCard);
  c->addWidget(presetState_);
  c->addWidget(infoBox(QStringLiteral("Oluşturduğunuz ek oranları teklif ve faturalarda seçebilirsiniz."), presetsCard));
  detailsLayout_->addWidget(presetsCard, 2);
  column()->addWidget(detailsSection);

  // Numbering
  auto* numberingCard = settingsCard(host, &c, 16);
  c->setSpacing(8);
  c->addWidget(settingsText(QStringLiteral("Fatura Seri ve Sıra Numarası"), 16, QFont::DemiBold, false, numberingCard));
  c->addWidget(settingsText(QStringLiteral("Faturalarınızda otomatik olarak kullanılacak seri ve sıra numarasını "
                                           "belirleyin."),
                            13, QFont::Normal, true, numberingCard));
  auto* numberingRow = new QWidget(numberingCard);
  numberingLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, numberingRow);
  numberingLayout_->setContentsMargins(0, 4, 0, 0);
  numberingLayout_->setSpacing(12);
  // Wraps an edit under a caption and reparents the edit into the new box; the edits are created
  // without a parent for this reason.
  auto labelled = [&](const QString& label, QLineEdit* edit) {
    auto* box = new QWidget(numberingRow);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(settingsText(label, 13, QFont::DemiBold, false, box));
    edit->setParent(box);
    edit->setAccessibleName(label);
    edit->setMinimumHeight(40);
    v->addWidget(edit);
    v->addStretch(1);
    return box;
  };
  series_ = new QLineEdit;
  series_->setPlaceholderText(QStringLiteral("ör. A"));
  start_ = new QLineEdit;
  start_->setPlaceholderText(QStringLiteral("ör. 0001"));
  // Only a hint to the input method; parseNumberingStart still rejects anything that is not a
  // digit.
  start_->setInputMethodHints(Qt::ImhDigitsOnly);
  numberingLayout_->addWidget(labelled(QStringLiteral("Fatura Serisi"), series_), 1);
  numberingLayout_->addWidget(labelled(QStringLiteral("Başlangıç Sıra Numarası"), start_), 1);
  numberingLayout_->addWidget(infoBox(QStringLiteral("Her yeni fatura kesildiğinde sıra numarası otomatik olarak artar. "
                                                     "Boş bırakırsanız mevcut TKF-YIL-SIRA numaralandırması değişmeden "
                                                     "devam eder."),
                                      numberingRow),
                              2);
  c->addWidget(numberingRow);
  // Stays hidden until render finds that the custom series is already in use.
  seriesBegun_ = settingsText(QString(), 13, QFont::Normal, true, numberingCard);
  seriesBegun_->setObjectName(QStringLiteral("seriesBegun"));
  seriesBegun_->setWordWrap(true);
  seriesBegun_->hide();
  c->addWidget(seriesBegun_);
  column()->addWidget(numberingCard);

  save_ = new KitButton(QStringLiteral("Değişiklikleri Kaydet"), KitButton::Variant::Filled, host);
  save_->setGlyph(Glyph::Check);
  save_->setOnClick([self] {
    if (self) self->saveNumbering();
  });
  column()->addWidget(save_, 0, Qt::AlignRight);
  column()->addStretch(1);
  // Return goes from the series to the number and on to the save, as in the forms.
  chainReturn({series_, start_}, [self] {
    if (self) self->save_->setFocus(Qt::TabFocusReason);
  });

  // Without a session the three live values stay null and render falls back to defaults.
  if (services_.session) {
    rate_ = services_.session->defaultVatRate();
    numbering_ = services_.session->invoiceNumbering();
    counters_ = services_.session->invoiceNumberingRepository().watchQuoteCounters();
  }
  if (services_.providers) {
    auto& settings = services_.providers->get<SettingsProviders>();
    profile_ = settings.businessProfileStreamProvider();
    presets_ = settings.vatRatePresetsStreamProvider();
  }
  // Ignores the new value and re-renders from every source, so the order in which updates arrive
  // does not matter.
  auto rerender = [self](const auto&) {
    if (self) self->render();
  };
  // Only the sources that exist are subscribed. The subscriptions live in subs_ for as long as the
  // page does.
  if (rate_) subs_.push_back(rate_->subscribe(rerender));
  if (numbering_) subs_.push_back(numbering_->subscribe(rerender));
  if (counters_) subs_.push_back(counters_->subscribe(rerender));
  if (profile_) subs_.push_back(profile_->subscribe(rerender));
  if (presets_) subs_.push_back(presets_->subscribe(rerender));
  // The first render fills the page from whatever the sources hold right now.
  render();
}

// Builds one rate line: name, rate, a status chip and edit and delete buttons. An empty remove
// leaves the delete button grey and disabled, which is how the general rate row is shown.
QWidget* TaxSettingsScreen::rateRow(const QString& name, double rate, const QString& status, const QColor& statusColor,
                                    std::function<void()> edit, std::function<void()> remove, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 2, 0, 2);
  h->setSpacing(6);
  auto* n = new ElidedLabel(name, row);
  n->setFont(kit::fontPx(font(), 14, QFont::DemiBold));
  h->addWidget(n, 3);
  h->addWidget(settingsText(formatRatePercent(rate), 14, QFont::Normal, false, row), 2);
  auto* chipBox = new QWidget(row);
  auto* cb = new QHBoxLayout(chipBox);
  cb->setContentsMargins(0, 0, 0, 0);
  cb->addWidget(chipLabel(status, statusColor, chipBox));
  cb->addStretch(1);
  h->addWidget(chipBox, 2);
  auto* editButton = new KitIconButton(Glyph::Edit, QStringLiteral("Düzenle"), true, row);
  editButton->setOnClick(edit);
  h->addWidget(editButton);
  auto* del = new KitIconButton(Glyph::Delete, QStringLiteral("Sil"), true, row);
  if (remove) {
    del->setColor(QColor(0xC6, 0x28, 0x28));
    del->setOnClick(remove);
  } else {
    del->setColor(kGrey);
    del->setEnabled(false);
  }
  h->addWidget(del);
  return row;
}

// Refreshes every part of the page from the current live values. A missing source reads as data: a
// rate of 20, an empty profile, an empty preset list, a default numbering config.
void TaxSettingsScreen::render() {
  QPointer<TaxSettingsScreen> self(this);
  const auto rate = rate_ ? rate_->get() : state::AsyncValue<double>::data(20.0);
  rateBox_->setVisible(rate.hasValue());
  rateState_->setVisible(!rate.hasValue());
  // Set even while hidden; the text only matters when the rate has no value.
  rateState_->setText(rate.hasError() ? QStringLiteral("Durum okunamadı: ") + rate.error() : QStringLiteral("Yükleniyor…"));
  if (rate.hasValue()) rateLabel_->setText(formatRatePercent(rate.value()));

  const auto profile = profile_ ? profile_->get() : state::AsyncValue<BusinessProfile>::data({});
  detailsValues_->setVisible(profile.hasData());
  detailsState_->setVisible(!profile.hasData());
  detailsState_->setText(profile.hasError() ? QStringLiteral("Durum okunamadı: ") + profile.error()
                                            : QStringLiteral("Yükleniyor…"));
  if (profile.hasData()) {
    const BusinessProfile& p = profile.value();
    // values.value(i) gives an empty string past the end of the list, which orDash then shows as a
    // dash.
    const QStringList values = {p.businessName, p.taxOffice, p.taxId, p.businessEmail, p.businessAddress};
    // The static_cast holds because the constructor puts only ElidedLabel widgets into
    // detailLabels_.
    for (std::size_t i = 0; i < detailLabels_.size(); ++i)
      static_cast<ElidedLabel*>(detailLabels_[i].second)->setFullText(orDash(values.value(static_cast<int>(i))));
  }

  // Rows of the rates: rebuilt, the list is short.
  while (QLayoutItem* item = presetColumn_->takeAt(0)) {
    // Deleting the row widgets also drops the edit and delete lambdas that captured the old
    // presets.
    delete item->widget();
    delete item;
  }
  // The general rate always comes first and gets no delete action.
  if (rate.hasData())
    presetColumn_->addWidget(rateRow(QStringLiteral("Genel Oran"), rate.value(), QStringLiteral("Varsayılan"), kBrand,
                                     [self] { if (self) self->editDefaultVatRate(); }, {}, presetHost_));
  const auto presets = presets_ ? presets_->get() : state::AsyncValue<VatRatePresetList>::data({});
  if (presets.hasValue())
    for (const VatRatePreset& preset : presets.value())
      presetColumn_->addWidget(rateRow(preset.name, preset.rate, preset.active ? QStringLiteral("Aktif") : QStringLiteral("Kapalı"),
                                       preset.active ? kGreen : kGrey,
                                       [self, preset] { if (self) self->addOrEditPreset(preset); },
                                       [self, preset] { if (self) self->deletePreset(preset); }, presetHost_));
  // The empty note and the loading or error note never show at the same time, because each depends
  // on the opposite hasData result.
  noPresets_->setVisible(presets.hasData() && presets.value().empty());
  presetState_->setVisible(!presets.hasData());
  presetState_->setText(presets.hasError() ? QStringLiteral("Durum okunamadı: ") + presets.error()
                                           : QStringLiteral("Yükleniyor…"));

  const auto numbering = numbering_ ? numbering_->get() : state::AsyncValue<InvoiceNumberingConfig>::data({});
  // The fields are filled only the first time numbering has a value, so later stream updates do
  // not overwrite what the user is typing. A start of 7 with padding 4 shows as "0007"; the
  // padding is clamped to 0–64 for rightJustified.
  if (numbering.hasValue() && !fieldsFilled_) {
    fieldsFilled_ = true;
    const InvoiceNumberingConfig& cfg = numbering.value();
    series_->setText(cfg.invoiceSeries);
    start_->setText(QString::number(cfg.invoiceStartNumber)
                        .rightJustified(static_cast<int>(std::clamp<std::int64_t>(cfg.invoiceNumberPadding, 0, 64)), u'0'));
  }
  // Enabled under the same three conditions that showInvoicePreview checks before it builds
  // anything.
  preview_->setEnabled(rate.hasValue() && profile.hasValue() && numbering.hasValue());

  // Once quotations carry the own series, its start is spent: say where it goes on.
  const docstore::MapValue counters = countersNow();
  // The notice needs a loaded config that is custom and a counter entry for the custom series; any
  // one missing hides it.
  const bool begun = numbering.hasValue() && numbering.value().isCustom() && customSeriesBegun(counters);
  if (begun)
    seriesBegun_->setText(QStringLiteral("Bu seri daha önce başladı: teklifler %1 numarasından devam eder. Başlangıç "
                                         "sıra numarası artık kullanılmaz.")
                              .arg(nextNumberSample(numbering.value(), currentYear(), counters)));
  seriesBegun_->setVisible(begun);
  // Sizes are checked again after the visibility changes above.
  relayout();
}

// Empty while the notice is hidden, even if an older text is still set on the label.
QString TaxSettingsScreen::seriesBegunText() const { return seriesBegun_->isHidden() ? QString() : seriesBegun_->text(); }

// Gives an empty map when there is no counter stream or it has no value yet. customSeriesBegun
// then returns false, and the sample is computed without counters.
docstore::MapValue TaxSettingsScreen::countersNow() const {
  if (!counters_) return {};
  const auto value = counters_->get();
  return value.hasValue() ? value.value() : docstore::MapValue();
}

// Takes the year from the app clock in local time when an app context exists, and from the system
// date otherwise.
int TaxSettingsScreen::currentYear() const {
  return services_.app ? services_.app->clock().now().toLocalTime().date().year() : QDate::currentDate().year();
}

// For example, a width of 750 puts the rate and numbering rows side by side and stacks the details
// row, whose threshold is 800.
void TaxSettingsScreen::relayout() {
  const int w = contentWidth();
  rateLayout_->setDirection(w >= kRateRowMinWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  detailsLayout_->setDirection(w >= kDetailsRowMinWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  numberingLayout_->setDirection(w >= kRateRowMinWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void TaxSettingsScreen::resizeEvent(QResizeEvent* event) {
  SettingsPage::resizeEvent(event);
  relayout();
}

// saving_ blocks a second save while one is running. A bad start number shows a snack bar before
// anything is disabled. Without a session the method returns silently.
void TaxSettingsScreen::saveNumbering() {
  if (saving_) return;
  const auto parsed = parseNumberingStart(start_->text());
  if (!parsed) {
    showSettingsSnackBar(services_, kStartError);
    return;
  }
  if (!services_.session) return;
  saving_ = true;
  save_->setEnabled(false);
  const QString series = series_->text().trimmed();
  bool ok = true;
  try {
    // The write is synchronous. A failure is only logged and shows no snack bar, and the button is
    // enabled again below either way.
    services_.session->invoiceNumberingRepository().setConfig(parsed->width, series, parsed->start);
  } catch (...) {
    ok = false;
    qWarning("The invoice numbering could not be stored.");
  }
  if (ok) {
    // A series that quotations already use keeps counting: the start just typed does not apply.
    const docstore::MapValue counters = countersNow();
    // Built from the typed values, not read from the live config, so that isCustom and the sample
    // describe what was just stored.
    InvoiceNumberingConfig saved;
    saved.invoiceSeries = series;
    saved.invoiceStartNumber = parsed->start;
    saved.invoiceNumberPadding = parsed->width;
    // A begun custom series keeps counting from its counter, so the snack bar shows the actual
    // next number and not the typed start.
    if (saved.isCustom() && customSeriesBegun(counters))
      showSettingsSnackBar(services_, QStringLiteral("Kaydedildi. Seri daha önce başladığı için başlangıç numarası "
                                                     "değişmedi; teklifler %1 numarasından devam eder.")
                                          .arg(nextNumberSample(saved, currentYear(), counters)));
    else
      showSettingsSnackBar(services_, QStringLiteral("Değişiklikler kaydedildi"));
  }
  saving_ = false;
  save_->setEnabled(true);
}

// Opens a one-field dialog prefilled with the current rate, or left empty while the rate is not
// loaded.
void TaxSettingsScreen::editDefaultVatRate() {
  const auto rate = rate_ ? rate_->get() : state::AsyncValue<double>::data(20.0);
  auto* body = new FormDialogBody(QStringLiteral("Varsayılan KDV Oranı"),
                                  QStringLiteral("Yeni bir teklif oluşturunca bu oran başlangıç değeri olur; her teklifte "
                                                 "ayrıca değiştirilebilir."));
  addAmountEcho(body->addLineField(QStringLiteral("KDV Oranı (%)"),
                                   rate.hasValue() ? VatRatePreset::formatRate(rate.value()) : QString(), rateValidator,
                                   QStringLiteral("%")),
                EchoKind::percent);
  QPointer<TaxSettingsScreen> self(this);
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
                 [self](const std::optional<QStringList>& texts) {
                   // Nothing is written when the page is gone, no texts came back, or there is no
                   // session.
                   if (!self || !texts || !self->services_.session) return;
                   // The text is parsed again inside the callback, and invalid input ends without
                   // a write.
                   const auto value = parseRateInput(texts->value(0));
                   if (!value) return;
                   try {
                     self->services_.session->defaultVatRepository().setDefaultVatRate(*value);
                   } catch (...) {
                     qWarning("The default VAT rate could not be stored.");
                   }
                 });
}

// With an existing preset the dialog edits that one by its id; without one it adds a new preset.
// Both a non-empty name and a valid rate are required.
void TaxSettingsScreen::addOrEditPreset(const std::optional<VatRatePreset>& existing) {
  auto* body = new FormDialogBody(existing ? QStringLiteral("Vergi Oranını Düzenle") : QStringLiteral("Yeni Vergi Oranı"));
  body->addLineField(QStringLiteral("Oran Adı"), existing ? existing->name : QString(),
                     [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("Bir ad gir") : QString(); });
  addAmountEcho(body->addLineField(QStringLiteral("KDV Oranı (%)"),
                                   existing ? VatRatePreset::formatRate(existing->rate) : QString(), rateValidator,
                                   QStringLiteral("%")),
                EchoKind::percent);
  QPointer<TaxSettingsScreen> self(this);
  // Only the id is captured, which is enough to choose between update and add when the dialog
  // closes.
  const std::optional<QString> id = existing ? std::optional<QString>(existing->id) : std::nullopt;
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Kaydet"), false,
                 [self, id](const std::optional<QStringList>& texts) {
                   if (!self || !texts || !self->services_.providers) return;
                   // The texts come back in field order: 0 is the name, 1 is the rate.
                   const QString name = texts->value(0).trimmed();
                   const auto value = parseRateInput(texts->value(1));
                   if (!value || name.isEmpty()) return;
                   const auto repo = self->services_.providers->get<SettingsProviders>().vatRatePresetRepositoryProvider();
                   try {
                     if (id)
                       repo.updatePreset(*id, name, *value);
                     else
                       repo.addPreset(name, *value);
                   } catch (...) {
                     qWarning("The VAT rate could not be stored.");
                   }
                 });
}

// Asks for confirmation with the destructive flag set. Only a yes deletes, by the id captured
// here.
void TaxSettingsScreen::deletePreset(const VatRatePreset& preset) {
  QPointer<TaxSettingsScreen> self(this);
  const QString id = preset.id;
  openChoiceDialog(this, QStringLiteral("Oranı Sil"),
                   QStringLiteral("\"%1\" oranını silmek istediğine emin misin?").arg(preset.name), QStringLiteral("İptal"),
                   QStringLiteral("Sil"), true, [self, id](bool yes) {
                     if (!yes || !self || !self->services_.providers) return;
                     try {
                       self->services_.providers->get<SettingsProviders>().vatRatePresetRepositoryProvider().deletePreset(id);
                     } catch (...) {
                       qWarning("The VAT rate could not be deleted.");
                     }
                   });
}

// Returns without a dialog if any of the three sources is missing or has no value yet. The summary
// shows four profile fields, a divider, the next number and the rate; the e-mail is not among
// them.
void TaxSettingsScreen::showInvoicePreview() {
  if (!rate_ || !profile_ || !numbering_) return;
  const auto rate = rate_->get();
  const auto profile = profile_->get();
  const auto numbering = numbering_->get();
  if (!rate.hasValue() || !profile.hasValue() || !numbering.hasValue()) return;
  const BusinessProfile& p = profile.value();
  const int year = currentYear();
  auto* body = new DialogBody(QStringLiteral("Fatura Önizleme"),
                              QStringLiteral("Bu, gerçek bir PDF önizlemesi değil — bir sonraki teklifte bu ayarların nasıl "
                                             "görüneceğinin özetidir."));
  body->textLabel()->setForegroundRole(QPalette::PlaceholderText);
  auto* rows = new QWidget;
  auto* v = new QVBoxLayout(rows);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(6);
  auto row = [&](const QString& label, const QString& value) {
    auto* h = new QHBoxLayout;
    h->addWidget(settingsText(label, 13, QFont::Normal, true, rows));
    auto* val = new ElidedLabel(value, rows);
    val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    val->setFont(kit::fontPx(font(), 14, QFont::DemiBold));
    val->setAccessibleName(label);
    h->addWidget(val, 1);
    v->addLayout(h);
  };
  row(QStringLiteral("Firma / Ad Soyad"), orDash(p.businessName));
  row(QStringLiteral("Vergi Dairesi"), orDash(p.taxOffice));
  row(QStringLiteral("Vergi No / TCKN"), orDash(p.taxId));
  row(QStringLiteral("Adres"), orDash(p.businessAddress));
  v->addWidget(kit::makeDivider(rows));
  // Uses the same sample function as the begun-series notice, so both show the same next number.
  row(QStringLiteral("Sıradaki Numara"), nextNumberSample(numbering.value(), year, countersNow()));
  row(QStringLiteral("KDV Oranı"), formatRatePercent(rate.value()));
  body->addContent(rows);
  KitButton* close = body->addAction(QStringLiteral("Kapat"), true);
  if (!window()) return;
  auto* dialog = new OverlayDialog(window(), body);
  // The close button pops the overlay that holds the body.
  close->setOnClick([dialog] { dialog->pop(); });
  dialog->open();
}

// The profile screen gets the same services as this page.
void TaxSettingsScreen::openBusinessProfile() {
  pushDetailPage(this, new BusinessProfileScreen(services_));
}

}  // namespace zentrova
