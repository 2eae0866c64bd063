/*
 * Helpers that assemble the recurring parts of list screens: the search row and its filter button,
 * a width-adaptive action button, figure card rows, loading and error pages, and the side panel.
 * Each helper parents what it creates to the given widget, so Qt ownership frees it. CoalescedCall
 * and followWideLayout cut repeated work: the first folds several schedule calls into one run on
 * the next event-loop turn, and the second calls relayout only when the wide state flips.
 */
#include "core/widgets/list_screen_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/figure_card.h"
#include "core/widgets/floating_add_button.h"
#include "core/widgets/icons.h"
#include "core/widgets/kit_buttons.h"
#include "core/widgets/kit_style.h"
#include "core/widgets/mobile_filter_bar.h"
#include "core/widgets/window_width.h"

namespace zentrova {

ListSearchRow makeListSearchRow(QWidget* parent, const QString& hint, int fieldWidth,
                                std::function<void(const QString&)> onQuery, std::function<void()> onFilter) {
  ListSearchRow parts;
  parts.row = new QWidget(parent);
  auto* row = new QHBoxLayout(parts.row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  parts.field = new QLineEdit(parts.row);
  parts.field->setObjectName(QStringLiteral("searchField"));
  // A positive fieldWidth fixes the field's width and pushes the row left with a trailing stretch;
  // zero or less lets the field take stretch 1 and fill the row.
  if (fieldWidth > 0) parts.field->setFixedWidth(fieldWidth);
  parts.field->setPlaceholderText(hint);
  parts.field->addAction(glyphIcon(Glyph::Search, QPalette::PlaceholderText), QLineEdit::LeadingPosition);
  parts.field->setClearButtonEnabled(true);
  // The row is the connection's context, so the query callback stops being called once the row is
  // deleted.
  QObject::connect(parts.field, &QLineEdit::textChanged, parts.row, std::move(onQuery));
  parts.filter = new FilterButton(0, std::move(onFilter), parts.row);
  row->addWidget(parts.field, fieldWidth > 0 ? 0 : 1);
  row->addWidget(parts.filter);
  if (fieldWidth > 0) row->addStretch(1);
  return parts;
}

SearchRowAction::SearchRowAction(const QString& label, Glyph glyph, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent),
      labelled_(new KitButton(label, KitButton::Variant::Outlined, this)),
      iconOnly_(new KitIconButton(glyph, label, false, this)) {
  labelled_->setGlyph(glyph);
  // Both buttons run the same callback. resizeEvent shows only one of them at a time, so a click
  // runs it once.
  labelled_->setOnClick(onClick);
  iconOnly_->setOnClick(std::move(onClick));
  iconOnly_->hide();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize SearchRowAction::sizeHint() const {
  const QSize full = labelled_->sizeHint();
  return {full.width(), std::max(full.height(), iconOnly_->sizeHint().height())};
}

// The icon button's width is the least the action asks for, which lets a layout squeeze it until
// resizeEvent swaps to the icon.
QSize SearchRowAction::minimumSizeHint() const { return {iconOnly_->sizeHint().width(), sizeHint().height()}; }

void SearchRowAction::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Both children are right-aligned and vertically centred. The labelled button shows only when
  // the whole width fits its hint; a 90-pixel slot for a 120-pixel button shows the icon instead.
  const bool fits = width() >= labelled_->sizeHint().width();
  const QSize full = labelled_->sizeHint();
  const QSize icon = iconOnly_->sizeHint();
  labelled_->setGeometry(width() - full.width(), (height() - full.height()) / 2, full.width(), full.height());
  iconOnly_->setGeometry(width() - icon.width(), (height() - icon.height()) / 2, icon.width(), icon.height());
  labelled_->setVisible(fits);
  iconOnly_->setVisible(!fits);
}

void CoalescedCall::schedule() {
  // pending_ stays true until the queued call runs, so five schedule calls in one turn give one
  // run_.
  if (pending_) return;
  pending_ = true;
  // owner_ is the timer's context, so the queued call is dropped if owner_ is destroyed before it
  // runs.
  QTimer::singleShot(0, owner_, [this] {
    // Cleared before run_ runs, so a schedule made from inside run_ queues another run.
    pending_ = false;
    run_();
  });
}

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
    // Cards are written in the order given; specs beyond cards.size() still get cards, but those
    // cards are not reported.
    if (i < cards.size()) cards[i++] = card;
  }
  column->addWidget(row);
  return row;
}

