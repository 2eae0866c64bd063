/*
 * Builds the parts that list screens share: the top bar and page header, a stacked body with
 * loading (0), error (1) and content (2) pages, the search row, the side panel, the pager, the
 * empty state, and the tick-column table model with its header. PagedListScreen joins them:
 * buildListFrame makes the top and the body and keeps their widgets, and showListBody picks a body
 * page by index. Every paging change goes into paging_ first and then into refreshRows(), which
 * subclasses use to rebuild the rows. The pager does not page by itself: it reports the size or
 * page asked for, and the screen answers with showRows().
 */
#include "core/lists/list_screen_parts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/data/error_text.h"
#include "core/kit/app_bar.h"
#include "core/kit/app_menu_button.h"
#include "core/kit/circular_progress_indicator.h"
#include "core/kit/figure_card.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/page_header_bar.h"
#include "core/kit/window_width.h"
#include "core/lists/floating_add_button.h"
#include "core/lists/unreadable_notice.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/lists/side_panel_host.h"
#include "platform/prefs/preferences.h"
#include "core/text/formatters.h"
#include "core/theme/app_style.h"

namespace zentrova {

// `actions` is called twice, with false for the app bar and true for the header, so each bar gets
// its own widgets. A null `actions` leaves both bars without buttons. The root layout has no
// margins, and the page below the bar takes all the remaining height.
ListScreenPage makeListScreenPage(QWidget* screen, const QString& title, const QString& subtitle,
                                  const std::function<QList<QWidget*>(bool wide)>& actions) {
  ListScreenPage parts;
  auto* root = new QVBoxLayout(screen);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  parts.appBar = new AppBar(title, new AppMenuButton, actions ? actions(false) : QList<QWidget*>(), screen);
  root->addWidget(parts.appBar);
  parts.page = new QWidget(screen);
  root->addWidget(parts.page, 1);
  parts.column = new QVBoxLayout(parts.page);
  parts.column->setContentsMargins(16, 12, 16, 0);
  parts.column->setSpacing(12);
  parts.header = new PageHeaderBar(title, subtitle, actions ? actions(true) : QList<QWidget*>(), parts.page);
  parts.column->addWidget(parts.header);
  return parts;
}

// The returned callable ignores the width flag and makes a new button on every call.
// makeListScreenPage's two calls therefore give two buttons that share one copy of `openTrash` and
// the same object name. An empty `name` leaves the object name unset.
std::function<QList<QWidget*>(bool wide)> trashActions(std::function<void()> openTrash, const QString& name) {
  return [openTrash = std::move(openTrash), name](bool) -> QList<QWidget*> {
    auto* b = new KitIconButton(Glyph::DeleteOutline, QStringLiteral("Çöp Kutusu"), false);
    if (!name.isEmpty()) b->setObjectName(name);
    b->setOnClick(openTrash);
    return {b};
  };
}

// A null `lists` does nothing. Header views are skipped because QHeaderView is itself a
// QAbstractItemView and would be found among the children. Views without a model are skipped too.
void showFirstRowsOf(QWidget* lists) {
  if (!lists) return;
  for (QAbstractItemView* view : lists->findChildren<QAbstractItemView*>()) {
    if (qobject_cast<QHeaderView*>(view) || !view->model()) continue;
    view->scrollToTop();
    // Once, at the rows' next change: a watch left from an earlier search goes with its connections.
    delete view->findChild<QObject*>(QStringLiteral("firstRowsWatch"), Qt::FindDirectChildrenOnly);
    // The watch is a child of the view, so it dies with the view. All five connections use it as
    // their context, so deleting it drops them all at once.
    auto* watch = new QObject(view);
    watch->setObjectName(QStringLiteral("firstRowsWatch"));
    // Because of deleteLater, several signals in the same turn may each run this. Each run only
    // scrolls to the top again.
    const auto top = [view, watch] {
      view->scrollToTop();
      watch->deleteLater();
    };
    QAbstractItemModel* model = view->model();
    // Any of these five signals may carry the new rows: reset, relayout or sort, inserts, removals
    // or edited cells. The first to fire scrolls the view and retires the watch.
    QObject::connect(model, &QAbstractItemModel::modelReset, watch, top);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, watch, top);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, watch, top);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, watch, top);
    QObject::connect(model, &QAbstractItemModel::dataChanged, watch, top);
  }
}

