/*
 * Builds the product filter panel's content on StateFilterPanel, working on a draft
 * ProductFilterState. Each section is a chip flow. refresh() clears every flow and rebuilds its
 * chips from draft_, so the chips always mirror the draft. A chip tap fills a Changes with the
 * field it controls and passes it to change(). showProductFilterPanel opens the content through
 * openStateFilterPanel, which forwards the current state, categories and suppliers to the
 * constructor.
 */
#include "features/products/presentation/widgets/product_filter_panel.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/kit/kit_buttons.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/overlay_route.h"

namespace zentrova {

namespace {

// The panel's working copy and the chips that follow it.
class ProductFilterPanelContent : public StateFilterPanel<ProductFilterState> {
 public:
  // `result` is handed to the base panel, which is given the draft and this shared slot for the
  // panel's outcome.
  ProductFilterPanelContent(ProductFilterState draft, QStringList categories, QStringList suppliers,
                            std::shared_ptr<std::optional<ProductFilterState>> result)
      : StateFilterPanel(std::move(draft), std::move(result), QStringLiteral("productFilterPanel")),
        categories_(std::move(categories)),
        suppliers_(std::move(suppliers)) {
    QVBoxLayout* body = bodyLayout();
    type_ = addFilterChipFlow(this, body, QStringLiteral("Ürün Türü"));
    // An empty category or supplier list leaves that section's pointer null, so the section is
    // never built.
    if (!categories_.isEmpty()) category_ = addFilterChipFlow(this, body, QStringLiteral("Kategori"));
    stock_ = addFilterChipFlow(this, body, QStringLiteral("Stok Durumu"));
    sales_ = addFilterChipFlow(this, body, QStringLiteral("Satış Durumu"));
    expiry_ = addFilterChipFlow(this, body, QStringLiteral("Son Kullanma Tarihi"));
    if (!suppliers_.isEmpty()) supplier_ = addFilterChipFlow(this, body, QStringLiteral("Tedarikçi"));
    // The price range is two text fields bound to the draft's minPrice and maxPrice, and is not a
    // chip flow.
    addBoundFields(QStringLiteral("Fiyat Aralığı"), QStringLiteral("Price"), draft_.minPrice, draft_.maxPrice,
                   &Changes::minPrice, &Changes::maxPrice, &Changes::clearPrice);
    margin_ = addFilterChipFlow(this, body, QStringLiteral("Kâr Marjı"));
    barcode_ = addFilterChipFlow(this, body, QStringLiteral("Barkod Durumu"));
    sort_ = addFilterChipFlow(this, body, QStringLiteral("Sıralama"));
    body->addStretch(1);

    // Clearing resets the draft to its defaults and also empties the price fields' texts through
    // clearBoundFields, then rebuilds the chips.
    setOnClear([this] {
      draft_ = ProductFilterState::defaults();
      clearBoundFields();
      refresh();
    });
    refresh();
  }

 private:
  void refresh() override {
    setActiveCount(draft_.activeCount());
    // quick_ comes from the base panel. Every flow is emptied here before its chips are built
    // again from draft_.
    for (QWidget* box : {quick_, type_, category_, stock_, sales_, expiry_, supplier_, margin_, barcode_, sort_})
      clearFilterChips(box);

    // The quick chips also drive stockStatus. Tapping the selected one goes back to all, and
    // critical is labelled "Kritik Stok" instead of its productFilterLabel text.
    const std::pair<StockStatusFilter, Glyph> quick[] = {{StockStatusFilter::inStock, Glyph::CheckCircle},
                                                         {StockStatusFilter::lowStock, Glyph::ArrowDownward},
                                                         {StockStatusFilter::outOfStock, Glyph::Cancel},
                                                         {StockStatusFilter::critical, Glyph::InfoOutline}};
    for (const auto& [value, glyph] : quick) {
      const bool selected = draft_.stockStatus == value;
      const QString text = value == StockStatusFilter::critical ? QStringLiteral("Kritik Stok") : productFilterLabel(value);
      // `value = value` is needed because C++17 lambdas cannot capture structured bindings
      // directly.
      quick_->layout()->addWidget(new FilterQuickChip(glyph, text, selected, [this, value = value, selected] {
        Changes c;
        c.stockStatus = selected ? StockStatusFilter::all : value;
        change(c);
      }, quick_));
    }
    for (ProductTypeFilter t : {ProductTypeFilter::products, ProductTypeFilter::services})
      enumChip(type_, productTypePanelLabel(t), t, draft_.type, ProductTypeFilter::all, &Changes::type);
    nameChips(category_, categories_, draft_.category, &Changes::category, &Changes::clearCategory);
    // This section lists excess where the quick chips list lowStock. Both write stockStatus, so a
    // matching chip is selected in both places at once.
    for (StockStatusFilter s : {StockStatusFilter::inStock, StockStatusFilter::critical, StockStatusFilter::outOfStock,
                                StockStatusFilter::excess})
      enumChip(stock_, productFilterLabel(s), s, draft_.stockStatus, StockStatusFilter::all, &Changes::stockStatus);
    // Every sales and expiry option except `all` gets a chip.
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
    // Each sort chip sets sortOption to its own option, with no way back to an unset sort.
    for (ProductSortOption o : kProductSortOptions) {
      // The sort is always one option: a tap on the chosen one changes nothing.
      sort_->layout()->addWidget(new FilterMultiSelectChip(productFilterLabel(o), kAccent, draft_.sortOption == o, [this, o] {
        Changes c;
        c.sortOption = o;
        change(c);
      }, sort_));
    }
  }

  QStringList categories_;
  QStringList suppliers_;
  QWidget* type_ = nullptr;
  QWidget* category_ = nullptr;
  QWidget* stock_ = nullptr;
  QWidget* sales_ = nullptr;
  QWidget* expiry_ = nullptr;
  QWidget* supplier_ = nullptr;
  QWidget* margin_ = nullptr;
  QWidget* barcode_ = nullptr;
  QWidget* sort_ = nullptr;
};

}  // namespace

RightFilterPanel* showProductFilterPanel(QWidget* context, const QStringList& categories,
                                         const ProductFilterState& current, const QStringList& suppliers,
                                         std::function<void(std::optional<ProductFilterState>)> onResult) {
  // The string is the label passed to openStateFilterPanel for the panel's close; the remaining
  // arguments become the content's constructor arguments.
  return openStateFilterPanel<ProductFilterPanelContent>(context, std::move(onResult), "product filter panel closed",
                                                         current, categories, suppliers);
}

}  // namespace zentrova
