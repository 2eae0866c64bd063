#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <optional>

#include "features/customers/application/customer_list_logic.h"
#include "features/customers/presentation/widgets/customer_colors.h"

class QPainter;

namespace zentrova {

namespace kit {
struct KitColors;
}

// What the customer list's table and cards share: colours, roles and the avatar.
namespace customercards {

// A phone or similar through the mask; empty when absent.
QString contact(bool masked, const std::optional<QString>& text);

enum Roles { IdRole = Qt::UserRole + 1, CodeRole, PhoneRole, BalanceRole, RiskRole };

// The round initial with its risk dot.
void paintAvatar(QPainter& p, const QRectF& r, const QString& name, const QColor& dot, const kit::KitColors& c);

}  // namespace customercards

// Every matching customer as a card (narrow windows); masking happens in data().
class CustomerCardModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  void setRows(CustomerRows rows, bool masked);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  CustomerRows rows_;
  bool masked_ = false;
};

// A card: avatar with its risk dot, the name over the account code and phone, the balance.
class CustomerCardDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override;
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override;
};

}  // namespace zentrova
