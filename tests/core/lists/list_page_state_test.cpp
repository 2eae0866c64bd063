/*
 * Tests the page arithmetic of listPage and the ListPageState that holds a page size, a requested
 * page and a set of ticked row ids. The Rows helper gives toggleAllOnPage just a size and indexed
 * row pointers. The tests follow the state as page changes, size changes and select-all presses
 * interleave, and check that ticks survive paging.
 */
#include "core/lists/list_page_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentrova {
namespace {

struct Row {
  QString id;
};
// The smallest row source toggleAllOnPage is used with here: a count and indexed access to rows
// carrying an id.
struct Rows {
  std::vector<Row> rows;
  qsizetype size() const { return qsizetype(rows.size()); }
  // Returns a pointer into the vector with no bounds check, so callers must keep i below size().
  const Row* operator[](qsizetype i) const { return &rows[std::size_t(i)]; }
};

Rows rowsOf(int n) {
  Rows r;
  // Row ids are their indexes as text, so "12" is the thirteenth row and sits on page 1 at ten a
  // page.
  for (int i = 0; i < n; ++i) r.rows.push_back({QString::number(i)});
  return r;
}

// The page maths over ordinary counts are the customer list's (customerPage is listPage);
// here what no screen offers: a size below 1 and a count below 0.
TEST(ListPage, ASizeBelowOneCountsAsOneAndANegativeCountAsNone) {
  // Five rows with size 0 behave as one row a page: five pages, page 3 starting at row 3 and
  // holding one row.
  const ListPage one = listPage(5, 0, 3);
  EXPECT_EQ(one.pageCount, 5);
  EXPECT_EQ(one.shownPage, 3);
  EXPECT_EQ(one.first, 3);
  EXPECT_EQ(one.count, 1);
  // A count of -2 is read as no rows: one empty page, and the requested page 4 clamps to 0.
  const ListPage none = listPage(-2, 10, 4);
  EXPECT_EQ(none.pageCount, 1);
  EXPECT_EQ(none.shownPage, 0);
  EXPECT_EQ(none.count, 0);
}

TEST(ListPageState, SizesOutsideTheOfferFallBackAndEveryChangeRestarts) {
  ListPageState state({10, 20}, 20);
  EXPECT_EQ(state.pageSize(), 20);
  state.setPage(3);
  state.setPageSize(10);
  EXPECT_EQ(state.pageSize(), 10);
  EXPECT_EQ(state.storedPage(), 0);
  state.setPageSize(25);
  // 25 is not among the offered {10, 20}, so the size falls back to the constructor's 20 rather
  // than staying at 10.
  EXPECT_EQ(state.pageSize(), 20) << "not offered";
  state.setPage(-4);
  EXPECT_EQ(state.storedPage(), 0);
  state.setPage(9);
  // Page 9 is kept as asked, but with 45 rows at 20 a page there are three pages, so reading shows
  // page 2.
  EXPECT_EQ(state.page(45).shownPage, 2) << "clamped when read";
  state.restart();
  EXPECT_EQ(state.storedPage(), 0);
}

TEST(ListPageState, SelectAllTicksThePageOrUnticksItWhenWhole) {
  ListPageState state;  // 10 a page
  const Rows rows = rowsOf(15);
  state.toggle("3");
  // Page 0 holds rows 0 to 9 with only "3" ticked, so the press ticks the other nine: ten in all.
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
