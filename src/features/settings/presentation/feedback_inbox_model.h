#pragma once

#include <QAbstractListModel>
#include <vector>

#include "features/settings/data/feedback_item.h"

namespace zentrova {

// The inbox's rows. A new list is patched in: rows that went are removed, new ones inserted
// and changed ones updated in place, so the view keeps its scroll position and selection.
class FeedbackInboxModel : public QAbstractListModel {
 public:
  enum Role { ItemRole = Qt::UserRole + 1 };

  using QAbstractListModel::QAbstractListModel;

  void setItems(FeedbackList items);
  const FeedbackItem& item(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<FeedbackItem> rows_;
};

}  // namespace zentrova