// The button is parented to and attached to `screen`. Each widget in `clear` is passed to
// keepClear in the order given.
FloatingAddButton* addListAddButton(QWidget* screen, const QString& label, Glyph glyph, std::function<void()> onAdd,
                                    std::initializer_list<QWidget*> clear) {
  auto* add = new FloatingAddButton(label, glyph, std::move(onAdd), screen);
  add->attachTo(screen);
  for (QWidget* w : clear) add->keepClear(w);
  return add;
}

namespace {

// Shows and hides `follower` with `leader` (shown or hidden by its screen's layout).
class VisibilityFollower : public QObject {
 public:
  // The follower object is parented to the leader, so it is destroyed with the leader. The
  // follower is held through a QPointer, so if it is deleted first the filter does nothing.
  VisibilityFollower(QWidget* leader, QWidget* follower) : QObject(leader), follower_(follower) {
    leader->installEventFilter(this);
  }

 protected:
  // ShowToParent and HideToParent come from the leader's own show or hide, not from an ancestor
  // hiding. The follower therefore mirrors exactly what the screen does to the row. The event is
  // always passed on and never consumed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (follower_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
      follower_->setVisible(event->type() == QEvent::ShowToParent);
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> follower_;
};

}  // namespace

// The field can shrink from 320 (kSearchFieldWidth) down to 160 px. `onQuery` is connected with
// the row as its context, so it stops when the row is destroyed. The filter button starts with a
// count of 0.
ListSearchRow makeListSearchRow(QWidget* parent, const QString& hint, std::function<void(const QString&)> onQuery,
                                std::function<void()> onFilter) {
  ListSearchRow parts;
  parts.row = new QWidget(parent);
  auto* row = new QHBoxLayout(parts.row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  parts.field = new QLineEdit(parts.row);
  parts.field->setObjectName(QStringLiteral("searchField"));
  parts.field->setMinimumWidth(160);
  parts.field->setMaximumWidth(ListSearchRow::kSearchFieldWidth);
  parts.field->setMinimumHeight(40);
  parts.field->setPlaceholderText(hint);
  parts.field->addAction(glyphIcon(Glyph::Search, QPalette::PlaceholderText), QLineEdit::LeadingPosition);
  parts.field->setClearButtonEnabled(true);
  QObject::connect(parts.field, &QLineEdit::textChanged, parts.row, std::move(onQuery));
  parts.filter = new FilterButton(0, std::move(onFilter), parts.row);
  row->addWidget(parts.field, 100);  // the field takes its full width before the stretch takes any
  row->addWidget(parts.filter);
  row->addStretch(1);
  // The rule's parent is `parent`, not the row, so the screen can place it elsewhere in its
  // layout. The VisibilityFollower keeps it shown exactly while the row is.
  parts.rule = kit::makeDivider(parent);
  parts.rule->setObjectName(QStringLiteral("searchRowRule"));
  new VisibilityFollower(parts.row, parts.rule);
  return parts;
}

// Both buttons run the same click handler. The icon-only button starts hidden, and resizeEvent
// decides which of the two shows. The height is fixed, while the width can give way.
SearchRowAction::SearchRowAction(const QString& label, Glyph glyph, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent),
      labelled_(new KitButton(label, KitButton::Variant::Outlined, this)),
      iconOnly_(new KitIconButton(glyph, label, false, this)) {
  labelled_->setGlyph(glyph);
  // The handler is copied here before it is moved into iconOnly_ on the next line. In the other
  // order labelled_ would get an empty function.
  labelled_->setOnClick(onClick);
  iconOnly_->setOnClick(std::move(onClick));
  iconOnly_->hide();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Uses the taller of the two buttons, so switching between them never changes the row's height.
QSize SearchRowAction::sizeHint() const {
  const QSize full = labelled_->sizeHint();
  return {full.width(), std::max(full.height(), iconOnly_->sizeHint().height())};
}

// The minimum width is the icon's, so a layout may squeeze the widget until only the icon fits.
QSize SearchRowAction::minimumSizeHint() const { return {iconOnly_->sizeHint().width(), sizeHint().height()}; }

// Both buttons are right-aligned and centred vertically. The labelled one shows only when the
// width reaches its hint. For example, with a 120 px label hint and a 100 px width, the icon shows
// at x = 100 minus the icon's width.
void SearchRowAction::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const bool fits = width() >= labelled_->sizeHint().width();
  const QSize full = labelled_->sizeHint();
  const QSize icon = iconOnly_->sizeHint();
  labelled_->setGeometry(width() - full.width(), (height() - full.height()) / 2, full.width(), full.height());
  iconOnly_->setGeometry(width() - icon.width(), (height() - icon.height()) / 2, icon.width(), icon.height());
  labelled_->setVisible(fits);
  iconOnly_->setVisible(!fits);
}

// pending_ absorbs repeat requests: three schedule() calls in one turn give one timer and one
// run_. The zero timer has owner_ as its context, so it is dropped if owner_ is destroyed.
// pending_ is cleared before run_, so run_ may schedule another run for a later turn.
void CoalescedCall::schedule() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, owner_, [this] {
    pending_ = false;
    run_();
  });
}

