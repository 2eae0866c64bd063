/*
 * Shows the main quotation list. QuoteListModel keeps its own copy of the quotations, and each row
 * points into that copy with its total precomputed. QuoteTileDelegate paints a row as a
 * status-tinted avatar, the customer and number with the date, a status badge, a converted mark
 * and a right-aligned amount. QuotesListScreen feeds the model from the quotes stream and the
 * privacy mask, opens the preview or a new quotation through the navigator, and pushes the trash
 * screen. refresh picks loading, error, empty or list and updates the unreadable-records notice.
 */
#include "features/quotes/presentation/quotes_list_screen.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/window_width.h"
#include "core/lists/floating_add_button.h"
#include "core/lists/tile_list_view.h"
#include "core/lists/unreadable_notice.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "features/quotes/application/quote_providers.h"
#include "features/quotes/presentation/quote_trash_screen.h"
#include "features/quotes/presentation/widgets/quote_state_pages.h"

namespace zentrova {

// The three statuses each map to a fixed ARGB value, and anything outside them falls back to the
// pending value. The tile uses it for the avatar, the badge and the badge text.
QRgb quoteStatusColor(QuoteStatus status) {
  switch (status) {
    case QuoteStatus::pending:
      return 0xFFF57C00;
    case QuoteStatus::accepted:
      return 0xFF388E3C;
    case QuoteStatus::rejected:
      return 0xFFD32F2F;
  }
  return 0xFFF57C00;
}

// Each QuoteRow points into quotes, so that list must outlive the rows and stay unmodified. The
// total is computed once per row here rather than at each paint.
std::vector<QuoteRow> quoteRows(const QuotationList& quotes) {
  std::vector<QuoteRow> rows;
  rows.reserve(static_cast<std::size_t>(quotes.size()));
  for (const Quotation& q : quotes) rows.push_back({&q, q.total()});
  return rows;
}

// The order matters. quotes_ is assigned before the rows are built, so their pointers target the
// member rather than the argument. The reset brackets make views drop their old indexes.
void QuoteListModel::setQuotes(QuotationList quotes) {
  beginResetModel();
  quotes_ = std::move(quotes);
  rows_ = quoteRows(quotes_);
  endResetModel();
}

// Does nothing when the mask is unchanged. Otherwise every row's amount changes, so all rows are
// reported; an empty model emits nothing, since index(-1) would be invalid.
void QuoteListModel::setMasked(bool masked) {
  if (masked_ == masked) return;
  masked_ = masked;
  if (!rows_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

// A negative row, a row past the end, or any row of an empty model gives nullptr, which callers
// treat as nothing to do.
const QuoteRow* QuoteListModel::rowAt(int row) const {
  return row >= 0 && row < rowCount() ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

// A flat list: only the invalid root index has rows.
int QuoteListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// Display and accessibility roles both give the customer name. kAmountRole gives the precomputed
// total through maskedCurrency with the current mask. Any other role gives an empty value.
QVariant QuoteListModel::data(const QModelIndex& index, int role) const {
  const QuoteRow* r = rowAt(index.row());
  if (!r) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return r->quote->customerName;
  if (role == kAmountRole) return maskedCurrency(masked_, r->total);
  return {};
}

namespace {

constexpr int kRowHeight = 84;

}  // namespace

QuoteTileDelegate::QuoteTileDelegate(const QuoteListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize QuoteTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kRowHeight};
}

// The bold amount's width fixes where the text column ends. For a row at x 0..399 with an 80 px
// amount, the avatar spans 16..56, text starts at 72, and right = 399−16−80−16 = 287.
void QuoteTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const Quotation* q = model_->quoteAt(index.row());
  if (!q) return;
  const kit::KitColors c = kit::colorsAroundView(option.widget);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect r = option.rect;
  // A hovered or focused row gets a faint overlay, slightly stronger in dark mode.
  if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
    p->fillRect(r, kit::withAlpha(c.scheme->onSurface, c.dark ? 0.08 : 0.05));
  const QColor status = QColor::fromRgba(quoteStatusColor(q->status));
  // In dark mode the glyph and badge text use a lighter status colour, while the fills keep the
  // base colour with alpha.
  const QColor shown = c.dark ? status.lighter(140) : status;
  const QRectF avatar(r.left() + 16, r.center().y() - 20, 40, 40);
  p->setPen(Qt::NoPen);
  p->setBrush(kit::withAlpha(status.rgba(), 0.12));
  p->drawEllipse(avatar);
  paintGlyph(*p, Glyph::Receipt, avatar.adjusted(10, 10, -10, -10), shown);

  const QString amount = index.data(QuoteListModel::kAmountRole).toString();
  const QFont bold = kit::fontPx(option.widget->font(), 15, QFont::Bold);
  const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount);
  const int left = static_cast<int>(avatar.right()) + 16;
  const int right = r.right() - 16 - amountWidth - 16;
  const QFont title = kit::fontPx(option.widget->font(), 15, QFont::Medium);
  const QFont small = kit::fontPx(option.widget->font(), 13);
  const QFont badge = kit::fontPx(option.widget->font(), 11, QFont::DemiBold);
  p->setFont(title);
  p->setPen(c.strongText);
  p->drawText(QRect(left, r.top() + 10, right - left, 22), Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(title).elidedText(q->customerName, Qt::ElideRight, right - left));
  p->setFont(small);
  p->setPen(c.neutralText);
  const QString line = q->quoteNumber + QStringLiteral(" • ") + Formatters::dateTime(q->date);
  p->drawText(QRect(left, r.top() + 32, right - left, 18), Qt::AlignLeft | Qt::AlignVCenter,
              QFontMetrics(small).elidedText(line, Qt::ElideRight, right - left));
  p->setFont(badge);
  const QString statusText = label(q->status);
  // The badge is the label's width plus 14 px, 7 px on each side.
  const int bw = QFontMetrics(badge).horizontalAdvance(statusText) + 14;
  const QRectF box(left, r.top() + 55, bw, 18);
  p->setPen(Qt::NoPen);
  p->setBrush(kit::withAlpha(status.rgba(), c.dark ? 0.25 : 0.12));
  p->drawRoundedRect(box, 6, 6);
  p->setPen(shown);
  p->drawText(box, Qt::AlignCenter, statusText);
  // A quotation with a converted sale id gets a check glyph and a label after the badge.
  if (q->convertedSaleId) {
    const QColor green = c.dark ? QColor(0x81, 0xC7, 0x84) : QColor(0x2E, 0x7D, 0x32);
    paintGlyph(*p, Glyph::CheckCircle, QRectF(box.right() + 8, box.top() + 2, 14, 14), green);
    p->setPen(green);
    p->drawText(QRectF(box.right() + 26, box.top(), 140, 18), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Satışa çevrildi"));
  }
  p->setFont(bold);
  p->setPen(c.strongText);
  // The amount is right-aligned over the full row height, ending 16 px before the edge, within the
  // same width that was subtracted for right.
  p->drawText(QRect(r.right() - 16 - amountWidth, r.top(), amountWidth, r.height()),
              Qt::AlignRight | Qt::AlignVCenter, amount);
  p->setPen(QPen(c.divider, 1));
  // The divider starts at the text column, leaving the avatar area unruled.
  p->drawLine(QPointF(left, r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
  p->restore();
}


QuotesListScreen::QuotesListScreen(QuoteScreenServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(QStringLiteral("quotesListScreen"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  menu_ = new AppMenuButton(this);
  auto* trash = new KitIconButton(Glyph::Delete, QStringLiteral("Çöp Kutusu"), false, this);
  trash->setObjectName(QStringLiteral("quoteTrash"));
  trash->setOnClick([this] { openTrash(); });
  bar_ = new AppBar(QStringLiteral("Teklifler"), menu_, {trash}, this);
  column->addWidget(bar_);
  // Takes no room while hidden (an empty row is left out with its margins).
  notice_ = new UnreadableNotice(this);
  auto* noticeRow = new QVBoxLayout;
  noticeRow->setContentsMargins(16, 12, 16, 0);
  noticeRow->addWidget(notice_);
  column->addLayout(noticeRow);

  stack_ = new QuoteStatePages(QStringLiteral("quotesMessage"), this);
  empty_ = stack_->addEmptyState(Glyph::Receipt, QStringLiteral("Henüz teklif oluşturulmadı"),
                                 QStringLiteral("Sağ alttaki + butonuyla ilk teklifini oluştur"));
  list_ = stack_->addList(QStringLiteral("quotesList"));
  model_ = new QuoteListModel(list_);
  list_->setModel(model_);
  list_->setItemDelegate(new QuoteTileDelegate(model_, list_));
  // Mouse clicks and Enter share this handler. It does nothing if the row is unresolved or push is
  // unset, and it reads paths() at click time, so a staff sign-in made later is respected.
  auto open = [this](const QModelIndex& index) {
    if (const QuoteRow* row = model_->rowAt(index.row()); row && services_.nav.push)
      services_.nav.push(services_.paths().preview(row->quote->id));
  };
  connect(list_, &QListView::clicked, this, open);
  list_->open = [this, open](int row) { open(model_->index(row)); };
  column->addWidget(stack_, 1);

  // The add button floats over the screen and keeps clear of the page stack.
  add_ = new FloatingAddButton(
      QStringLiteral("Teklif Oluştur"), Glyph::Add,
      [this] {
        if (services_.nav.push) services_.nav.push(services_.paths().newQuote());
      },
      this);
  add_->setObjectName(QStringLiteral("newQuote"));
  add_->attachTo(this);
  add_->keepClear(stack_);
  // A wide window hides the menu button and shows the floating add button; a narrow one does the
  // reverse.
  auto applyWidth = [this](bool wide) {
    menu_->setVisible(!wide);
    add_->setVisible(wide);
  };
  // Applied once now; WideLayoutWatch, parented to this screen, calls it again when the width
  // class changes.
  applyWidth(isWideWindow(this));
  new WideLayoutWatch(this, applyWidth);

  quotes_ = services_.providers->get<QuoteProviders>().quotesStreamProvider();
  masked_ = services_.app->privacyMode().amountsMasked();
  model_->setMasked(masked_->get());
  // The current mask is set before the first refresh, and later mask changes only re-emit the
  // model's data.
  quotesSub_ = quotes_->subscribe([this](const auto&) { refresh(); });
  maskedSub_ = masked_->subscribe([this](bool masked) { model_->setMasked(masked); });
  refresh();
}

QuotesListScreen::~QuotesListScreen() = default;

// Uses the same mapping as the trash screen: "message" is "error", any other non-"page" state is
// "loading", and on a page the current widget decides between "list" and "empty".
QString QuotesListScreen::bodyState() const {
  if (stack_->shown() != QLatin1String("page"))
    return stack_->shown() == QLatin1String("message") ? QStringLiteral("error") : QStringLiteral("loading");
  return stack_->currentWidget() == list_ ? QStringLiteral("list") : QStringLiteral("empty");
}

void QuotesListScreen::openTrash() {
  // The trash screen gets its own copy of the services; pushPage takes ownership of it.
  if (services_.nav.pushPage) services_.nav.pushPage(new QuoteTrashScreen(services_));
}

void QuotesListScreen::refresh() {
  const auto& value = quotes_->get();
  // The notice is cleared unless the value is present without an error, so stale unreadable
  // records do not linger during loading or an error.
  notice_->setRecords(value.hasValue() && !value.hasError() ? value.value().unreadable() : UnreadableRecords());
  if (!stack_->showStateOf(value)) return;
  model_->setQuotes(value.value());
  stack_->setCurrentWidget(model_->rowCount() == 0 ? empty_ : static_cast<QWidget*>(list_));
}

}  // namespace zentrova
