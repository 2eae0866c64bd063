/*
 * Works out the page a paged list shows from its row count, page size and stored page, and keeps a
 * list screen's page size, page and ticked ids; ListPageState::page passes its stored values to
 * listPage.
 */
#include "core/lists/list_page_state.h"

#include <algorithm>

namespace zentrova {

ListPage listPage(int rowCount, int pageSize, int storedPage) {
  ListPage page;
  pageSize = std::max(1, pageSize);
  // Ceiling division: 23 rows at 10 a page give 3 pages; no rows still give one, so the clamp
  // below has a range.
  page.pageCount = rowCount <= 0 ? 1 : (rowCount + pageSize - 1) / pageSize;
  page.shownPage = std::clamp(storedPage, 0, page.pageCount - 1);
  page.first = page.shownPage * pageSize;
  page.count = std::clamp(rowCount - page.first, 0, pageSize);
  return page;
}

ListPageState::ListPageState(QList<int> sizes, int initialSize)
    : sizes_(std::move(sizes)), initialSize_(initialSize), pageSize_(initialSize) {}

void ListPageState::setPageSize(int size) {
  pageSize_ = sizes_.contains(size) ? size : initialSize_;
  page_ = 0;
}

void ListPageState::setPage(int page) { page_ = std::max(0, page); }

void ListPageState::toggle(const QString& id) {
  // QSet::remove reports whether the id was there, so a ticked id is unticked and any other is
  // ticked.
  if (!selection_.remove(id)) selection_.insert(id);
}

void ListPageState::toggleAll(const QStringList& ids) {
  bool all = true;
  for (const QString& id : ids) all = all && selection_.contains(id);
  for (const QString& id : ids) {
    if (all) selection_.remove(id);
    else selection_.insert(id);
  }
}

}  // namespace zentrova
