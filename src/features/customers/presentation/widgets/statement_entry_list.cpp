/*
 * Implements the statement's entry list. A model holds the customer's entries and the filtered
 * pointers into them, and a free function turns one entry into its card's texts. A delegate paints
 * cards of varying height, and the QListView subclass turns presses, drags, keys and the context
 * menu into the owner's open, receipt and delete callbacks. The swipe state swipeId_/swipeDx_ is
 * keyed by entry id, not row, and the delegate reads it through swipeOffset on every paint. A
 * delete runs from a drag through finishSwipe and askDelete, or from the key or the menu straight
 * to askDelete. While the owner's answer is pending, awaiting_ turns away new presses, swipes and
 * questions.
 */
#include "features/customers/presentation/widgets/statement_entry_list.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVariantAnimation>
#include <cmath>

#include "core/data/payment_method.h"
#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/popups.h"
#include "core/text/formatters.h"
#include "features/customers/application/statement_filter.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"

namespace zentrova {

namespace {

// The space left under each card. It is added in sizeHint and cut from the card rect.
constexpr int kGap = 8;
constexpr int kPadH = 14;
constexpr int kPadV = 12;
constexpr int kTitleH = 22;
constexpr int kLineH = 18;
// The receipt button's square side, shared by receiptButtonRect and the painting.
constexpr int kReceiptSize = 32;
constexpr int kChevron = 18;
const QColor kSwipeRed(0xE5, 0x39, 0x35);

// The date line always counts, and a note and a due date add one line each. With both it is
// 12+22+3·18+12 = 100 px. With neither it is 64 px, which is also the floor.
int cardHeight(const LedgerTransaction& e) {
  int lines = 1;
  if (e.note && !e.note->isEmpty()) ++lines;
  if (e.dueDate) ++lines;
  return std::max(64, kPadV + kTitleH + lines * kLineH + kPadV);
}

}  // namespace

// Both lists are replaced within one reset. shown_ is dereferenced unchecked elsewhere, so its
// pointers have to stay valid while entries_ holds them.
void StatementEntryModel::setEntries(LedgerTransactionList entries, std::vector<const LedgerTransaction*> shown) {
  beginResetModel();
  entries_ = std::move(entries);
  shown_ = std::move(shown);
  endResetModel();
}

// Any row out of range, such as -1 from indexAt on empty space, gives nullptr, and callers test
// for it.
const LedgerTransaction* StatementEntryModel::entryAt(int row) const {
  return row >= 0 && row < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(row)] : nullptr;
}

// A linear search that returns the first row with the id, or -1. finishSwipe uses it to find the
// swiped entry again after a refill.
int StatementEntryModel::rowOf(const QString& entryId) const {
  for (std::size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i]->id == entryId) return static_cast<int>(i);
  return -1;
}

int StatementEntryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

// UserRole gives the id as a string. DisplayRole and accessibility give the kind plus the date;
// the painting does not use them.
QVariant StatementEntryModel::data(const QModelIndex& index, int role) const {
  const LedgerTransaction* e = entryAt(index.row());
  if (!e) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
    return (e->isDebt() ? QStringLiteral("Veresiye (Borç) ") : QStringLiteral("Ödeme ")) + Formatters::dateTime(e->date);
  if (role == Qt::UserRole) return e->id.toString();
  return {};
}

// Example: a debt with two items, no note and no due date gets the title "Veresiye (Borç)", a chip
// of the formatted 2 plus " ürün", no method label, an amount with "+", and a chevron. Overdue is
// judged against the caller's `now`, not the clock.
StatementTileText statementTileText(const LedgerTransaction& entry, const QDateTime& now, bool masked) {
  StatementTileText t;
  const bool debt = entry.isDebt();
  t.title = debt ? QStringLiteral("Veresiye (Borç)") : QStringLiteral("Ödeme");
  if (entry.hasItems()) t.itemsChip = Formatters::count(entry.items.size()) + QStringLiteral(" ürün");
  t.dateLine = Formatters::dateTime(entry.date.toLocalTime());
  if (!debt) t.methodLabel = label(entry.paymentMethod.value_or(PaymentMethod::cash));
  if (entry.note && !entry.note->isEmpty()) t.noteLine = *entry.note;
  if (entry.dueDate) {
    t.overdue = isOverdue(entry, now);
    t.dueLine = (t.overdue ? QStringLiteral("Vadesi geçti: ") : QStringLiteral("Vade: ")) +
                Formatters::dateOnly(entry.dueDate->toLocalTime());
  }
  // The masked text drops the sign as well, so debts and payments look alike.
  t.amount = masked ? QStringLiteral("₺ ••••")
                    : (debt ? QStringLiteral("+") : QStringLiteral("-")) + Formatters::currency(entry.amount);
  t.chevron = entry.hasItems();
  return t;
}

