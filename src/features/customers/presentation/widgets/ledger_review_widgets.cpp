/*
 * Holds the pieces the ledger screens share: small widgets (a tappable area, a side card, a ring
 * chart, legend lines, an empty-list label), permission checks, navigation to a statement, receipt
 * building and printing, and a tile list that tells a click on a tile's button from a click on the
 * rest of it. All three permission helpers read the session's active staff profile: with no
 * profile every check passes, with one the named grant decides. openStatement checks that grant
 * before pushing and shows a snack bar instead when it is missing. Callbacks that outlive a call
 * hold a QPointer guard and do nothing once their widget is gone.
 */
#include "features/customers/presentation/widgets/ledger_review_widgets.h"

#include <utility>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "core/application/active_staff_profile.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/application/business_receipt.h"
#include "core/pdf/receipt_actions.h"
#include "core/data/error_text.h"
#include "core/kit/circle_badge.h"
#include "core/kit/chart_view.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/messenger.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_picker_sheet.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"

namespace zentrova {

// Strong focus lets Enter and Space reach keyPressEvent; onTap_ may be empty, and both handlers
// then do nothing.
Tappable::Tappable(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void Tappable::mouseReleaseEvent(QMouseEvent* e) {
  // The release must land inside the widget, so a press dragged out before release runs nothing.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_)
    kit::invokeSafely(onTap_, "a tap");
}

void Tappable::keyPressEvent(QKeyEvent* e) {
  // Other keys go to QWidget so they keep propagating to the parent.
  const bool press = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
  if (press && onTap_) kit::invokeSafely(onTap_, "a tap");
  else QWidget::keyPressEvent(e);
}

QLabel* plainText(const QString& text, QWidget* parent, qreal px, int weight) {
  // The parent is dereferenced for its font, so it must not be null.
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setFont(kit::fontPx(parent->font(), px, weight));
  return l;
}

kit::KitColors LedgerCellDelegate::beginCell(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const {
  // initStyleOption fills the copy from the index, so clearing its text afterwards lets the style
  // paint hover and background without the model's text, which the subclass paints itself.
  QStyleOptionViewItem ground = o;
  initStyleOption(&ground, index);
  ground.text.clear();
  o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &ground, p, o.widget);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  return kit::colorsOf(o.widget);
}

void setLabelColor(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

QColor methodColor(PaymentMethod method) {
  switch (method) {
    // Any other value, such as one cast from an unknown number, falls past the switch to the
    // fallback colour.
    case PaymentMethod::cash: return QColor(0x16, 0xA3, 0x4A);
    case PaymentMethod::card: return QColor(0x25, 0x63, 0xEB);
    case PaymentMethod::transfer: return QColor(0x93, 0x33, 0xEA);
    case PaymentMethod::check: return QColor(0xF5, 0x9E, 0x0B);
  }
  return QColor(0x9E, 0x9E, 0x9E);
}

// ---- side card ----

SideCard::SideCard(const QString& title, QWidget* parent) : QFrame(parent) {
  setProperty("card", true);
  setFrameShape(QFrame::StyledPanel);
  // The title doubles as the object name, so findChild can locate a card by its title.
  setObjectName(title);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(14, 12, 14, 12);
  outer->setSpacing(10);
  auto* head = new QHBoxLayout;
  // The stretch of 1 pushes the link to the right end of the header.
  head->addWidget(plainText(title, this, 15, QFont::Bold), 1);
  link_ = new KitButton(QString(), KitButton::Variant::Text, this);
  link_->hide();
  head->addWidget(link_);
  outer->addLayout(head);
  column_ = new QVBoxLayout;
  column_->setSpacing(10);
  outer->addLayout(column_);
}

void SideCard::setLink(const QString& text, std::function<void()> onTap) {
  link_->setText(text);
  link_->setOnClick(std::move(onTap));
  // An empty text hides the link, but the callback is still stored.
  link_->setVisible(!text.isEmpty());
}

void SideCard::clear() {
  // takeAt(0) runs until the layout is empty; widgets go through deleteLater, so one whose own
  // handler called clear is not destroyed while that handler runs.
  while (QLayoutItem* item = column_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

// ---- ring chart ----

RingChart::RingChart(int size, int thickness, int hole, QWidget* parent)
    : QWidget(parent), series_(new QPieSeries), hole_(hole), maxValuePx_(size >= 110 ? 12.5 : 11) {
  setFixedSize(size, size);
  // The outer and inner diameters are handed over as fractions of the square: size 120, thickness
  // 14, hole 40 gives 2·54/120 = 0.9 and 80/120 ≈ 0.67.
  auto* view = makeRingChartView(series_, 2.0 * (hole + thickness) / size, 2.0 * hole / size, this);
  view->chart()->setAnimationOptions(QChart::SeriesAnimations);
  view->chart()->setAnimationDuration(150);
  view->chart()->setAnimationEasingCurve(QEasingCurve::Linear);
  view->setFixedSize(size, size);
  // The chart and the centre overlay both ignore the mouse, so clicks fall through to the parent.
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* centre = new QWidget(this);
  centre->setGeometry(0, 0, size, size);
  centre->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* v = new QVBoxLayout(centre);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  // Stretches above and below hold the two labels together at the vertical centre of the square.
  v->addStretch(1);
  title_ = plainText(QString(), centre, 10.5);
  title_->setForegroundRole(QPalette::PlaceholderText);
  title_->setAlignment(Qt::AlignCenter);
  value_ = plainText(QString(), centre, maxValuePx_, QFont::Bold);
  value_->setObjectName(QStringLiteral("ringValue"));
  value_->setAlignment(Qt::AlignCenter);
  v->addWidget(title_);
  v->addWidget(value_);
  v->addStretch(1);
}

void RingChart::setSections(const QList<Section>& sections) {
  QPieSeries* s = series_;
  s->clear();
  const QColor gap = palette().color(QPalette::Base);
  for (const Section& section : sections) {
    // Written as !(value > 0) so that zero, negative and NaN values all add no slice.
    if (!(section.value > 0)) continue;
    QPieSlice* slice = s->append(QString(), section.value);
    slice->setColor(section.color);
    // Border colour is the view's Base colour, so the gap shows the ground; changeEvent repaints
    // it on a theme change.
    slice->setBorderColor(gap);  // the 2-pixel gap between sections
    slice->setBorderWidth(2);
    slice->setLabelVisible(false);
  }
}

void RingChart::setCentre(const QString& title, const QString& value) {
  title_->setText(title);
  value_->setText(value);
  fitValue();
}

void RingChart::fitValue() {
  // The value fits inside the hole: a long total takes a smaller type.
  const QString value = value_->text();
  const int room = centreRoom();
  // Steps down by 0.5 px from the largest size and stops at the first that fits; if none fits, the
  // label is left at 7 px. With hole 40 the room is 74 px.
  for (qreal px = maxValuePx_; px >= 7; px -= 0.5) {
    value_->setFont(kit::fontPx(font(), px, QFont::Bold));
    if (QFontMetrics(value_->font()).horizontalAdvance(value) <= room) break;
  }
}

void RingChart::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  const QEvent::Type type = event->type();
  // Only palette, style and font changes can alter the metrics or the ground, so other events skip
  // the refit.
  if (type != QEvent::PaletteChange && type != QEvent::StyleChange && type != QEvent::FontChange) return;
  fitValue();
  const QColor gap = palette().color(QPalette::Base);
  for (QPieSlice* slice : series_->slices()) slice->setBorderColor(gap);
}

// Counts slices, so sections skipped for a non-positive value are not included.
int RingChart::sectionCount() const { return int(series_->count()); }
QString RingChart::centreValue() const { return value_->text(); }

QWidget* legendLine(const QColor& dot, const QString& label, const QString& value, QWidget* parent,
                    const QColor& valueColor, QLabel** valueLabel) {
  auto* w = new QWidget(parent);
  auto* h = new QHBoxLayout(w);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(8);
  // Painted: a style sheet of its own cost each legend line a style of its own.
  h->addWidget(new CircleBadge(8, dot, 1.0, w));
  auto* name = plainText(label, w, 13);
  // An ignored horizontal policy with a 20 px minimum lets a long label shrink rather than widen
  // the line; the tooltip keeps the full text.
  name->setMinimumWidth(20);
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  name->setToolTip(label);
  h->addWidget(name, 1);
  auto* v = plainText(value, w, 13, QFont::DemiBold);
  // The default invalid colour leaves the label on its palette's colour.
  if (valueColor.isValid()) setLabelColor(v, valueColor);
  h->addWidget(v);
  if (valueLabel) *valueLabel = v;
  return w;
}

// ---- navigation and flows ----

bool staffOnDevice(const CustomerScreenServices& services) {
  return services.session.activeStaffProfile()->get().has_value();
}

bool mayOpenStatements(const CustomerScreenServices& services) {
  const auto& profile = services.session.activeStaffProfile()->get();
  // No active profile counts as allowed; with one, only the "customers" grant opens statements.
  return !profile || isGranted(profile->permissions, QStringLiteral("customers"));
}

bool mayTakePayments(const CustomerScreenServices& services) {
  const auto& profile = services.session.activeStaffProfile()->get();
  return !profile || isGranted(profile->permissions, QStringLiteral("payments"));
}

void openStatement(const CustomerScreenServices& services, const QString& customerId) {
  // Without a push callback there is no router to go to, so nothing happens.
  if (customerId.isEmpty() || !services.push) return;
  // The router would turn the member back from a section not granted: say so instead.
  if (!mayOpenStatements(services)) {
    // The messenger may have no current state, and then the refusal is silent.
    if (Messenger* m = services.messenger.currentState()) m->showSnackBar(SnackBar(kNoSectionAccessText));
    return;
  }
  // The path depends on whether a staff member is on the device.
  services.push(customerDetailPath(staffOnDevice(services), customerId));
}

void addEntryThroughPicker(QWidget* from, const CustomerScreenServices& services, TransactionType type) {
  // The picker's callback runs later: the guard makes a deleted or hidden `from`, or a cancelled
  // pick, open no sheet; services and type are captured by copy.
  QPointer<QWidget> guard(from);
  showCustomerPickerSheet(from, services.providers.get<CustomerProviders>().customersStreamProvider(),
                          [guard, services, type](const std::optional<Customer>& chosen) {
                            if (chosen && guard && guard->isVisible())
                              showAddTransactionSheet(guard, services, chosen->id, type);
                          });
}

ReceiptData receiptOf(const LedgerTransaction& entry, const QString& customerName) {
  ReceiptData data;
  const bool debt = entry.isDebt();
  // The same debt test picks both the title and the amount label.
  data.title = debt ? QStringLiteral("Veresiye Fişi") : QStringLiteral("Tahsilat Fişi");
  data.date = entry.date.toLocalTime();
  data.amount = entry.amount;
  data.customerName = customerName;
  for (const TransactionItem& item : entry.items)
    data.items.push_back({item.productName, item.quantity, item.unit, item.unitPrice});
  data.note = entry.note;
  data.amountLabel = debt ? QStringLiteral("Borç Tutarı") : QStringLiteral("Tahsilat Tutarı");
  return data;
}

void printEntryReceipt(QWidget* from, const CustomerScreenServices& services, const ReceiptData& data,
                       std::function<void(bool, const QString&)> done) {
  printBusinessReceipt(from, data, services.providers.get<SettingsProviders>(), services.app.printService(),
                       [done](const ReceiptActionResult& result) {
                         // Only a failed outcome reports true; every other outcome reports false
                         // with the result's error text; an empty `done` is skipped.
                         if (done) done(result.outcome == ShareOutcome::failed, result.error);
                       });
}

QLabel* emptyListLabel(QWidget* parent) {
  auto* l = plainText(QString(), parent, 14);
  l->setObjectName(QStringLiteral("emptyText"));
  l->setAlignment(Qt::AlignCenter);
  l->setWordWrap(true);
  setLabelColor(l, QColor(0x9E, 0x9E, 0x9E));
  return l;
}

MobileFilterSearchBar* buildMobileBar(QWidget* parent, const QString& hint, bool* open, std::function<void()> onFilter,
                                      std::function<void(const QString&)> onQuery) {
  // The toggle needs the bar, which takes its operations when it is made.
  auto bar = std::make_shared<QPointer<MobileFilterSearchBar>>();
  MobileFilterSearchBar::Operations ops;
  ops.onFilterTap = std::move(onFilter);
  ops.onQueryChanged = std::move(onQuery);
  // Flips the caller's flag first, then shows the bar in the new state.
  ops.onSearchToggle = [bar, open] {
    if (!*bar) return;
    *open = !*open;
    (*bar)->setSearchOpen(*open);
  };
  *bar = new MobileFilterSearchBar(false, false, {}, hint, std::move(ops), parent);
  return *bar;
}

// `actionRect` maps a tile's visual rectangle to the rectangle of its painted button.
LedgerTileList::LedgerTileList(std::function<QRect(const QRect&)> actionRect, QWidget* parent)
    : TileListView(parent), actionRect_(std::move(actionRect)) {}

void LedgerTileList::mousePressEvent(QMouseEvent* e) {
  // Held as a persistent index: it goes invalid when the list is refilled under the press.
  if (e->button() == Qt::LeftButton) pressed_ = indexAt(e->pos());
  TileListView::mousePressEvent(e);
}

void LedgerTileList::mouseReleaseEvent(QMouseEvent* e) {
  const QModelIndex index = indexAt(e->pos());
  // Exchanging clears the press, so a later release with no press of its own matches nothing.
  const QPersistentModelIndex pressed = std::exchange(pressed_, QPersistentModelIndex());
  // The release goes straight to QListView rather than through TileListView.
  QListView::mouseReleaseEvent(e);
  // A row removed or refilled after the press leaves `pressed` invalid, unequal to the released
  // index, so nothing runs.
  if (!index.isValid() || e->button() != Qt::LeftButton || index != pressed) return;
  if (actionRect_(visualRect(index)).contains(e->pos())) {
    // The global point lets the action place a menu at the cursor.
    if (onAction) onAction(index.row(), viewport()->mapToGlobal(e->pos()));
  } else if (open) {
    open(index.row());
  }
}

void LedgerTileList::keyPressEvent(QKeyEvent* e) {
  const QModelIndex current = currentIndex();
  // The menu key runs the current tile's action at the tile's centre; every other key, Enter
  // included, goes on to TileListView.
  if (current.isValid() && e->key() == Qt::Key_Menu && onAction) {
    onAction(current.row(), viewport()->mapToGlobal(visualRect(current).center()));
    return;
  }
  TileListView::keyPressEvent(e);
}

void setUpLedgerTable(QTableView* table, int rowHeight) {
  table->verticalHeader()->hide();
  // Every row takes `rowHeight`, since the hidden vertical header still sets row sizes.
  table->verticalHeader()->setDefaultSectionSize(rowHeight);
  table->setShowGrid(false);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setWordWrap(false);
  table->setMouseTracking(true);
  table->setFrameShape(QFrame::NoFrame);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Fixed column widths, together with no horizontal scroll bar, mean the caller sets the column
  // widths itself.
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

}  // namespace zentrova
