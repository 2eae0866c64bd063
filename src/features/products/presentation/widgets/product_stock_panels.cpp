/*
 * Builds the stock summary of the products screen. ProductStatsRow lays out five FigureCards in a
 * row and fills them from StockFigures. ProductSidePanel holds a "Stok Durumu" card with a Ring
 * chart and a legend, and a "Kritik Stok Uyarıları" card listing goods. Each setFigures call
 * deletes the previous legend and critical rows and builds new ones, showing a note instead when a
 * card has nothing to list. legendTexts and criticalTexts read those labels back, and kBands ties
 * the counts, ring slices and legend rows together by index.
 */
#include "features/products/presentation/widgets/product_stock_panels.h"

#include <QChart>
#include <QGraphicsLayout>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

#include "core/kit/chart_view.h"
#include "core/kit/figure_card.h"
#include "core/kit/icons.h"
#include "core/kit/elided_line.h"
#include "core/kit/kit_style.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"

namespace zentrova {

namespace {

const QColor kRed(0xDC, 0x26, 0x26);

struct Band {
  QString label;
  QColor color;
};
// Order matters: indices 0–3 must match the counts array built in setFigures (in stock, low, out,
// excess) and the ring's slices.
const Band kBands[] = {{QStringLiteral("Stokta"), QColor(0x16, 0xA3, 0x4A)},
                       {QStringLiteral("Azalan"), QColor(0xF5, 0x9E, 0x0B)},
                       {QStringLiteral("Stok Yok"), kRed},
                       {QStringLiteral("Stok Fazlası"), QColor(0x25, 0x63, 0xEB)}};

// A column of rows in a card, named for tests, `spacing` px apart.
QWidget* addRows(QWidget* card, QVBoxLayout* into, const QString& name, int spacing) {
  auto* rows = new QWidget(card);
  rows->setObjectName(name);
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  into->addWidget(rows);
  return rows;
}

// The note a card shows while it has no rows, in the theme's muted text (followed live).
QLabel* addNote(const QString& text, QWidget* card, QVBoxLayout* into) {
  QLabel* note = kit::plainLabel(text, card, 13);
  note->setForegroundRole(QPalette::PlaceholderText);
  into->addWidget(note);
  return note;
}

// Returns the card frame and hands back its column through `column`. When `trailing` is given, an
// empty bold red label is placed at the right end of the head and returned through it.
QFrame* card(QWidget* parent, const QString& title, QVBoxLayout** column, QLabel** trailing = nullptr) {
  auto* frame = new QFrame(parent);
  frame->setProperty("card", true);
  auto* v = new QVBoxLayout(frame);
  v->setContentsMargins(16, 14, 16, 14);
  v->setSpacing(8);
  auto* head = new QHBoxLayout;
  head->addWidget(kit::plainLabel(title, frame, 13.5, QFont::Bold), 1);
  if (trailing) {
    *trailing = kit::plainLabel(QString(), frame, 12, QFont::Bold);
    kit::setTextColor(*trailing, kRed);
    head->addWidget(*trailing);
  }
  v->addLayout(head);
  *column = v;
  return frame;
}

// Deletes only the direct child widgets, which also takes them out of the box's layout; the layout
// itself stays for the next rows.
void clearLayout(QWidget* box) {
  for (QWidget* w : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
}

}  // namespace

ProductStatsRow::ProductStatsRow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("productStatsRow"));
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(12);
  // The order here sets cards_ indices 0–4, which setFigures and card(index) rely on.
  const std::tuple<QString, Glyph, QColor, QString> cards[] = {
      {QStringLiteral("Toplam Ürün"), Glyph::ShoppingBasket, QColor(0x19, 0x76, 0xD2), QStringLiteral("statProducts")},
      {QStringLiteral("Toplam Stok"), Glyph::Inventory, QColor(0x00, 0x89, 0x7B), QStringLiteral("statStock")},
      {QStringLiteral("Stok Değeri"), Glyph::Payments, QColor(0x7B, 0x1F, 0xA2), QStringLiteral("statValue")},
      {QStringLiteral("Stok Azalan"), Glyph::ArrowDownward, QColor(0xD3, 0x2F, 0x2F), QStringLiteral("statLow")},
      {QStringLiteral("Stokta Yok"), Glyph::Cancel, QColor(0x51, 0x2D, 0xA8), QStringLiteral("statOut")},
  };
  for (int i = 0; i < 5; ++i) {
    const auto& [title, glyph, color, name] = cards[i];
    cards_[i] = new FigureCard(title, glyph, color, name, this);
    h->addWidget(cards_[i], 1);
  }
}

