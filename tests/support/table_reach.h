#pragma once

#include <QHeaderView>
#include <QScrollBar>
#include <QString>
#include <QTableView>

namespace zentrova::testing {

// Why a column of `table` cannot be seen whole (empty when each is, in the table's width or
// once scrolled sideways to the end): hidden, without width, or past the end of the scrolling.
inline QString unreachableColumn(QTableView* table) {
  const QHeaderView* header = table->horizontalHeader();
  const int columns = table->model()->columnCount();
  for (int c = 0; c < columns; ++c) {
    const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
    if (table->isColumnHidden(c)) return title + QStringLiteral(" hidden");
    if (table->columnWidth(c) <= 0) return title + QStringLiteral(" without width");
  }
  QScrollBar* bar = table->horizontalScrollBar();
  const int was = bar->value();
  bar->setValue(bar->maximum());
  const int last = header->logicalIndex(columns - 1);
  const int right = table->columnViewportPosition(last) + table->columnWidth(last);
  bar->setValue(was);
  if (right > table->viewport()->width())
    return QStringLiteral("the last column ends at %1 of %2").arg(right).arg(table->viewport()->width());
  return {};
}

}  // namespace zentrova::testing