void followWideLayout(QWidget* screen, bool* wide, std::function<void()> relayout) {
  // The watch is not stored. Because the callback compares with *wide, relayout runs only on a
  // change, and wide must stay valid for as long as the watch can call back.
  new WideLayoutWatch(screen, [wide, relayout = std::move(relayout)](bool nowWide) {
    if (nowWide == *wide) return;
    *wide = nowWide;
    relayout();
  });
}

void toggleAllOf(QSet<QString>& selection, const QStringList& ids) {
  bool all = true;
  // all is true only when every id is selected. In that case all ids are removed; otherwise the
  // missing ones are added. For example, {a} with ids [a, b] becomes {a, b}, and {a, b} becomes
  // {}. Empty ids change nothing.
  for (const QString& id : ids) all = all && selection.contains(id);
  for (const QString& id : ids) {
    if (all) selection.remove(id);
    else selection.insert(id);
  }
}

MobileFilterSearchBar* makeListMobileBar(QWidget* parent, const QString& hint, std::function<void()> onFilter,
                                         std::function<void(const QString&)> onQuery) {
  // The toggle callback needs the bar, which exists only after construction. The shared slot is
  // filled once new returns, and the null check covers any call made before then.
  auto bar = std::make_shared<MobileFilterSearchBar*>(nullptr);
  MobileFilterSearchBar::Operations ops;
  ops.onFilterTap = std::move(onFilter);
  ops.onSearchToggle = [bar] {
    if (*bar) (*bar)->setSearchOpen(!(*bar)->searchOpen());
  };
  ops.onQueryChanged = std::move(onQuery);
  *bar = new MobileFilterSearchBar(false, false, {}, hint, std::move(ops), parent);
  return *bar;
}

QLabel* addLoadingAndErrorPages(QStackedWidget* body) {
  auto* loading = new QWidget(body);
  auto* column = new QVBoxLayout(loading);
  column->addStretch(1);
  column->addWidget(new CircularProgressIndicator(36, 4, loading), 0, Qt::AlignCenter);
  column->addStretch(1);
  // The loading page is added before the error label, after any pages body already holds.
  body->addWidget(loading);
  auto* error = new QLabel(body);
  error->setObjectName(QStringLiteral("errorText"));
  error->setAlignment(Qt::AlignCenter);
  error->setWordWrap(true);
  error->setTextFormat(Qt::PlainText);
  body->addWidget(error);
  return error;
}

QScrollArea* makeSidePanelScroll(QWidget* parent, const QString& objectName) {
  auto* scroll = new QScrollArea(parent);
  scroll->setObjectName(objectName);
  scroll->setFixedWidth(300);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

ListSidePanel makeListSidePanel(QWidget* parent, const QString& objectName) {
  ListSidePanel panel;
  panel.scroll = makeSidePanelScroll(parent, objectName);
  panel.inner = new QWidget(panel.scroll);
  panel.column = new QVBoxLayout(panel.inner);
  panel.column->setContentsMargins(0, 0, 4, 0);
  panel.column->setSpacing(12);
  return panel;
}

QScrollArea* finishListSidePanel(const ListSidePanel& panel) {
  panel.column->addStretch(1);
  panel.column->addSpacing(FloatingAddButton::kLift + 40);  // the last card can scroll clear of the add button
  // The inner widget is set only after its column is complete; with widgetResizable, it then
  // follows the scroll area's width.
  panel.scroll->setWidget(panel.inner);
  return panel.scroll;
}

}  // namespace zentrova
