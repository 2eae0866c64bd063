/*
 * Builds the quotation editor page: one scrolling column holding the customer, lines, discount,
 * VAT, note, dates, PDF options, design, colour and totals, with a bar of two save buttons fixed
 * below it. Every edit writes into the form's QuoteEditorState, and the refresh* methods redraw
 * widgets from that state. Lines, PDF switches and totals are deleted and built again each time,
 * so the keyboard is carried across those rebuilds and the Tab order is set again. Pickers and
 * dialogs answer through callbacks that hold a QPointer to the form, so an answer that comes after
 * the form is gone does nothing. Saving waits one event-loop turn, then pops or pushes navigation.
 */
#include "features/quotes/presentation/widgets/quote_editor_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/kit/text_area.h"
#include "core/kit/amount_echo.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/data/error_text.h"
#include "core/data/record_limits.h"
#include "core/data/stale_record.h"
#include "core/text/formatters.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/overlays/date_picker.h"
#include "core/kit/flow_layout.h"
#include "core/overlays/form_dialog.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_fields.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/kit_switch.h"
#include "core/kit/segment_button.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_picker_sheet.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/catalog_item_picker_sheet.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/presentation/widgets/quote_editor_widgets.h"
#include "features/quotes/presentation/widgets/quote_line_dialog.h"

namespace zentrova {

namespace {

// Plain text, so markup typed into a customer name shows as typed. The font is the parent's font
// at the given pixel size and weight, which default to 13 px DemiBold.
QLabel* caption(const QString& text, QWidget* parent, int px = 13, int weight = QFont::DemiBold) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

// A 12 px, normal-weight caption in the placeholder colour, used for secondary lines under titles.
QLabel* hint(const QString& text, QWidget* parent) {
  QLabel* l = caption(text, parent, 12, QFont::Normal);
  l->setForegroundRole(QPalette::PlaceholderText);
  return l;
}

// A caption over a one-line field.
QLineEdit* labelledField(QBoxLayout* into, QWidget* parent, const QString& label, const QString& objectName) {
  // The box holding the caption and the edit is what goes into `into`. The caption is named
  // objectName + "Label", takes the edit as its buddy, and its text becomes the edit's accessible
  // name.
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  QLabel* title = caption(label, box);
  title->setObjectName(objectName + QStringLiteral("Label"));
  column->addWidget(title);
  auto* edit = new QLineEdit(box);
  edit->setObjectName(objectName);
  edit->setMinimumHeight(42);
  edit->setAccessibleName(label);
  title->setBuddy(edit);
  column->addWidget(edit);
  into->addWidget(box);
  return edit;
}

// Only sets the dynamic "card" property, which style sheets can select on. The caller gives the
// frame its layout.
QFrame* card(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setProperty("card", true);
  return f;
}

// A switch with its title and optional subtitle at the left.
KitSwitch* switchRow(QVBoxLayout* into, QWidget* parent, const QString& title, const QString& subtitle,
                     const QString& objectName) {
  // The text column takes stretch 1, so the switch sits at the right end. A subtitle row is added
  // only when the subtitle is not empty.
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(caption(title, row, 14, QFont::Medium));
  if (!subtitle.isEmpty()) texts->addWidget(hint(subtitle, row));
  line->addLayout(texts, 1);
  auto* sw = new KitSwitch(row);
  sw->setObjectName(objectName);
  sw->setAccessibleName(title);
  line->addWidget(sw, 0, Qt::AlignVCenter);
  into->addWidget(row);
  return sw;
}

// The widgets under `parent` that Tab can reach, in the order they stand (a scroll area is no
// stop of its own: its content is).
void collectStops(const QWidget* parent, std::vector<QWidget*>& out) {
  // Depth-first over children() order. A child window is skipped together with everything under
  // it. A widget with a focus proxy, or a scroll area, is left out, but its descendants are still
  // visited.
  for (QObject* o : parent->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    if (!child || child->isWindow()) continue;
    if ((child->focusPolicy() & Qt::TabFocus) && !child->focusProxy() && !qobject_cast<QScrollArea*>(child))
      out.push_back(child);
    collectStops(child, out);
  }
}

// Takes items from the front until none is left. A nested layout is emptied first and then
// deleted. Each widget is deleted together with the item that held it.
void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QLayout* l = item->layout()) {
      clearLayout(l);
      delete l;  // the item itself
      continue;
    }
    delete item->widget();  // never the sender: nothing here rebuilds from its own click
    delete item;
  }
}

// The name of the control laid out in `layout` that has the keyboard, or empty. A rebuild gives
// the keyboard back to what takes that control's place: a deleted focus leaves the page with
// none, and the next Escape would go past the page's question about its typed work.
QString focusedNameIn(QLayout* layout) {
  // Only the top-level item that holds the focused widget is named; for a nested layout the answer
  // comes from the inner widget. It returns empty when nothing has focus, when focus lies outside
  // the layout, or when the holder has no object name.
  QWidget* focused = QApplication::focusWidget();
  if (!focused) return {};
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* w = item->widget(); w && (w == focused || w->isAncestorOf(focused))) return w->objectName();
    if (QLayout* inner = item->layout())
      if (QString name = focusedNameIn(inner); !name.isEmpty()) return name;
  }
  return {};
}

// "KDV (%20)": a whole rate without decimals, any other in its shortest form.
QString vatLabel(double rate) {
  // The rate is shown through formatQuoteNumber, the same formatting as the percent discount label
  // in refreshTotals.
  return QStringLiteral("KDV (%") + formatQuoteNumber(rate) + QLatin1Char(')');
}

}  // namespace

