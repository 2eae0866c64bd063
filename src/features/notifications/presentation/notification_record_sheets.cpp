/*
 * Builds the detail sheets opened from a notification tile: a sale receipt, a product card, and a
 * period report that lists its sales. Each sheet is a root QWidget whose column layout is filled
 * by shared helpers (a header row with a close button, and label/value rows) and then handed to
 * openSheet. The three ...FromNotification entry points read the record through
 * NotificationRecordReaders and watch the context widget with a QPointer while the read runs. For
 * a sale or product that is gone they show a not-found dialog; otherwise they close the panel that
 * holds the context and open the sheet over the window. A report keeps its sales in
 * ReportSalesModel, painted by ReportSaleDelegate, and clicking or activating a row opens that
 * sale's receipt on top of the report.
 */
#include "features/notifications/presentation/notification_record_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/kit/circle_badge.h"
#include "core/kit/flow_layout.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/lists/tile_list_view.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_dialog.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "features/notifications/application/notification_record_figures.h"
#include "features/notifications/presentation/widgets/notification_text.h"

namespace zentrova {

namespace {

constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kIndigo = 0xFF3F51B5;
constexpr QRgb kPurple = 0xFF9C27B0;
constexpr QRgb kDarkOrange = 0xFFEF6C00;
// Caps the receipt's line list height; past this many pixels the list scrolls instead of growing
// the sheet.
constexpr int kLinesMaxHeight = 240;

// Every label in these sheets takes its pixel size, weight and grey flag through notificationText,
// so the sheets match the panel's text.
QLabel* text(const QString& value, QWidget* parent, qreal px = 14, int weight = QFont::Normal, bool grey = false) {
  return notificationText(value, parent, px, weight, grey);
}

// Copies the label's palette first, so only WindowText changes and the other roles keep their
// values.
void colour(QLabel* label, QRgb rgb) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, QColor::fromRgba(rgb));
  label->setPalette(p);
}

// The header row: an optional badge, the title (and a grey line under it), then "Kapat".
QHBoxLayout* headerRow(QWidget* root, CircleBadge* badge, QLabel* title, QLabel* below) {
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  // The badge is optional; the report sheet passes none and its title starts at the edge.
  if (badge) row->addWidget(badge, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title->setObjectName(QStringLiteral("sheetTitle"));
  texts->addWidget(title);
  // The product sheet passes no subtitle, leaving the title alone in the text column.
  if (below) {
    below->setObjectName(QStringLiteral("sheetSubtitle"));
    texts->addWidget(below);
  }
  // Stretch 1 gives the text column all leftover width, which pushes the close button to the end
  // of the row.
  row->addLayout(texts, 1);
  auto* close = new KitIconButton(Glyph::Close, QStringLiteral("Kapat"), false, root);
  close->setObjectName(QStringLiteral("closeButton"));
  // Pops the nearest overlay route from root, that is the sheet this header belongs to.
  close->setOnClick([root] { OverlayRoute::popNearest(root); });
  row->addWidget(close, 0, Qt::AlignTop);
  return row;
}

QVBoxLayout* sheetColumn(QWidget* root, int spacing = 10) {
  // The layout is installed on root with zero margins; the sheet's outer padding comes from
  // SheetOptions instead.
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// A label in grey at the start and its value at the end.
QHBoxLayout* valueRow(QWidget* root, const QString& label, const QString& value, int weight = QFont::Normal) {
  auto* row = new QHBoxLayout;
  row->setSpacing(16);
  QLabel* l = text(label, root, 14, QFont::Normal, true);
  l->setObjectName(QStringLiteral("rowLabel"));
  row->addWidget(l, 0, Qt::AlignTop);
  QLabel* v = text(value, root, 14, weight);
  v->setObjectName(QStringLiteral("rowValue"));
  v->setAlignment(Qt::AlignRight | Qt::AlignTop);
  // The value wraps and takes stretch 1, so a long value grows downward while the grey label keeps
  // its width.
  v->setWordWrap(true);
  row->addWidget(v, 1);
  return row;
}

// Padding shared by the receipt and product sheets; the report sheet builds its own options
// because it also sets heights.
SheetOptions recordSheetOptions() {
  SheetOptions o;
  o.padding = QMargins(20, 4, 20, 16);
  return o;
}

QString saleTitle(const Sale& sale) {
  // Falls back to a generic title when the sale has no number or an empty one.
  return sale.saleNumber && !sale.saleNumber->isEmpty() ? *sale.saleNumber : QStringLiteral("Satış");
}

// A line of the receipt: the name with its quantity (elided) at the start, the total at the end.
class SaleLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Row height is font height plus 14; showSaleReceiptSheet repeats that sum to size its list,
    // so the two must change together.
    return {option.rect.width(), option.fontMetrics.height() + 14};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    const QRect r = option.rect;
    // The amount is the formatted currency text stored under UserRole by showSaleReceiptSheet.
    const QString amount = index.data(Qt::UserRole).toString();
    QFont bold = kit::fontPx(option.font, 14, QFont::DemiBold);
    const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount);
    p->setFont(bold);
    p->setPen(option.palette.color(QPalette::WindowText));
    p->drawText(r, Qt::AlignRight | Qt::AlignVCenter, amount);
    const QFont plain = kit::fontPx(option.font, 14);
    p->setFont(plain);
    // The name gets whatever the amount leaves plus a 16px gap: in a 300px row with an 80px
    // amount, the name is elided to 204px.
    const QRect left = r.adjusted(0, 0, -(amountWidth + 16), 0);
    p->drawText(left, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(plain).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, left.width()));
    p->restore();
  }
};