// Each card gets a stretch of 1, so all cards take equal widths. Cards fill the slots of `cards`
// in order until the span runs out. For example, 4 specs and a span of 3 store the first three,
// and extra slots are left untouched.
QWidget* addFigureRow(QWidget* parent, QVBoxLayout* column, std::initializer_list<FigureSpec> specs,
                      std::span<FigureCard*> cards) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  std::size_t i = 0;
  for (const FigureSpec& figure : specs) {
    auto* card = new FigureCard(figure.title, figure.glyph, figure.accent, figure.title, row);
    layout->addWidget(card, 1);
    if (i < cards.size()) cards[i++] = card;
  }
  column->addWidget(row);
  return row;
}

// A report equal to the stored `*wide` does nothing, so `relayout` runs only on a flip. `wide` is
// kept as a raw pointer and must stay valid for as long as the watch can call back.
void followWideLayout(QWidget* screen, bool* wide, std::function<void()> relayout) {
  new WideLayoutWatch(screen, [wide, relayout = std::move(relayout)](bool nowWide) {
    if (nowWide == *wide) return;
    *wide = nowWide;
    relayout();
  });
}

// The toggle lambda is built before the bar exists, so it reaches the bar through a shared pointer
// filled in after construction. It does nothing while that pointer is still null.
MobileFilterSearchBar* makeListMobileBar(QWidget* parent, const QString& hint, std::function<void()> onFilter,
                                         std::function<void(const QString&)> onQuery) {
  auto bar = std::make_shared<MobileFilterSearchBar*>(nullptr);
  MobileFilterSearchBar::Operations ops;
  ops.onFilterTap = std::move(onFilter);
  // Flips the bar's search field between open and folded.
  ops.onSearchToggle = [bar] {
    if (*bar) (*bar)->setSearchOpen(!(*bar)->searchOpen());
  };
  ops.onQueryChanged = std::move(onQuery);
  *bar = new MobileFilterSearchBar(false, false, {}, hint, std::move(ops), parent);
  return *bar;
}

// The order of addWidget fixes the indexes that showListBody uses: loading at 0 and the error at
// 1. Plain text keeps a failure message from being read as markup.
QLabel* addLoadingAndErrorPages(QStackedWidget* body) {
  auto* loading = new QWidget(body);
  auto* column = new QVBoxLayout(loading);
  column->addStretch(1);
  column->addWidget(new CircularProgressIndicator(36, 4, loading), 0, Qt::AlignCenter);
  column->addStretch(1);
  body->addWidget(loading);
  auto* error = new QLabel(body);
  error->setObjectName(QStringLiteral("errorText"));
  error->setAlignment(Qt::AlignCenter);
  error->setWordWrap(true);
  error->setTextFormat(Qt::PlainText);
  body->addWidget(error);
  return error;
}

// Calling addLoadingAndErrorPages first is what makes the content page index 2. `errorName`
// replaces the "errorText" name given there. The notice is added first, so it sits above
// everything the screen adds to `column`.
ListBody addListBody(QWidget* parent, QVBoxLayout* column, const QString& errorName) {
  ListBody parts;
  parts.body = new QStackedWidget(parent);
  column->addWidget(parts.body, 1);
  parts.error = addLoadingAndErrorPages(parts.body);
  parts.error->setObjectName(errorName);
  parts.content = new QWidget(parts.body);
  parts.body->addWidget(parts.content);
  parts.column = new QVBoxLayout(parts.content);
  parts.column->setContentsMargins(0, 0, 0, 12);
  parts.column->setSpacing(12);
  parts.notice = new UnreadableNotice(parts.content);
  parts.column->addWidget(parts.notice);
  return parts;
}