// The state comes from the stored quotation, or is new and dated with the app clock's current
// time. build() must run before refresh(), because every refresh step writes into widgets that
// build() creates.
QuoteEditorForm::QuoteEditorForm(const QuoteScreenServices& services, std::optional<Quotation> existing,
                                 QWidget* parent)
    : QWidget(parent),
      services_(services),
      state_(existing ? QuoteEditorState::forExisting(*existing)
                      : QuoteEditorState::forNew(services.app->clock().now())) {
  setObjectName(QStringLiteral("quoteEditorForm"));
  build();
  refresh();
  // defaultVat_ is fetched and watched only while defaults are still pending. When it stays null,
  // tryApplyDefaults returns at once on every later call.
  if (!state_.defaultsApplied()) {
    defaultVat_ = services_.session->defaultVatRate();
    profile_ = services_.providers->get<SettingsProviders>().businessProfileStreamProvider();
    vatSub_ = defaultVat_->subscribe([this](const auto&) { tryApplyDefaults(); });
    tryApplyDefaults();
  }
  // profile_ is always set from here on, which refreshPdf relies on when it reads profile_->get().
  // Each profile change both retries the defaults and rebuilds the PDF block.
  if (!profile_) profile_ = services_.providers->get<SettingsProviders>().businessProfileStreamProvider();
  profileSub_ = profile_->subscribe([this](const auto&) {
    tryApplyDefaults();
    refreshPdf();
  });
  refreshPdf();
}

QuoteEditorForm::~QuoteEditorForm() = default;

// Called from both subscriptions and once from the constructor. It does nothing until both live
// values hold data. Only when applyDefaults reports a change is the rate field rewritten and the
// whole page redrawn from state.
void QuoteEditorForm::tryApplyDefaults() {
  if (state_.defaultsApplied() || !defaultVat_ || !profile_) return;
  const auto& vat = defaultVat_->get();
  const auto& profile = profile_->get();
  // A failed read of either leaves the starting values.
  if (!vat.hasData() || !profile.hasData()) return;
  if (state_.applyDefaults(vat.value(), profile.value())) {
    vatRateField_->setText(state_.vatRateText);
    refresh();
  }
}

// Adds 8 px of extra space before the 16 px bold heading, then the heading itself.
QWidget* QuoteEditorForm::section(const QString& title) {
  QLabel* l = caption(title, this, 16, QFont::Bold);
  column_->addSpacing(8);
  column_->addWidget(l);
  return l;
}

