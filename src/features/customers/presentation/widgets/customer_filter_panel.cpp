#include "features/customers/presentation/widgets/customer_filter_panel.h"

#include <QHBoxLayout>
#include <QLabel>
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
#include "features/customers/application/customer_list_logic.h"

namespace zentrova {

namespace {

const QColor kAccent(0x0F, 0x76, 0x6E);

QColor riskColor(CustomerRiskLevel level) {
  switch (level) {
    case CustomerRiskLevel::good: return QColor(0x4C, 0xAF, 0x50);
    case CustomerRiskLevel::moderate: return QColor(0xFF, 0xC1, 0x07);
    case CustomerRiskLevel::risky: return QColor(0xF4, 0x43, 0x36);
    case CustomerRiskLevel::none: break;
  }
  return QColor(0x9E, 0x9E, 0x9E);
}

std::optional<DateRange> toField(const std::optional<CustomerDayRange>& r) {
  if (!r) return std::nullopt;
  return DateRange{r->start, r->end};
}
std::optional<CustomerDayRange> fromField(const std::optional<DateRange>& r) {
  if (!r) return std::nullopt;
  return CustomerDayRange{r->start, r->end};
}

// The panel's working copy and the controls that follow it.
class CustomerFilterPanelContent : public FilterPanelChrome {
 public:
  CustomerFilterPanelContent(CustomerFilterState draft, QStringList tags, QStringList groups,
                             std::shared_ptr<std::optional<CustomerFilterState>> result)
      : FilterPanelChrome(QStringLiteral("Filtrele"), nullptr, draft.activeCount(), {}, {}),
        draft_(std::move(draft)),
        tags_(std::move(tags)),
        groups_(std::move(groups)) {
    setObjectName(QStringLiteral("customerFilterPanel"));
    QVBoxLayout* body = bodyLayout();
    body->addWidget(new FilterSectionLabel(QStringLiteral("Hızlı Filtreler"), this));
    quick_ = addFlow(body);
    body->addWidget(new FilterSectionLabel(QStringLiteral("Temel Filtreler"), this));
    body->addWidget(new FilterFieldLabel(QStringLiteral("Risk Durumu"), this));
    risk_ = addFlow(body);
    body->addWidget(new FilterFieldLabel(QStringLiteral("Vade Durumu"), this));
    vade_ = addFlow(body);
    body->addWidget(new FilterFieldLabel(QStringLiteral("Bakiye Aralığı"), this));
    auto* bounds = new QWidget(this);
    auto* bh = new QHBoxLayout(bounds);
    bh->setContentsMargins(0, 0, 0, 0);
    min_ = new QLineEdit(draft_.minBalance ? formatBoundForEditing(*draft_.minBalance) : QString(), bounds);
    max_ = new QLineEdit(draft_.maxBalance ? formatBoundForEditing(*draft_.maxBalance) : QString(), bounds);
    min_->setObjectName(QStringLiteral("minBalance"));
    max_->setObjectName(QStringLiteral("maxBalance"));
    min_->setPlaceholderText(QStringLiteral("Min ₺"));
    max_->setPlaceholderText(QStringLiteral("Max ₺"));
    for (QLineEdit* e : {min_, max_}) {
      e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
      QObject::connect(e, &QLineEdit::textEdited, this, [this] { applyBalanceInputs(); });
      bh->addWidget(e);
    }
    body->addWidget(bounds);
    addAmountEcho(min_);
    addAmountEcho(max_);
    body->addWidget(new FilterFieldLabel(QStringLiteral("Kayıt Tarihi"), this));
    created_ = new FilterDateRangeField(toField(draft_.createdRange), [this](std::optional<DateRange> r) {
      CustomerFilterState::Changes c;
      if (r) c.createdRange = fromField(r);
      else c.clearCreatedRange = true;
      change(c);
    }, this);
    body->addWidget(created_);
    body->addWidget(new FilterFieldLabel(QStringLiteral("Son İşlem Tarihi"), this));
    lastTx_ = new FilterDateRangeField(toField(draft_.lastTxRange), [this](std::optional<DateRange> r) {
      CustomerFilterState::Changes c;
      if (r) c.lastTxRange = fromField(r);
      else c.clearLastTxRange = true;
      change(c);
    }, this);
    body->addWidget(lastTx_);
    body->addWidget(new FilterFieldLabel(QStringLiteral("Etiketler"), this));
    tagBox_ = addFlow(body);
    if (!groups_.isEmpty()) {
      body->addWidget(new FilterFieldLabel(QStringLiteral("Grup"), this));
      groupBox_ = addFlow(body);
    }
    body->addStretch(1);

    setOnClearAndApply(
        [this] {
          draft_ = CustomerFilterState::empty();
          min_->clear();
          max_->clear();
          created_->setRange(std::nullopt);
          lastTx_->setRange(std::nullopt);
          refresh();
        },
        [this, result] {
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

  // The chrome's footer calls through these.
  void setOnClearAndApply(std::function<void()> clear, std::function<void()> apply) {
    clearButton()->setOnClick(std::move(clear));
    applyButton()->setOnClick(std::move(apply));
  }

  void change(const CustomerFilterState::Changes& c) {
    draft_ = draft_.copyWith(c);
    refresh();
  }

  void applyBalanceInputs() {
    const auto lo = parseDecimalInput(min_->text());
    const auto hi = parseDecimalInput(max_->text());
    CustomerFilterState::Changes c;
    c.minBalance = lo;
    c.maxBalance = hi;
    c.clearBalance = !lo && !hi;
    change(c);
  }

  static void clearBox(QWidget* box) {
    for (QWidget* w : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->deleteLater();
  }

  void refresh() {
    setActiveCount(draft_.activeCount());
    clearBox(quick_);
    auto quick = [&](Glyph g, const QString& text, bool on, std::function<void(CustomerFilterState::Changes&)> set) {
      quick_->layout()->addWidget(new FilterQuickChip(g, text, on, [this, set] {
        CustomerFilterState::Changes c;
        set(c);
        change(c);
      }, quick_));
    };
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

    clearBox(risk_);
    for (CustomerRiskLevel level : kCustomerRiskLevels) {
      risk_->layout()->addWidget(new FilterMultiSelectChip(label(level), riskColor(level), draft_.riskLevels.contains(level), [this, level] {
        QList<CustomerRiskLevel> levels = draft_.riskLevels;
        if (!levels.removeOne(level)) levels.append(level);
        CustomerFilterState::Changes c;
        if (levels.isEmpty()) c.clearRiskLevels = true;
        else c.riskLevels = levels;
        change(c);
      }, risk_));
    }
    clearBox(vade_);
    for (VadeFilter v : {VadeFilter::all, VadeFilter::overdue, VadeFilter::upcoming, VadeFilter::none}) {
      vade_->layout()->addWidget(new FilterMultiSelectChip(label(v), kAccent, draft_.vadeFilter == v, [this, v] {
        CustomerFilterState::Changes c;
        c.vadeFilter = v;
        change(c);
      }, vade_));
    }
    clearBox(tagBox_);
    if (tags_.isEmpty()) {
      auto* none = new QLabel(QStringLiteral("Henüz etiket eklenmemiş"), tagBox_);
      none->setForegroundRole(QPalette::PlaceholderText);
      tagBox_->layout()->addWidget(none);
    }
    for (const QString& tag : tags_) {
      tagBox_->layout()->addWidget(new FilterMultiSelectChip(tag, kAccent, draft_.tags.contains(tag), [this, tag] {
        QStringList tags = draft_.tags;
        if (!tags.removeOne(tag)) tags.append(tag);
        CustomerFilterState::Changes c;
        if (tags.isEmpty()) c.clearTags = true;
        else c.tags = tags;
        change(c);
      }, tagBox_));
    }
    if (groupBox_) {
      clearBox(groupBox_);
      for (const QString& group : groups_) {
        const bool selected = draft_.group == group;
        groupBox_->layout()->addWidget(new FilterMultiSelectChip(group, kAccent, selected, [this, group, selected] {
          CustomerFilterState::Changes c;
          if (selected) c.clearGroup = true;
          else c.group = group;
          change(c);
        }, groupBox_));
      }
    }
  }

  CustomerFilterState draft_;
  QStringList tags_;
  QStringList groups_;
  QWidget* quick_ = nullptr;
  QWidget* risk_ = nullptr;
  QWidget* vade_ = nullptr;
  QWidget* tagBox_ = nullptr;
  QWidget* groupBox_ = nullptr;
  QLineEdit* min_ = nullptr;
  QLineEdit* max_ = nullptr;
  FilterDateRangeField* created_ = nullptr;
  FilterDateRangeField* lastTx_ = nullptr;
};

}  // namespace

RightFilterPanel* showCustomerFilterPanel(QWidget* context, const CustomerList& customers,
                                          const CustomerFilterState& current, const QStringList& groups,
                                          std::function<void(std::optional<CustomerFilterState>)> onResult) {
  auto result = std::make_shared<std::optional<CustomerFilterState>>();
  const QStringList tags = customerTags(customers);
  return openRightFilterPanel(
      context, [current, tags, groups, result] { return new CustomerFilterPanelContent(current, tags, groups, result); },
      [result, onResult = std::move(onResult)](const QVariant& v) {
        if (onResult) onResult(v.isValid() ? *result : std::nullopt);
      });
}

}  // namespace zentrova
