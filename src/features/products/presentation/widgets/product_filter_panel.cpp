#include "features/products/presentation/widgets/product_filter_panel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/widgets/amount_echo.h"
#include "core/utils/number_input.h"
#include "core/utils/quantity_format.h"
#include "core/widgets/filter_panel_widgets.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/kit_buttons.h"
#include "core/widgets/overlay_route.h"

namespace zentrova {

namespace {

const QColor kAccent(0x0F, 0x76, 0x6E);

using Changes = ProductFilterState::Changes;

// The panel's working copy and the chips that follow it.
class ProductFilterPanelContent : public FilterPanelChrome {
 public:
  ProductFilterPanelContent(ProductFilterState draft, QStringList categories, QStringList suppliers,
                            std::shared_ptr<std::optional<ProductFilterState>> result)
      : FilterPanelChrome(QStringLiteral("Filtrele"), nullptr, draft.activeCount(), {}, {}),
        draft_(std::move(draft)),
        categories_(std::move(categories)),
        suppliers_(std::move(suppliers)) {
    setObjectName(QStringLiteral("productFilterPanel"));
    QVBoxLayout* body = bodyLayout();
    body->addWidget(new FilterSectionLabel(QStringLiteral("Hızlı Filtreler"), this));
    quick_ = addFlow(body);
    body->addWidget(new FilterSectionLabel(QStringLiteral("Temel Filtreler"), this));
    type_ = addSection(body, QStringLiteral("Ürün Türü"));
    if (!categories_.isEmpty()) category_ = addSection(body, QStringLiteral("Kategori"));
    stock_ = addSection(body, QStringLiteral("Stok Durumu"));
    sales_ = addSection(body, QStringLiteral("Satış Durumu"));
    expiry_ = addSection(body, QStringLiteral("Son Kullanma Tarihi"));
    if (!suppliers_.isEmpty()) supplier_ = addSection(body, QStringLiteral("Tedarikçi"));
    body->addWidget(new FilterFieldLabel(QStringLiteral("Fiyat Aralığı"), this));
    auto* bounds = new QWidget(this);
    auto* bh = new QHBoxLayout(bounds);
    bh->setContentsMargins(0, 0, 0, 0);
    min_ = new QLineEdit(draft_.minPrice ? formatBoundForEditing(*draft_.minPrice) : QString(), bounds);
    max_ = new QLineEdit(draft_.maxPrice ? formatBoundForEditing(*draft_.maxPrice) : QString(), bounds);
    min_->setObjectName(QStringLiteral("minPrice"));
    max_->setObjectName(QStringLiteral("maxPrice"));
    min_->setPlaceholderText(QStringLiteral("Min ₺"));
    max_->setPlaceholderText(QStringLiteral("Max ₺"));
    for (QLineEdit* e : {min_, max_}) {
      e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      QObject::connect(e, &QLineEdit::textEdited, this, [this] { applyPriceInputs(); });
      bh->addWidget(e);
    }
    body->addWidget(bounds);
    addAmountEcho(min_);
    addAmountEcho(max_);
    margin_ = addSection(body, QStringLiteral("Kâr Marjı"));
    barcode_ = addSection(body, QStringLiteral("Barkod Durumu"));
    sort_ = addSection(body, QStringLiteral("Sıralama"));
    body->addStretch(1);

    clearButton()->setOnClick([this] {
      draft_ = ProductFilterState::defaults();
      min_->clear();
      max_->clear();
      refresh();
    });
    applyButton()->setOnClick([this, result] {
      *result = draft_;
      closeSheet(this, true);
    });
    refresh();
  }

 private:
  QWidget* addFlow(QVBoxLayout* body) {
    auto* box = new QWidget(this);
    new FlowLayout(box);
    body->addWidget(box);
    return box;
  }
  QWidget* addSection(QVBoxLayout* body, const QString& label) {
    body->addWidget(new FilterFieldLabel(label, this));
    return addFlow(body);
  }

  void change(const Changes& c) {
    draft_ = draft_.copyWith(c);
    refresh();
  }

  void applyPriceInputs() {
    const auto lo = parseDecimalInput(min_->text());
    const auto hi = parseDecimalInput(max_->text());
    Changes c;
    c.minPrice = lo;
    c.maxPrice = hi;
    c.clearPrice = !lo && !hi;
    change(c);
  }

