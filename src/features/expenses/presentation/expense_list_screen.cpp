/*
 * Shows the business's expenses as tiles, with this month's and all-time totals, search, filters,
 * and add, edit and delete. The screen subscribes to the live expense stream and to the privacy
 * mask. Either change, like a new filter or query, runs recompute, which refreshes the chips, the
 * figures and the body page and hands the full list plus the filtered pointers to
 * ExpenseListModel. ExpenseTileDelegate paints each row from the model's roles and turns clicks
 * into edit or delete actions, which reach the screen through a QPointer guard. The body is a
 * stack of loading, error, list and empty pages.
 */
#include "features/expenses/presentation/expense_list_screen.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/figure_card.h"
#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/kit/page_header_bar.h"
#include "core/kit/window_width.h"
#include "core/lists/floating_add_button.h"
#include "core/lists/list_screen_parts.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/lists/tile_list_view.h"
#include "core/lists/unreadable_notice.h"
#include "core/overlays/overlay_dialog.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "features/expenses/application/expense_providers.h"
#include "features/expenses/presentation/widgets/add_edit_expense_sheet.h"
#include "features/expenses/presentation/widgets/expense_category_style.h"
#include "features/expenses/presentation/widgets/expense_filter_panel.h"

namespace zentrova {

namespace {

const QString kSearchHint = QStringLiteral("Kime ödendi, kategori, not...");

// Amounts are painted in one fixed colour for a dark theme and another for a light theme.
QColor amountColor(const kit::KitColors& c) { return c.dark ? QColor(0xEF, 0x9A, 0x9A) : QColor(0xB7, 0x1C, 0x1C); }

}  // namespace

// ---- model ----

void ExpenseListModel::setExpenses(ExpenseList list, std::vector<const Expense*> shown) {
  // Both members are replaced between begin and end reset, so views never see shown_ out of step
  // with list_.
  beginResetModel();
  list_ = std::move(list);
  shown_ = std::move(shown);
  endResetModel();
}

void ExpenseListModel::setMasked(bool masked) {
  if (masked_ == masked) return;
  masked_ = masked;
  // Only the amount role changes. With no rows, index(0) would be invalid, so nothing is emitted.
  if (!shown_.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {AmountRole});
}

const Expense* ExpenseListModel::expenseAt(int row) const {
  // An out-of-range row, including -1 from an invalid index, gives nullptr. data() and the screen
  // treat that as no expense.
  return row >= 0 && row < rowCount() ? shown_[static_cast<std::size_t>(row)] : nullptr;
}

int ExpenseListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant ExpenseListModel::data(const QModelIndex& index, int role) const {
  const Expense* e = expenseAt(index.row());
  if (!e) return {};
  switch (role) {
    case Qt::DisplayRole:
      // The title falls back to the category label when the payee is missing or empty.
      return e->payee && !e->payee->isEmpty() ? *e->payee : label(e->category);
    case SubtitleRole: {
      QString text = label(e->category) + QStringLiteral(" • ") + Formatters::dateOnly(e->date.toLocalTime());
      if (e->note && !e->note->isEmpty()) text += QStringLiteral(" • ") + *e->note;
      return text;
    }
    // The amount passes through maskedCurrency, which is why setMasked signals only this role.
    case AmountRole: return maskedCurrency(masked_, e->amount);
    case CategoryRole: return static_cast<int>(e->category);
    default: return {};
  }
}

// ---- delegate ----

QRect ExpenseTileDelegate::cardRect(const QRect& row, bool flat) { return flat ? row : row.adjusted(0, 0, 0, -kGap); }

QRect ExpenseTileDelegate::deleteRect(const QRect& row, bool flat) {
  const QRect card = cardRect(row, flat);
  // A 36 px square, 8 px in from the card's right edge and centred vertically. Painting and hit
  // testing both use deleteRect, so the two cannot drift apart.
  return QRect(card.right() - 8 - 36, card.center().y() - 18, 36, 36);
}

QSize ExpenseTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // As wide as the view shows, so no tile reaches under a horizontal scroll bar.
  const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
  // Flat rows are kRowHeight tall. Cards add kGap below, which cardRect trims off again. Without a
  // scroll area the width falls back to 300.
  return {view ? view->viewport()->width() : 300, flat_ ? kRowHeight : kTileHeight + kGap};
}

void ExpenseTileDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QWidget* view = option.widget;
  // The view's own palette is the list's; the theme is read from the page around it.
  const kit::KitColors c = kit::colorsAroundView(view);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect card = cardRect(option.rect, flat_);
  const bool focused = (option.state & QStyle::State_HasFocus) != 0;
  const bool hover = (option.state & QStyle::State_MouseOver) != 0;
  // Flat rows are used in the wide layout and get a divider line; in the narrow layout each row is
  // a rounded card.
  if (flat_) {
    if (hover) p->fillRect(card, kit::withAlpha(c.scheme->onSurface, 0.03));
    p->setPen(QPen(c.divider, 1));
    p->drawLine(card.bottomLeft(), card.bottomRight());
    if (focused) {
      p->setPen(QPen(QColor::fromRgba(c.scheme->primary), 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(QRectF(card).adjusted(1, 1, -1, -1), 6, 6);
    }
  } else {
    p->setBrush(hover ? kit::withAlpha(c.scheme->onSurface, 0.03) : QColor(c.surface));
    p->setPen(QPen(focused ? QColor::fromRgba(c.scheme->primary) : c.divider, focused ? 2 : 1));
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }

  // The category comes back through the model role as an int, which data() produced from the same
  // enum.
  const auto category = static_cast<ExpenseCategory>(index.data(ExpenseListModel::CategoryRole).toInt());
  const ExpenseCategoryStyle style = expenseCategoryStyle(category);
  const QRectF circle(card.left() + 14, card.center().y() - 20, 40, 40);
  p->setPen(Qt::NoPen);
  p->setBrush(kit::withAlpha(style.color, 0.12));
  p->drawEllipse(circle);
  paintGlyph(*p, style.icon, circle.adjusted(10, 10, -10, -10), style.color);

  const QRect bin = deleteRect(option.rect, flat_);
  paintGlyph(*p, Glyph::DeleteOutline, QRectF(bin).adjusted(7, 7, -7, -7), QColor::fromRgba(c.scheme->error));

  const QFont amountFont = kit::fontPx(view ? view->font() : p->font(), 15, QFont::Bold);
  const QString amount = index.data(ExpenseListModel::AmountRole).toString();
  const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
  // The amount is right-aligned just left of the delete button. Its measured width decides how
  // much room the text column keeps.
  const QRect amountRect(bin.left() - 8 - amountWidth, card.top(), amountWidth, card.height());
  p->setFont(amountFont);
  p->setPen(amountColor(c));
  p->drawText(amountRect, Qt::AlignVCenter | Qt::AlignRight, amount);

  const int textLeft = static_cast<int>(circle.right()) + 14;
  // Clamped at 0, so a very wide amount cannot leave the title a negative width.
  const int textWidth = std::max(0, amountRect.left() - 12 - textLeft);
  const QFont titleFont = kit::fontPx(view ? view->font() : p->font(), 15, QFont::DemiBold);
  const QFont small = kit::fontPx(view ? view->font() : p->font(), 12.5);
  const QFontMetrics tm(titleFont);
  const QFontMetrics sm(small);
  // Title, a 4 px gap and subtitle are centred together as one block on the card.
  const int blockTop = card.center().y() - (tm.height() + 4 + sm.height()) / 2;
  p->setFont(titleFont);
  p->setPen(c.strongText);
  // Only a screenful of characters is measured: a very long payee elides just the same.
  const QString title = index.data(Qt::DisplayRole).toString().left(400).simplified();
  p->drawText(QRect(textLeft, blockTop, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
              tm.elidedText(title, Qt::ElideRight, textWidth));
  p->setFont(small);
  p->setPen(c.neutralText);
  const QString subtitle = index.data(ExpenseListModel::SubtitleRole).toString().left(400).simplified();
  p->drawText(QRect(textLeft, blockTop + tm.height() + 4, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
              sm.elidedText(subtitle, Qt::ElideRight, textWidth));
  p->restore();
}

QList<RowButtonsDelegate::Button> ExpenseTileDelegate::buttons(const QRect& rect, const QModelIndex& index) const {
  // The button's callback captures the remove function and the row by value. An empty remove does
  // nothing.
  return {{deleteRect(rect, flat_), QStringLiteral("Sil"), [remove = actions_.remove, row = index.row()](const QPoint&) {
             if (remove) remove(row);
           }}};
}

// Anywhere else on the card edits.
bool ExpenseTileDelegate::clickedElsewhere(const QRect& rect, const QPoint& pos, const QModelIndex& index) {
  // A click in the gap below a card is not handled.
  if (!cardRect(rect, flat_).contains(pos)) return false;
  if (actions_.edit) kit::invokeSafely([&] { actions_.edit(index.row()); }, "expense tile edit");
  return true;
}

// ---- screen ----

ExpenseListScreen::ExpenseListScreen(const ExpenseScreenServices& services, QWidget* parent)
    : QWidget(parent), services_(services), filter_(ExpenseFilterState::defaults()) {
  setObjectName(QStringLiteral("expenseListScreen"));
  // The stream provider is created on first request by ExpenseProviders and shared with anything
  // else that asks it.
  expenses_ = services_.providers.get<ExpenseProviders>().expensesStreamProvider();
  masked_ = services_.app.privacyMode().amountsMasked();

  const ListScreenPage top = makeListScreenPage(
      this, QStringLiteral("Giderler"), QStringLiteral("Kira, fatura, maaş ve tedarik gibi işletme giderlerini kaydet."));
  appBar_ = top.appBar;
  header_ = top.header;
  QWidget* page = top.page;
  QVBoxLayout* column = top.column;

  auto* cards = new QHBoxLayout;
  cards->setSpacing(12);
  monthCard_ = new FigureCard(QStringLiteral("Bu Ay Gider"), Glyph::CalendarMonth, QColor(0xE5, 0x39, 0x35),
                              QStringLiteral("monthCard"), page);
  totalCard_ = new FigureCard(QStringLiteral("Toplam Gider"), Glyph::Wallet, QColor(0xFF, 0x57, 0x22),
                              QStringLiteral("totalCard"), page);
  cards->addWidget(monthCard_, 1);
  cards->addWidget(totalCard_, 1);
  column->addLayout(cards);
  notice_ = new UnreadableNotice(page);
  column->addWidget(notice_);

  const ListSearchRow searchRow = makeListSearchRow(
      page, kSearchHint, [this](const QString& text) { setQuery(text); }, [this] { openFilterPanel(); });
  wideSearchRow_ = searchRow.row;
  search_ = searchRow.field;
  filterButton_ = searchRow.filter;
  column->addWidget(wideSearchRow_);

  mobileBar_ = makeListMobileBar(page, kSearchHint, [this] { openFilterPanel(); },
                                 [this](const QString& text) { setQuery(text); });
  column->addWidget(mobileBar_);

  chips_ = new ActiveFilterChipsRow({}, [this] { setFilter(ExpenseFilterState::defaults()); }, page);
  column->addWidget(chips_);
  column->addWidget(searchRow.rule);

  body_ = new QStackedWidget(page);
  // The list and empty pages must be added after these two, in this order, because recompute and
  // bodyState pick pages by index.
  error_ = addLoadingAndErrorPages(body_);  // 0: loading, 1: error
  // 2: list
  auto* list = new TileListView(body_, QStringLiteral("expenseList"));
  list_ = list;
  model_ = new ExpenseListModel(list_);
  list_->setModel(model_);
  ExpenseTileDelegate::Actions actions;
  // The actions check this QPointer, so an edit or delete that arrives after the screen is
  // destroyed does nothing.
  QPointer<ExpenseListScreen> guard(this);
  actions.edit = [guard](int row) {
    if (guard) guard->editRow(row);
  };
  actions.remove = [guard](int row) {
    if (guard) guard->askDeleteRow(row);
  };
  // The view's own open and remove hooks use the same actions as clicks on the delegate.
  list->open = actions.edit;
  list->remove = actions.remove;
  delegate_ = new ExpenseTileDelegate(list_, actions);
  list_->setItemDelegate(delegate_);
  body_->addWidget(list_);
  // 3: empty
  empty_ = new ListEmptyState(Glyph::Receipt, QStringLiteral("emptyTitle"), QStringLiteral("emptyHint"), body_);
  body_->addWidget(empty_);
  column->addWidget(body_, 1);

  addButton_ = new FloatingAddButton(QStringLiteral("Gider Ekle"), Glyph::AddCard, [this] { addExpense(); }, this);
  addButton_->attachTo(this);
  addButton_->keepClear(body_);

  // Stream updates and mask changes both rebuild everything through recompute. The handles are
  // kept in subscriptions_, which the screen owns.
  subscriptions_.push_back(expenses_->subscribe([guard](const auto&) {
    if (guard) guard->recompute();
  }));
  subscriptions_.push_back(masked_->subscribe([guard](bool) {
    if (guard) guard->recompute();
  }));
  new WideLayoutWatch(this, [this](bool) { applyLayout(); });
  // Layout runs first, so the delegate's flat mode is set before the first rows are laid out.
  applyLayout();
  recompute();
}

ExpenseListScreen::~ExpenseListScreen() = default;

void ExpenseListScreen::applyLayout() {
  const bool wide = isWideWindow(this);
  wide_ = wide;
  appBar_->setVisible(!wide);
  header_->setVisible(wide);
  wideSearchRow_->setVisible(wide);
  mobileBar_->setVisible(!wide);
  addButton_->setVisible(wide);
  if (wide) addButton_->raiseOnPage();
  // Switching flat mode changes the row height, so items are laid out again and repainted, but
  // only when the mode actually changes.
  if (delegate_->flat() != wide) {
    delegate_->setFlat(wide);
    list_->doItemsLayout();
    list_->viewport()->update();
  }
}

void ExpenseListScreen::setFilter(const ExpenseFilterState& filter) {
  filter_ = filter;
  // A new filter returns the body to its first rows before the list is rebuilt.
  showFirstRowsOf(body_);
  recompute();
}

void ExpenseListScreen::setQuery(const QString& query) {
  // Both the wide field and the mobile bar call here. The early return and the text check stop
  // each one's update from echoing back through the other.
  if (query == query_) return;
  query_ = query;
  if (search_->text() != query) search_->setText(query);
  mobileBar_->setQuery(query);
  showFirstRowsOf(body_);
  recompute();
}

void ExpenseListScreen::refreshChips() {
  QList<ActiveFilterChip> chips;
  QPointer<ExpenseListScreen> guard(this);
  for (const ExpenseFilterChip& chip : filter_.activeChips())
    chips.append({chip.label, [guard, reset = chip.reset] {
                    if (guard) guard->setFilter(reset());
                  }});
  chips_->setChips(std::move(chips));
  filterButton_->setActiveCount(filter_.activeCount());
  mobileBar_->setFilterActive(!filter_.isEmpty());
}

void ExpenseListScreen::recompute() {
  refreshChips();
  const bool masked = masked_->get();
  model_->setMasked(masked);
  const auto& v = expenses_->get();
  // On error the unreadable notice and both figures are cleared, and the model keeps its last
  // rows.
  if (v.hasError()) {
    notice_->setRecords({});
    error_->setText(QStringLiteral("Bir hata oluştu: ") + v.error());
    body_->setCurrentIndex(1);
    monthCard_->set(QString(), QString());
    totalCard_->set(QString(), QString());
    return;
  }
  // No value and no error yet means the stream is still loading; the figures and rows stay as they
  // were.
  if (!v.hasValue()) {
    body_->setCurrentIndex(0);
    return;
  }
  // One `now` serves both the figures and the filter, so they agree on the current month.
  const QDateTime now = services_.app.clock().now().toLocalTime();
  const ExpenseList& list = v.value();
  notice_->setRecords(list.unreadable());
  const ExpenseFigures f = expenseFigures(list, now);
  monthCard_->set(maskedCurrency(masked, f.monthTotal), Formatters::count(f.monthCount) + QStringLiteral(" kayıt"));
  totalCard_->set(maskedCurrency(masked, f.total), Formatters::count(f.count) + QStringLiteral(" kayıt"));
  auto shown = filterExpenses(list, filter_, query_, now);
  const bool none = shown.empty();
  model_->setExpenses(list, std::move(shown));
  if (none) {
    // The empty texts tell a narrowed result apart from a business with no expenses at all.
    const bool narrowed = !query_.isEmpty() || !filter_.isEmpty();
    empty_->setTexts(narrowed ? QStringLiteral("Eşleşen gider yok") : QStringLiteral("Henüz gider eklenmedi"),
                     narrowed ? QStringLiteral("Filtreleri temizlemeyi dene")
                              : QStringLiteral("Sağ alttaki + butonuyla ilk gideri ekle"));
    body_->setCurrentIndex(3);
  } else {
    body_->setCurrentIndex(2);
  }
}

void ExpenseListScreen::openFilterPanel() {
  QPointer<ExpenseListScreen> guard(this);
  showExpenseFilterPanel(this, filter_, [guard](std::optional<ExpenseFilterState> applied) {
    // A cancelled panel gives nullopt and keeps the current filter.
    if (guard && applied) guard->setFilter(*applied);
  });
}

void ExpenseListScreen::addExpense() { showAddEditExpenseSheet(this, services_); }

void ExpenseListScreen::editRow(int row) {
  // A stale row gives nullptr and opens nothing.
  if (const Expense* e = model_->expenseAt(row)) showAddEditExpenseSheet(this, services_, *e);
}

void ExpenseListScreen::askDeleteRow(int row) {
  const Expense* e = model_->expenseAt(row);
  if (!e) return;
  // Copied, so the dialog text and the id do not depend on a model row that can change while the
  // dialog is open.
  const Expense expense = *e;
  const QString text = label(expense.category) + QStringLiteral(" — ") + Formatters::currency(expense.amount) +
                       QStringLiteral(" silinsin mi? Bu işlem geri alınamaz.");
  // The callback captures the providers rather than the screen and looks up the repository only on
  // confirmation, so the delete uses the business that is current at that moment.
  FeatureProviders* providers = &services_.providers;
  openChoiceDialog(this, QStringLiteral("Gideri Sil"), text, QStringLiteral("Vazgeç"), QStringLiteral("Sil"), true,
                   [providers, id = expense.id](bool confirmed) {
                     if (!confirmed) return;
                     const ExpenseRepository repository = providers->get<ExpenseProviders>().expenseRepositoryProvider();
                     // The list follows the store; a failed delete leaves the expense shown.
                     QTimer::singleShot(0, [repository, id] {
                       try {
                         repository.deleteExpense(id);
                       } catch (...) {
                       }
                     });
                   });
}

// These accessors read back the texts currently shown on the figure cards, the empty page and the
// error page.
QString ExpenseListScreen::monthFigureText() const { return monthCard_->value(); }
QString ExpenseListScreen::totalFigureText() const { return totalCard_->value(); }
QString ExpenseListScreen::monthCaptionText() const { return monthCard_->caption(); }
QString ExpenseListScreen::totalCaptionText() const { return totalCard_->caption(); }
QString ExpenseListScreen::emptyTitle() const { return empty_->title()->text(); }
QString ExpenseListScreen::errorText() const { return error_->text(); }

QString ExpenseListScreen::bodyState() const {
  // Maps the stack index to a name; any index other than 0, 1 or 2 reads as empty.
  switch (body_->currentIndex()) {
    case 0: return QStringLiteral("loading");
    case 1: return QStringLiteral("error");
    case 2: return QStringLiteral("list");
    default: return QStringLiteral("empty");
  }
}

}  // namespace zentrova