void ProductStatsRow::setFigures(const StockFigures& f, bool masked) {
  cards_[0]->set(Formatters::count(f.productCount), QStringLiteral("Tüm ürünleriniz"));
  cards_[1]->set(formatQuantity(f.totalStock), QStringLiteral("Tüm depolarda"));
  // The stock value goes through maskedCurrency with the `masked` flag instead of plain currency
  // formatting.
  cards_[2]->set(maskedCurrency(masked, f.stockValue), QStringLiteral("Alış fiyatı üzerinden"));
  cards_[3]->set(Formatters::count(f.lowCount), QStringLiteral("Kritik seviye altı"));
  cards_[4]->set(Formatters::count(f.outCount), QStringLiteral("Tükendi"));
}

// The ring chart: a pie with a hole, the number of goods inside it.
class ProductSidePanel::Ring : public QWidget {
 public:
  explicit Ring(QWidget* parent) : QWidget(parent) {
    setFixedSize(120, 120);
    series_ = new QPieSeries;
    // A 16 px ring around a hole of radius 36.
    view_ = makeRingChartView(series_, 104.0 / 120.0, 72.0 / 120.0, this);
    view_->setGeometry(rect());
    auto* centre = new QWidget(this);
    centre->setGeometry(rect());
    // The overlay lets mouse events through to the chart underneath, while its labels sit in the
    // hole.
    centre->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* v = new QVBoxLayout(centre);
    v->setSpacing(0);
    v->addStretch(1);
    auto* total = kit::plainLabel(QStringLiteral("Toplam"), centre, 11);
    total->setForegroundRole(QPalette::PlaceholderText);  // the theme's muted text, followed live
    total->setAlignment(Qt::AlignCenter);
    v->addWidget(total);
    count_ = kit::plainLabel(QString(), centre, 16, QFont::Bold);
    count_->setObjectName(QStringLiteral("ringCount"));
    count_->setAlignment(Qt::AlignCenter);
    v->addWidget(count_);
    v->addStretch(1);
  }

  // Bands with zero or negative counts get no slice, so counts {12, 3, 0, 5} draw three slices.
  // Each slice gets a 2 px border in the surface colour, which separates neighbouring slices;
  // `goods` is shown in the centre.
  void setCounts(const int counts[4], int goods) {
    series_->clear();
    const QColor gap = kit::colorsOf(this).surface;
    for (int i = 0; i < 4; ++i) {
      if (counts[i] <= 0) continue;
      QPieSlice* s = series_->append(kBands[i].label, counts[i]);
      s->setColor(kBands[i].color);
      s->setBorderColor(gap);
      s->setBorderWidth(2);
    }
    count_->setText(Formatters::count(goods));
  }

 private:
  QPieSeries* series_;
  QChartView* view_;
  QLabel* count_;
};

