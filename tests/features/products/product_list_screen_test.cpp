/*
 * Drives ProductListScreen and ProductTrashScreen through the fixture's services and store.
 * Documents written with put, putMany or batches show up as rows, and tests use waitUntil and
 * drainEvents to wait for listeners, pool-thread walks and overlay routes. The tests cover paging,
 * search, figure cards, privacy masking, Turkish number formatting, tiles and row menus, trash
 * with confirmation and retention, the filter panel's draft, off-thread computation and deferred
 * page bodies. Many checks compare the screen with productListView, so the widgets and the list
 * function must agree.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <climits>
#include <optional>

#include "core/kit/figure_card.h"
#include "core/services/latest_walk.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/popups.h"
#include "core/services/privacy_mode.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/products/presentation/product_trash_screen.h"
#include "features/products/presentation/widgets/product_stock_panels.h"
#include "features/products/product_screens_fixture.h"
#include "core/text/formatters.h"
#include "platform/state/background_derived.h"

namespace zentrova::testing {
namespace {

class ProductListScreenTest : public ProductScreensFixture {
 protected:
  // 1280 wide gives the table and 420 the tiles; the wait ends when either view shows or rows have
  // arrived.
  ProductListScreen* openList(int width = 1280, int height = 800) {
    host.resize(width, height);
    auto* screen = new ProductListScreen(services());
    host.layout()->addWidget(screen);
    waitUntil([&] { return screen->table()->isVisible() || screen->tiles()->isVisible() || !screen->rows().isEmpty(); });
    drainEvents();
    return screen;
  }
  // Ids and names are zero-padded to two digits, so name order follows id order; price is 10 + i
  // and stock i.
  void putMany(int count) {
    docstore::WriteBatch batch = db().batch();
    for (int i = 0; i < count; ++i)
      batch.set(products().doc(QString("p%1").arg(i, 2, 10, QChar('0'))),
                {{"name", QString("Ürün %1").arg(i, 2, 10, QChar('0'))}, {"price", 10.0 + i}, {"stock", double(i)}});
    batch.commit();
  }
};

TEST_F(ProductListScreenTest, SearchesPagesAndShowsTheFigures) {
  putMany(25);
  products().doc("p03").update({{"costPrice", 2.0}, {"barcode", "8690099"}});
  ProductListScreen* screen = openList();
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 25; }));
  EXPECT_TRUE(screen->table()->isVisible());
  // Ten rows per page by default. setPage counts from 0, so page 2 shows rows 21-25 and reads 3 /
  // 3.
  EXPECT_EQ(screen->rangeText(), "1-10 / 25 ürün");
  screen->setPage(2);
  EXPECT_EQ(screen->rangeText(), "21-25 / 25 ürün");
  EXPECT_EQ(screen->pageText(), "3 / 3");
  EXPECT_FALSE(need<QAbstractButton>(screen, "productNextPage")->isEnabled());
  // A new page size goes back to the first page: 25 rows at 20 per page read 1 / 2.
  screen->setPageSize(20);
  EXPECT_EQ(screen->pageText(), "1 / 2");

  // Search also matches the barcode set on p03 above.
  screen->setQuery("8690099");
  ASSERT_EQ(screen->rows().size(), 1);
  EXPECT_EQ(screen->rows()[0]->id, "p03");
  screen->setQuery("yok böyle");
  EXPECT_EQ(need<QLabel>(screen, "productEmptyTitle")->text(), "Aramayla eşleşen ürün yok");
  EXPECT_FALSE(need<QWidget>(screen, "productPagination")->isVisible());
  screen->setQuery("");

  // 25 goods: stock 0 (1 out), 1..5 (5 low), 6..24 (19 in stock).
  EXPECT_EQ(screen->statsRow()->card(0)->value(), "25");
  EXPECT_EQ(screen->statsRow()->card(3)->value(), "5");
  EXPECT_EQ(screen->statsRow()->card(4)->value(), "1");
  const QStringList legend = screen->sidePanel()->legendTexts();
  EXPECT_TRUE(legend.contains("19 (%76)"));
  EXPECT_TRUE(legend.contains("1 (%4)"));
  // Tümü (6) counts the critical list: one out of stock plus five low.
  EXPECT_EQ(screen->sidePanel()->criticalTexts().value(0), "Tümü (6)");

  // Masking hides the stock value alone.
  const QString value = screen->statsRow()->card(2)->value();
  EXPECT_NE(value, "₺ ••••");
  // Masking hides only card 2. Total stock (0 + 1 + … + 24 = 300), the count and the table prices
  // stay visible.
  app->privacyMode().setMasked(true);
  ASSERT_TRUE(waitUntil([&] { return screen->statsRow()->card(2)->value() == "₺ ••••"; }));
  EXPECT_EQ(screen->statsRow()->card(1)->value(), "300");
  EXPECT_EQ(screen->statsRow()->card(0)->value(), "25");
  EXPECT_NE(screen->table()->model()->index(0, 6).data().toString(), "₺ ••••");  // prices stay
}

// Large and fractional stock shows the Turkish way in the table and the stock card, with the
// decimals it holds (up to three, as a receipt prints them): 9,245 kg is not 9,25.
TEST_F(ProductListScreenTest, StockFiguresAreGroupedWithADecimalCommaAndEveryDecimalTheyHold) {
  // Each product gets an id, a name and a stock. Card 1 sums the four stocks: 994092.5 + 1250 +
  // 9.245 + 48.745 = 995400.49.
  put("p1", "Çimento", 994092.5);
  put("p2", "Kum", 1250);
  put("p3", "Pirinç", 9.245);
  put("p4", "Un", 48.745);
  ProductListScreen* screen = openList();
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 4; }));
  QStringList stock;
  for (int r = 0; r < 4; ++r) stock << screen->table()->model()->index(r, 4).data().toString();
  EXPECT_EQ(stock, (QStringList{"994.092,5", "1.250", "9,245", "48,745"}));
  EXPECT_EQ(screen->statsRow()->card(1)->value(), "995.400,49");
}

TEST_F(ProductListScreenTest, NarrowTilesTrashAfterConfirmationAndTheTrashRestores) {
  put("p1", "Kalem", 3);
  put("p2", "Silgi", 40);
  // At 420 wide the screen is not wide and shows tiles; Kalem, at 3, is the only stock of 5 or
  // less.
  ProductListScreen* screen = openList(420, 800);
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 2; }));
  EXPECT_FALSE(screen->isWide());
  EXPECT_TRUE(screen->tiles()->isVisible());
  EXPECT_EQ(need<QLabel>(screen, "productLowStockText")->text(), "1 üründe stok azaldı (5 ve altı)");

  // A cancelled confirmation leaves the product.
  screen->confirmDelete("p1");
  OverlayRoute* dialog = topRoute();
  ASSERT_TRUE(button(dialog, "İptal"));
  needButton(dialog, "İptal")->click();
  EXPECT_TRUE(closed(dialog));
  EXPECT_FALSE(stored("p1").deletedAt);

  // Confirming sets deletedAt instead of removing the document, shows a snackbar and then drops
  // the row.
  screen->confirmDelete("p1");
  dialog = topRoute();
  needButton(dialog, "Sil")->click();
  ASSERT_TRUE(waitUntil([&] { return stored("p1").deletedAt.has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return messenger->currentText() == "Kalem çöp kutusuna taşındı"; }));
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));

  screen->openTrash();
  ASSERT_TRUE(pushed);
  // openTrash hands the new trash screen to the fixture's pushed pointer.
  auto* trash = static_cast<ProductTrashScreen*>(pushed.data());
  ASSERT_TRUE(waitUntil([&] { return trash->daysLeftTexts().size() == 1; }));
  EXPECT_EQ(trash->daysLeftTexts()[0], "7 gün sonra kalıcı silinecek");
  EXPECT_TRUE(trash->permanentDeleteOffered());
  // Restoring clears deletedAt, empties the trash list and brings the row back to the list.
  trash->restore("p1");
  ASSERT_TRUE(waitUntil([&] { return !stored("p1").deletedAt.has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return trash->daysLeftTexts().isEmpty(); }));
  EXPECT_EQ(trash->emptyText(), "Silinen ürünler burada 7 gün süreyle tutulur");
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 2; }));
}

// A row's menu, in the table and in the tiles, draws its "Sil" as one that deletes, and only it.
TEST_F(ProductListScreenTest, ARowMenuMarksOnlyItsDeletingEntry) {
  put("p1", "Kalem", 3);
  // The menu check runs once on the table and once on the tiles; deleting the screen at the end of
  // each pass lets the next pass open a fresh one.
  for (const int width : {1280, 420}) {
    SCOPED_TRACE(width);
    ProductListScreen* screen = openList(width, 800);
    ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
    QAbstractItemView* view = screen->isWide() ? static_cast<QAbstractItemView*>(screen->table())
                                               : static_cast<QAbstractItemView*>(screen->tiles());
    ASSERT_TRUE(view->isVisible());
    // Column 1 of the table holds the name; the tiles have a single column.
    const QModelIndex first = view->model()->index(0, screen->isWide() ? 1 : 0);
    // Emitting the signal directly opens the menu without a real right click; the menu opens as a
    // popup, so the test polls activePopupWidget.
    Q_EMIT view->customContextMenuRequested(view->visualRect(first).center());
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    QStringList marked, all;
    for (QAction* a : menu->actions()) {
      all << a->text();
      if (isDestructive(a)) marked << a->text();
    }
    EXPECT_EQ(marked, QStringList{"Sil"}) << all.join(", ").toStdString();
    menu->close();
    delete screen;
    drainEvents();
  }
}

TEST_F(ProductListScreenTest, ADraggedTileComesBackWhenTheAnswerIsNo) {
  put("p1", "Kalem", 3);
  ProductListScreen* screen = openList(420, 800);
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
  auto* tiles = screen->tiles();
  ASSERT_TRUE(waitUntil([&] { return tiles->isVisible() && tiles->indexAt(QPoint(300, 30)).isValid(); }))
      << tiles->viewport()->width() << " " << tiles->model()->rowCount();
  // A press at x 300, a move and a release at x 60 are sent straight to the viewport as a leftward
  // drag, which asks for deletion.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 30), tiles->viewport()->mapToGlobal(QPointF(300, 30)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tiles->viewport(), &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 30), tiles->viewport()->mapToGlobal(QPointF(60, 30)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tiles->viewport(), &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(60, 30), tiles->viewport()->mapToGlobal(QPointF(60, 30)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tiles->viewport(), &release);
  OverlayRoute* dialog = topRoute();
  ASSERT_TRUE(dialog && button(dialog, "İptal"));
  needButton(dialog, "İptal")->click();
  EXPECT_TRUE(closed(dialog));
  EXPECT_EQ(screen->rows().size(), 1);
  EXPECT_FALSE(stored("p1").deletedAt);
}

TEST_F(ProductListScreenTest, TheTrashPurgesOnOpeningAndHidesPermanentDeletionFromStaff) {
  put("old", "Eski", 1);
  put("new", "Yeni", 1);
  // old was trashed 8 days ago, past the 7-day period; new was trashed 12 hours ago and still
  // reads 7 days.
  products().doc("old").update({{"deletedAt", clock->now().addDays(-8)}});
  products().doc("new").update({{"deletedAt", clock->now().addSecs(-12 * 3600)}});
  // A staff profile instead of the owner hides permanent deletion.
  staffProfile->set(ActiveStaffProfile{"Ayşe", "5550000000", kBusiness, "staff1", {}});
  auto* trash = new ProductTrashScreen(services());
  host.layout()->addWidget(trash);
  // Just opening the trash purges the expired entry.
  ASSERT_TRUE(waitUntil([&] { return !products().doc("old").get().exists(); }));
  ASSERT_TRUE(waitUntil([&] { return trash->daysLeftTexts() == QStringList{"7 gün sonra kalıcı silinecek"}; }));
  EXPECT_FALSE(trash->permanentDeleteOffered());
  // Called directly, permanent deletion still refuses for staff with a snackbar and keeps the
  // document.
  trash->confirmPermanentDelete("new");
  ASSERT_TRUE(waitUntil([&] { return messenger->isShowingSnackBar(); }));
  EXPECT_EQ(messenger->currentText(), "Kalıcı silme yalnızca işletme sahibine açık");
  EXPECT_TRUE(products().doc("new").get().exists());
}

TEST_F(ProductListScreenTest, AStoredRetentionOutsideTheRangePurgesNothing) {
  put("old", "Eski", 1);
  products().doc("old").update({{"deletedAt", clock->now().addDays(-30)}});
  // A stored retention of 0 purges nothing here, and the entry reads Yakında kalıcı silinecek.
  db().doc("businesses/" + kBusiness + "/settings/trash").set({{"retentionDays", 0}});
  auto* trash = new ProductTrashScreen(services());
  host.layout()->addWidget(trash);
  ASSERT_TRUE(waitUntil([&] { return trash->daysLeftTexts().size() == 1; }));
  drainEvents();
  EXPECT_TRUE(products().doc("old").get().exists());
  EXPECT_EQ(trash->daysLeftTexts()[0], "Yakında kalıcı silinecek");
}

}  // namespace
}  // namespace zentrova::testing

namespace zentrova::testing {
namespace {

TEST_F(ProductListScreenTest, ThePanelEditsACopyThatOnlyApplyHandsOver) {
  put("p1", "Kalem", 1);
  ProductListScreen* screen = openList();
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 1; }));
  screen->openFilterPanel();
  OverlayRoute* panel = topRoute();
  ASSERT_TRUE(panel);
  // Tapping Kritik Stok changes only the panel's draft; Ada Göre stays selected as the sort.
  needButton(panel, "Kritik Stok")->click();
  drainEvents();
  // Both chips of `critical` show it.
  auto selectedChips = [&] {
    QStringList out;
    for (auto* b : panel->findChildren<QAbstractButton*>())
      if (auto* chip = dynamic_cast<FilterChipBase*>(b); chip && chip->isVisible() && chip->isSelected())
        out << b->text();
    out.removeDuplicates();  // chips replaced by a tap go on the next turn
    return out;
  };
  EXPECT_EQ(selectedChips(), (QStringList{"Kritik Stok", "Kritik Seviyede", "Ada Göre"}));
  auto* min = need<QLineEdit>(panel, "minPrice");
  min->setText("7,5");
  // setText does not emit textEdited, so the signal is emitted by hand to reach the draft.
  Q_EMIT min->textEdited(min->text());
  drainEvents();
  EXPECT_EQ(screen->filter(), ProductFilterState::defaults());  // nothing reaches the list yet
  // The button counts two changes, the stock band and the minimum price, and applying hands both
  // to the screen.
  needButton(panel, "Filtrele (2)")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->filter().minPrice == 7.5; }));
  EXPECT_EQ(screen->filter().stockStatus, StockStatusFilter::critical);

  // "Temizle" then closing leaves the list's filter as it was.
  screen->openFilterPanel();
  panel = topRoute();
  // Temizle clears only the draft, and closing without applying drops it.
  needButton(panel, "Temizle")->click();
  closeWindowOverlays(&host);
  drainEvents();
  EXPECT_EQ(screen->filter().minPrice, 7.5);
}

// A shop's catalogue is filtered and sorted on a pool thread: the rows and figures are those the
// list's own functions give, a search overtaken by the next one never shows, and a write shows.
TEST_F(ProductListScreenTest, ALargeCatalogueIsWorkedOutOffTheGuiThreadAndOnlyTheLastSearchShows) {
  // count is just past the threshold from which the walk runs on a pool thread. Names run in
  // reverse of ids, so the last document, named Ürün 0000, sorts first.
  const int count = state::kWalkOffThreadFrom + 50;
  docstore::WriteBatch batch = db().batch();
  for (int i = 0; i < count; ++i)
    batch.set(products().doc(QString("p%1").arg(i, 4, 10, QChar('0'))),
              {{"name", QString("Ürün %1").arg(count - 1 - i, 4, 10, QChar('0'))}, {"price", 10.0 + i}, {"stock", double(i % 9)}});
  batch.commit();
  ProductListScreen* screen = openList();
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == count; }));
  drainEvents();
  // The expected view is built from the same source and filter, so the pool thread must give
  // identical rows and figures.
  const ProductListView expected = productListView(screen->rows().source, {}, {}, screen->filter(), {},
                                                   QDateTime::currentDateTime(), true);
  ASSERT_EQ(screen->rows().rows, expected.rows.rows);
  EXPECT_EQ(screen->rows()[0]->name, "Ürün 0000");
  EXPECT_EQ(screen->figures().lowCount, expected.figures->lowCount);
  EXPECT_EQ(screen->figures().stockValue, expected.figures->stockValue);
  EXPECT_EQ(screen->statsRow()->card(0)->value(), Formatters::count(count));

  std::vector<int> shown;
  // Each model reset records how many rows are shown, so if the first query's single row ever
  // showed, it would be counted.
  QObject::connect(screen->table()->model(), &QAbstractItemModel::modelReset, screen,
                   [&] { shown.push_back(int(screen->rows().size())); });
  screen->setQuery("Ürün 4001");
  screen->setQuery("Ürün 000");
  // Ürün 000 matches the names 0000 to 0009, ten rows.
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 10; }));
  drainEvents();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 1), 0) << "the overtaken search's row never showed";
  EXPECT_EQ(screen->rangeText(), "1-10 / 10 ürün");

  // The renamed p0000 becomes an eleventh match and sorts last by name.
  products().doc("p0000").update({{"name", "Ürün 0009 yeni"}});
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 11; }));
  EXPECT_EQ(screen->rows()[10]->name, "Ürün 0009 yeni");
}

// Built unplaced (as the router builds it), the page's first turn builds its frame and skeleton
// alone and the body follows: it ends as the page built in place, rows and figures, and after
// a write.
TEST_F(ProductListScreenTest, APageWhoseBodyComesOnTheNextTurnEndsAsOneBuiltAtOnce) {
  putMany(12);
  // inPlace gets its parent at construction. later is built without one, and its table does not
  // exist until the next turn.
  auto* inPlace = new ProductListScreen(services(), &host);
  host.layout()->addWidget(inPlace);
  auto* later = new ProductListScreen(services());
  EXPECT_EQ(later->findChild<QTableView*>("productTable"), nullptr) << "the body waits for the next turn";
  host.layout()->addWidget(later);
  auto names = [](ProductListScreen* s) {
    QStringList out;
    for (const Product* p : s->rows().rows) out << p->name;
    return out;
  };
  auto same = [&] {
    return later->findChild<QTableView*>("productTable") && names(later) == names(inPlace) && names(later).size() == 12 &&
           later->figures().stockValue == inPlace->figures().stockValue &&
           later->statsRow()->card(0)->value() == inPlace->statsRow()->card(0)->value() &&
           later->rangeText() == inPlace->rangeText();
  };
  ASSERT_TRUE(waitUntil(same));
  // Stock 250 makes one product excess in both screens, and same() must hold again after the
  // write.
  products().doc("p05").update({{"stock", 250.0}});
  ASSERT_TRUE(waitUntil([&] { return later->figures().excessCount == 1 && inPlace->figures().excessCount == 1; }));
  drainEvents();
  EXPECT_TRUE(same());
  EXPECT_EQ(later->statsRow()->card(1)->value(), inPlace->statsRow()->card(1)->value());
}

// The rows are worked out on a pool thread or here depending on the catalogue's size: both give
// what the list's own function gives, for the first rows, a search, a filter and order, a write
// and a row moved to the trash; the page's body shows once, with its first rows.
class ProductListWalkTest : public ProductListScreenTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool onWorker() const { return GetParam(); }
  // What the screen shows for its inputs, worked out directly.
  static ProductListView expected(ProductListScreen* screen, const QString& query = {}) {
    return productListView(screen->rows().source, {}, query, screen->filter(), {}, QDateTime::currentDateTime(), true);
  }
  static QStringList ids(const ProductRows& rows) {
    QStringList out;
    for (const Product* p : rows.rows) out << p->id;
    return out;
  }
  static QStringList tableNames(ProductListScreen* screen) {
    QStringList out;
    const QAbstractItemModel* m = screen->table()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 1).data().toString();
    return out;
  }
};

TEST_P(ProductListWalkTest, RowsAndFiguresAreTheListFunctionsWhereverTheyAreWorkedOut) {
  // 0 sends every walk to the pool and INT_MAX keeps every walk on the GUI thread.
  LatestWalk::ScopedOffThreadFrom where(onWorker() ? 0 : INT_MAX);
  putMany(25);
  products().doc("p07").update({{"category", "Kırtasiye"}});
  products().doc("p11").update({{"category", "Kırtasiye"}});
  host.resize(1280, 800);
  auto* screen = new ProductListScreen(services());
  int shows = 0;
  // Counts Show events on the stack; exactly one means the body was never shown empty and then
  // hidden.
  struct ShowCounter : QObject {
    int* count;
    explicit ShowCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show) ++*count;
      return false;
    }
  } counter(&shows);
  QWidget* lists = screen->table()->parentWidget();  // the table's and the tiles' stack in the body
  lists->installEventFilter(&counter);
  host.layout()->addWidget(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 25; }));
  drainEvents();
  EXPECT_TRUE(screen->table()->isVisible());
  EXPECT_EQ(shows, 1) << "the body showed before its rows and was hidden again";
  lists->removeEventFilter(&counter);

  ProductListView want = expected(screen);
  EXPECT_EQ(ids(screen->rows()), ids(want.rows));
  EXPECT_EQ(screen->figures().goodsCount, want.figures->goodsCount);
  EXPECT_EQ(screen->figures().stockValue, want.figures->stockValue);
  EXPECT_EQ(screen->statsRow()->card(0)->value(), "25");
  EXPECT_EQ(tableNames(screen).size(), 10);
  EXPECT_EQ(tableNames(screen).value(0), "Ürün 00");

  // A search, then a filter with another order.
  screen->setQuery("Ürün 1");
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 10; }));
  EXPECT_EQ(ids(screen->rows()), ids(expected(screen, "Ürün 1").rows));
  ProductFilterState::Changes byStock;
  byStock.sortOption = ProductSortOption::stockQuantity;
  byStock.category = QStringLiteral("Kırtasiye");
  screen->setQuery("");
  // Only p07 and p11 are in Kırtasiye, so two rows remain, ordered by stock.
  screen->setFilter(screen->filter().copyWith(byStock));
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 2; }));
  drainEvents();
  EXPECT_EQ(ids(screen->rows()), ids(expected(screen).rows));
  EXPECT_EQ(tableNames(screen).size(), 2);

  // A write reaches the rows and the figures over the whole list.
  screen->setFilter(ProductFilterState::defaults());
  // Stock 500 is the only excess and Ürün 99 sorts last by name.
  products().doc("p03").update({{"name", "Ürün 99"}, {"stock", 500.0}});
  ASSERT_TRUE(waitUntil([&] { return screen->rows().size() == 25 && screen->rows()[24]->name == "Ürün 99"; }));
  drainEvents();
  want = expected(screen);
  EXPECT_EQ(ids(screen->rows()), ids(want.rows));
  EXPECT_EQ(screen->figures().totalStock, want.figures->totalStock);
  EXPECT_EQ(screen->figures().excessCount, 1);

  // Moved to the trash: the row leaves at once, the list follows once written.
  screen->confirmDelete("p00");
  needButton(topRoute(), "Sil")->click();
  ASSERT_TRUE(waitUntil([&] { return stored("p00").deletedAt.has_value() && screen->rows().size() == 24; }));
  drainEvents();
  EXPECT_EQ(ids(screen->rows()), ids(expected(screen).rows));
  EXPECT_EQ(screen->figures().productCount, 24);
  // With p00 gone, Ürün 01 heads the table.
  EXPECT_EQ(tableNames(screen).value(0), "Ürün 01");
}

// The parameter names the runs OnAWorker and Here.
INSTANTIATE_TEST_SUITE_P(PoolAndGuiThread, ProductListWalkTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "OnAWorker" : "Here"; });

TEST(ProductFilterStateTest, OnlyASalesFilterOrOrderReadsTheSalesFigures) {
  struct Case {
    ProductFilterState::Changes change;
    bool uses;
  };
  auto sort = [](ProductSortOption o) {
    ProductFilterState::Changes c;
    c.sortOption = o;
    return c;
  };
  auto sales = [](SalesStatusFilter f) {
    ProductFilterState::Changes c;
    c.salesStatus = f;
    return c;
  };
  ProductFilterState::Changes category;
  category.category = QStringLiteral("Kırtasiye");
  // Only the two sales sorts and the four sales-status filters read the stats; the defaults, a
  // category and the other sorts do not.
  const Case cases[] = {{{}, false},
                        {category, false},
                        {sort(ProductSortOption::stockQuantity), false},
                        {sort(ProductSortOption::newest), false},
                        {sort(ProductSortOption::bestSelling), true},
                        {sort(ProductSortOption::worstSelling), true},
                        {sales(SalesStatusFilter::bestSellers), true},
                        {sales(SalesStatusFilter::slowSellers), true},
                        {sales(SalesStatusFilter::neverSold), true},
                        {sales(SalesStatusFilter::notSoldIn30Days), true}};
  for (const Case& c : cases) EXPECT_EQ(ProductFilterState::defaults().copyWith(c.change).usesSalesStats(), c.uses);
}

}  // namespace
}  // namespace zentrova::testing