// A sale of the report: the icon, its number and date, its net amount in blue.
class ReportSaleDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Fixed 60px rows hold the title line, the date line and the 36px circle.
    return {option.rect.width(), 60};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
      p->fillRect(r, kit::withAlpha(option.palette.color(QPalette::WindowText), 0.05));
    const QColor blue = QColor::fromRgba(kBlue);
    // A 36px circle 4px in from the left, vertically centred; the 18px cart glyph is centred
    // inside it.
    const QRectF circle(r.left() + 4, r.center().y() - 18, 36, 36);
    p->setPen(Qt::NoPen);
    p->setBrush(kit::withAlpha(blue, 0.12));
    p->drawEllipse(circle);
    paintGlyph(*p, Glyph::ShoppingCart, QRectF(circle.center().x() - 9, circle.center().y() - 9, 18, 18), blue);
    const QFont bold = kit::fontPx(option.font, 15, QFont::Bold);
    const QString amount = index.data(ReportSalesModel::AmountRole).toString();
    const int amountWidth = QFontMetrics(bold).horizontalAdvance(amount);
    p->setFont(bold);
    p->setPen(blue);
    p->drawText(r.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, amount);
    const int left = static_cast<int>(circle.right()) + 12;
    // The text column starts 12px past the circle and ends 12px before the amount, which sits 8px
    // in from the right. With r from 0 to 399 the circle ends at 40, so left is 52; a 90px amount
    // leaves 399 - 8 - 90 - 12 - 52 = 237px.
    const int width = r.right() - 8 - amountWidth - 12 - left;
    const QFont titleFont = kit::fontPx(option.font, 14, QFont::DemiBold);
    const QFont dateFont = kit::fontPx(option.font, 12);
    p->setPen(option.palette.color(QPalette::WindowText));
    p->setFont(titleFont);
    const QRect top(left, r.top() + 10, width, QFontMetrics(titleFont).height());
    p->drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(index.data(ReportSalesModel::TitleRole).toString(), Qt::ElideRight,
                                                   width));
    p->setFont(dateFont);
    p->setPen(option.palette.color(QPalette::PlaceholderText));
    p->drawText(QRect(left, top.bottom() + 2, width, QFontMetrics(dateFont).height()), Qt::AlignLeft | Qt::AlignVCenter,
                index.data(ReportSalesModel::DateRole).toString());
    p->setPen(option.palette.color(QPalette::Mid));
    // The divider starts at 52, in line with the text column; the half-pixel offset keeps the
    // antialiased line on one pixel row.
    p->drawLine(QPointF(r.left() + 52, r.bottom() + 0.5), QPointF(r.right(), r.bottom() + 0.5));
    p->restore();
  }
};