  static void clearBox(QWidget* box) {
    if (!box) return;
    for (QWidget* w : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->deleteLater();
  }

  // A chip of a one-value field: the selected value goes back to `all`, another replaces it.
  template <typename E>
  void enumChip(QWidget* box, const QString& text, E value, E current, E all, std::optional<E> Changes::*field) {
    const bool selected = current == value;
    box->layout()->addWidget(new FilterMultiSelectChip(text, kAccent, selected, [this, value, selected, all, field] {
      Changes c;
      c.*field = selected ? all : value;
      change(c);
    }, box));
  }

  void nameChips(QWidget* box, const QStringList& names, const std::optional<QString>& current,
                 std::optional<QString> Changes::*field, bool Changes::*clear) {
    if (!box) return;
    for (const QString& name : names) {
      const bool selected = current == name;
      box->layout()->addWidget(new FilterMultiSelectChip(name, kAccent, selected, [this, name, selected, field, clear] {
        Changes c;
        if (selected) c.*clear = true;
        else c.*field = name;
        change(c);
      }, box));
    }
  }

  void refresh() {
    setActiveCount(draft_.activeCount());
    for (QWidget* box : {quick_, type_, category_, stock_, sales_, expiry_, supplier_, margin_, barcode_, sort_})
      clearBox(box);

    const std::pair<StockStatusFilter, Glyph> quick[] = {{StockStatusFilter::inStock, Glyph::CheckCircle},
                                                         {StockStatusFilter::lowStock, Glyph::ArrowDownward},
                                                         {StockStatusFilter::outOfStock, Glyph::Cancel},
                                                         {StockStatusFilter::critical, Glyph::InfoOutline}};
    for (const auto& [value, glyph] : quick) {
      const bool selected = draft_.stockStatus == value;
      const QString text = value == StockStatusFilter::critical ? QStringLiteral("Kritik Stok") : productFilterLabel(value);
      quick_->layout()->addWidget(new FilterQuickChip(glyph, text, selected, [this, value = value, selected] {
        Changes c;
        c.stockStatus = selected ? StockStatusFilter::all : value;
        change(c);
      }, quick_));
    }
    for (ProductTypeFilter t : {ProductTypeFilter::products, ProductTypeFilter::services})
      enumChip(type_, productTypePanelLabel(t), t, draft_.type, ProductTypeFilter::all, &Changes::type);
    nameChips(category_, categories_, draft_.category, &Changes::category, &Changes::clearCategory);
    for (StockStatusFilter s : {StockStatusFilter::inStock, StockStatusFilter::critical, StockStatusFilter::outOfStock,
                                StockStatusFilter::excess})
      enumChip(stock_, productFilterLabel(s), s, draft_.stockStatus, StockStatusFilter::all, &Changes::stockStatus);
    for (SalesStatusFilter s : kSalesStatusFilters)
      if (s != SalesStatusFilter::all)
        enumChip(sales_, productFilterLabel(s), s, draft_.salesStatus, SalesStatusFilter::all, &Changes::salesStatus);
    for (ExpiryFilter e : kExpiryFilters)
      if (e != ExpiryFilter::all)
        enumChip(expiry_, productFilterLabel(e), e, draft_.expiryFilter, ExpiryFilter::all, &Changes::expiryFilter);
    nameChips(supplier_, suppliers_, draft_.supplier, &Changes::supplier, &Changes::clearSupplier);
    for (ProfitMarginFilter m : {ProfitMarginFilter::low, ProfitMarginFilter::high})
      enumChip(margin_, productFilterLabel(m), m, draft_.marginFilter, ProfitMarginFilter::all, &Changes::marginFilter);
    for (BarcodeStatusFilter b : {BarcodeStatusFilter::hasBarcode, BarcodeStatusFilter::noBarcode})
      enumChip(barcode_, productFilterLabel(b), b, draft_.barcodeStatus, BarcodeStatusFilter::all,
               &Changes::barcodeStatus);
    for (ProductSortOption o : kProductSortOptions) {
      // The sort is always one option: a tap on the chosen one changes nothing.
      sort_->layout()->addWidget(new FilterMultiSelectChip(productFilterLabel(o), kAccent, draft_.sortOption == o, [this, o] {
        Changes c;
        c.sortOption = o;
        change(c);
      }, sort_));
    }
  }

  ProductFilterState draft_;
  QStringList categories_;
  QStringList suppliers_;
  QWidget* quick_ = nullptr;
  QWidget* type_ = nullptr;
  QWidget* category_ = nullptr;
  QWidget* stock_ = nullptr;
  QWidget* sales_ = nullptr;
  QWidget* expiry_ = nullptr;
  QWidget* supplier_ = nullptr;
  QWidget* margin_ = nullptr;
  QWidget* barcode_ = nullptr;
  QWidget* sort_ = nullptr;
  QLineEdit* min_ = nullptr;
  QLineEdit* max_ = nullptr;
};

}  // namespace

RightFilterPanel* showProductFilterPanel(QWidget* context, const QStringList& categories,
                                         const ProductFilterState& current, const QStringList& suppliers,
                                         std::function<void(std::optional<ProductFilterState>)> onResult) {
  auto result = std::make_shared<std::optional<ProductFilterState>>();
  return openRightFilterPanel(
      context,
      [current, categories, suppliers, result] {
        return new ProductFilterPanelContent(current, categories, suppliers, result);
      },
      [result, onResult = std::move(onResult)](const QVariant& v) {
        if (onResult) onResult(v.isValid() ? *result : std::nullopt);
      });
}

}  // namespace zentrova
