/*
 * Base of the ledger list screens: it builds a shared frame of figure cards, a search row, a
 * narrow-window search bar, filter chips, a stack of empty state and table or tiles, a side panel
 * and a floating add button, then switches between the wide and narrow layouts. The builders lean
 * on one another's results, so their order matters: buildFrame first, makeSearchRow before
 * addChips, and the table's columns and header before addSidePanel, which must come before
 * addAddButton. The entries and customers streams come from CustomerProviders. showEntriesState
 * and rowsArrived decide together which page of the frame's body shows.
 */
#include "features/customers/presentation/ledger_list_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtDebug>

#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/data/error_text.h"
#include "core/kit/app_bar.h"
#include "core/kit/figure_card.h"
#include "core/kit/kit_style.h"
#include "core/kit/page_header_bar.h"
#include "core/kit/window_width.h"
#include "core/lists/floating_add_button.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/lists/side_panel_host.h"
#include "core/lists/table_columns.h"
#include "core/lists/unreadable_notice.h"
#include "core/overlays/messenger.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/ledger_tiles.h"

namespace zentrova {

LedgerListScreen::LedgerListScreen(CustomerScreenServices services, const QString& objectName, ListPageState paging,
                                   QWidget* parent)
    : PagedListScreen(services.messenger, std::move(paging), parent), services_(std::move(services)) {
  setObjectName(objectName);
  // The clock is captured in the lambda, so each call of now_ reads the current time and turns it
  // into local time.
  now_ = [clock = services_.app.sharedClock()] { return clock->now().toLocalTime(); };
  CustomerProviders& providers = services_.providers.get<CustomerProviders>();
  entries_ = providers.allTransactionsStreamProvider();
  customers_ = providers.customersStreamProvider();
  masked_ = services_.app.privacyMode().amountsMasked();
}

LedgerListScreen::~LedgerListScreen() = default;

CustomerProviders& LedgerListScreen::providers() const { return services_.providers.get<CustomerProviders>(); }

void LedgerListScreen::buildFrame(const QString& title, const QString& subtitle,
                                  std::initializer_list<FigureSpec> figures) {
  frame_ = buildListFrame(title, subtitle, {}, QStringLiteral("errorText"));
  // The reason of a failure can be copied out.
  frame_.error->setFont(kit::fontPx(font(), 14));
  frame_.error->setMargin(24);
  frame_.error->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // cards_ receives one FigureCard per spec in the given order; statValue and statCaption index
  // into it by that position.
  stats_ = addFigureRow(frame_.content, frame_.column, figures, cards_);
}

ListSearchRow LedgerListScreen::makeSearchRow(QWidget* parent, const QString& hint) {
  // The row is kept in searchRow_ because setSearchText, addChips, refreshLayout and
  // showFilterChips reach its field, rule, row and filter button.
  searchRow_ = makeListSearchRow(
      parent, hint, [this](const QString& text) { setSearchText(text); }, [this] { openFilterPanel(); });
  return searchRow_;
}

void LedgerListScreen::addMobileBar(const QString& hint) {
  // searchOpen_ is passed by address, so the bar keeps its open state in this screen.
  mobileBar_ = buildMobileBar(frame_.content, hint, &searchOpen_, [this] { openFilterPanel(); },
                              [this](const QString& text) { setSearchText(text); });
  frame_.column->addWidget(mobileBar_);
}

void LedgerListScreen::addChips(QVBoxLayout* column) {
  chips_ = new ActiveFilterChipsRow({}, [this] { clearFilter(); }, frame_.content);
  // The search row's rule sits under the chips, so makeSearchRow must have run first.
  column->addWidget(chips_);
  column->addWidget(searchRow_.rule);
}

QStackedWidget* LedgerListScreen::makeListStack(QWidget* parent, Glyph glyph, ListEmptyState** empty) {
  auto* stack = new QStackedWidget(parent);
  *empty = new ListEmptyState(glyph, QStringLiteral("emptyTitle"), QStringLiteral("emptyHint"), stack);
  stack->addWidget(*empty);
  return stack;
}

void LedgerListScreen::addTable(QStackedWidget* stack, const QString& objectName, QAbstractItemModel* model,
                                int rowHeight) {
  table_ = new QTableView(stack);
  table_->setObjectName(objectName);
  // Parenting the model to the table makes it go with the table.
  model->setParent(table_);
  table_->setModel(model);
  setUpLedgerTable(table_, rowHeight);
  stack->addWidget(table_);
}

QListView* LedgerListScreen::makeTiles(std::function<QRect(const QRect&)> actionRect, const QString& objectName,
                                       LedgerTileModel* model, QAbstractItemDelegate* delegate,
                                       std::function<void(const LedgerTransaction&, const QPoint&)> onAction,
                                       QWidget* parent) {
  auto* tiles = new LedgerTileList(std::move(actionRect), parent);
  tiles->setObjectName(objectName);
  model->setParent(tiles);
  tiles->setModel(model);
  delegate->setParent(tiles);
  tiles->setItemDelegate(delegate);
  // The tile callbacks can outlive the screen, so each one checks the guard first and skips rows
  // for which model->at gives null.
  QPointer<LedgerListScreen> guard(this);
  tiles->open = [guard, model](int row) {
    if (!guard) return;
    if (const LedgerTransaction* e = model->at(row)) openStatement(guard->services_, e->customerId);
  };
  tiles->onAction = [guard, model, onAction = std::move(onAction)](int row, const QPoint& at) {
    if (!guard) return;
    if (const LedgerTransaction* e = model->at(row)) onAction(*e, at);
  };
  list_ = tiles;
  return tiles;
}

void LedgerListScreen::addSidePanel(SidePanelHost* host, QWidget* side, const QString& label, const QString& key) {
  side_ = side;
  // columns_ and header_ must already be set here; later code, such as addAddButton, reads side_.
  placeListSidePanel(host, side_, columns_, header_, label, key, services_.app.preferences());
}

void LedgerListScreen::addAddButton(const QString& label, Glyph glyph, std::function<void()> onTap, QWidget* list) {
  addButton_ = new FloatingAddButton(label, glyph, std::move(onTap), this);
  addButton_->attachTo(this);
  addButton_->keepClear(list);
  // The button keeps clear of the side panel as well as the list, so side_ must be set before this
  // call.
  addButton_->keepClear(side_);
}

void LedgerListScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Fitting runs after the base handling so that it sees the new size.
  layoutColumns();
}