namespace {

// Paints each card from the entry itself, fetched through the list's model, rather than from data
// roles.
class EntryDelegate : public QStyledItemDelegate {
 public:
  explicit EntryDelegate(StatementEntryList* list) : QStyledItemDelegate(list), list_(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const LedgerTransaction* e = list_->entryModel()->entryAt(index.row());
    // The card height plus the gap. A row without an entry gets the 64 px minimum.
    return {option.rect.width(), (e ? cardHeight(*e) : 64) + kGap};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const LedgerTransaction* e = list_->entryModel()->entryAt(index.row());
    if (!e) return;
    // The view's own palette is see-through; its host's tells the theme.
    const kit::KitColors c = kit::colorsAroundView(list_);
    const bool debt = e->isDebt();
    const QColor typeColor = debt ? kDebtRed : kCollectionGreen;
    const QColor shown = c.dark ? typeColor.lighter(150) : typeColor;
    const StatementTileText t = statementTileText(*e, list_->now(), list_->masked());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The same adjustment as cardRect, so the painted card and the hit area line up.
    QRectF card = QRectF(option.rect.adjusted(1, 1, -1, -kGap - 1));

    const int offset = list_->swipeOffset(e->id);
    // A negative offset first fills the unshifted card area red, with a delete glyph near its
    // right edge. It then moves the card left, uncovering that band.
    if (offset < 0) {
      p->setPen(Qt::NoPen);
      p->setBrush(kSwipeRed);
      p->drawRoundedRect(card, 14, 14);
      paintGlyph(*p, Glyph::Delete, QRectF(card.right() - 44, card.center().y() - 12, 24, 24), Qt::white);
      card.translate(offset, 0);
    }

    // The card: a faint tint of the type colour in its border and shadow.
    for (int i = 1; i <= 3; ++i) {
      p->setPen(Qt::NoPen);
      // Three layers at 0.04, 0.02 and about 0.013 alpha, each half a pixel wider per side and 1
      // px lower, form a soft shadow.
      p->setBrush(kit::withAlpha(typeColor, 0.04 / i));
      p->drawRoundedRect(card.adjusted(-i * 0.5, 0, i * 0.5, i), 14, 14);
    }
    p->setBrush(c.dark ? QColor::fromRgba(c.scheme->surfaceContainer) : QColor(Qt::white));
    // The ring shows only while the view itself has focus, not just the current index.
    const bool focused = (option.state & QStyle::State_HasFocus) && list_->hasFocus();
    p->setPen(QPen(focused ? QColor::fromRgba(c.scheme->primary) : kit::withAlpha(typeColor, 0.22), focused ? 2 : 1));
    p->drawRoundedRect(card, 14, 14);
    if (option.state & QStyle::State_MouseOver) {
      p->setPen(Qt::NoPen);
      p->setBrush(kit::withAlpha(c.scheme->onSurface, 0.03));
      p->drawRoundedRect(card, 14, 14);
    }

    // Leading arrow.
    const QRectF lead(card.left() + kPadH, card.center().y() - 20, 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(kit::withAlpha(typeColor, c.dark ? 0.22 : 0.1));
    p->drawEllipse(lead);
    paintGlyph(*p, debt ? Glyph::ArrowUpward : Glyph::ArrowDownward, lead.adjusted(9, 9, -9, -9), shown);

    // Right side: the receipt button, the chevron and the amount.
    const QRect receipt = list_->receiptButtonRect(index.row()).translated(offset, 0);
    paintGlyph(*p, Glyph::Receipt, QRectF(receipt).adjusted(6, 6, -6, -6), c.neutralText);
    qreal right = receipt.left() - 6;
    if (t.chevron)
      paintGlyph(*p, Glyph::ChevronRight, QRectF(receipt.right() + 2, card.center().y() - kChevron / 2.0, kChevron, kChevron),
                 c.hintText);
    const QFont amountFont = kit::fontPx(list_->font(), 15, QFont::Bold);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(t.amount);
    p->setFont(amountFont);
    p->setPen(shown);
    p->drawText(QRectF(right - amountWidth, card.top(), amountWidth, card.height()), Qt::AlignRight | Qt::AlignVCenter,
                t.amount);
    // `right` becomes the texts' right limit, 12 px before the amount.
    right -= amountWidth + 12;

    // Texts.
    const qreal x = lead.right() + 12;
    // Never narrower than 40 px, even when the amount leaves less.
    const qreal width = std::max<qreal>(40, right - x);
    qreal y = card.top() + kPadV;
    const QFont titleFont = kit::fontPx(list_->font(), 15, QFont::DemiBold);
    const QFont small = kit::fontPx(list_->font(), 12.5);
    p->setFont(titleFont);
    p->setPen(c.strongText);
    const QFontMetrics tm(titleFont);
    int chipWidth = 0;
    if (!t.itemsChip.isEmpty()) chipWidth = QFontMetrics(small).horizontalAdvance(t.itemsChip) + 14;
    // Elided to leave room for the chip and an 8 px gap.
    const QString title = tm.elidedText(t.title, Qt::ElideRight, static_cast<int>(width) - chipWidth - 8);
    p->drawText(QRectF(x, y, width, kTitleH), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (chipWidth > 0) {
      // Placed after the elided title's real width, not the full text's.
      const QRectF chip(x + tm.horizontalAdvance(title) + 8, y + 2, chipWidth, kTitleH - 4);
      p->setPen(Qt::NoPen);
      p->setBrush(c.neutralFill);
      p->drawRoundedRect(chip, 9, 9);
      p->setFont(small);
      p->setPen(c.neutralText);
      p->drawText(chip, Qt::AlignCenter, t.itemsChip);
    }
    y += kTitleH;
    p->setFont(small);
    const QFontMetrics sm(small);
    p->setPen(c.neutralText);
    p->drawText(QRectF(x, y, width, kLineH), Qt::AlignLeft | Qt::AlignVCenter, t.dateLine);
    if (!t.methodLabel.isEmpty()) {
      // The method icon and label follow the date on the same line, 10 px after it.
      const qreal mx = x + sm.horizontalAdvance(t.dateLine) + 10;
      paintGlyph(*p, paymentGlyph(e->paymentMethod.value_or(PaymentMethod::cash)), QRectF(mx, y + 2, 14, 14),
                 c.neutralText);
      p->drawText(QRectF(mx + 18, y, std::max<qreal>(0, x + width - mx - 18), kLineH), Qt::AlignLeft | Qt::AlignVCenter,
                  t.methodLabel);
    }
    y += kLineH;
    if (!t.noteLine.isEmpty()) {
      p->setPen(c.neutralText);
      p->drawText(QRectF(x, y, width, kLineH), Qt::AlignLeft | Qt::AlignVCenter,
                  sm.elidedText(t.noteLine.simplified(), Qt::ElideRight, static_cast<int>(width)));
      y += kLineH;
    }
    if (!t.dueLine.isEmpty()) {
      // Overdue due dates are bold in red. Others use the hint colour.
      if (t.overdue) {
        p->setFont(kit::fontPx(list_->font(), 12.5, QFont::DemiBold));
        p->setPen(c.dark ? kDebtRed.lighter(150) : kDebtRed);
      } else {
        p->setPen(c.hintText);
      }
      p->drawText(QRectF(x, y, width, kLineH), Qt::AlignLeft | Qt::AlignVCenter, t.dueLine);
    }
    p->restore();
  }

 private:
  StatementEntryList* list_;
};

}  // namespace

// Mouse tracking drives the hover shading. Selection is off, so only the current index and focus
// ring mark a row.
StatementEntryList::StatementEntryList(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("statementEntries"));
  model_ = new StatementEntryModel(this);
  setModel(model_);
  setItemDelegate(new EntryDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  setProperty("ownFocusRing", true);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // Taken once here, so overdue marks follow setNow, not the passing clock.
  now_ = QDateTime::currentDateTime();
  // Copies the entry before calling out, because the callback may refill the model and free the
  // pointer.
  QObject::connect(this, &QListView::activated, this, [this](const QModelIndex& index) {
    if (const LedgerTransaction* e = model_->entryAt(index.row()); e && actions_.open) {
      const LedgerTransaction entry = *e;
      invoke([&] { actions_.open(entry); }, "statement entry");
    }
  });
}

// Only a repaint is needed, since masking changes no card height.
void StatementEntryList::setMasked(bool masked) {
  masked_ = masked;
  viewport()->update();
}

// Matches the delegate's card rect, so taps test against what is drawn.
QRect StatementEntryList::cardRect(int row) const {
  return visualRect(model_->index(row)).adjusted(1, 1, -1, -kGap - 1);
}

// With a card right() of 399, an entry with items reserves 22 px for the chevron, putting the
// button at x 337..368. Without items it sits at 359..390.
QRect StatementEntryList::receiptButtonRect(int row) const {
  const QRect card = cardRect(row);
  const LedgerTransaction* e = model_->entryAt(row);
  const int chevron = (e && e->hasItems()) ? kChevron + 4 : 0;
  return {card.right() - kPadH - chevron - kReceiptSize + 6, card.center().y() - kReceiptSize / 2, kReceiptSize,
          kReceiptSize};
}

// Only the one swiped entry is shifted. An empty swipeId_ means no swipe.
int StatementEntryList::swipeOffset(const QString& entryId) const {
  return (!swipeId_.isEmpty() && swipeId_ == entryId) ? swipeDx_ : 0;
}

// Every owner callback goes through kit::invokeSafely with a label naming the action.
void StatementEntryList::invoke(const std::function<void()>& action, const char* where) {
  kit::invokeSafely(action, where);
}

// Takes over left presses so a tap or swipe can be told apart at release. While a delete question
// is open, presses go to the default handling instead.
void StatementEntryList::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || awaiting_) {
    QListView::mousePressEvent(event);
    return;
  }
  pressPos_ = event->position().toPoint();
  pressIndex_ = indexAt(pressPos_);
  pressed_ = true;
  swiping_ = false;
  if (pressIndex_.isValid()) setCurrentIndex(pressIndex_);
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

void StatementEntryList::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || !pressIndex_.isValid()) {
    QListView::mouseMoveEvent(event);
    return;
  }
  const QPoint delta = event->position().toPoint() - pressPos_;
  // A swipe starts after more than 8 px leftwards that is more horizontal than vertical, and only
  // for a deletable entry. A (-10, 4) drag starts one, but (-10, 12) does not.
  if (!swiping_ && delta.x() < -8 && std::abs(delta.x()) > std::abs(delta.y())) {
    const LedgerTransaction* e = model_->entryAt(pressIndex_.row());
    if (e && mayDelete(*e)) {
      swiping_ = true;
      swipeId_ = e->id;
    }
  }
  if (swiping_) {
    swipeDx_ = std::min(0, delta.x());  // only from right to left
    viewport()->update();
  }
  event->accept();
}