// Widgets are added to column_ in reading order, and collectStops later takes the Tab order from
// that child order. Keep the reading order and the creation order the same.
void QuoteEditorForm::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // With widgetResizable and no horizontal bar, the content follows the viewport width. The body
  // inside is capped at 820 px.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("quoteEditorScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll);
  auto* centre = new QHBoxLayout(page);
  centre->setContentsMargins(16, 12, 16, 24);
  auto* body = new QWidget(page);
  body->setMaximumWidth(820);
  centre->addWidget(body, 1);
  column_ = new QVBoxLayout(body);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(12);
  scroll->setWidget(page);
  outer->addWidget(scroll, 1);
  // Whatever takes the keyboard, by Tab or by Return, shows above the bar of the saves.
  keepFocusInView(scroll);

  // Customer.
  section(QStringLiteral("Müşteri"));
  // This card and chosenCard_ share one place in the column. refreshCustomer shows exactly one:
  // the pick card while no saved customer is selected, the chosen card otherwise.
  pickCard_ = card(this);
  {
    auto* c = new QVBoxLayout(pickCard_);
    c->setContentsMargins(16, 16, 16, 16);
    c->setSpacing(10);
    auto* pick = new KitButton(QStringLiteral("Kayıtlı Müşteriden Seç"), KitButton::Variant::Outlined, pickCard_);
    pick->setObjectName(QStringLiteral("pickCustomer"));
    pick->setGlyph(Glyph::Groups);
    pick->setOnClick([this] { pickCustomer(); });
    c->addWidget(pick);
    c->addWidget(hint(QStringLiteral("veya serbest metin olarak gir:"), pickCard_));
    nameField_ = labelledField(c, pickCard_, QStringLiteral("Müşteri Adı"), QStringLiteral("customerNameField"));
    phoneField_ =
        labelledField(c, pickCard_, QStringLiteral("Telefon (opsiyonel)"), QStringLiteral("customerPhoneField"));
    phoneField_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    nameField_->setText(state_.customerNameText);
    phoneField_->setText(state_.customerPhoneText);
    // The free-text fields write straight into state and trigger no refresh, so typing rebuilds
    // nothing and keeps the cursor.
    connect(nameField_, &QLineEdit::textChanged, this, [this](const QString& t) { state_.customerNameText = t; });
    connect(phoneField_, &QLineEdit::textChanged, this, [this](const QString& t) { state_.customerPhoneText = t; });
  }
  column_->addWidget(pickCard_);
  chosenCard_ = card(this);
  chosenCard_->setObjectName(QStringLiteral("chosenCustomer"));
  {
    auto* row = new QHBoxLayout(chosenCard_);
    row->setContentsMargins(16, 12, 8, 12);
    auto* icon = new QLabel(chosenCard_);
    icon->setPixmap(glyphIcon(Glyph::PersonAdd).pixmap(24, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    chosenName_ = caption(QString(), chosenCard_, 15, QFont::DemiBold);
    chosenName_->setObjectName(QStringLiteral("chosenCustomerName"));
    chosenPhone_ = hint(QString(), chosenCard_);
    texts->addWidget(chosenName_);
    texts->addWidget(chosenPhone_);
    row->addLayout(texts, 1);
    auto* clear = new KitIconButton(Glyph::Close, QStringLiteral("Kaldır"), false, chosenCard_);
    clear->setObjectName(QStringLiteral("clearCustomer"));
    // Removing the saved customer and redrawing everything brings the pick card back with the
    // free-text values held in state.
    clear->setOnClick([this] {
      state_.clearCustomer();
      refresh();
    });
    row->addWidget(clear);
  }
  column_->addWidget(chosenCard_);

  titleField_ =
      labelledField(column_, this, QStringLiteral("Teklif Başlığı (opsiyonel)"), QStringLiteral("titleField"));
  titleField_->setText(state_.title);
  connect(titleField_, &QLineEdit::textChanged, this, [this](const QString& t) { state_.title = t; });

  // Lines.
  section(QStringLiteral("Ürünler / Hizmetler"));
  {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* addProduct = new KitButton(QStringLiteral("Ürün Ekle"), KitButton::Variant::Outlined, this);
    addProduct->setObjectName(QStringLiteral("addProduct"));
    addProduct->setGlyph(Glyph::Inventory);
    addProduct->setOnClick([this] { addItem(false); });
    auto* addService = new KitButton(QStringLiteral("Hizmet Ekle"), KitButton::Variant::Outlined, this);
    addService->setObjectName(QStringLiteral("addService"));
    addService->setGlyph(Glyph::Build);
    addService->setOnClick([this] { addItem(true); });
    row->addWidget(addProduct, 1);
    row->addWidget(addService, 1);
    column_->addLayout(row);
  }
  // Its text is set by refreshVat and follows the VAT switch: prices either exclude VAT or are
  // final.
  priceBasis_ = hint(QString(), this);
  priceBasis_->setObjectName(QStringLiteral("priceBasis"));
  column_->addWidget(priceBasis_);
  // The lines stand in a box of their own, so rebuilt ones keep their place in the Tab order.
  auto* linesHost = new QWidget(this);
  linesHost->setObjectName(QStringLiteral("quoteLines"));
  // refreshLines empties this layout and fills it again whenever the items change.
  linesBox_ = new QVBoxLayout(linesHost);
  linesBox_->setContentsMargins(0, 0, 0, 0);
  linesBox_->setSpacing(8);
  column_->addWidget(linesHost);

  // Discount.
  {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* box = new QWidget(this);
    auto* c = new QVBoxLayout(box);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(4);
    discountLabel_ = caption(QString(), box);
    c->addWidget(discountLabel_);
    // Typing a discount redraws only the totals, so the field is not rebuilt and keeps its focus.
    // discountEcho_ is kept so refreshVat can switch it between money and percent.
    discountField_ = new QLineEdit(state_.discountText, box);
    discountField_->setObjectName(QStringLiteral("discountField"));
    discountField_->setMinimumHeight(42);
    discountField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    discountLabel_->setBuddy(discountField_);
    c->addWidget(discountField_);
    row->addWidget(box, 1);
    // The checked flags given here are only the starting look. refreshVat sets both segments from
    // state_.discountType.
    amountSegment_ = new SegmentButton(std::nullopt, QStringLiteral("₺"), true, this);
    amountSegment_->setObjectName(QStringLiteral("discountAmount"));
    percentSegment_ = new SegmentButton(std::nullopt, QStringLiteral("%"), false, this);
    percentSegment_->setObjectName(QStringLiteral("discountPercent"));
    amountSegment_->setFixedWidth(72);
    percentSegment_->setFixedWidth(72);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addWidget(amountSegment_);
    segments->addWidget(percentSegment_);
    row->addLayout(segments);
    row->setAlignment(segments, Qt::AlignBottom);
    column_->addLayout(row);
    discountEcho_ = addAmountEcho(discountField_);
    connect(discountField_, &QLineEdit::textChanged, this, [this](const QString& t) {
      state_.discountText = t;
      refreshTotals();
    });
    // A segment click changes the discount type and redraws everything, which updates the label,
    // the echo kind and the totals.
    connect(amountSegment_, &QAbstractButton::clicked, this, [this] {
      state_.discountType = QuoteDiscountType::amount;
      refresh();
    });
    connect(percentSegment_, &QAbstractButton::clicked, this, [this] {
      state_.discountType = QuoteDiscountType::percent;
      refresh();
    });
  }

  // VAT.
  {
    QFrame* vatCard = card(this);
    auto* c = new QVBoxLayout(vatCard);
    c->setContentsMargins(16, 8, 16, 12);
    vatSwitch_ = switchRow(c, vatCard, QStringLiteral("KDV Ekle"),
                           QStringLiteral("Kapatılırsa hiçbir satırda KDV gösterilmez"), QStringLiteral("vatSwitch"));
    vatSwitch_->setChecked(state_.vatEnabled);
    // Toggling VAT redraws the whole page. This shows or hides the rate box, swaps the price-basis
    // text, adds or drops the VAT rows in the totals, and rebuilds the lines.
    connect(vatSwitch_, &QCheckBox::toggled, this, [this](bool on) {
      state_.vatEnabled = on;
      refresh();
    });
    vatRateBox_ = new QWidget(vatCard);
    auto* rc = new QVBoxLayout(vatRateBox_);
    rc->setContentsMargins(0, 0, 0, 0);
    rc->addWidget(kit::makeDivider(vatRateBox_));
    vatRateField_ =
        labelledField(rc, vatRateBox_, QStringLiteral("Varsayılan KDV Oranı (%)"), QStringLiteral("vatRateField"));
    vatRateField_->setText(state_.vatRateText);
    {
      // The "%" inside the field's right end, as the line dialog's rate fields have it.
      auto* percent = new QLabel(QStringLiteral("%"), vatRateField_);
      percent->setObjectName(QStringLiteral("vatRateSuffix"));
      percent->setForegroundRole(QPalette::PlaceholderText);
      percent->setAttribute(Qt::WA_TransparentForMouseEvents);
      vatRateField_->setTextMargins(0, 0, 28, 0);
      auto* suffixRow = new QHBoxLayout(vatRateField_);
      suffixRow->setContentsMargins(0, 0, 10, 0);
      suffixRow->addStretch(1);
      suffixRow->addWidget(percent);
    }
    addAmountEcho(vatRateField_, EchoKind::percent);
    // Accepts only digits, dots and commas, of any length including empty. Turning the text into a
    // rate is left to the state.
    vatRateField_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), vatRateField_));
    rc->addWidget(hint(QStringLiteral("Yeni eklenen ürün/hizmetler için önceden doldurulur — her satırın kendi oranı "
                                      "ayrıca değiştirilebilir (yukarıdaki liste)"),
                       vatRateBox_));
    // The rate text is only stored, with no redraw. openLineDialog reads state_.vatRate() to
    // prefill new lines.
    connect(vatRateField_, &QLineEdit::textChanged, this, [this](const QString& t) { state_.vatRateText = t; });
    c->addWidget(vatRateBox_);
    column_->addWidget(vatCard);
  }

  // Note.
  {
    column_->addWidget(caption(QStringLiteral("Not (opsiyonel)"), this));
    noteField_ = new TextArea(state_.note, 3, this);
    noteField_->setObjectName(QStringLiteral("noteField"));
    noteField_->setAccessibleName(QStringLiteral("Not (opsiyonel)"));
    // The note is copied into state on every change.
    connect(noteField_, &QPlainTextEdit::textChanged, this, [this] { state_.note = noteField_->toPlainText(); });
    column_->addWidget(noteField_);
  }
  // Return walks the one-line fields in the order they stand and on into the note, where it
  // starts a new line (Tab leaves it); a switch among them moves on rather than toggles.
  chainReturn({nameField_, phoneField_, titleField_, discountField_, vatSwitch_, vatRateField_, noteField_},
              [this] { saveButton_->setFocus(Qt::TabFocusReason); });

  // Dates.
  section(QStringLiteral("Tarihler"));
  {
    // Both date buttons get their text from refreshDates. The clear button next to the validity
    // date shows only while one is set.
    dateButton_ = new KitButton(QString(), KitButton::Variant::Outlined, this);
    dateButton_->setObjectName(QStringLiteral("quoteDate"));
    dateButton_->setGlyph(Glyph::CalendarMonth);
    dateButton_->setOnClick([this] { pickDate(false); });
    column_->addWidget(dateButton_);
    auto* row = new QHBoxLayout;
    validButton_ = new KitButton(QString(), KitButton::Variant::Outlined, this);
    validButton_->setObjectName(QStringLiteral("validUntil"));
    validButton_->setGlyph(Glyph::Timer);
    validButton_->setOnClick([this] { pickDate(true); });
    row->addWidget(validButton_, 1);
    auto* clear = new KitIconButton(Glyph::Close, QStringLiteral("Kaldır"), false, this);
    clear->setObjectName(QStringLiteral("clearValidUntil"));
    // Clearing the validity date redraws only the dates.
    clear->setOnClick([this] {
      state_.validUntil.reset();
      refreshDates();
    });
    clearValid_ = clear;
    row->addWidget(clear);
    column_->addLayout(row);
  }

  // PDF.
  section(QStringLiteral("PDF Görünümü"));
  // refreshPdf fills this box from the business profile: an error line, a spinner, or the three
  // switches.
  pdfCard_ = card(this);
  pdfBox_ = new QVBoxLayout(pdfCard_);
  pdfBox_->setContentsMargins(16, 8, 16, 8);
  column_->addWidget(pdfCard_);

  // Design.
  section(QStringLiteral("Teklif Tasarımı"));
  column_->addWidget(hint(QStringLiteral("Her stili istediğin renkte kullanabilirsin — ör. bu tasarımı kırmızı, başka "
                                         "bir teklifte aynı tasarımı mavi yapabilirsin."),
                          this));
  {
    // A strip of fixed height 138 px that scrolls sideways only. It holds one card per entry of
    // kQuoteTemplateStyles, each named "style_" plus its storage name.
    auto* strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("styleStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setFixedHeight(138);
    auto* inner = new QWidget(strip);
    auto* stylesRow = new QHBoxLayout(inner);
    stylesRow->setContentsMargins(0, 2, 0, 2);
    stylesRow->setSpacing(12);
    for (QuoteTemplateStyle style : kQuoteTemplateStyles) {
      auto* card = new QuoteStyleCard(style, inner);
      card->setObjectName(QStringLiteral("style_") + storageName(style));
      // Choosing a style redraws only the cards and swatches, which also show the current accent.
      connect(card, &QAbstractButton::clicked, this, [this, style] {
        state_.templateStyle = style;
        refreshStyles();
      });
      stylesRow->addWidget(card);
      styleCards_.push_back(card);
    }
    stylesRow->addStretch(1);
    strip->setWidget(inner);
    column_->addWidget(strip);
  }

  section(QStringLiteral("Renk"));
  auto* swatchBox = new QWidget(this);
  auto* flow = new FlowLayout(swatchBox, 10, 10);
  // Each preset swatch is named "swatch_" followed by accentHexText without its first character.
  for (std::int64_t color : kQuoteAccentSwatches) {
    auto* s = new QuoteSwatch(color, swatchBox);
    swatches_.push_back(s);
    s->setObjectName(QStringLiteral("swatch_") + accentHexText(color).mid(1));
    connect(s, &QAbstractButton::clicked, this, [this, color] {
      state_.accentColor = color;
      refreshStyles();
    });
    flow->addWidget(s);
  }
  // The custom swatch has no colour of its own and opens the hex dialog. It is in swatches_ too,
  // so refreshStyles updates it with the rest.
  auto* custom = new QuoteSwatch(std::nullopt, swatchBox);
  swatches_.push_back(custom);
  custom->setObjectName(QStringLiteral("customColor"));
  connect(custom, &QAbstractButton::clicked, this, [this] { pickCustomColor(); });
  flow->addWidget(custom);
  column_->addWidget(swatchBox);

  // Totals.
  QFrame* totals = card(this);
  totals->setObjectName(QStringLiteral("quoteTotals"));
  totalsBox_ = new QVBoxLayout(totals);
  totalsBox_->setContentsMargins(16, 12, 16, 12);
  totalsBox_->setSpacing(6);
  column_->addSpacing(8);
  column_->addWidget(totals);
  column_->addStretch(1);

  // The bar of the two saves.
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("quoteSaveBar"));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 10, 16, 12);
  barRow->setSpacing(12);
  saveButton_ = new KitButton(QStringLiteral("Kaydet"), KitButton::Variant::Outlined, bar);
  saveButton_->setObjectName(QStringLiteral("saveQuote"));
  saveButton_->setOnClick([this] { save(false); });
  previewButton_ = new KitButton(QStringLiteral("Kaydet ve Önizle"), KitButton::Variant::Filled, bar);
  previewButton_->setObjectName(QStringLiteral("saveAndPreview"));
  previewButton_->setOnClick([this] { save(true); });
  barRow->addWidget(saveButton_, 1);
  barRow->addWidget(previewButton_, 1);
  outer->addWidget(kit::makeDivider(this));
  outer->addWidget(bar);
}