void LedgerListScreen::refreshLayout() {
  // Wide, the header, figures, search row, side panel and add button show; narrow, only the app
  // bar and mobile bar do.
  wide_ = isWideWindow(this);
  appBar_->setVisible(!wide_);
  header_->setVisible(wide_);
  stats_->setVisible(wide_);
  searchRow_.row->setVisible(wide_);
  side_->setVisible(wide_);
  mobileBar_->setVisible(!wide_);
  addButton_->setVisible(wide_);
  applyWidth();
  if (wide_) addButton_->raiseOnPage();
}

void LedgerListScreen::hideNarrowBars() {
  appBar_->hide();
  mobileBar_->hide();
}

void LedgerListScreen::layoutColumns() {
  if (columns_) columns_->fit();
}

// Returns whether rows may be shown. reportedError_ follows the error state, so for results error,
// error, value, error the log is written only for the first and the fourth.
bool LedgerListScreen::showEntriesState(bool keptRowsOverError) {
  const auto& v = entries_->get();
  // The store's own text goes to the log once per failure.
  if (v.hasError() && !reportedError_) qWarning().noquote() << objectName() << "entries failed:" << v.error();
  reportedError_ = v.hasError();
  // Without a value the body shows the error page or the first page and any running walk is
  // cancelled; with a value and an error, rows stay only when keptRowsOverError is set.
  if (!v.hasValue() || (v.hasError() && !keptRowsOverError)) {
    if (v.hasError()) frame_.error->setText(QStringLiteral("Bir hata oluştu: ") + v.error());
    frame_.body->setCurrentIndex(v.hasError() ? 1 : 0);
    if (!v.hasValue()) rowsWalk_.cancel();
    return false;
  }
  // The rows are entries, the figures count customers too.
  frame_.notice->setRecords(
      UnreadableRecords::merged({v.value().unreadable(), dataOrEmpty(customers_->get()).unreadable()}));
  // Until the first walk has delivered rows, the first page stays in place of page 2.
  frame_.body->setCurrentIndex(rowsArrived_ ? 2 : 0);
  return true;
}

void LedgerListScreen::rowsArrived() {
  // Acts only on the first call; it leaves an error page alone and moves only from the first page
  // to the rows.
  if (std::exchange(rowsArrived_, true)) return;
  if (frame_.body->currentIndex() == 0) frame_.body->setCurrentIndex(2);
}

void LedgerListScreen::showFilterChips(QList<ActiveFilterChip> chips, int activeCount, bool empty) {
  chips_->setChips(std::move(chips));
  searchRow_.filter->setActiveCount(activeCount);
  mobileBar_->setFilterActive(!empty);
}

QString LedgerListScreen::statValue(int card) const { return cards_[card]->value(); }
QString LedgerListScreen::statCaption(int card) const { return cards_[card]->caption(); }

void LedgerListScreen::setSearchText(const QString& text) {
  // An unchanged text returns early and starts no walk.
  if (query_ == text) return;
  query_ = text;
  // The field is written only when its text differs, so typing into it does not set it again.
  if (searchRow_.field->text() != text) searchRow_.field->setText(text);
  mobileBar_->setQuery(text);
  // A new search starts at the first rows before the walk runs.
  showFirstRowsOf(body_);
  deriveRows();
}

void LedgerListScreen::addEntry(TransactionType type) {
  try {
    addEntryThroughPicker(this, services_, type);
  } catch (...) {
    // A failure to open the picker shows as a snack instead of leaving this method.
    showSnack(QStringLiteral("Açılamadı: ") + errorText(std::current_exception()));
  }
}

void LedgerListScreen::printReceipt(const LedgerTransaction& entry) {
  // receiptBusy_ keeps a second print from starting while one is pending; the callback clears it,
  // unless the screen is already gone.
  if (receiptBusy_) return;
  receiptBusy_ = true;
  QPointer<LedgerListScreen> guard(this);
  printEntryReceipt(this, services_, receiptOf(entry, entry.customerName.value_or(QString())),
                    [guard](bool failed, const QString& error) {
                      if (!guard) return;
                      guard->receiptBusy_ = false;
                      if (failed) guard->showSnack(QStringLiteral("Fiş oluşturulamadı: ") + error);
                    });
}

}  // namespace zentrova