// A swipe ends in finishSwipe. A tap counts only on release over the pressed entry's row;
// pressIndex_ goes invalid if a refill removed it.
void StatementEntryList::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) {
    QListView::mouseReleaseEvent(event);
    return;
  }
  pressed_ = false;
  const QPoint pos = event->position().toPoint();
  if (swiping_) {
    swiping_ = false;
    finishSwipe(std::min(0, pos.x() - pressPos_.x()));
    return;
  }
  const int row = indexAt(pos).row();
  if (row < 0 || !pressIndex_.isValid() || row != pressIndex_.row()) return;
  const LedgerTransaction* e = model_->entryAt(row);
  if (!e) return;
  const LedgerTransaction entry = *e;
  // The receipt button is tested first, since it lies inside the card.
  if (receiptButtonRect(row).contains(pos)) {
    if (actions_.receipt) invoke([&] { actions_.receipt(entry); }, "statement receipt");
  } else if (cardRect(row).contains(pos) && actions_.open) {
    invoke([&] { actions_.open(entry); }, "statement entry");
  }
}

// Takes the same path as a released drag and does nothing while a question is open.
void StatementEntryList::swipeRow(int row, int dx) {
  const LedgerTransaction* e = model_->entryAt(row);
  if (!e || awaiting_) return;
  swipeId_ = e->id;
  swipeDx_ = std::min(0, dx);
  finishSwipe(swipeDx_);
}

