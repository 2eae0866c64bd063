/*
 * Builds the customer filter panel on StateFilterPanel, whose working copy draft_ is altered
 * through change() with a Changes record. Each control's callback fills a Changes, either a value
 * or a clear flag, then calls change. refresh rebuilds every chip row from draft_ and sets the
 * active count. The balance bounds and the two date fields are built once and reset only by the
 * clear action. showCustomerFilterPanel opens the panel and hands its optional result to onResult.
 */
#include "features/customers/presentation/widgets/customer_filter_panel.h"
#include "features/customers/presentation/widgets/day_range_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/kit/kit_buttons.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/overlay_route.h"
#include "features/customers/application/customer_list_logic.h"
#include "features/customers/presentation/widgets/customer_colors.h"

namespace zentrova {

namespace {

// The panel's working copy and the controls that follow it.
class CustomerFilterPanelContent : public StateFilterPanel<CustomerFilterState> {
 public:
  // The tag chips come from the customers passed in, gathered once when the panel opens.
  CustomerFilterPanelContent(CustomerFilterState draft, const CustomerList& customers, QStringList groups,
                             std::shared_ptr<std::optional<CustomerFilterState>> result)
      : StateFilterPanel(std::move(draft), std::move(result), QStringLiteral("customerFilterPanel")),
        tags_(customerTags(customers)),
        groups_(std::move(groups)) {
    QVBoxLayout* body = bodyLayout();
    risk_ = addFilterChipFlow(this, body, QStringLiteral("Risk Durumu"));
    vade_ = addFilterChipFlow(this, body, QStringLiteral("Vade Durumu"));
    addBoundFields(QStringLiteral("Bakiye Aralığı"), QStringLiteral("Balance"), draft_.minBalance, draft_.maxBalance,
                   &Changes::minBalance, &Changes::maxBalance, &Changes::clearBalance);
    body->addWidget(new FilterFieldLabel(QStringLiteral("Kayıt Tarihi"), this));
    created_ = new FilterDateRangeField(dayRangeField(draft_.createdRange), [this](std::optional<DateRange> r) {
      Changes c;
      // A cleared range sets clearCreatedRange instead of a value, so the change says to drop the
      // range.
      if (r) c.createdRange = dayRangeOf(r);
      else c.clearCreatedRange = true;
      change(c);
    }, this);
    body->addWidget(created_);
    body->addWidget(new FilterFieldLabel(QStringLiteral("Son İşlem Tarihi"), this));
    lastTx_ = new FilterDateRangeField(dayRangeField(draft_.lastTxRange), [this](std::optional<DateRange> r) {
      Changes c;
      if (r) c.lastTxRange = dayRangeOf(r);
      else c.clearLastTxRange = true;
      change(c);
    }, this);
    body->addWidget(lastTx_);
    tagBox_ = addFilterChipFlow(this, body, QStringLiteral("Etiketler"));
    // The group row is built only when there are groups; otherwise groupBox_ stays null.
    if (!groups_.isEmpty()) groupBox_ = addFilterChipFlow(this, body, QStringLiteral("Grup"));
    body->addStretch(1);

    setOnClear([this] {
      // Clearing resets the draft and also the controls refresh never rebuilds: the bound fields
      // and both date ranges.
      draft_ = CustomerFilterState::empty();
      clearBoundFields();
      created_->setRange(std::nullopt);
      lastTx_->setRange(std::nullopt);
      refresh();
    });
    refresh();
  }