// `left` is the host's own layout, taken from the host.
ListColumns addListColumns(QWidget* parent, QVBoxLayout* column) {
  ListColumns parts;
  parts.host = new SidePanelHost(parent);
  column->addWidget(parts.host, 1);
  parts.left = parts.host->left();
  return parts;
}

// For `key` "product", the toggle is named "productPanelToggle" and the states are stored under
// "side_panel_open/product" and "side_panel_closed_beside/product". Both read false when nothing
// is stored. A failed write only logs a warning. `preferences` is captured by reference, so it
// must outlive the host's use of these stores.
void placeListSidePanel(SidePanelHost* host, QWidget* panel, TableColumns* columns, PageHeaderBar* header,
                        const QString& label, const QString& key, Preferences& preferences) {
  host->setPanel(panel, columns);
  header->addLeadingAction(host->makeToggle(label, key + QStringLiteral("PanelToggle")));
  const QString stored = QStringLiteral("side_panel_open/") + key;
  host->setOpenStore([&preferences, stored] { return preferences.getBool(stored, false); },
                     [&preferences, stored](bool open) {
                       if (!preferences.setBool(stored, open)) qWarning("side panel state could not be stored");
                     });
  const QString closed = QStringLiteral("side_panel_closed_beside/") + key;
  host->setBesideStore([&preferences, closed] { return preferences.getBool(closed, false); },
                       [&preferences, closed](bool isClosed) {
                         if (!preferences.setBool(closed, isClosed)) qWarning("side panel state could not be stored");
                       });
}

// A value wins over a failure. Without either, the loading page shows. For example, no value and
// the failure "x" show "Bir hata oluştu: x" on page 1 and return false. The error text is only
// replaced when there is a failure.
bool showListBody(QStackedWidget* body, QLabel* error, bool hasValue, const std::optional<QString>& failure) {
  if (hasValue) {
    body->setCurrentIndex(2);
    return true;
  }
  if (failure) error->setText(QStringLiteral("Bir hata oluştu: ") + *failure);
  body->setCurrentIndex(failure ? 1 : 0);
  return false;
}

// Because the scroll area resizes its widget, the inner column follows the viewport's width. With
// the horizontal bar off, it never scrolls sideways.
QScrollArea* makeSidePanelScroll(QWidget* parent, const QString& objectName) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(objectName);
  scroll->setFixedWidth(300);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

// The inner widget is not yet put in the scroll area here. finishListSidePanel does that once the
// cards are added.
ListSidePanel makeListSidePanel(QWidget* parent, const QString& objectName) {
  ListSidePanel panel;
  panel.scroll = makeSidePanelScroll(parent, objectName);
  panel.inner = new QWidget(panel.scroll);
  panel.column = new QVBoxLayout(panel.inner);
  // The 4 px at the right keeps the cards clear of the vertical scroll bar.
  panel.column->setContentsMargins(0, 0, 4, 0);
  panel.column->setSpacing(12);
  // The column scrolls to the control the focus reaches, however it came; once the focus
  // leaves it, the column shows its top again rather than staying cut where the last control
  // was (on a later turn: the scroll area itself still scrolls to the control it last held).
  QScrollArea* scroll = panel.scroll;
  // The connection has `scroll` as its context, so it ends with the scroll area. A focus move
  // within the column takes the first branch and only scrolls, to the control with a 12 px
  // vertical margin.
  QObject::connect(qApp, &QApplication::focusChanged, scroll, [scroll](QWidget* old, QWidget* now) {
    if (now && scroll->isAncestorOf(now)) {
      scroll->ensureWidgetVisible(now, 0, 12);
    } else if (old && scroll->isAncestorOf(old)) {
      // The check waits a turn, so a focus that comes back into the column before then keeps its
      // scroll position.
      QTimer::singleShot(0, scroll, [scroll] {
        if (!scroll->isAncestorOf(QApplication::focusWidget())) scroll->verticalScrollBar()->setValue(0);
      });
    }
  });
  return panel;
}

// Call this after the last card: the stretch must come after the cards to pack them at the top.
QScrollArea* finishListSidePanel(const ListSidePanel& panel) {
  panel.column->addStretch(1);
  panel.scroll->setWidget(panel.inner);
  return panel.scroll;
}