ProductSidePanel::ProductSidePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("productSidePanel"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(12);

  QVBoxLayout* sc = nullptr;
  statusCard_ = card(this, QStringLiteral("Stok Durumu"), &sc);
  ring_ = new Ring(statusCard_);
  sc->addWidget(ring_, 0, Qt::AlignHCenter);
  legend_ = addRows(statusCard_, sc, QStringLiteral("stockLegend"), 6);
  noGoods_ = addNote(QStringLiteral("Henüz ürün yok"), statusCard_, sc);
  v->addWidget(statusCard_);

  QVBoxLayout* cc = nullptr;
  criticalCard_ = card(this, QStringLiteral("Kritik Stok Uyarıları"), &cc, &criticalCount_);
  criticalList_ = addRows(criticalCard_, cc, QStringLiteral("criticalList"), 8);
  noCritical_ = addNote(QStringLiteral("Kritik seviyede ürün yok"), criticalCard_, cc);
  v->addWidget(criticalCard_);
  v->addStretch(1);
}

// With no goods, the ring and legend are hidden and the "Henüz ürün yok" note is shown. The old
// legend rows are cleared either way.
void ProductSidePanel::setFigures(const StockFigures& f) {
  const bool goods = f.goodsCount > 0;
  ring_->setVisible(goods);
  legend_->setVisible(goods);
  noGoods_->setVisible(!goods);
  const int counts[4] = {f.inStockCount, f.lowCount, f.outCount, f.excessCount};
  clearLayout(legend_);
  if (goods) {
    ring_->setCounts(counts, f.goodsCount);
    // Every band gets a row, zero counts included, with an 8 px round dot in its colour and the
    // share text from stockBandShareText.
    for (int i = 0; i < 4; ++i) {
      auto* row = new QWidget(legend_);
      auto* h = new QHBoxLayout(row);
      h->setContentsMargins(0, 0, 0, 0);
      auto* dot = new QLabel(row);
      dot->setFixedSize(8, 8);
      dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px").arg(kBands[i].color.name()));
      h->addWidget(dot);
      h->addWidget(kit::plainLabel(kBands[i].label, row, 13), 1);
      h->addWidget(kit::plainLabel(stockBandShareText(counts[i], f.goodsCount), row, 13, QFont::DemiBold));
      legend_->layout()->addWidget(row);
    }
  }

  clearLayout(criticalList_);
  const int critical = static_cast<int>(f.critical.size());
  // The head shows "Tümü (n)" for the full count, while at most four rows are built. With 7
  // critical goods, the head reads "Tümü (7)" and only the first four of f.critical are listed.
  criticalCount_->setText(critical > 0 ? QStringLiteral("Tümü (") + Formatters::count(critical) + u')' : QString());
  criticalList_->setVisible(critical > 0);
  noCritical_->setVisible(critical == 0);
  for (int i = 0; i < std::min(critical, 4); ++i) {
    const Product& p = *f.critical[static_cast<std::size_t>(i)];
    auto* row = new QWidget(criticalList_);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(row);
    icon->setPixmap(glyphIcon(Glyph::InfoOutline, kRed).pixmap(16, 16));
    h->addWidget(icon);
    // Cut with an ellipsis (whole in its tooltip) before the stock figure is.
    auto* name = new ElidedLine(p.name, row);
    name->setFont(kit::fontPx(font(), 13));
    name->setMinimumWidth(40);
    h->addWidget(name, 1);
    auto* stock = kit::plainLabel(QStringLiteral("Stok: ") + formatQuantity(p.stock), row, 12, QFont::Bold);
    kit::setTextColor(stock, kRed);
    h->addWidget(stock);
    criticalList_->layout()->addWidget(row);
  }
}

QStringList ProductSidePanel::legendTexts() const {
  QStringList out;
  // Searches all descendant labels. The colour dots have empty text and are skipped, so each row
  // gives its band name and then its share.
  for (QLabel* l : legend_->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  return out;
}

QStringList ProductSidePanel::criticalTexts() const {
  QStringList out;
  // The "Tümü (n)" head comes first, followed by each row's labels that have text; the icon labels
  // hold only a pixmap and are skipped.
  if (!criticalCount_->text().isEmpty()) out << criticalCount_->text();
  for (QLabel* l : criticalList_->findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  return out;
}

}  // namespace zentrova