 private:
  void refresh() override {
    setActiveCount(draft_.activeCount());
    // Chips are torn down and rebuilt on every refresh, so each callback captures the draft as it
    // stood at that refresh.
    clearFilterChips(quick_);
    auto quick = [&](Glyph g, const QString& text, bool on, std::function<void(Changes&)> set) {
      quick_->layout()->addWidget(new FilterQuickChip(g, text, on, [this, set] {
        Changes c;
        set(c);
        change(c);
      }, quick_));
    };
    // The two debt chips exclude each other. Tapping an off chip turns it on and the other off;
    // tapping an on chip turns it off.
    const bool debt = draft_.onlyWithDebt, noDebt = draft_.onlyNoDebt;
    quick(Glyph::Wallet, QStringLiteral("Borcu Olanlar"), debt, [debt](auto& c) {
      c.onlyWithDebt = !debt;
      c.onlyNoDebt = false;
    });
    quick(Glyph::CheckCircle, QStringLiteral("Borcu Olmayanlar"), noDebt, [noDebt](auto& c) {
      c.onlyNoDebt = !noDebt;
      c.onlyWithDebt = false;
    });
    const bool risky = draft_.onlyRisky, bought = draft_.onlyBoughtThisMonth;
    quick(Glyph::InfoOutline, QStringLiteral("Riskli Müşteriler"), risky, [risky](auto& c) { c.onlyRisky = !risky; });
    quick(Glyph::ShoppingBasket, QStringLiteral("Bu Ay Alışveriş Yapanlar"), bought,
          [bought](auto& c) { c.onlyBoughtThisMonth = !bought; });

    clearFilterChips(risk_);
    for (CustomerRiskLevel level : kCustomerRiskLevels) {
      risk_->layout()->addWidget(new FilterMultiSelectChip(label(level), riskColor(level), draft_.riskLevels.contains(level), [this, level] {
        QList<CustomerRiskLevel> levels = draft_.riskLevels;
        // removeOne reports whether the level was there, so one tap toggles it. Starting from
        // {good}, tapping good leaves an empty list, which sends clearRiskLevels instead of an
        // empty selection.
        if (!levels.removeOne(level)) levels.append(level);
        Changes c;
        if (levels.isEmpty()) c.clearRiskLevels = true;
        else c.riskLevels = levels;
        change(c);
      }, risk_));
    }
    clearFilterChips(vade_);
    for (VadeFilter v : {VadeFilter::all, VadeFilter::overdue, VadeFilter::upcoming, VadeFilter::none}) {
      // Vade is a single choice, "all" included: a chip sets vadeFilter to its own value, and only
      // the chip equal to the draft's value shows as on.
      vade_->layout()->addWidget(new FilterMultiSelectChip(label(v), kAccent, draft_.vadeFilter == v, [this, v] {
        Changes c;
        c.vadeFilter = v;
        change(c);
      }, vade_));
    }
    clearFilterChips(tagBox_);
    // With no tags on any customer, a placeholder line stands in for the chips.
    if (tags_.isEmpty()) {
      auto* none = new QLabel(QStringLiteral("Henüz etiket eklenmemiş"), tagBox_);
      none->setForegroundRole(QPalette::PlaceholderText);
      tagBox_->layout()->addWidget(none);
    }
    for (const QString& tag : tags_) {
      tagBox_->layout()->addWidget(new FilterMultiSelectChip(tag, kAccent, draft_.tags.contains(tag), [this, tag] {
        QStringList tags = draft_.tags;
        // Same toggle as the risk levels; removing the last selected tag sends clearTags.
        if (!tags.removeOne(tag)) tags.append(tag);
        Changes c;
        if (tags.isEmpty()) c.clearTags = true;
        else c.tags = tags;
        change(c);
      }, tagBox_));
    }
    clearFilterChips(groupBox_);
    nameChips(groupBox_, groups_, draft_.group, &Changes::group, &Changes::clearGroup);
  }

  FilterDateRangeField* created_ = nullptr;
  FilterDateRangeField* lastTx_ = nullptr;
  QWidget* risk_ = nullptr;
  QWidget* vade_ = nullptr;
  QWidget* tagBox_ = nullptr;
  QWidget* groupBox_ = nullptr;
  QStringList tags_;
  QStringList groups_;
};

}  // namespace

RightFilterPanel* showCustomerFilterPanel(QWidget* context, const CustomerList& customers,
                                          const CustomerFilterState& current, const QStringList& groups,
                                          std::function<void(std::optional<CustomerFilterState>)> onResult) {
  // The panel's content is built from the current state, the customers and the groups, and the
  // caller's onResult gets the optional state.
  return openStateFilterPanel<CustomerFilterPanelContent>(context, std::move(onResult), "customer filter panel closed",
                                                          current, customers, groups);
}

}  // namespace zentrova
