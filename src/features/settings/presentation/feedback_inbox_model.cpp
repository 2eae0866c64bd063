/*
 * Holds the inbox rows in a vector and turns each new list into list-model signals instead of
 * resetting every time. setItems resets when there were no rows or when the rows present in both
 * lists changed order; otherwise it removes the rows that went, inserts the new ones and updates
 * changed ones in place. data shows "label: message" and ItemRole returns the row index for
 * item().
 */
#include "features/settings/presentation/feedback_inbox_model.h"

#include <QHash>
#include <QSet>

namespace zentrova {

int FeedbackInboxModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invisible root has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FeedbackInboxModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const FeedbackItem& it = item(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return it.businessLabel() + QStringLiteral(": ") + it.message;
    case ItemRole:
      // The row number, not the item; callers look it up through item().
      return index.row();
    default:
      return {};
  }
}

void FeedbackInboxModel::setItems(FeedbackList items) {
  // A null list counts as empty.
  static const std::vector<FeedbackItem> kNone;
  const std::vector<FeedbackItem>& next = items ? *items : kNone;
  QSet<QString> nextIds;
  nextIds.reserve(static_cast<qsizetype>(next.size()));
  for (const FeedbackItem& it : next) nextIds.insert(it.id);
  QSet<QString> oldIds;
  oldIds.reserve(static_cast<qsizetype>(rows_.size()));
  for (const FeedbackItem& it : rows_) oldIds.insert(it.id);

  // The rows that stay must keep their order; otherwise (and for a first list) lay it out afresh.
  QStringList keptOld, keptNew;
  for (const FeedbackItem& it : rows_)
    if (nextIds.contains(it.id)) keptOld << it.id;
  for (const FeedbackItem& it : next)
    if (oldIds.contains(it.id)) keptNew << it.id;
  // For old [a,b,c] and new [c,a], the kept rows read [a,c] against [c,a] and the model resets;
  // for new [a,d,c] both read [a,c], so b is removed and d inserted.
  if (rows_.empty() || keptOld != keptNew) {
    beginResetModel();
    rows_ = next;
    endResetModel();
    return;
  }

  // Walking backwards keeps the indices of rows not yet visited valid after an erase.
  for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
    if (nextIds.contains(rows_[static_cast<std::size_t>(row)].id)) continue;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
  }
  // After the removals, rows_ follows next in the same order, so each row whose id does not match
  // is an insertion at that row.
  for (int row = 0; row < static_cast<int>(next.size()); ++row) {
    const FeedbackItem& wanted = next[static_cast<std::size_t>(row)];
    FeedbackItem* have = row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
    if (have && have->id == wanted.id) {
      // Uses FeedbackItem's operator==; only rows that actually changed emit dataChanged.
      if (!(*have == wanted)) {
        *have = wanted;
        Q_EMIT dataChanged(index(row), index(row));
      }
      continue;
    }
    beginInsertRows({}, row, row);
    rows_.insert(rows_.begin() + row, wanted);
    endInsertRows();
  }
}

}  // namespace zentrova