QListView* plainList(QWidget* parent) {
  QListView* view = plainListView(parent);
  // Rows are sized to the view's width, so horizontal scrolling is turned off.
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return view;
}

void showNotFoundDialog(QWidget* from, const QString& message) {
  // Without a widget or a window to host it, no dialog is shown.
  if (!from || !from->window()) return;
  auto* body = new DialogBody(QString(), message);
  body->setObjectName(QStringLiteral("notFoundDialog"));
  // Only the message and a single default action are shown; that action pops the dialog.
  body->titleLabel()->hide();
  KitButton* ok = body->addAction(QStringLiteral("Tamam"), true);
  auto* dialog = new OverlayDialog(from->window(), body);
  ok->setOnClick([dialog] { dialog->pop(); });
  dialog->open();
}

// Reads once; a failed read ends the operation without a message.
template <typename Read>
auto readOnce(Read read) -> std::optional<decltype(read())> {
  try {
    // The result type is optional of whatever read returns. For readers that return an optional
    // this gives two levels: an empty outer value means the read failed, an empty inner value
    // means the record is gone.
    return read();
  } catch (const std::exception& e) {
    qWarning("Bildirim kaydı okunamadı: %s", e.what());
  } catch (...) {
    qWarning("Bildirim kaydı okunamadı");
  }
  return std::nullopt;
}

// Closes the panel `context` sits in and opens the record's sheet over the window.
template <typename Open>
void replacePanel(QWidget* context, Open open) {
  // The window is read before the panel is popped, so open gets a host that does not depend on
  // context once the panel is closed.
  QWidget* window = context->window();
  OverlayRoute::popNearest(context);
  open(window);
}

}  // namespace

ReportSalesModel::ReportSalesModel(QList<Sale> sales, QObject* parent)
    : QAbstractListModel(parent), sales_(std::move(sales)) {}

int ReportSalesModel::rowCount(const QModelIndex& parent) const {
  // Flat list: a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(sales_.size());
}

QVariant ReportSalesModel::data(const QModelIndex& index, int role) const {
  // Rows outside the list yield an empty QVariant instead of indexing past the end.
  if (!index.isValid() || index.row() >= sales_.size()) return {};
  const Sale& sale = sales_[index.row()];
  switch (role) {
    case TitleRole: return saleTitle(sale);
    case DateRole: return Formatters::dateTime(sale.date);
    case AmountRole: return Formatters::currency(sale.netAmount());
    // Display and accessible text join the title and net amount into one string, since the
    // delegate paints the parts separately.
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return saleTitle(sale) + QStringLiteral(", ") + Formatters::currency(sale.netAmount());
    default: return {};
  }
}

