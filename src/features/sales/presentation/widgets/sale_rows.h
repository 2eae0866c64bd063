#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "core/lists/list_screen_parts.h"
#include "core/lists/row_buttons_delegate.h"
#include "features/sales/application/sales_list_logic.h"

namespace zentrova {

// Sales as rows: a window of the filtered sales (one page of the wide table) or all of them
// (the narrow tiles). Amounts leave `data()` already masked while the switch is on.
class SaleRowsModel : public MaskedPageModel<SaleRows> {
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

  explicit SaleRowsModel(QObject* parent = nullptr) : MaskedPageModel(ColumnCount, parent) {}

  const Sale* saleAt(int row) const;

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
};

// What a row's buttons do; `at` is the button's place on screen (for the menu).
struct SaleRowActions {
  std::function<void(int row)> receipt;
  std::function<void(int row, const QPoint& at)> menu;
};

// Paints a sale as a cell of the wide table (the number in semi-bold, the struck-through gross
// over the net, the method's icon, the status badge) or as a tile of the narrow list (the cart
// circle, lines, date with the method, the badge unless completed, the note, the amount). Both
// carry the two buttons ("Fiş Al", "Diğer") that run `actions`.
class SaleRowDelegate : public RowButtonsDelegate {
 public:
  enum class Shape { cell, tile };
  static constexpr int kTileHeight = 92;

  SaleRowDelegate(QObject* parent, SaleRowActions actions, Shape shape);

  // Where the buttons of a cell or a tile are drawn.
  QRect receiptRect(const QRect& rect) const;
  QRect menuRect(const QRect& rect) const;

  // A cell: the width it needs to show its text, amount or badge whole. A tile: the view's width.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  QList<Button> buttons(const QRect& rect, const QModelIndex& index) const override;

 private:
  QSize cellSizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void paintTile(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

  SaleRowActions actions_;
  Shape shape_;
};

}  // namespace zentrova