void StatementEntryList::finishSwipe(int dx) {
  // Looked up by id because the rows may have changed since the press.
  const int row = model_->rowOf(swipeId_);
  const LedgerTransaction* e = model_->entryAt(row);
  if (!e) {
    slideBack();
    return;
  }
  // A 400 px wide card needs a 160 px drag at the 0.4 threshold. At -150 the card slides back; at
  // -170 it snaps fully left and asks.
  if (std::abs(dx) < cardRect(row).width() * kSwipeThreshold) {
    slideBack();
    return;
  }
  // Holds the card fully left, so the red band stays while the owner answers.
  swipeDx_ = -cardRect(row).width();
  viewport()->update();
  askDelete(*e);
}

// requestDelete must be set. mayDelete is optional and permits every entry when unset.
bool StatementEntryList::mayDelete(const LedgerTransaction& entry) const {
  return actions_.requestDelete && (!actions_.mayDelete || actions_.mayDelete(entry));
}

void StatementEntryList::askDelete(const LedgerTransaction& entry) {
  if (awaiting_ || !mayDelete(entry)) {
    slideBack();
    return;
  }
  awaiting_ = true;
  swipeId_ = entry.id;
  QPointer<StatementEntryList> guard(this);
  const QString id = entry.id;
  // Checks the guard because the answer may come after the list is gone. The answer is dropped
  // when another swipe replaced the id meanwhile. A deleted entry clears its band at once;
  // otherwise the card slides back.
  auto settle = [guard, id](bool deleted) {
    if (!guard) return;
    guard->awaiting_ = false;
    if (guard->swipeId_ != id) return;
    if (deleted) {
      guard->swipeId_.clear();
      guard->swipeDx_ = 0;
      guard->viewport()->update();
    } else {
      guard->slideBack();
    }
  };
  bool asked = false;
  invoke(
      [&] {
        actions_.requestDelete(entry, settle);
        asked = true;
      },
      "statement delete");
  // If requestDelete did not run through, the question is settled as not deleted, so awaiting_ is
  // not left set.
  if (!asked) settle(false);
}