namespace {

// Makes a label with empty text and the given object name.
QLabel* pagerText(const QString& objectName, QWidget* parent, qreal px, int weight = QFont::Normal) {
  QLabel* l = kit::plainLabel(QString(), parent, px, weight);
  l->setObjectName(objectName);
  return l;
}

}  // namespace

// `name` builds object names. With an empty options.name, "Pagination" becomes "pagination". With
// "product", it becomes "productPagination". The size caption gets no object name.
ListPager::ListPager(Options options, std::function<void(int)> onSize, std::function<void(int)> onPage,
                     QWidget* parent)
    : QWidget(parent), noun_(options.noun), totalOnly_(options.totalOnly), column_(new QVBoxLayout(this)),
      controls_(new QHBoxLayout) {
  auto name = [&](const QString& part) {
    return options.name.isEmpty() ? part.left(1).toLower() + part.mid(1) : options.name + part;
  };
  setObjectName(name(QStringLiteral("Pagination")));
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(4);
  controls_->setContentsMargins(0, 0, 0, 0);
  controls_->setSpacing(8);
  column_->addLayout(controls_);
  range_ = pagerText(name(QStringLiteral("Range")), this, 13);
  range_->setForegroundRole(QPalette::PlaceholderText);  // the theme's muted text, followed live
  controls_->addWidget(range_);
  controls_->addStretch(1);
  if (!totalOnly_) {
    QLabel* caption = pagerText(QString(), this, 13);
    caption->setText(QStringLiteral("Sayfa boyutu"));
    controls_->addWidget(caption);
  }
  sizeBox_ = new QComboBox(this);
  sizeBox_->setObjectName(name(QStringLiteral("PageSize")));
  sizeBox_->setAccessibleName(QStringLiteral("Sayfa boyutu"));
  // Each item keeps its size as data. activated fires only when the user picks, so the
  // setCurrentIndex call in showRows does not report back.
  for (int size : options.sizes) sizeBox_->addItem(QString::number(size), size);
  QObject::connect(sizeBox_, &QComboBox::activated, this,
                   [this, onSize = std::move(onSize)](int i) { onSize(sizeBox_->itemData(i).toInt()); });
  controls_->addWidget(sizeBox_);
  controls_->addSpacing(8);
  // Each handler reads page_ when it is clicked, so it uses the page last passed to showRows.
  // Every handler gets its own copy of onPage.
  auto go = [this, onPage = std::move(onPage)](std::function<int(const ListPage&)> to) {
    return [this, onPage, to = std::move(to)] { onPage(to(page_)); };
  };
  // A shop with thousands of rows has hundreds of pages: the ends are one press away.
  first_ = new KitButton(QStringLiteral("İlk"), KitButton::Variant::Text, this);
  first_->setObjectName(name(QStringLiteral("FirstPage")));
  first_->setToolTip(QStringLiteral("İlk sayfa"));
  first_->setOnClick(go([](const ListPage&) { return 0; }));
  controls_->addWidget(first_);
  first_->setVisible(!totalOnly_);
  previous_ = new KitIconButton(Glyph::ChevronLeft, QStringLiteral("Önceki sayfa"), false, this);
  previous_->setObjectName(name(QStringLiteral("PrevPage")));
  previous_->setOnClick(go([](const ListPage& p) { return p.shownPage - 1; }));
  controls_->addWidget(previous_);
  number_ = pagerText(name(QStringLiteral("PageNumber")), this, 14, QFont::DemiBold);
  number_->setAlignment(Qt::AlignCenter);
  if (totalOnly_) {
    // In the total-only form, the number is drawn as a rounded pill in the palette's highlight
    // colours.
    number_->setMinimumWidth(32);
    number_->setStyleSheet(QStringLiteral("QLabel { background: palette(highlight); color: palette(highlighted-text);"
                                          " border-radius: 14px; padding: 4px 10px; }"));
  }
  controls_->addWidget(number_);
  next_ = new KitIconButton(Glyph::ChevronRight, QStringLiteral("Sonraki sayfa"), false, this);
  next_->setObjectName(name(QStringLiteral("NextPage")));
  next_->setOnClick(go([](const ListPage& p) { return p.shownPage + 1; }));
  controls_->addWidget(next_);
  last_ = new KitButton(QStringLiteral("Son"), KitButton::Variant::Text, this);
  last_->setObjectName(name(QStringLiteral("LastPage")));
  last_->setToolTip(QStringLiteral("Son sayfa"));
  // Asks for the last page index, e.g. 2 for 3 pages.
  last_->setOnClick(go([](const ListPage& p) { return p.pageCount - 1; }));
  controls_->addWidget(last_);
  last_->setVisible(!totalOnly_);
}

