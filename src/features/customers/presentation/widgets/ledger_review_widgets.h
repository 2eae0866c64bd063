#pragma once

#include <QPersistentModelIndex>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

#include "core/lists/mobile_filter_bar.h"
#include "core/lists/tile_list_view.h"
#include "platform/state/live.h"

#include "core/data/payment_method.h"
#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/pdf/receipt_pdf_builder.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/customers/presentation/customer_screen_services.h"

class QLabel;
class QPieSeries;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace zentrova {

class AppBar;
class KitButton;
class PageHeaderBar;

// Pieces shared by the collections screen, the credit feed and the trash screens.

// The chart colour of a method: green, blue, purple, amber.
QColor methodColor(PaymentMethod method);

// A card of a side panel: a bold title with an optional link at its end, then `column`.
class SideCard : public QFrame {
 public:
  explicit SideCard(const QString& title, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }
  // Shows the link with `text` (hidden when empty).
  void setLink(const QString& text, std::function<void()> onTap);
  KitButton* link() const { return link_; }
  // Removes everything below the header.
  void clear();

 private:
  QVBoxLayout* column_;
  KitButton* link_;
};

// A ring of coloured sections (a pie chart with a hole) with two lines in the hole: a small
// grey title and a bold value. Changes animate over 150 ms.
class RingChart : public QWidget {
 public:
  // `size`: the square; `thickness` of the ring around a hole of radius `hole`.
  RingChart(int size, int thickness, int hole, QWidget* parent = nullptr);
  struct Section {
    double value;
    QColor color;
  };
  void setSections(const QList<Section>& sections);
  void setCentre(const QString& title, const QString& value);
  int sectionCount() const;
  QString centreValue() const;
  // The width the value may take inside the hole.
  int centreRoom() const { return hole_ * 2 - 6; }

 protected:
  // A theme switch restyles the value's label: its type is fitted to the hole again, and the
  // gaps between sections take the new ground.
  void changeEvent(QEvent* event) override;

 private:
  void fitValue();
  QPieSeries* series_;
  int hole_;
  qreal maxValuePx_;
  QLabel* title_;
  QLabel* value_;
};

// A small legend line: a dot, the label (elided), the value (its label in `valueLabel`, when
// asked for, to change it in place).
QWidget* legendLine(const QColor& dot, const QString& label, const QString& value, QWidget* parent,
                    const QColor& valueColor = QColor(), QLabel** valueLabel = nullptr);

// Whether a staff member is signed in on this device.
bool staffOnDevice(const CustomerScreenServices& services);
// Whether the statements may open here: the owner, or a member granted "customers".
bool mayOpenStatements(const CustomerScreenServices& services);
// Whether collections may be taken or corrected here: the owner, or a member granted "payments"
// (the server refuses a collection from anyone else).
bool mayTakePayments(const CustomerScreenServices& services);
inline const QString kNoSectionAccessText = QStringLiteral("Bu bölüme erişim izniniz yok");
// Pushes the statement of `customerId` on the router (the staff path on a staff device); an
// empty id does nothing, and a member without "customers" is told the section is not open.
void openStatement(const CustomerScreenServices& services, const QString& customerId);
// The customer picker, then, while `from` is still shown, the add-entry sheet of `type`.
void addEntryThroughPicker(QWidget* from, const CustomerScreenServices& services, TransactionType type);

// The receipt of one entry: "Veresiye Fişi" / "Tahsilat Fişi" with its amount label.
ReceiptData receiptOf(const LedgerTransaction& entry, const QString& customerName);
// Prints the receipt through the print dialog; `done(failed, error)` while `from` lives.
void printEntryReceipt(QWidget* from, const CustomerScreenServices& services, const ReceiptData& data,
                       std::function<void(bool failed, const QString& error)> done);

// A widget that runs `onTap` on a left click inside it, or on Enter or Space while focused.
class Tappable : public QWidget {
 public:
  Tappable(std::function<void()> onTap, QWidget* parent);
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onTap_;
};

// A plain-text label in the parent's font at `px`.
QLabel* plainText(const QString& text, QWidget* parent, qreal px, int weight = QFont::Normal);
// A label's text in a fixed colour (through its palette, not a style sheet of its own).
void setLabelColor(QLabel* label, const QColor& color);

// A delegate that paints its cells itself on the view's own ground.
class LedgerCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // Paints the cell's ground without its text, saves the painter (antialiased) and gives
  // the colours to paint in; the caller restores the painter.
  kit::KitColors beginCell(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const;
};

// A centred grey text of an empty list.
QLabel* emptyListLabel(QWidget* parent);

// The narrow filter and search bar wired to the screen's operations; the toggle flips `open`.
MobileFilterSearchBar* buildMobileBar(QWidget* parent, const QString& hint, bool* open, std::function<void()> onFilter,
                                      std::function<void(const QString&)> onQuery);

// The chips of a filter state; removing one hands the state without it to `apply` while
// `screen` lives.
template <typename State>
QList<ActiveFilterChip> filterChipsOf(const State& filter, QWidget* screen, std::function<void(const State&)> apply) {
  QList<ActiveFilterChip> chips;
  QPointer<QWidget> guard(screen);
  for (const auto& chip : filter.activeChips())
    chips.append({chip.label, [guard, apply, reset = chip.reset] {
                    if (guard) apply(reset());
                  }});
  return chips;
}

// Runs `run` after a change of any of `lives`, while `guard` lives.
template <typename... Lives>
void onAnyChange(std::vector<state::Subscription>& subscriptions, QObject* guard, const std::function<void()>& run,
                 const Lives&... lives) {
  QPointer<QObject> g(guard);
  (subscriptions.push_back(lives->subscribe([g, run](const auto&) {
     if (g) run();
   })),
   ...);
}

// A tile list whose tiles carry one painted button: a click inside `actionRect` of a tile
// runs `onAction`, anywhere else `open`; Enter opens the current tile, the menu key runs its
// action. A click acts only on the tile it was pressed on, while that tile still holds the
// record it held then (a list refilled between press and release acts on none).
class LedgerTileList : public TileListView {
 public:
  explicit LedgerTileList(std::function<QRect(const QRect& item)> actionRect, QWidget* parent = nullptr);
  std::function<void(int row, const QPoint& global)> onAction;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<QRect(const QRect&)> actionRect_;
  QPersistentModelIndex pressed_;
};

// The look every ledger table shares: no grid, no row header, fixed columns, rows of `rowHeight`.
void setUpLedgerTable(QTableView* table, int rowHeight);

}  // namespace zentrova
