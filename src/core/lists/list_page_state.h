#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zentrova {

// One page of a paged list: one page when the list is empty, a stored page past the end shows
// the last one. QtCore only, so the list logic may use it too.
struct ListPage {
  int pageCount = 1;
  int shownPage = 0;
  int first = 0;  // index of the first row of the shown page
  int count = 0;  // rows on it
};
ListPage listPage(int rowCount, int pageSize, int storedPage);

// What a paged list screen keeps between its rebuilds: the page asked for, the page size (one
// of the sizes the screen offers) and the ids ticked for a bulk action. A new search or filter
// goes back to the first page; the ticks stay until they are cleared.
class ListPageState {
 public:
  // `sizes` are the page sizes offered; `initialSize` is shown first and stands for a size
  // that is not offered.
  explicit ListPageState(QList<int> sizes = {10, 25, 50}, int initialSize = 10);

  const QList<int>& sizes() const { return sizes_; }
  int pageSize() const { return pageSize_; }
  // As asked; the page shown is clamped into the pages of the rows there are.
  int storedPage() const { return page_; }
  ListPage page(int rowCount) const { return listPage(rowCount, pageSize_, page_); }

  // Back to the first page.
  void setPageSize(int size);
  void setPage(int page);
  // The first page again: the search, the filter or the rows' order changed.
  void restart() { page_ = 0; }

  const QSet<QString>& selection() const { return selection_; }
  bool isSelected(const QString& id) const { return selection_.contains(id); }
  void toggle(const QString& id);
  // The select-all box: ticks every one of `ids`, or, when every one is ticked already,
  // unticks them all.
  void toggleAll(const QStringList& ids);
  // The ids of the page shown out of `rows` (anything with size() and rows[i]->id).
  template <class Rows>
  QStringList pageIds(const Rows& rows) const {
    const ListPage p = page(int(rows.size()));
    QStringList ids;
    for (int i = 0; i < p.count; ++i) ids << rows[p.first + i]->id;
    return ids;
  }
  // toggleAll over the page shown; false when the page has no rows.
  template <class Rows>
  bool toggleAllOnPage(const Rows& rows) {
    const QStringList ids = pageIds(rows);
    if (ids.isEmpty()) return false;
    toggleAll(ids);
    return true;
  }
  void clearSelection() { selection_.clear(); }

  friend bool operator==(const ListPageState&, const ListPageState&) = default;

 private:
  QList<int> sizes_;
  int initialSize_;
  int pageSize_;
  int page_ = 0;
  QSet<QString> selection_;
};

}  // namespace zentrova