// With first 20, count 5, total 25 and the noun "ürün", this gives "21-25 / 25 ürün", with the
// numbers passed through Formatters::count. A total of zero or less gives an empty string.
QString listPageRangeText(const ListPage& page, int total, const QString& noun) {
  if (total <= 0) return {};
  return Formatters::count(page.first + 1) + u'-' + Formatters::count(page.first + page.count) +
         QStringLiteral(" / ") + Formatters::count(total) + u' ' + noun;
}

QString listPageTotalText(int total, const QString& noun) {
  return QStringLiteral("Toplam ") + Formatters::count(total) + u' ' + noun;
}

// With shownPage 2 and pageCount 3, this gives "3 / 3".
QString listPageNumberText(const ListPage& page) {
  return Formatters::count(page.shownPage + 1) + QStringLiteral(" / ") + Formatters::count(page.pageCount);
}

// Stores the page for the button handlers. A size missing from the list makes findData return -1,
// which leaves the box blank. With one page (shownPage 0, pageCount 1) all four buttons are
// disabled. A zero total hides the pager whatever `shown` says.
void ListPager::showRows(const ListPage& page, int size, int total, bool shown) {
  page_ = page;
  range_->setText(totalOnly_ ? listPageTotalText(total, noun_) : listPageRangeText(page, total, noun_));
  number_->setText(totalOnly_ ? Formatters::count(page.shownPage + 1) : listPageNumberText(page));
  sizeBox_->setCurrentIndex(sizeBox_->findData(size));
  const bool before = page.shownPage > 0;
  const bool after = page.shownPage < page.pageCount - 1;
  first_->setEnabled(before);
  previous_->setEnabled(before);
  next_->setEnabled(after);
  last_->setEnabled(after);
  setVisible(shown && total > 0);
}

// The range is removed from both layouts, which does nothing on the one that lacks it, and then
// inserted at index 0 of the chosen one. Repeated calls therefore never place it twice.
void ListPager::setRangeAbove(bool above) {
  column_->removeWidget(range_);
  controls_->removeWidget(range_);
  if (above) column_->insertWidget(0, range_);
  else controls_->insertWidget(0, range_);
}

// The stretches above and below centre the icon, title and hint vertically. The icon is painted
// once here and then again on theme changes.
ListEmptyState::ListEmptyState(Glyph glyph, const QString& titleName, const QString& hintName, QWidget* parent)
    : QWidget(parent), glyph_(glyph), icon_(new QLabel(this)) {
  setObjectName(QStringLiteral("listEmptyState"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(6);
  column->addStretch(1);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_);
  column->addSpacing(6);
  title_ = kit::plainLabel(QString(), this, 16, QFont::DemiBold);
  title_->setObjectName(titleName);
  hint_ = kit::plainLabel(QString(), this, 13);
  hint_->setObjectName(hintName);
  hint_->setForegroundRole(QPalette::PlaceholderText);
  for (QLabel* l : {title_, hint_}) {
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    column->addWidget(l);
  }
  column->addStretch(1);
  paintIcon();
}

// An empty hint hides its label, so the title stands alone.
void ListEmptyState::setTexts(const QString& title, const QString& hint) {
  title_->setText(title);
  hint_->setText(hint);
  hint_->setVisible(!hint.isEmpty());
}

// The icon is drawn at 56×56 px in the palette's Dark colour at the time of the call.
void ListEmptyState::paintIcon() {
  icon_->setPixmap(glyphIcon(glyph_, palette().color(QPalette::Dark)).pixmap(56, 56));
}

// Repaints the icon after palette or style changes, so it follows a theme switch.
void ListEmptyState::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) paintIcon();
}

PagedListScreen::PagedListScreen(MessengerKey messenger, ListPageState paging, QWidget* parent)
    : QWidget(parent), messenger_(std::move(messenger)), paging_(std::move(paging)) {}