void QuoteEditorForm::orderTabs() {
  // Lines and switches built again after the page was made would otherwise come last in the
  // window's Tab order, after the saves.
  std::vector<QWidget*> stops;
  collectStops(this, stops);
  // setTabOrder(a, b) puts b right after a, so chaining every neighbouring pair rewrites the whole
  // sequence in layout order. With fewer than two stops the loop does nothing.
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1], stops[i]);
}

// Redraws everything that follows the state. The PDF block is not included: it follows the profile
// stream through refreshPdf.
void QuoteEditorForm::refresh() {
  refreshCustomer();
  refreshLines();
  refreshVat();
  refreshDates();
  refreshStyles();
  refreshTotals();
  refreshSaving();
}

// While no saved customer is chosen, a field is rewritten only when its text differs from state.
// The field being typed into is therefore left alone, along with its cursor.
void QuoteEditorForm::refreshCustomer() {
  const auto& customer = state_.selectedCustomer();
  pickCard_->setVisible(!customer);
  chosenCard_->setVisible(customer.has_value());
  if (customer) {
    chosenName_->setText(customer->name);
    const QString phone = customer->phone.value_or(QString());
    chosenPhone_->setText(phone);
    chosenPhone_->setVisible(!phone.isEmpty());
  } else {
    if (nameField_->text() != state_.customerNameText) nameField_->setText(state_.customerNameText);
    if (phoneField_->text() != state_.customerPhoneText) phoneField_->setText(state_.customerPhoneText);
  }
}

