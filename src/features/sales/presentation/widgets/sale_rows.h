#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <functional>

#include "features/sales/application/sales_list_logic.h"

namespace zentrova {

// Sales as rows: a window of the filtered sales (one page of the wide table) or all of them
// (the narrow tiles). Amounts leave `data()` already masked while the switch is on.
class SaleRowsModel : public QAbstractTableModel {
 public:
  enum Column { Number, Date, Cashier, Lines, Amount, Method, Status, Actions, ColumnCount };
  enum Role {
    GrossRole = Qt::UserRole + 1,  // the gross amount, masked
    NetRole,                       // the net amount, masked; empty when it equals the gross
    StatusRole,                    // SaleStatus as int
    MethodRole,                    // PaymentMethod as int
    DateRole,                      // date and time
    LinesRole,                     // "3 ürün"
    NoteRole,
    HasMenuRole,                   // "İade Al" or "İptal Et" applies
  };

  using QAbstractTableModel::QAbstractTableModel;

  void setRows(SaleRows rows, int first, int count, bool masked);
  void setMasked(bool masked);
  const Sale* saleAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  SaleRows rows_;
  int first_ = 0;
  int count_ = 0;
  bool masked_ = false;
};

// What a row's buttons do; `at` is the button's place on screen (for the menu).
struct SaleRowActions {
  std::function<void(int row)> receipt;
  std::function<void(int row, const QPoint& at)> menu;
};

// Paints the wide table's cells that are more than text: the number in semi-bold, the
// struck-through gross over the net, the method's icon, the status badge and the two buttons
// ("Fiş Al", "Diğer") whose clicks and tooltips it handles.
class SaleCellDelegate : public QStyledItemDelegate {
 public:
  SaleCellDelegate(QObject* parent, SaleRowActions actions);

  static QRect receiptRect(const QRect& cell);
  static QRect menuRect(const QRect& cell);

  // The width a cell needs to show its text, amount or badge whole.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  SaleRowActions actions_;
};

// Paints one sale per row of the narrow list: the cart circle, lines, date with the method,
// the badge (unless completed), the note, the amount and the two buttons.
class SaleTileDelegate : public QStyledItemDelegate {
 public:
  static constexpr int kTileHeight = 92;

  SaleTileDelegate(QObject* parent, SaleRowActions actions);

  static QRect receiptRect(const QRect& row);
  static QRect menuRect(const QRect& row);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 private:
  SaleRowActions actions_;
};

}  // namespace zentrova