// Keeps the app bar, header, body, error label and notice in the members used later, and returns
// the body so the subclass can fill its content column.
ListBody PagedListScreen::buildListFrame(const QString& title, const QString& subtitle,
                                        const std::function<QList<QWidget*>(bool wide)>& actions,
                                        const QString& errorName) {
  const ListScreenPage top = makeListScreenPage(this, title, subtitle, actions);
  appBar_ = top.appBar;
  header_ = top.header;
  const ListBody list = addListBody(top.page, top.column, errorName);
  body_ = list.body;
  error_ = list.error;
  notice_ = list.notice;
  return list;
}

// Every mutator below follows the same order: change paging_, then rebuild the rows through
// refreshRows().
void PagedListScreen::restartRows() {
  paging_.restart();
  refreshRows();
}

// On each flip, the layout switches first and the rows are rebuilt afterwards for the new layout.
void PagedListScreen::followWindowWidth() {
  followWideLayout(this, &wide_, [this] {
    refreshLayout();
    refreshRows();
  });
}

void PagedListScreen::setPageSize(int size) {
  paging_.setPageSize(size);
  refreshRows();
}

void PagedListScreen::setPage(int page) {
  paging_.setPage(page);
  refreshRows();
}

void PagedListScreen::toggleSelected(const QString& id) {
  paging_.toggle(id);
  refreshRows();
}

// An empty page does nothing. Otherwise the ids of the page's list indexes are collected, e.g.
// indexes 20–24 for first 20 and count 5, and passed to paging_ as a single toggle.
void PagedListScreen::toggleAllOnPage() {
  const ListPage p = page();
  if (p.count == 0) return;
  QStringList ids;
  for (int i = 0; i < p.count; ++i) ids << listRowId(p.first + i);
  paging_.toggleAll(ids);
  refreshRows();
}

void PagedListScreen::clearSelection() {
  paging_.clearSelection();
  refreshRows();
}

TickedPageModel::TickedPageModel(QStringList titles, int columnCount, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(titles)), columns_(columnCount) {}

// Only the horizontal header answers. Column 0 reports the page state for the check role. Display
// titles come from titles_.value, which gives an empty string past the list.
QVariant TickedPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::CheckStateRole && section == kCheckColumn) return pageState();
  if (role != Qt::DisplayRole) return {};
  return titles_.value(section);
}

// Counts the page's rows whose ids are ticked. For example, 2 of 5 gives PartiallyChecked. An
// empty page counts 0 and reads Unchecked.
Qt::CheckState TickedPageModel::pageState() const {
  int ticked = 0;
  for (int row = 0; row < count_; ++row) ticked += isTicked(rowId(row));
  if (ticked == 0) return Qt::Unchecked;
  return ticked == count_ ? Qt::Checked : Qt::PartiallyChecked;
}

SelectAllHeader::SelectAllHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

// The base draws the section first. Only the tick column of a header with a model gets a box, and
// an invalid state from the model draws nothing. The 16 px box is centred by stepping 8 px back
// from the section's centre.
void SelectAllHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  QHeaderView::paintSection(painter, rect, logicalIndex);
  if (logicalIndex != TickedPageModel::kCheckColumn || !model()) return;
  const QVariant state = model()->headerData(logicalIndex, Qt::Horizontal, Qt::CheckStateRole);
  if (!state.isValid()) return;
  // Drawn directly: the header's style sheet would hand the box to the toolkit's own look. The
  // base leaves its label's clip set (empty for this title-less column), so the section's own.
  painter->save();
  painter->setClipRect(rect);
  theme::paintCheckBox(painter, QRect(rect.center().x() - 8, rect.center().y() - 8, 16, 16), palette(),
                       static_cast<Qt::CheckState>(state.toInt()));
  painter->restore();
}

// Every cell is enabled and selectable, and only the tick column can be checked. No cell is
// editable.
Qt::ItemFlags TickedPageModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kCheckColumn) f |= Qt::ItemIsUserCheckable;
  return f;
}

// Stores the page and the ticks without emitting any signal, so views only learn of them through
// the reset the caller wraps around this.
void TickedPageModel::setPage(int first, int count, const QSet<QString>& ticked) {
  first_ = first;
  count_ = count;
  ticked_ = ticked;
}

// Catches any exception thrown while opening, shows its text after "Filtre açılamadı: " in a snack
// bar, and does not rethrow.
void PagedListScreen::openPanelSafely(const std::function<void()>& open) const {
  try {
    open();
  } catch (...) {
    showSnack(QStringLiteral("Filtre açılamadı: ") + errorText(std::current_exception()));
  }
}

}  // namespace zentrova