// The focused control's name is read before the layout is emptied, because afterwards the widget
// is gone. Each tile is named quoteLine<i>, and its click captures i by value. That is sound
// because the tiles are built again on every change to the items.
void QuoteEditorForm::refreshLines() {
  const QString had = focusedNameIn(linesBox_);
  clearLayout(linesBox_);
  const auto& items = state_.items();
  // With no items, a dashed placeholder label stands in. Its name, "noLines", never matches the
  // quoteLine prefix.
  if (items.isEmpty()) {
    auto* empty = new QLabel(QStringLiteral("Henüz ürün/hizmet eklenmedi"), this);
    empty->setObjectName(QStringLiteral("noLines"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setMinimumHeight(64);
    empty->setForegroundRole(QPalette::PlaceholderText);
    empty->setStyleSheet(QStringLiteral("QLabel { border: 1px dashed palette(mid); border-radius: 10px; }"));
    linesBox_->addWidget(empty);
  }
  for (int i = 0; i < items.size(); ++i) {
    auto* tile = new QuoteItemTile(items[i], this);
    tile->setObjectName(QStringLiteral("quoteLine%1").arg(i));
    connect(tile, &QAbstractButton::clicked, this, [this, i] { editItem(i); });
    linesBox_->addWidget(tile);
  }
  orderTabs();
  // The line that had the keyboard, or the one now in its place, or "Ürün Ekle" when none is left.
  if (had.startsWith(QLatin1String("quoteLine"))) {
    const int line = std::min<int>(had.mid(9).toInt(), static_cast<int>(items.size()) - 1);
    QWidget* to = line >= 0 ? findChild<QWidget*>(QStringLiteral("quoteLine%1").arg(line))
                            : findChild<QWidget*>(QStringLiteral("addProduct"));
    if (to) to->setFocus(Qt::OtherFocusReason);
  }
}

// Besides VAT, this sets the discount label, the two segments and the echo kind from the discount
// type.
void QuoteEditorForm::refreshVat() {
  const bool percent = state_.discountType == QuoteDiscountType::percent;
  discountLabel_->setText(percent ? QStringLiteral("İndirim (%)") : QStringLiteral("İndirim (₺)"));
  amountSegment_->setChecked(!percent);
  percentSegment_->setChecked(percent);
  if (discountEcho_) discountEcho_->setKind(percent ? EchoKind::percent : EchoKind::money);
  vatRateBox_->setVisible(state_.vatEnabled);
  priceBasis_->setText(state_.vatEnabled
                           ? QStringLiteral("Birim fiyatlar KDV hariçtir; KDV toplama eklenir.")
                           : QStringLiteral("KDV eklenmez; birim fiyatlar müşterinin ödeyeceği fiyatlardır."));
}

// The clear button next to the validity date shows only while a validity date is set.
void QuoteEditorForm::refreshDates() {
  dateButton_->setText(QStringLiteral("Teklif Tarihi: ") + Formatters::dateOnly(state_.date));
  validButton_->setText(state_.validUntil ? QStringLiteral("Geçerlilik: ") + Formatters::dateOnly(*state_.validUntil)
                                          : QStringLiteral("Geçerlilik Tarihi Ekle (opsiyonel)"));
  clearValid_->setVisible(state_.validUntil.has_value());
}

// The scope guard gives focus back on every return, including the error and loading paths. There
// the named switch no longer exists, findChild returns null, and nothing takes focus.
void QuoteEditorForm::refreshPdf() {
  const QString had = focusedNameIn(pdfBox_);
  const auto giveBack = qScopeGuard([this, had] {
    if (QWidget* to = had.isEmpty() ? nullptr : findChild<QWidget*>(had)) to->setFocus(Qt::OtherFocusReason);
  });
  clearLayout(pdfBox_);
  const auto& value = profile_->get();
  if (value.hasError()) {
    QLabel* l = hint(QStringLiteral("Durum okunamadı: ") + value.error(), pdfCard_);
    l->setObjectName(QStringLiteral("pdfError"));
    pdfBox_->addWidget(l);
    return;
  }
  if (!value.hasValue()) {
    pdfBox_->addWidget(new CircularProgressIndicator(28, 3, pdfCard_), 0, Qt::AlignCenter);
    return;
  }
  // The logo switch is ticked only when state wants a logo and the profile has one. It is disabled
  // without a logo, and its subtitle then points to Settings.
  const bool hasLogo = value.value().hasLogo();
  KitSwitch* logo =
      switchRow(pdfBox_, pdfCard_, QStringLiteral("Logoyu Göster"),
                hasLogo ? QString() : QStringLiteral("Ayarlar'dan logo yükleyin"), QStringLiteral("showLogo"));
  logo->setChecked(state_.showLogo && hasLogo);
  logo->setEnabled(hasLogo);
  // The switches write straight into state with no redraw. They are new widgets, so each gets
  // Return handling and the Tab order is set again below.
  connect(logo, &QCheckBox::toggled, this, [this](bool on) { state_.showLogo = on; });
  pdfBox_->addWidget(kit::makeDivider(pdfCard_));
  KitSwitch* name = switchRow(pdfBox_, pdfCard_, QStringLiteral("İşletme Adını Göster"), QString(),
                              QStringLiteral("showBusinessName"));
  name->setChecked(state_.showBusinessName);
  connect(name, &QCheckBox::toggled, this, [this](bool on) { state_.showBusinessName = on; });
  pdfBox_->addWidget(kit::makeDivider(pdfCard_));
  KitSwitch* footer =
      switchRow(pdfBox_, pdfCard_, QStringLiteral("İletişim Bilgilerini Alt Bilgide Göster"),
                QStringLiteral("Açarsan PDF'in altında işletme telefonu/e-postası (Ayarlar'da girildiyse) gösterilir; "
                               "kapalıyken teklif sade gönderilir."),
                QStringLiteral("showContactFooter"));
  footer->setChecked(state_.showContactFooter);
  connect(footer, &QCheckBox::toggled, this, [this](bool on) { state_.showContactFooter = on; });
  for (KitSwitch* sw : {logo, name, footer}) returnMovesOn(sw, [this] { saveButton_->setFocus(Qt::TabFocusReason); });
  orderTabs();
}

// Each card is marked chosen when its style matches, and all cards are given the current accent.
// Every swatch gets the accent and whether it is one of the presets.
void QuoteEditorForm::refreshStyles() {
  for (QuoteStyleCard* card : styleCards_) card->setChosen(card->style() == state_.templateStyle, state_.accentColor);
  const bool isSwatch = std::find(kQuoteAccentSwatches.begin(), kQuoteAccentSwatches.end(), state_.accentColor) !=
                        kQuoteAccentSwatches.end();
  for (QuoteSwatch* s : swatches_) s->setAccent(state_.accentColor, isSwatch);
}

// The whole box is rebuilt from state_.totals() on every call, so callers can run it after any
// change.
void QuoteEditorForm::refreshTotals() {
  clearLayout(totalsBox_);
  const QuoteTotals t = state_.totals();
  auto row = [this](const QString& label, double amount, bool emphasised, const QString& name) {
    auto* line = new QHBoxLayout;
    const int px = emphasised ? 18 : 14;
    const int weight = emphasised ? QFont::Bold : QFont::Normal;
    QLabel* l = caption(label, this, px, weight);
    QLabel* a = caption(Formatters::currency(amount), this, px, weight);
    a->setObjectName(name);
    a->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(l, 1);
    line->addWidget(a);
    totalsBox_->addLayout(line);
  };
  row(QStringLiteral("Ara Toplam"), t.subtotal, false, QStringLiteral("subtotalAmount"));
  // The discount row shows only for a discount above zero, as a negative amount. Example: a 10
  // percent discount gives "İndirim (%10)" beside -t.discountAmount.
  if (state_.discount() > 0.0)
    row(state_.discountType == QuoteDiscountType::percent
            ? QStringLiteral("İndirim (%") + formatQuoteNumber(state_.discount()) + QLatin1Char(')')
            : QStringLiteral("İndirim"),
        -t.discountAmount, false, QStringLiteral("discountAmountRow"));
  // The VAT rows are copied and stable-sorted by rate, highest first, so equal rates keep their
  // order. They all share the object name "vatRow".
  if (state_.vatEnabled) {
    VatBreakdown vat = t.vatBreakdown;
    std::stable_sort(vat.begin(), vat.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [rate, amount] : vat) row(vatLabel(rate), amount, false, QStringLiteral("vatRow"));
  }
  totalsBox_->addWidget(kit::makeDivider(this));
  row(QStringLiteral("Toplam"), t.total, true, QStringLiteral("totalAmount"));
}

// Both saves are disabled while a write is pending, and the preview save shows the progress text.
void QuoteEditorForm::refreshSaving() {
  saveButton_->setEnabled(!saving_);
  previewButton_->setEnabled(!saving_);
  previewButton_->setText(saving_ ? QStringLiteral("Kaydediliyor…") : QStringLiteral("Kaydet ve Önizle"));
}

// An empty answer means the sheet was dismissed and nothing changes. A chosen customer is stored
// and the whole page is redrawn.
void QuoteEditorForm::pickCustomer() {
  QPointer<QuoteEditorForm> self(this);
  showCustomerPickerSheet(this, services_.providers->get<CustomerProviders>().customersStreamProvider(),
                          [self](const std::optional<Customer>& chosen) {
                            if (!self || !chosen) return;
                            self->state_.selectCustomer(*chosen);
                            self->refresh();
                          });
}

// The flag picks the service catalogue or the product catalogue. The chosen product opens the line
// dialog with no index, so its answer adds a new line.
void QuoteEditorForm::addItem(bool service) {
  QPointer<QuoteEditorForm> self(this);
  showCatalogItemPickerSheet(this, services_.providers->get<ProductProviders>(), service, services_.messenger,
                             [self](std::optional<Product> chosen) {
                               if (!self || !chosen) return;
                               // Opened after the sheet has gone, so the dialog is not closed with it.
                               QTimer::singleShot(0, self, [self, product = *chosen] {
                                 if (self) self->openLineDialog(std::nullopt, std::nullopt, product);
                               });
                             });
}

// Indices outside the current items are ignored.
void QuoteEditorForm::editItem(int index) {
  if (index < 0 || index >= state_.items().size()) return;
  openLineDialog(index, state_.items()[index], std::nullopt);
}

// The dialog is given the form's default rate and VAT flag. For an existing line, a returned line
// replaces it and a remove answer deletes it. Anything else is a cancel and redraws nothing. A new
// line is added only when the answer carries one.
void QuoteEditorForm::openLineDialog(std::optional<int> index, std::optional<QuoteItem> existing,
                                     std::optional<Product> product) {
  QPointer<QuoteEditorForm> self(this);
  showQuoteLineDialog(this, existing, product, state_.vatRate(), state_.vatEnabled, [self, index](const QuoteLineAnswer& answer) {
    if (!self) return;
    if (index) {
      if (answer.line)
        self->state_.replaceLine(*index, *answer.line);
      else if (answer.remove)
        self->state_.removeLine(*index);
      else
        return;
    } else if (answer.line) {
      self->state_.addLine(*answer.line);
    } else {
      return;
    }
    self->refreshLines();
    self->refreshTotals();
  });
}

// The pickable range is worked out from today's date. The calendar opens on the validity date when
// picking that one and it is set; otherwise it opens on the quotation date.
void QuoteEditorForm::pickDate(bool validUntil) {
  const QDate today = services_.app->clock().now().date();
  const QDateTime initial = validUntil && state_.validUntil ? *state_.validUntil : state_.date;
  QPointer<QuoteEditorForm> self(this);
  showDatePicker(this, quoteFirstPickableDay(today), quoteLastPickableDay(today), initial.date(),
                 validUntil ? QStringLiteral("Geçerlilik Tarihi") : QStringLiteral("Teklif Tarihi"),
                 [self, validUntil](std::optional<QDate> day) {
                   if (!self || !day) return;
                   // Only the day is kept; the stored time is always 00:00.
                   const QDateTime midnight(*day, QTime(0, 0));
                   if (validUntil)
                     self->state_.validUntil = midnight;
                   else
                     self->state_.date = midnight;
                   self->refreshDates();
                 });
}

// The hex field upper-cases text as it is typed and keeps the cursor where it was. textEdited
// fires only on user edits, so the setText inside does not call the handler again.
void QuoteEditorForm::pickCustomColor() {
  auto* body = new FormDialogBody(QStringLiteral("Özel Renk"));
  body->setObjectName(QStringLiteral("customColorDialog"));
  QLineEdit* field = body->addLineField(QStringLiteral("Hex Kodu"), accentHexText(state_.accentColor), {}, {},
                                        QStringLiteral("#FF5733"));
  connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    if (text != text.toUpper()) {
      const int at = field->cursorPosition();
      field->setText(text.toUpper());
      field->setCursorPosition(at);
    }
  });
  QPointer<QuoteEditorForm> self(this);
  openFormDialog(this, body, QStringLiteral("İptal"), QStringLiteral("Uygula"), false,
                 [self](const std::optional<QStringList>& texts) {
                   if (!self || !texts) return;
                   // value(0) gives an empty string if no text came back. A parse error is shown.
                   // A result with neither an error nor a colour leaves the accent as it is.
                   const AccentColorInput input = parseAccentColor(texts->value(0).trimmed());
                   if (!input.error.isEmpty()) {
                     self->services_.showSnackBar(input.error);
                     return;
                   }
                   if (!input.color) return;
                   self->state_.accentColor = *input.color;
                   self->refreshStyles();
                 });
}

