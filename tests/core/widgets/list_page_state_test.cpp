/*
 * Tests list paging. listPage is pure arithmetic from row count, page size and stored page to the
 * page shown. ListPageState holds the offered sizes, the chosen size, a stored page and a
 * selection of row ids that outlives paging.
 */
#include "core/widgets/list_page_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentrova {
namespace {

// Rows has the shape toggleAllOnPage reads, a size() and an index returning a row pointer with an
// id. rowsOf(n) gives ids "0" to "n-1".
struct Row {
  QString id;
};
struct Rows {
  std::vector<Row> rows;
  qsizetype size() const { return qsizetype(rows.size()); }
  const Row* operator[](qsizetype i) const { return &rows[std::size_t(i)]; }
};

Rows rowsOf(int n) {
  Rows r;
  for (int i = 0; i < n; ++i) r.rows.push_back({QString::number(i)});
  return r;
}

TEST(ListPage, PagesAndClamping) {
  struct Case {
    int count, size, stored, pages, shown, first, onPage;
  };
  // With 25 rows at 10 a page and stored page 2, there are 3 pages, page 2 is shown, and it starts
  // at row 20 with 5 rows. Zero rows still make one page. With 12 rows, a stored page 2 is clamped
  // to page 1, which holds rows 10–11. A stored −1 shows page 0. A size of 0 counts as 1, so 5
  // rows make 5 pages.
  for (const Case c : std::vector<Case>{{25, 10, 2, 3, 2, 20, 5},
                                        {0, 10, 0, 1, 0, 0, 0},
                                        {12, 10, 2, 2, 1, 10, 2},  // shrunk under a stored page 3
                                        {100, 50, -1, 2, 0, 0, 50},
                                        {5, 0, 3, 5, 3, 3, 1}}) {  // a size below 1 counts as 1
    const ListPage p = listPage(c.count, c.size, c.stored);
    EXPECT_EQ(p.pageCount, c.pages) << c.count << '/' << c.size;
    EXPECT_EQ(p.shownPage, c.shown) << c.count << '/' << c.size;
    EXPECT_EQ(p.first, c.first) << c.count << '/' << c.size;
    EXPECT_EQ(p.count, c.onPage) << c.count << '/' << c.size;
  }
}

TEST(ListPageState, SizesOutsideTheOfferFallBackAndEveryChangeRestarts) {
  // The offered sizes are 10 and 20, with 20 as the default. Any size change restarts at page 0. A
  // size that is not offered falls back to the default 20, not the previous 10. A negative page is
  // stored as 0, but 9 is kept and only clamped when read: 45 rows at 20 make 3 pages, so page 2
  // is shown.
  ListPageState state({10, 20}, 20);
  EXPECT_EQ(state.pageSize(), 20);
  state.setPage(3);
  state.setPageSize(10);
  EXPECT_EQ(state.pageSize(), 10);
  EXPECT_EQ(state.storedPage(), 0);
  state.setPageSize(25);
  EXPECT_EQ(state.pageSize(), 20) << "not offered";
  state.setPage(-4);
  EXPECT_EQ(state.storedPage(), 0);
  state.setPage(9);
  EXPECT_EQ(state.page(45).shownPage, 2) << "clamped when read";
  state.restart();
  EXPECT_EQ(state.storedPage(), 0);
}

// At 10 rows a page, page 0 holds rows 0–9, so ticking all gives 10 even though "3" was already
// ticked. Page 1 holds rows 10–14 with "12" ticked, so the call ticks the rest, giving 15. A
// second call finds page 1 whole and unticks only rows 10–14. An empty page changes nothing and
// returns false.
TEST(ListPageState, SelectAllTicksThePageOrUnticksItWhenWhole) {
  ListPageState state;  // 10 a page
  const Rows rows = rowsOf(15);
  state.toggle("3");
  ASSERT_TRUE(state.toggleAllOnPage(rows));
  EXPECT_EQ(state.selection().size(), 10);
  state.setPage(1);
  state.toggle("12");
  ASSERT_TRUE(state.toggleAllOnPage(rows));  // partly ticked: ticks the rest
  EXPECT_EQ(state.selection().size(), 15);
  ASSERT_TRUE(state.toggleAllOnPage(rows));  // whole: unticks this page only
  EXPECT_EQ(state.selection().size(), 10);
  EXPECT_TRUE(state.isSelected("0"));
  EXPECT_FALSE(state.isSelected("12"));
  EXPECT_FALSE(state.toggleAllOnPage(rowsOf(0)));
  state.setPageSize(25);
  EXPECT_EQ(state.selection().size(), 10) << "ticks outlive paging";
  state.clearSelection();
  EXPECT_TRUE(state.selection().isEmpty());
}

}  // namespace
}  // namespace zentrova
