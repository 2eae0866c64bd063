/*
 * Shows one stored quotation read-only: status chips, a sale-conversion control, a summary card,
 * and a bar of PDF, share and WhatsApp actions. The constructor builds the fixed frame and
 * subscribes to the quotation and business-profile streams. A change on either stream calls
 * refresh, which either shows a state page or rebuilds the whole body through buildBody. The
 * actions read the latest streamed values through current() and profile(). The PDF, share and
 * conversion actions refuse to start while busy_ is set and clear it when they finish. Status,
 * conversion and trash writes go straight to the repository, and the page then follows the stream.
 */
#include "features/quotes/presentation/quote_preview_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/data/error_text.h"
#include "core/kit/app_bar.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/overlay_dialog.h"
#include "core/services/whatsapp_share.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/pdf/quote_pdf.h"
#include "features/quotes/pdf/quote_pdf_builder.h"
#include "features/quotes/presentation/widgets/quote_state_pages.h"
#include "platform/docstore/path.h"
#include "platform/http/http_client.h"

namespace zentrova {

// The lines are joined with newlines: a greeting with the customer name, the title only when
// present and non-empty, the quotation number, and the formatted grand total. Without a title, the
// message has three lines.
QString quoteWhatsappMessage(const Quotation& quote) {
  QStringList lines{QStringLiteral("Merhaba ") + quote.customerName + QLatin1Char(',')};
  if (quote.title && !quote.title->isEmpty()) lines << *quote.title;
  lines << QStringLiteral("Teklif No: ") + quote.quoteNumber;
  lines << QStringLiteral("Toplam Tutar: ") + Formatters::currency(quote.total());
  return lines.join(QLatin1Char('\n'));
}

namespace {

// Used for the converted-to-sale box and the per-line discount text. On a dark theme it is
// lightened before use on text.
const QColor kGreen(0x2E, 0x7D, 0x32);

// Plain text makes names containing markup characters show as typed. Word wrap lets long names and
// addresses fold. `grey` gives secondary lines the palette's placeholder colour.
QLabel* text(const QString& value, QWidget* parent, int px, int weight = QFont::Normal, bool grey = false) {
  auto* l = new QLabel(value, parent);
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  if (grey) l->setForegroundRole(QPalette::PlaceholderText);
  return l;
}

// Draws the logo into a side × side pixmap on a transparent background, clipped to a square with
// rounded 8-px corners. The summary header uses 56.
QPixmap roundedLogo(const QImage& image, int side) {
  QPixmap out(side, side);
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, side, side), 8, 8);
  p.setClipPath(clip);
  p.drawImage(QRect(0, 0, side, side), image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return out;
}

}  // namespace

