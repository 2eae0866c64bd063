/*
 * Builds the sales filter panel's body and opens it as a right-side panel. SalesFilterContent
 * keeps a draft SalesFilterState that every chip, the date range field and the product picker
 * replace through change(). Each change is followed by refresh(), which re-derives every chip's
 * selection, the range field, the product box and the active count from the draft alone. Apply
 * copies the draft plus the parsed amount fields into a result shared with the closing callback,
 * which hands it to `done`. Any other close hands `done` none.
 */
#include "features/sales/presentation/widgets/sales_filter_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/kit/amount_echo.h"
#include "core/text/number_input.h"
#include "core/text/quantity_format.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/outline_box.h"
#include "core/overlays/overlay_route.h"
#include "features/products/presentation/widgets/product_picker_sheet.h"

namespace zentrova {

namespace {

const QColor kFilterAccent = QColor(0x0F, 0x76, 0x6E);

using Changes = SalesFilterState::Changes;

// A row of chips, each selected while `isOn` holds for the draft.
struct ChipGroup {
  // Each chip is paired with the test that decides whether it shows as selected for a given draft.
  std::vector<std::pair<FilterChipBase*, std::function<bool(const SalesFilterState&)>>> chips;
  void refresh(const SalesFilterState& draft) {
    for (auto& [chip, isOn] : chips) chip->setSelected(isOn(draft));
  }
};

// Owns the draft while the panel is open; nothing reaches the caller until apply() writes result_.
class SalesFilterContent : public QWidget {
 public:
  SalesFilterContent(ProductProviders& products, const QStringList& cashiers, const QStringList& categories,
                     const SalesFilterState& initial, std::shared_ptr<std::optional<SalesFilterState>> result)
      : products_(products), draft_(initial), result_(std::move(result)) {
    setObjectName(QStringLiteral("salesFilterPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setSpacing(10);
    // Created before any section because flowBox() and amountField() parent their widgets on
    // chrome_->body(). Its clear and apply hooks call back into this object.
    chrome_ = new FilterPanelChrome(QStringLiteral("Filtrele"), body, draft_.activeCount(), [this] { clear(); },
                                    [this] { apply(); }, this);
    outer->addWidget(chrome_);

    column_->addWidget(new FilterSectionLabel(QStringLiteral("Hızlı Filtreler"), body));
    QWidget* quick = flowBox();
    quickChip(quick, Glyph::Today, QStringLiteral("Bugünkü Satışlar"),
              [](const SalesFilterState& s) { return s.dateFilter == SaleDateFilter::today; },
              [](const SalesFilterState& s) {
                // Tapping "today" while it is on falls back to all dates. Either way the custom
                // range is dropped so a stale range cannot survive the switch.
                return s.copyWith({.dateFilter = s.dateFilter == SaleDateFilter::today ? SaleDateFilter::all
                                                                                       : SaleDateFilter::today,
                                   .clearCustomDateRange = true});
              });
    for (const auto& [glyph, text, set] : {std::tuple{Glyph::ArrowBack, QStringLiteral("İadeler"), &returnStatuses()},
                                           std::tuple{Glyph::Cancel, QStringLiteral("İptaller"), &cancelStatuses()}}) {
      // The lambdas capture this pointer by value, so the set it points to must stay alive as long
      // as the chips do.
      const std::set<SaleStatus>* chipSet = set;
      quickChip(quick, glyph, text, [chipSet](const SalesFilterState& s) { return s.statuses == *chipSet; },
                [chipSet](const SalesFilterState& s) {
                  const std::set<SaleStatus> next = toggledStatuses(s.statuses, *chipSet);
                  // An emptied status set is stored as cleared rather than as an empty set.
                  return next.empty() ? s.copyWith({.clearStatuses = true}) : s.copyWith({.statuses = next});
                });
    }

    column_->addWidget(new FilterSectionLabel(QStringLiteral("Temel Filtreler"), body));
    column_->addWidget(new FilterFieldLabel(QStringLiteral("Tarih"), body));
    QWidget* dates = flowBox();
    for (SaleDateFilter value : kSaleDateFilters) {
      // No chip for custom: the range field below is the only way to set it.
      if (value == SaleDateFilter::custom) continue;
      chip(dates, label(value), [value](const SalesFilterState& s) { return s.dateFilter == value; },
           [value](const SalesFilterState& s) { return s.copyWith({.dateFilter = value, .clearCustomDateRange = true}); });
    }
    // A picked range turns the filter to custom with that day range. Clearing the field returns to
    // all dates, not to the previous preset.
    rangeField_ = new FilterDateRangeField(std::nullopt, [this](std::optional<DateRange> range) {
      change(range ? draft_.copyWith({.dateFilter = SaleDateFilter::custom,
                                      .customDateRange = SaleDayRange{range->start, range->end}})
                   : draft_.copyWith({.dateFilter = SaleDateFilter::all, .clearCustomDateRange = true}));
    }, body);
    rangeField_->setObjectName(QStringLiteral("customRangeField"));
    column_->addWidget(rangeField_);

    column_->addWidget(new FilterFieldLabel(QStringLiteral("Ödeme Yöntemi"), body));
    QWidget* methods = flowBox();
    for (PaymentMethod m : kPaymentMethods)
      chip(methods, label(m), [m](const SalesFilterState& s) { return s.paymentMethod == m; },
           [m](const SalesFilterState& s) {
             // Tapping the selected method again clears it, so at most one method is on.
             return s.paymentMethod == m ? s.copyWith({.clearPaymentMethod = true}) : s.copyWith({.paymentMethod = m});
           });

    column_->addWidget(new FilterFieldLabel(QStringLiteral("Satış Durumu"), body));
    QWidget* statuses = flowBox();
    for (SaleStatus st : kSaleStatuses)
      chip(statuses, label(st), [st](const SalesFilterState& s) { return s.statuses.count(st) > 0; },
           [st](const SalesFilterState& s) {
             std::set<SaleStatus> next = s.statuses;
             // erase returns 0 when the status was absent, so this toggles membership. For
             // example, {completed} tapped on refunded gives {completed, refunded}.
             if (!next.erase(st)) next.insert(st);
             return next.empty() ? s.copyWith({.clearStatuses = true}) : s.copyWith({.statuses = next});
           });

    column_->addWidget(new FilterFieldLabel(QStringLiteral("Ürün"), body));
    productBox_ = new kit::OutlineBox(body);
    productBox_->setObjectName(QStringLiteral("productBox"));
    productBox_->setFocusPolicy(Qt::StrongFocus);
    productBox_->setCursor(Qt::PointingHandCursor);
    productBox_->setMinimumHeight(48);
    auto* productRow = new QHBoxLayout(productBox_);
    productRow->setContentsMargins(12, 4, 6, 4);
    auto* icon = new QLabel(productBox_);
    icon->setPixmap(glyphIcon(Glyph::Inventory, kit::colorsOf(this).neutralText).pixmap(20, 20));
    productText_ = new QLabel(productBox_);
    productText_->setObjectName(QStringLiteral("productText"));
    productText_->setTextFormat(Qt::PlainText);
    productClear_ = new KitIconButton(Glyph::Close, QStringLiteral("Ürünü kaldır"), true, productBox_);
    productClear_->setOnClick([this] { change(draft_.copyWith({.clearProduct = true})); });
    productRow->addWidget(icon);
    productRow->addWidget(productText_, 1);
    productRow->addWidget(productClear_);
    // Tapping the box opens the picker; the clear button beside it only removes the product.
    productBox_->onTap = [this] { pickProduct(); };
    column_->addWidget(productBox_);
    // Category chips sit under the product box with no label of their own and are left out
    // entirely when no categories are given.
    if (!categories.isEmpty()) {
      QWidget* box = flowBox();
      box->setObjectName(QStringLiteral("categoryChips"));
      for (const QString& c : categories)
        chip(box, c, [c](const SalesFilterState& s) { return s.category == c; },
             [c](const SalesFilterState& s) {
               return s.category == c ? s.copyWith({.clearCategory = true}) : s.copyWith({.category = c});
             });
    }

    column_->addWidget(new FilterFieldLabel(QStringLiteral("Tutar Aralığı"), body));
    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(8);
    // Prefilled from the initial bounds; later typing stays in the fields and only reaches the
    // state in apply().
    min_ = amountField(QStringLiteral("Min ₺"), QStringLiteral("minAmountField"), draft_.minAmount);
    max_ = amountField(QStringLiteral("Maks ₺"), QStringLiteral("maxAmountField"), draft_.maxAmount);
    amounts->addWidget(min_, 1);
    amounts->addWidget(new QLabel(QStringLiteral("—"), body));
    amounts->addWidget(max_, 1);
    column_->addLayout(amounts);
    addAmountEcho(min_);
    addAmountEcho(max_);
    chainFilterBounds(min_, max_);

    // The whole cashier section, label included, is omitted when no names are given.
    if (!cashiers.isEmpty()) {
      column_->addWidget(new FilterFieldLabel(QStringLiteral("Personel/Kasiyer"), body));
      QWidget* box = flowBox();
      box->setObjectName(QStringLiteral("cashierChips"));
      for (const QString& name : cashiers)
        chip(box, name, [name](const SalesFilterState& s) { return s.cashierName == name; },
             [name](const SalesFilterState& s) {
               return s.cashierName == name ? s.copyWith({.clearCashierName = true}) : s.copyWith({.cashierName = name});
             });
    }

    column_->addWidget(new FilterFieldLabel(QStringLiteral("Sıralama"), body));
    QWidget* sorts = flowBox();
    // Sort chips never clear, so exactly one stays selected.
    for (SaleSortOption o : kSaleSortOptions)
      chip(sorts, label(o), [o](const SalesFilterState& s) { return s.sortOption == o; },
           [o](const SalesFilterState& s) { return s.copyWith({.sortOption = o}); });
    column_->addStretch(1);
    // Chips are built unselected, so this first refresh brings every control in line with the
    // initial draft.
    refresh();
  }

  FilterPanelChrome* chrome() const { return chrome_; }

 private:
  using Test = std::function<bool(const SalesFilterState&)>;
  using Next = std::function<SalesFilterState(const SalesFilterState&)>;

  QWidget* flowBox() {
    auto* box = new QWidget(chrome_->body());
    new FlowLayout(box, 8, 8);
    column_->addWidget(box);
    return box;
  }
  void quickChip(QWidget* box, Glyph glyph, const QString& text, Test isOn, Next next) {
    // `next` is copied into the click handler and always applied to the draft current at tap time,
    // not the one at construction.
    auto* c = new FilterQuickChip(glyph, text, false, [this, next] { change(next(draft_)); }, box);
    box->layout()->addWidget(c);
    chips_.chips.push_back({c, std::move(isOn)});
  }
  void chip(QWidget* box, const QString& text, Test isOn, Next next) {
    auto* c = new FilterMultiSelectChip(text, kFilterAccent, false, [this, next] { change(next(draft_)); }, box);
    box->layout()->addWidget(c);
    chips_.chips.push_back({c, std::move(isOn)});
  }
  QLineEdit* amountField(const QString& hint, const QString& name, const std::optional<double>& bound) {
    auto* field = new QLineEdit(bound ? formatBoundForEditing(*bound) : QString(), chrome_->body());
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
  }

  // Every edit goes through here so all chips refresh together. Picking one date chip therefore
  // deselects the previous one.
  void change(const SalesFilterState& next) {
    draft_ = next;
    refresh();
  }

  void pickProduct() {
    // The picker's callback may arrive after this panel is gone; the guard skips it then, and a
    // dismissed picker (no product) changes nothing.
    QPointer<SalesFilterContent> guard(this);
    showProductPickerSheet(this, products_, [guard](std::optional<Product> p) {
      if (guard && p) guard->change(guard->draft_.copyWith({.productId = p->id, .productName = p->name}));
    });
  }

  void clear() {
    // The amount fields are not part of draft_, so they are emptied by hand. The panel stays open.
    draft_ = SalesFilterState::defaults();
    min_->clear();
    max_->clear();
    refresh();
  }

  void apply() {
    SalesFilterState applied = draft_;
    // Bounds enter the state only here, so what is typed never affects the chips or the active
    // count before applying.
    applied.minAmount = parseDecimalInput(min_->text());
    applied.maxAmount = parseDecimalInput(max_->text());
    *result_ = applied;
    closeSheet(this, true);
  }

  void refresh() {
    chips_.refresh(draft_);
    // The range field shows a range only for a custom filter that actually has one; otherwise it
    // is emptied.
    if (draft_.dateFilter == SaleDateFilter::custom && draft_.customDateRange)
      rangeField_->setRange(DateRange{draft_.customDateRange->start, draft_.customDateRange->end});
    else
      rangeField_->setRange(std::nullopt);
    const bool product = draft_.productId.has_value();
    // With a product id but no name, the box shows empty text rather than "Tüm Ürünler".
    productText_->setText(product ? draft_.productName.value_or(QString()) : QStringLiteral("Tüm Ürünler"));
    productText_->setForegroundRole(product ? QPalette::WindowText : QPalette::PlaceholderText);
    productClear_->setVisible(product);
    chrome_->setActiveCount(draft_.activeCount());
  }

  ProductProviders& products_;
  SalesFilterState draft_;
  std::shared_ptr<std::optional<SalesFilterState>> result_;
  FilterPanelChrome* chrome_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  ChipGroup chips_;
  FilterDateRangeField* rangeField_ = nullptr;
  kit::OutlineBox* productBox_ = nullptr;
  QLabel* productText_ = nullptr;
  KitIconButton* productClear_ = nullptr;
  QLineEdit* min_ = nullptr;
  QLineEdit* max_ = nullptr;
};

}  // namespace

RightFilterPanel* showSalesFilterPanel(QWidget* context, ProductProviders& products, const QStringList& cashierNames,
                                       const QStringList& categories, const SalesFilterState& initial,
                                       std::function<void(std::optional<SalesFilterState>)> done) {
  // Shared by the content and the closing callback so the applied state outlives the content
  // widget.
  auto result = std::make_shared<std::optional<SalesFilterState>>();
  // Only the address is kept, so `products` must outlive the panel.
  ProductProviders* p = &products;
  return openRightFilterPanel(
      context,
      [p, cashierNames, categories, initial, result]() -> QWidget* {
        return new SalesFilterContent(*p, cashierNames, categories, initial, result);
      },
      [result, done = std::move(done)](const QVariant& closedWith) {
        if (!done) return;
        // A close carrying a valid value delivers the stored result; any other close delivers
        // none, even if result was set.
        const std::optional<SalesFilterState> applied = closedWith.isValid() ? *result : std::nullopt;
        kit::invokeSafely([&] { done(applied); }, "sales filter panel closed");
      });
}

}  // namespace zentrova
