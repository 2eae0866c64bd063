#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "core/kit/icons.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/notifications/data/notification_repository.h"

namespace zentrova {

// What the panel reads and whom it hands a tapped notification to. Taken from the
// application's providers when the bell is pressed.
struct NotificationPanelServices {
  state::LivePtr<state::AsyncValue<NotificationList>> notifications;
  state::LivePtr<int> overdueCount;
  // Panel bodies follow the masking switch.
  state::LivePtr<bool> amountsMasked;
  // Not waited for; a failure leaves the tiles unread.
  std::function<void(const QString& id)> markAsRead;
  std::function<void(const QStringList& ids)> markAllAsRead;
  MessengerKey messenger;
  std::function<void(QWidget* context, const QString& saleId)> openSale;
  std::function<void(QWidget* context, const QString& productId)> openProduct;
  std::function<void(QWidget* context, const QString& label, const QDateTime& start, const QDateTime& end)> openReport;
  // The entry, or none when it is gone; throws when the read fails.
  std::function<std::optional<LedgerTransaction>(const QString& customerId, const QString& entryId)> fetchTransaction;
  std::function<void(QWidget* context, const LedgerTransaction& entry)> openTransaction;
  std::function<void(QWidget* context)> openOverdueCustomers;
  std::function<void(const QString& location)> push;
};

// The tiles of the panel's QListView.
class NotificationListModel : public QAbstractListModel {
 public:
  enum Role { KindRole = Qt::UserRole + 1, TitleRole, BodyRole, TimeRole, ReadRole, IdRole };
  explicit NotificationListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  void setNotifications(NotificationList list, bool masked);
  const NotificationList& notifications() const { return list_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  NotificationList list_;
  bool masked_ = false;
};

class NotificationTileDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The kind's colour of the tiles.
QColor notificationKindColor(NotificationKind kind);
Glyph notificationKindGlyph(NotificationKind kind);

// Opens the panel from `context` as a draggable sheet (0.75 of the height, 0.4–0.95) and
// returns at once; it closes with its shell.
ModalSheet* showNotificationPanel(QWidget* context, NotificationPanelServices services);

}  // namespace zentrova