// With no messenger, or for a quotation never saved (no id), only a plain snackbar is shown.
// Otherwise the snackbar stays twice the default time and carries an action that loads the stored
// version.
void QuoteEditorForm::offerNewerVersion(const QString& message) {
  Messenger* messenger = services_.messenger.currentState();
  if (!messenger || !state_.quoteId()) return services_.showSnackBar(message);
  QPointer<QuoteEditorForm> self(this);
  messenger->showSnackBar(SnackBar(message, SnackBar::kDefaultDurationMs * 2, kLoadNewerLabel, [self] {
    if (self) self->loadNewer();
  }));
}

// Needs both a stored id and an onLoadNewer_ handler. A failed fetch and a missing record each end
// in a snackbar, and only a found quotation reaches the handler.
void QuoteEditorForm::loadNewer() {
  const std::optional<QString> id = state_.quoteId();
  if (!id || !onLoadNewer_) return;
  std::optional<Quotation> stored;
  try {
    stored = services_.providers->get<QuoteProviders>().quoteRepositoryProvider().fetchQuote(*id);
  } catch (...) {
    return services_.showSnackBar(QStringLiteral("Teklif okunamadı: ") + errorText(std::current_exception()));
  }
  if (!stored) return services_.showSnackBar(QStringLiteral("Teklif bulunamadı"));
  onLoadNewer_(*stored);
}