ModalSheet* showSaleReceiptSheet(QWidget* context, const Sale& sale) {
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("saleReceiptSheet"));
  QVBoxLayout* column = sheetColumn(root);
  QLabel* title = text(saleTitle(sale), root, 16, QFont::Bold);
  QLabel* status = text(label(sale.status()), root, 12, QFont::Normal, true);
  // A 40px blue badge with the cart glyph, with the sale status in grey under the title.
  column->addLayout(headerRow(root, (new CircleBadge(40, QColor::fromRgba(kBlue), 0.12, root))->withGlyph(Glyph::ShoppingCart, 20), title, status));
  column->addWidget(kit::makeDivider(root));
  column->addLayout(valueRow(root, QStringLiteral("Tarih"), Formatters::dateTime(sale.date)));
  column->addLayout(valueRow(root, QStringLiteral("Ödeme Yöntemi"), label(sale.paymentMethod)));
  // Cashier and note rows appear only when the value is present and not empty.
  if (sale.cashierName && !sale.cashierName->isEmpty())
    column->addLayout(valueRow(root, QStringLiteral("Satışı Yapan"), *sale.cashierName));
  if (sale.note && !sale.note->isEmpty()) column->addLayout(valueRow(root, QStringLiteral("Not"), *sale.note));

  column->addSpacing(4);
  column->addWidget(text(QStringLiteral("Ürünler"), root, 12, QFont::Normal, true));
  auto* lines = new QStandardItemModel(root);
  for (const TransactionItem& item : sale.items) {
    // Each line reads as the product name followed by the formatted quantity and unit in brackets.
    auto* row = new QStandardItem(item.productName + QStringLiteral(" (") + formatQuantity(item.quantity) +
                                  QLatin1Char(' ') + item.unit + QLatin1Char(')'));
    // The line total is quantity times unit price before formatting, for example 3 × 12.50 =
    // 37.50.
    row->setData(Formatters::currency(item.quantity * item.unitPrice), Qt::UserRole);
    row->setEditable(false);
    lines->appendRow(row);
  }
  QListView* list = plainList(root);
  list->setObjectName(QStringLiteral("saleLines"));
  list->setModel(lines);
  list->setItemDelegate(new SaleLineDelegate(list));
  list->setFocusPolicy(Qt::NoFocus);
  const int rowHeight = list->fontMetrics().height() + 14;
  // Height is max(1, item count) × row height, capped at kLinesMaxHeight. A sale with no items
  // still gets one row, and ten 30px rows give 300, which is capped to 240 so the list scrolls.
  list->setFixedHeight(std::min<int>(kLinesMaxHeight, std::max<int>(1, static_cast<int>(sale.items.size())) * rowHeight));
  column->addWidget(list);
  column->addWidget(kit::makeDivider(root));

  const double vat = includedVat(sale.items);
  // The 0.01 threshold hides the VAT row when rounding leaves only a trace of included tax.
  if (vat > 0.01) {
    auto* row = new QHBoxLayout;
    QLabel* l = text(QStringLiteral("KDV (fiyata dahil)"), root, 12, QFont::Normal, true);
    QLabel* v = text(Formatters::currency(vat), root, 12, QFont::Normal, true);
    v->setObjectName(QStringLiteral("vatValue"));
    row->addWidget(l);
    row->addStretch(1);
    row->addWidget(v);
    column->addLayout(row);
  }
  auto* totalRow = new QHBoxLayout;
  totalRow->addWidget(text(QStringLiteral("Toplam"), root, 16, QFont::Bold));
  totalRow->addStretch(1);
  // The total shows sale.amount, while report rows show netAmount.
  QLabel* total = text(Formatters::currency(sale.amount), root, 16, QFont::Bold);
  total->setObjectName(QStringLiteral("totalValue"));
  colour(total, kBlue);
  totalRow->addWidget(total);
  column->addLayout(totalRow);
  // The returned row appears only when some amount was returned.
  if (sale.returnedAmount() > 0) {
    auto* row = new QHBoxLayout;
    QLabel* l = text(QStringLiteral("İade Edilen"), root);
    QLabel* v = text(Formatters::currency(sale.returnedAmount()), root, 14, QFont::DemiBold);
    v->setObjectName(QStringLiteral("returnedValue"));
    colour(l, kDarkOrange);
    colour(v, kDarkOrange);
    row->addWidget(l);
    row->addStretch(1);
    row->addWidget(v);
    column->addLayout(row);
  }
  return openSheet(context, root, {}, recordSheetOptions());
}