QuotePreviewScreen::QuotePreviewScreen(QuoteScreenServices services, QString id, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), id_(std::move(id)), client_(std::make_unique<http::Client>()) {
  setObjectName(QStringLiteral("quotePreviewScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* back = makeBackButton(services_.nav.pop, this);
  // Editing pushes the route for this same id. Along with delete, it is disabled whenever a
  // message page is shown.
  auto* edit = editButton_ = new KitIconButton(Glyph::Edit, QStringLiteral("Düzenle"), false, this);
  edit->setObjectName(QStringLiteral("editQuote"));
  edit->setOnClick([this] {
    if (services_.nav.push) services_.nav.push(services_.paths().edit(id_));
  });
  auto* remove = deleteButton_ = new KitIconButton(Glyph::Delete, QStringLiteral("Sil"), false, this);
  remove->setObjectName(QStringLiteral("deleteQuote"));
  remove->setOnClick([this] { confirmDelete(); });
  column->addWidget(new AppBar(QStringLiteral("Teklif Önizleme"), back, {edit, remove}, this, false));

  // Holds the loading, message and body pages. The body page, built below, holds a scrolling
  // column capped at 820 px wide and the action bar under it.
  stack_ = new QuoteStatePages(QStringLiteral("quotePreviewMessage"), this);
  auto* scroll = new QScrollArea(stack_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget(scroll);
  auto* centre = new QHBoxLayout(page);
  centre->setContentsMargins(16, 12, 16, 24);
  body_ = new QWidget(page);
  body_->setObjectName(QStringLiteral("quotePreviewBody"));
  body_->setMaximumWidth(820);
  centre->addWidget(body_, 1);
  bodyColumn_ = new QVBoxLayout(body_);
  bodyColumn_->setContentsMargins(0, 0, 0, 0);
  bodyColumn_->setSpacing(12);
  scroll->setWidget(page);
  auto* bodyPage = new QWidget(stack_);
  auto* bodyPageColumn = new QVBoxLayout(bodyPage);
  bodyPageColumn->setContentsMargins(0, 0, 0, 0);
  bodyPageColumn->setSpacing(0);
  bodyPageColumn->addWidget(scroll, 1);

  // The bar of the PDF and WhatsApp actions.
  actions_ = new QFrame(bodyPage);
  auto* bar = new QVBoxLayout(actions_);
  bar->setContentsMargins(16, 10, 16, 12);
  bar->setSpacing(8);
  auto* row = new QHBoxLayout;
  pdfButton_ = new KitButton(QStringLiteral("PDF İndir"), KitButton::Variant::Outlined, actions_);
  pdfButton_->setObjectName(QStringLiteral("printQuote"));
  pdfButton_->setGlyph(Glyph::Receipt);
  pdfButton_->setOnClick([this] { downloadOrPrint(); });
  shareButton_ = new KitButton(QStringLiteral("Paylaş"), KitButton::Variant::Outlined, actions_);
  shareButton_->setObjectName(QStringLiteral("shareQuote"));
  shareButton_->setGlyph(Glyph::Share);
  shareButton_->setOnClick([this] { sharePdf(); });
  row->addWidget(pdfButton_, 1);
  row->addWidget(shareButton_, 1);
  bar->addLayout(row);
  whatsappButton_ =
      new KitButton(QStringLiteral("WhatsApp'a Mesaj Olarak Gönder"), KitButton::Variant::Filled, actions_);
  whatsappButton_->setObjectName(QStringLiteral("whatsappQuote"));
  whatsappButton_->setGlyph(Glyph::Chat);
  // The fill is a fixed colour darkened by 115 so the white label stays readable.
  whatsappButton_->setFillColor(QColor(0x25, 0xD3, 0x66).darker(115));
  whatsappButton_->setOnClick([this] { shareAsWhatsappMessage(); });
  bar->addWidget(whatsappButton_);
  bodyPageColumn->addWidget(kit::makeDivider(bodyPage));
  bodyPageColumn->addWidget(actions_);
  stack_->addWidget(bodyPage);
  column->addWidget(stack_, 1);

  // An unusable id never opens a stream, so quote_ and profile_ stay null; current() and profile()
  // check for that, and refresh is never reached.
  if (!docstore::isValidSegment(id_)) {
    showMessage(QStringLiteral("Teklif bulunamadı"));
    return;
  }
  quote_ = services_.providers->get<QuoteProviders>().quoteStreamProvider(id_);
  profile_ = services_.providers->get<SettingsProviders>().businessProfileStreamProvider();
  // Both streams lead to refresh, so a profile edit redraws the summary too. The direct call below
  // draws the current values at once.
  quoteSub_ = quote_->subscribe([this](const auto&) { refresh(); });
  profileSub_ = profile_->subscribe([this](const auto&) { refresh(); });
  refresh();
}

QuotePreviewScreen::~QuotePreviewScreen() = default;

// Names the visible page for callers: "body" for the quotation, "trashed" or "missing" by the
// message text, any other message as "error", and otherwise "loading".
QString QuotePreviewScreen::bodyState() const {
  if (stack_->shown() == QLatin1String("page")) return QStringLiteral("body");
  if (stack_->shown() == QLatin1String("message")) {
    const QString text = stack_->message()->text();
    if (text == kTrashedQuoteMessage) return QStringLiteral("trashed");
    return text == QStringLiteral("Teklif bulunamadı") ? QStringLiteral("missing") : QStringLiteral("error");
  }
  return QStringLiteral("loading");
}

// refresh turns these buttons back on once a quotation is drawn.
void QuotePreviewScreen::showMessage(const QString& value) {
  stack_->showMessage(value);
  // Nothing to edit or move to the trash without the quotation shown.
  editButton_->setEnabled(false);
  deleteButton_->setEnabled(false);
}

// Empty when no stream exists, when the value is still loading or failed, or when the quotation
// does not exist.
std::optional<Quotation> QuotePreviewScreen::current() const {
  if (!quote_) return std::nullopt;
  const auto& v = quote_->get();
  return v.hasValue() ? v.value() : std::nullopt;
}

std::optional<BusinessProfile> QuotePreviewScreen::profile() const {
  if (!profile_) return std::nullopt;
  const auto& v = profile_->get();
  return v.hasValue() ? std::optional<BusinessProfile>(v.value()) : std::nullopt;
}

// The order matters: the quotation's state is checked first, then missing and trashed, and only
// then the profile. The body is drawn only when both streams hold values.
void QuotePreviewScreen::refresh() {
  const auto& q = quote_->get();
  // A false result leaves the page to the state pages.
  if (!stack_->showStateOf(q)) return;
  if (!q.value()) return showMessage(QStringLiteral("Teklif bulunamadı"));
  // Moved to the trash here or elsewhere: its actions are gone with it.
  if (q.value()->isTrashed()) return showMessage(kTrashedQuoteMessage);
  const auto& p = profile_->get();
  if (!stack_->showStateOf(p)) return;
  const Quotation& quote = *q.value();
  const BusinessProfile& business = p.value();
  // The summary's logo, from the allowed places only; loaded again when the address changes.
  const QString url = quote.showLogo && business.hasLogo() ? *business.logoUrl : QString();
  // An unchanged address skips reloading, so refreshes caused by status or profile edits reuse
  // logo_. A changed address clears the old image, and the card shows no logo until the new one
  // arrives.
  if (url != logoUrl_) {
    logoUrl_ = url;
    logo_.reset();
    if (!url.isEmpty()) {
      QPointer<QuotePreviewScreen> self(this);
      loadQuoteLogo(business, quote, logoSources(*services_.app), *client_, this,
                    [self, url](std::optional<QImage> logo) {
                      // A load that finishes after the screen is gone, or after the address
                      // changed again, is dropped. Here the refresh sees the same address, so it
                      // does not start another load.
                      if (!self || self->logoUrl_ != url) return;
                      self->logo_ = std::move(logo);
                      self->refresh();
                    });
    }
  }
  buildBody(quote, business);
  stack_->setCurrentIndex(2);
  editButton_->setEnabled(true);
  deleteButton_->setEnabled(true);
}

// Each call tears the body down and builds it again from the given values, so nothing from the
// previous drawing survives except logo_, busy_ and the name of the focused control.
void QuotePreviewScreen::buildBody(const Quotation& quote, const BusinessProfile& business) {
  // The chip or button that had the keyboard is made anew: its new self takes it back.
  QString focused;
  // Only the object name is kept, because the widget itself is deleted below. Only named controls
  // can get focus back.
  if (const QWidget* f = QApplication::focusWidget(); f && body_->isAncestorOf(f)) focused = f->objectName();
  // Deletes each widget together with its layout item. The trailing stretch is a plain item and is
  // deleted the same way.
  while (QLayoutItem* item = bodyColumn_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // Status chips.
  auto* chips = new QWidget(body_);
  auto* chipRow = new QHBoxLayout(chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(8);
  const std::pair<QuoteStatus, Glyph> statuses[] = {{QuoteStatus::pending, Glyph::Timer},
                                                    {QuoteStatus::accepted, Glyph::CheckCircle},
                                                    {QuoteStatus::rejected, Glyph::Cancel}};
  // One chip per status, selected when it matches the quotation. A click only writes the status;
  // the chip changes when the stream brings the write back and this body is rebuilt.
  for (const auto& [status, glyph] : statuses) {
    auto* chip = new FilterQuickChip(
        glyph, label(status), quote.status == status, [this, s = status] { setStatus(s); }, chips);
    chip->setObjectName(QStringLiteral("status_") + storageName(status));
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  bodyColumn_->addWidget(chips);

  // Once converted, the quotation shows a notice in place of the button, so it can be converted
  // only once. The button is offered only for an accepted quotation.
  if (quote.convertedSaleId) {
    auto* box = new QFrame(body_);
    box->setObjectName(QStringLiteral("convertedBox"));
    box->setStyleSheet(
        QStringLiteral("QFrame#convertedBox { background: rgba(46,125,50,0.12); border: 1px solid "
                       "rgba(46,125,50,0.5); border-radius: 10px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(box);
    icon->setPixmap(glyphIcon(Glyph::CheckCircle, kGreen).pixmap(22, 22));
    row->addWidget(icon);
    QLabel* l = text(QStringLiteral("Bu teklif satışa çevrildi"), box, 14, QFont::DemiBold);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kit::isDark(this) ? kGreen.lighter(160) : kGreen);
    l->setPalette(pal);
    row->addWidget(l, 1);
    bodyColumn_->addWidget(box);
  } else if (quote.status == QuoteStatus::accepted) {
    auto* convert = new KitButton(QStringLiteral("Satışa Çevir"), KitButton::Variant::Filled, body_);
    convert->setObjectName(QStringLiteral("convertToSale"));
    convert->setGlyph(Glyph::ShoppingCart);
    // A body rebuilt during a conversion keeps the button off. setBusy finds it later by its
    // object name.
    convert->setEnabled(!busy_);
    convert->setOnClick([this] { convertToSale(); });
    bodyColumn_->addWidget(convert);
  }

  // The summary card, the same for every style.
  auto* card = new QFrame(body_);
  card->setProperty("card", true);
  card->setObjectName(QStringLiteral("quoteSummary"));
  auto* c = new QVBoxLayout(card);
  c->setContentsMargins(18, 16, 18, 16);
  c->setSpacing(8);
  {
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // All four conditions must hold. Until the image has loaded, or if it failed, the header is
    // drawn without the logo.
    if (quote.showLogo && business.hasLogo() && logo_ && !logo_->isNull()) {
      auto* logo = new QLabel(card);
      logo->setObjectName(QStringLiteral("summaryLogo"));
      logo->setPixmap(roundedLogo(*logo_, 56));
      logo->setFixedSize(56, 56);
      header->addWidget(logo, 0, Qt::AlignTop);
    }
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    // The business name follows the quotation's switch, while address and phone always show when
    // the profile has them.
    if (quote.showBusinessName && !business.businessName.isEmpty())
      who->addWidget(text(business.businessName, card, 16, QFont::Bold));
    if (!business.businessAddress.isEmpty()) who->addWidget(text(business.businessAddress, card, 12, 400, true));
    if (!business.businessPhone.isEmpty()) who->addWidget(text(business.businessPhone, card, 12, 400, true));
    who->addStretch(1);
    header->addLayout(who, 1);
    auto* number = new QVBoxLayout;
    QLabel* n = text(quote.quoteNumber, card, 14, QFont::Bold);
    n->setObjectName(QStringLiteral("summaryNumber"));
    n->setAlignment(Qt::AlignRight);
    QLabel* d = text(Formatters::dateTime(quote.date), card, 12, 400, true);
    d->setAlignment(Qt::AlignRight);
    number->addWidget(n);
    number->addWidget(d);
    number->addStretch(1);
    header->addLayout(number);
    c->addLayout(header);
  }
  c->addWidget(kit::makeDivider(card));
  c->addWidget(text(QStringLiteral("Müşteri"), card, 12, 400, true));
  c->addWidget(text(quote.customerName, card, 14, QFont::DemiBold));
  if (quote.customerPhone && !quote.customerPhone->isEmpty()) c->addWidget(text(*quote.customerPhone, card, 13));
  if (quote.title && !quote.title->isEmpty()) c->addWidget(text(*quote.title, card, 15, QFont::Bold));
  c->addSpacing(4);
  // Each row shows the name, an optional discount note, the quantity with its unit, and the line's
  // net amount. The columns share the width in the ratio 3 : 2 : 2.
  for (const QuoteItem& item : quote.items) {
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(text(item.name, card, 14));
    if (item.discountPercent > 0.0) {
      QLabel* off =
          text(QLatin1Char('%') + quotePercentText(item.discountPercent) + QStringLiteral(" iskonto"), card, 12);
      QPalette pal = off->palette();
      pal.setColor(QPalette::WindowText, kit::isDark(this) ? kGreen.lighter(160) : kGreen);
      off->setPalette(pal);
      left->addWidget(off);
    }
    row->addLayout(left, 3);
    QLabel* qty = text(Formatters::lineQuantity(item.quantity) + QLatin1Char(' ') + item.unit, card, 13);
    qty->setAlignment(Qt::AlignCenter);
    row->addWidget(qty, 2);
    QLabel* net = text(Formatters::currency(item.net()), card, 14, QFont::DemiBold);
    net->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(net, 2);
    c->addLayout(row);
  }
  c->addWidget(kit::makeDivider(card));
  const QuoteTotals totals = quote.totals();
  auto total = [&](const QString& label, double amount, bool emphasised) {
    auto* row = new QHBoxLayout;
    const int px = emphasised ? 17 : 13;
    const int weight = emphasised ? QFont::Bold : QFont::Normal;
    row->addWidget(text(label, card, px, weight), 1);
    QLabel* a = text(Formatters::currency(amount), card, px, weight);
    a->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (emphasised) a->setObjectName(QStringLiteral("summaryTotal"));
    row->addWidget(a);
    c->addLayout(row);
  };
  total(QStringLiteral("Ara Toplam"), totals.subtotal, false);
  // Each adjustment given by quoteAdjustments gets its own row between the subtotal and the total.
  for (const auto& [label, amount] : quoteAdjustments(quote, totals)) total(label, amount, false);
  // For example, a discounted subtotal of 90 and a VAT amount of 18 show a total of 108.
  total(QStringLiteral("Toplam"), totals.discountedSubtotal + totals.vatAmount, true);
  if (quote.note && !quote.note->isEmpty()) {
    c->addSpacing(4);
    c->addWidget(text(QStringLiteral("Not"), card, 12, 400, true));
    c->addWidget(text(*quote.note, card, 13));
  }
  bodyColumn_->addWidget(card);
  bodyColumn_->addStretch(1);
  // Applies the current busy state to the new convert button as well as the action bar.
  setBusy(busy_);
  // Made after the bar below, the body's controls would come after it in Tab's order: they come
  // between the title bar and the bar, as they stand.
  QWidget* previous = deleteButton_;
  // Each call links the previous widget to `w` in the Tab chain, so the order runs from delete,
  // through the body's focusable widgets in findChildren order, to the three action buttons.
  const auto chain = [&previous](QWidget* w) {
    QWidget::setTabOrder(previous, w);
    previous = w;
  };
  for (QWidget* w : body_->findChildren<QWidget*>())
    if (w->focusPolicy() & Qt::TabFocus) chain(w);
  for (QWidget* w : {static_cast<QWidget*>(pdfButton_), static_cast<QWidget*>(shareButton_),
                     static_cast<QWidget*>(whatsappButton_)})
    chain(w);
  // Focus comes back only when a control of the same name exists again and is enabled; otherwise
  // it stays where Qt left it.
  if (!focused.isEmpty())
    if (auto* again = body_->findChild<QWidget*>(focused); again && again->isEnabled())
      again->setFocus(Qt::TabFocusReason);
}

// Edit, delete and the status chips stay usable while busy. Only the PDF, share and WhatsApp
// buttons and the convert button are blocked.
void QuotePreviewScreen::setBusy(bool busy) {
  busy_ = busy;
  for (KitButton* b : {pdfButton_, shareButton_, whatsappButton_}) b->setEnabled(!busy);
  if (auto* convert = body_->findChild<KitButton*>(QStringLiteral("convertToSale"))) convert->setEnabled(!busy);
}

void QuotePreviewScreen::pdfFailed(const QString& error) {
  services_.showSnackBar(QStringLiteral("PDF oluşturulamadı: ") + error);
}

// There is no snack bar here, so a failed status write shows no message.
void QuotePreviewScreen::setStatus(QuoteStatus status) {
  try {
    services_.providers->get<QuoteProviders>().quoteRepositoryProvider().setStatus(id_, status);
  } catch (...) {
    // The chips follow the stream; a refused write leaves them as they were.
  }
}

// busy_ is checked both before the dialog and in its answer, because a PDF or share action may
// have started while the dialog was open.
void QuotePreviewScreen::convertToSale() {
  if (busy_) return;
  QPointer<QuotePreviewScreen> self(this);
  openChoiceDialog(
      this, QStringLiteral("Satışa Çevir"),
      QStringLiteral("Bu teklif bir satışa çevrilsin mi? Ürün satırlarının stoğu düşülür ve teklif "
                     "toplamı kadar bir satış kaydı oluşturulur. Bu işlem geri alınamaz."),
      QStringLiteral("İptal"), QStringLiteral("Satışa Çevir"), false, [self](bool yes) {
        if (!yes || !self || self->busy_) return;
        self->setBusy(true);
        // On the next turn, so the busy state shows and a second press finds it.
        QTimer::singleShot(0, self, [self] {
          if (!self) return;
          try {
            self->services_.providers->get<QuoteProviders>().quoteRepositoryProvider().convertToSale(self->id_);
            self->services_.showSnackBar(QStringLiteral("Teklif satışa çevrildi"));
          } catch (...) {
            self->services_.showSnackBar(QStringLiteral("Satışa çevrilemedi: ") + errorText(std::current_exception()));
          }
          // Cleared whether the conversion succeeded or threw, so the buttons come back either
          // way.
          self->setBusy(false);
        });
      },
      true);  // it cannot be undone: a stray Return converts nothing
}

// The quotation and profile are copied into the callbacks, so stream changes during the logo load
// or print do not alter the document. The logo is loaded again here rather than taken from logo_.
void QuotePreviewScreen::downloadOrPrint() {
  const std::optional<Quotation> quote = current();
  const std::optional<BusinessProfile> business = profile();
  if (busy_ || !quote || !business) return;
  setBusy(true);
  QPointer<QuotePreviewScreen> self(this);
  loadQuoteLogo(*business, *quote, logoSources(*services_.app), *client_, this,
                [self, quote = *quote, business = *business](std::optional<QImage> logo) {
                  if (!self) return;
                  try {
                    // Failures come back two ways: through the completion's exception pointer, or
                    // as an exception from print() itself. Each way reports the error and clears
                    // busy.
                    self->services_.app->printService().print(
                        self, quotePdfFileName(quote.quoteNumber),
                        [business, quote, logo](QPrinter& printer) { printQuote(printer, business, quote, logo); },
                        [self](bool, std::exception_ptr error) {
                          if (!self) return;
                          if (error) self->pdfFailed(errorText(error));
                          self->setBusy(false);
                        });
                  } catch (...) {
                    self->pdfFailed(errorText(std::current_exception()));
                    self->setBusy(false);
                  }
                });
}

// The PDF is built from the values read now. A failed build reports its own error text, and a
// failed or refused save reports a fixed one.
void QuotePreviewScreen::sharePdf() {
  const std::optional<Quotation> quote = current();
  const std::optional<BusinessProfile> business = profile();
  if (busy_ || !quote || !business) return;
  setBusy(true);
  QPointer<QuotePreviewScreen> self(this);
  buildQuotePdf(*business, *quote, logoSources(*services_.app), *client_, this,
                [self, number = quote->quoteNumber](const QuotePdfResult& result) {
                  if (!self) return;
                  if (!result.ok()) {
                    self->pdfFailed(result.error);
                    self->setBusy(false);
                    return;
                  }
                  // Shared by the share service's completion and the catch below, so busy is
                  // cleared exactly as in every other path.
                  auto finish = [self](ShareOutcome outcome) {
                    if (!self) return;
                    if (outcome == ShareOutcome::failed) self->pdfFailed(QStringLiteral("Dosya kaydedilemedi"));
                    self->setBusy(false);
                  };
                  try {
                    self->services_.app->shareService().shareFile(self, result.pdf, quotePdfFileName(number),
                                                                  QStringLiteral("application/pdf"), finish);
                  } catch (...) {
                    finish(ShareOutcome::failed);
                  }
                });
}

// This action does not check busy_ and does not set it. Any launch result other than `opened`
// shows the same failure message.
void QuotePreviewScreen::shareAsWhatsappMessage() {
  const std::optional<Quotation> quote = current();
  if (!quote) return;
  const LaunchResult result = openWhatsappMessage(services_.app->launcher(), services_.app->config(),
                                                  quote->customerPhone, quoteWhatsappMessage(*quote));
  if (result != LaunchResult::opened) services_.showSnackBar(kWhatsappLaunchFailedMessage);
}

void QuotePreviewScreen::confirmDelete() {
  // The question names the retention period. If it cannot be read, the function returns before the
  // dialog, so 7 is only a starting value.
  std::int64_t days = 7;
  try {
    days = services_.providers->get<SettingsProviders>().trashSettingsRepositoryProvider().getRetentionDays();
  } catch (...) {
    // Without the retention the question cannot be asked truthfully: nothing is moved.
    services_.showSnackBar(QStringLiteral("Çöp kutusu ayarı okunamadı"));
    return;
  }
  QPointer<QuotePreviewScreen> self(this);
  openChoiceDialog(
      this, QStringLiteral("Çöp Kutusuna Taşı"),
      QStringLiteral("Bu teklif çöp kutusuna taşınsın mı? ") + Formatters::count(days) +
          QStringLiteral(" gün içinde geri getirebilirsin."),
      QStringLiteral("İptal"), QStringLiteral("Taşı"), true, [self](bool yes) {
        if (!yes || !self) return;
        try {
          self->services_.providers->get<QuoteProviders>().quoteRepositoryProvider().deleteQuotation(self->id_);
        } catch (...) {
          return;  // the quotation stays where it was
        }
        // Without a pop handler the screen stays, and the stream's trashed state then shows the
        // trash message with edit and delete disabled.
        if (self->services_.nav.pop) self->services_.nav.pop();
      });
}

}  // namespace zentrova