// A second press while a write is pending does nothing.
void QuoteEditorForm::save(bool preview) {
  if (saving_) return;
  if (const QString problem = state_.validate(); !problem.isEmpty()) {
    services_.showSnackBar(problem);
    // What the message names takes the keyboard: the discount, the lines' add button, or the name.
    QWidget* at = nameField_;
    if (problem == state_.discountError()) at = discountField_;
    else if (problem == limits::kNoQuoteLinesMessage) at = findChild<QWidget*>(QStringLiteral("addProduct"));
    // The target gets focus only if it is visible. Example: with a saved customer chosen, the pick
    // card and nameField_ are hidden, so no field takes the keyboard.
    if (at && at->isVisible()) at->setFocus(Qt::OtherFocusReason);
    return;
  }
  saving_ = true;
  refreshSaving();
  // The write runs on the next turn, so the busy bar shows and a second press finds it busy.
  QPointer<QuoteEditorForm> self(this);
  QTimer::singleShot(0, this, [self, preview] {
    if (!self) return;
    const auto outcome = self->state_.save(self->services_.providers->get<QuoteProviders>().quoteRepositoryProvider());
    // With no id, the save failed. A stale record offers the newer version; any other failure
    // shows its message if it has one.
    if (!outcome.id) {
      self->saving_ = false;
      self->refreshSaving();
      if (outcome.stale) {
        self->offerNewerVersion(outcome.message);
        return;
      }
      if (!outcome.message.isEmpty()) self->services_.showSnackBar(outcome.message);
      return;
    }
    // A new quotation's editor stays beneath its preview: saving again updates the same one,
    // and only while nothing changed it since (see QuoteEditorState::save).
    self->saving_ = false;
    self->refreshSaving();
    if (self->onSaved_) self->onSaved_(*outcome.id);
    // The services copy and `editing` are read before any pop, so nothing after that point reads
    // the form's members.
    const QuoteScreenServices services = self->services_;
    const bool editing = self->state_.isEditing();
    if (!preview) {
      if (services.nav.pop) services.nav.pop();
      return;
    }
    // An edited quotation's editor is popped before its preview is pushed. A new one stays beneath
    // the preview.
    if (editing && services.nav.pop) services.nav.pop();
    if (services.nav.push) services.nav.push(services.paths().preview(*outcome.id));
  });
}

}  // namespace zentrova