ModalSheet* showProductDetailSheet(QWidget* context, const Product& product) {
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("productDetailSheet"));
  QVBoxLayout* column = sheetColumn(root, 8);
  // ElidingLabel keeps a long product name on one line, and the tooltip carries the full name.
  auto* name = new ElidingLabel(product.name, root);
  name->setTextFormat(Qt::PlainText);
  name->setFont(kit::fontPx(name->font(), 16, QFont::Bold));
  name->setToolTip(product.name);
  column->addLayout(headerRow(root, (new CircleBadge(40, QColor::fromRgba(kIndigo), 0.12, root))->withGlyph(Glyph::Category, 20), name, nullptr));
  column->addWidget(kit::makeDivider(root));
  // Every detail row in this sheet uses a demi-bold value.
  auto row = [&](const QString& label, const QString& value) {
    column->addLayout(valueRow(root, label, value, QFont::DemiBold));
  };
  row(QStringLiteral("Fiyat"), Formatters::currency(product.price));
  if (product.vatRate) row(QStringLiteral("KDV Oranı"), vatRateText(*product.vatRate));
  // Services have no stock, so the stock row and the low-stock warning are both skipped for them.
  if (!product.isService) row(QStringLiteral("Stok"), formatQuantity(product.stock) + QLatin1Char(' ') + product.unit);
  if (product.category && !product.category->isEmpty()) row(QStringLiteral("Kategori"), *product.category);
  if (product.supplier && !product.supplier->isEmpty()) row(QStringLiteral("Tedarikçi"), *product.supplier);
  if (product.productCode) row(QStringLiteral("Ürün Kodu"), *product.productCode);
  // The warning box appears at 5 or less: a stock of 5 shows it, 6 does not.
  if (!product.isService && product.stock <= 5) {
    auto* box = new QFrame(root);
    box->setObjectName(QStringLiteral("lowStockBox"));
    // The box's background is the dark orange at 12% alpha, written into the stylesheet as ARGB
    // hex.
    box->setStyleSheet(QStringLiteral("QFrame#lowStockBox { background: %1; border-radius: 10px; }")
                           .arg(kit::withAlpha(kDarkOrange, 0.12).name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(8);
    auto* icon = new QLabel(box);
    icon->setPixmap(glyphIcon(Glyph::Warning, QColor::fromRgba(kDarkOrange)).pixmap(20, 20));
    line->addWidget(icon);
    QLabel* warn = text(QStringLiteral("Stok kritik seviyede"), box, 14, QFont::DemiBold);
    colour(warn, kDarkOrange);
    line->addWidget(warn, 1);
    column->addSpacing(4);
    column->addWidget(box);
  }
  return openSheet(context, root, {}, recordSheetOptions());
}

ModalSheet* showReportDetailSheet(QWidget* context, const QString& periodLabel, const QDateTime& start,
                                  const QDateTime& end, QList<Sale> sales) {
  // The summary is computed before sales is moved into the model further down.
  const ReportSalesSummary summary = summarizeReportSales(sales);
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("reportDetailSheet"));
  QVBoxLayout* column = sheetColumn(root);
  QLabel* title = text(periodLabel + QStringLiteral(" Rapor"), root, 17, QFont::Bold);
  // The end is treated as exclusive and shown one second earlier, so a range that ends at the next
  // midnight displays the previous day.
  QLabel* range = text(Formatters::dateOnly(start) + QStringLiteral(" — ") + Formatters::dateOnly(end.addSecs(-1)),
                       root, 12, QFont::Normal, true);
  column->addLayout(headerRow(root, nullptr, title, range));
  column->addWidget(kit::makeDivider(root));
  auto* figures = new QHBoxLayout;
  QLabel* count = text(Formatters::count(summary.count) + QStringLiteral(" satış"), root, 14, QFont::Normal, true);
  count->setObjectName(QStringLiteral("saleCount"));
  figures->addWidget(count);
  figures->addStretch(1);
  QLabel* total = text(Formatters::currency(summary.total), root, 18, QFont::Bold);
  total->setObjectName(QStringLiteral("reportTotal"));
  colour(total, kPurple);
  figures->addWidget(total);
  column->addLayout(figures);
  // Payment method chips appear only when the summary has a per-method split; FlowLayout wraps
  // them onto new lines.
  if (!summary.byMethod.isEmpty()) {
    auto* chips = new QWidget(root);
    chips->setObjectName(QStringLiteral("methodChips"));
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& m : summary.byMethod) {
      QLabel* chip = text(label(m.method) + QStringLiteral(": ") + Formatters::currency(m.amount), chips, 12,
                          QFont::Normal, true);
      chip->setObjectName(QStringLiteral("methodChip"));
      chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 4px 10px; }")
                              .arg(kit::withAlpha(kit::colorsOf(root).neutralText, 0.08).name(QColor::HexArgb)));
      flow->addWidget(chip);
    }
    column->addWidget(chips);
  }
  // This check runs before the move, so it sees the real list.
  if (sales.isEmpty()) {
    QLabel* empty = text(QStringLiteral("Bu dönemde satış yok"), root, 14, QFont::Normal, true);
    empty->setObjectName(QStringLiteral("emptyText"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(0, 32, 0, 32);
    column->addWidget(empty);
    column->addStretch(1);
  } else {
    QListView* list = plainList(root);
    list->setObjectName(QStringLiteral("reportSales"));
    // The model takes ownership of the sales and is parented to the list, so it lives as long as
    // the list does.
    auto* model = new ReportSalesModel(std::move(sales), list);
    list->setModel(model);
    list->setItemDelegate(new ReportSaleDelegate(list));
    auto open = [list, model](const QModelIndex& i) {
      // The receipt opens over the report, which stays open beneath it.
      if (i.isValid()) showSaleReceiptSheet(list, model->sale(i.row()));
    };
    // Both mouse clicks and keyboard activation open the receipt.
    QObject::connect(list, &QListView::clicked, list, open);
    QObject::connect(list, &QListView::activated, list, open);
    column->addWidget(list, 1);
  }
  SheetOptions o;
  // The same draggable height range as the panel: 0.75 of the window, between 0.4 and 0.95.
  o.heightFraction = 0.75;
  o.minHeightFraction = 0.4;
  o.maxHeightFraction = 0.95;
  o.padding = QMargins(20, 4, 20, 12);
  return openSheet(context, root, {}, o);
}

void showSaleDetailFromNotification(QWidget* context, const NotificationRecordReaders& readers, const QString& saleId) {
  if (!context || !readers.fetchSale) return;
  // If the context widget is destroyed while the read runs, the QPointer becomes null and nothing
  // is opened.
  QPointer<QWidget> guard(context);
  const auto sale = readOnce([&] { return readers.fetchSale(saleId); });
  // A failed read has already been logged by readOnce and ends here with no message.
  if (!guard || !sale) return;
  // A sale that no longer exists shows a dialog over the window, and the panel stays open.
  if (!*sale) return showNotFoundDialog(context, QStringLiteral("Bu satış artık bulunamıyor (silinmiş olabilir)."));
  // Only when the sale is found is the panel closed and the receipt opened over the same window.
  replacePanel(context, [&](QWidget* window) { showSaleReceiptSheet(window, **sale); });
}

void showProductDetailFromNotification(QWidget* context, const NotificationRecordReaders& readers,
                                       const QString& productId) {
  if (!context || !readers.fetchProduct) return;
  QPointer<QWidget> guard(context);
  const auto product = readOnce([&] { return readers.fetchProduct(productId); });
  if (!guard || !product) return;
  if (!*product) return showNotFoundDialog(context, QStringLiteral("Bu ürün artık bulunamıyor (silinmiş olabilir)."));
  replacePanel(context, [&](QWidget* window) { showProductDetailSheet(window, **product); });
}

void showReportDetailFromNotification(QWidget* context, const NotificationRecordReaders& readers,
                                      const QString& periodLabel, const QDateTime& start, const QDateTime& end) {
  // A missing reader or a null context makes this a no-op.
  if (!context || !readers.fetchSalesInRange) return;
  QPointer<QWidget> guard(context);
  auto sales = readOnce([&] { return readers.fetchSalesInRange(start, end); });
  if (!guard || !sales) return;
  // There is no not-found case for a report; an empty range opens the sheet with its empty-state
  // text.
  replacePanel(context, [&](QWidget* window) { showReportDetailSheet(window, periodLabel, start, end, std::move(*sales)); });
}

}  // namespace zentrova