void StatementEntryList::slideBack() {
  // With nothing shifted, the state is cleared at once without an animation.
  if (swipeId_.isEmpty() || swipeDx_ == 0) {
    swipeId_.clear();
    swipeDx_ = 0;
    viewport()->update();
    return;
  }
  // Replaces any running slide, so only one animation drives swipeDx_.
  delete slide_;
  slide_ = new QVariantAnimation(this);
  slide_->setStartValue(swipeDx_);
  slide_->setEndValue(0);
  slide_->setDuration(200);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  QObject::connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    swipeDx_ = v.toInt();
    viewport()->update();
  });
  QObject::connect(slide_, &QVariantAnimation::finished, this, [this] {
    swipeId_.clear();
    swipeDx_ = 0;
    viewport()->update();
  });
  slide_->start();
}

void StatementEntryList::keyPressEvent(QKeyEvent* event) {
  // Acts on the current entry with no band shown. Keys on entries that may not be deleted fall
  // through to QListView.
  if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
    if (const LedgerTransaction* e = model_->entryAt(currentIndex().row()); e && mayDelete(*e)) {
      const LedgerTransaction entry = *e;
      swipeId_ = entry.id;
      swipeDx_ = 0;
      askDelete(entry);
      event->accept();
      return;
    }
  }
  QListView::keyPressEvent(event);
}

// Empty space gives no menu. "Sil" appears only for deletable entries, while "Fiş Al" always
// appears and does nothing without a receipt callback.
void StatementEntryList::contextMenuEvent(QContextMenuEvent* event) {
  const int row = indexAt(event->pos()).row();
  const LedgerTransaction* e = model_->entryAt(row);
  if (!e) return;
  const LedgerTransaction entry = *e;
  QMenu* menu = newPopupMenu(this);
  if (mayDelete(entry))
    markDestructive(menu->addAction(glyphIcon(Glyph::Delete, kDebtRed), QStringLiteral("Sil"), this, [this, entry] {
      swipeId_ = entry.id;
      swipeDx_ = 0;
      askDelete(entry);
    }));
  menu->addAction(glyphIcon(Glyph::Receipt), QStringLiteral("Fiş Al"), this, [this, entry] {
    if (actions_.receipt) invoke([&] { actions_.receipt(entry); }, "statement receipt");
  });
  menu->popup(event->globalPos());
}

bool StatementEntryList::viewportEvent(QEvent* event) {
  // Consumes every tooltip event: it shows "Fiş Al" over the receipt button and hides any tooltip
  // elsewhere, so QListView's own tooltip handling never runs.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = indexAt(help->pos()).row();
    if (row >= 0 && receiptButtonRect(row).contains(help->pos())) {
      QToolTip::showText(help->globalPos(), QStringLiteral("Fiş Al"), viewport());
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QListView::viewportEvent(event);
}

}  // namespace zentrova
