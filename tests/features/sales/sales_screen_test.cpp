/*
 * Drives the sales screen and the add-sale sheet against the fixture's store, clock and recording
 * services, and reads the results back through the screen's accessors. `open` sizes the host
 * before the screen is added, because the width picks the wide table or the narrow tiles. It then
 * waits until the body is no longer loading. Every change to the store, the filter, the page or
 * the masking is applied asynchronously, so each check that follows waits through `waitUntil`,
 * often via `settled`. The clock is advanced between sales so that their order and their numbers
 * follow the order in which they were added.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTableView>

#include "core/lists/filter_panel_widgets.h"
#include "core/kit/figure_card.h"
#include "core/kit/kit_buttons.h"
#include "core/lists/mobile_filter_bar.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "features/sales/presentation/widgets/sale_rows.h"
#include "features/sales/presentation/widgets/sales_filter_panel.h"
#include "core/text/formatters.h"
#include "features/products/application/product_providers.h"
#include "features/sales/sales_fixture.h"
#include "platform/state/background_derived.h"
#include "pdf_text.h"
#include "recording_services.h"

namespace zentrova::testing {
namespace {

class SalesScreenTest : public SalesFixture {
 protected:
  // The screen becomes a child of the host's layout, so the host owns it and no test deletes it.
  // The host is resized first so that the first layout already has the requested width.
  SalesScreen* open(int width = 1280, int height = 800) {
    host.resize(width, height);
    auto* screen = new SalesScreen(services());
    host.layout()->addWidget(screen);
    drainEvents();
    // Only "loading" is waited out, so the body may still be "empty" at this point. Callers that
    // need rows wait again with `settled`.
    waitUntil([&] { return screen->bodyState() != "loading"; });
    return screen;
  }
  // Waits for the screen to show `count` filtered sales.
  static bool settled(SalesScreen* s, int count) {
    // The state must be `data` as well as the count, so that a stale count seen during a reload
    // does not pass.
    return waitUntil([&] { return s->view().state == SalesView::State::data && s->view().filtered.size() == count; });
  }
};

TEST_F(SalesScreenTest, FiguresPagesAndMaskingOverTheStore) {
  putProduct("a", "Kalem", 10, 1000, std::nullopt, {}, QStringLiteral("Kırtasiye"));
  // Each of the 44 sales is one unit at ₺10. An even `i` pays cash and an odd `i` pays by card,
  // giving 22 sales at ₺220 for each method. A minute passes between sales so each has its own
  // time and number.
  for (int i = 0; i < 44; ++i) {
    addSale({item("a", 1, 10)}, i % 2 ? PaymentMethod::card : PaymentMethod::cash);
    clock->advanceSecs(60);
  }
  // This last sale is 10 × ₺10 = ₺100 gross. The refund of 3 units returns ₺30, so its net is ₺70.
  const QString returned = addSale({item("a", 10, 10)});
  sales().refundSaleItems(returned, {item("a", 3, 10)}, std::nullopt);
  SalesScreen* screen = open();
  ASSERT_TRUE(settled(screen, 45));
  EXPECT_TRUE(screen->isWide());
  EXPECT_EQ(screen->bodyState(), "table");
  EXPECT_EQ(screen->tableModel()->rowCount(), 20);
  // Gross is 44 × 10 + 100 = 540, returns are 30, net is 510 and the count is 45. The last figure
  // is the net per sale: 510 / 45 = 11.33.
  EXPECT_EQ(screen->summaryValues(), (QStringList{"₺540,00", "₺30,00", "₺510,00", "45", "₺11,33"}));
  EXPECT_EQ(screen->statCard(0)->caption(), "45 satış");
  // The legend sums net amounts: the cash entry is 22 × 10 + 70 from the partly returned sale, so
  // that sale counts as cash. The card entry is 22 × 10.
  EXPECT_EQ(screen->legendTexts(), (QStringList{"Nakit: ₺290,00", "Kart: ₺220,00"}));
  // The newest, partly returned sale shows its gross struck over the net.
  const QModelIndex first = screen->tableModel()->index(0, SaleRowsModel::Amount);
  EXPECT_EQ(first.data(SaleRowsModel::GrossRole).toString(), "₺100,00");
  EXPECT_EQ(first.data(SaleRowsModel::NetRole).toString(), "₺70,00");
  EXPECT_EQ(screen->tableModel()->index(0, SaleRowsModel::Status).data().toString(), "Kısmi İade");

  // Pages are zero-based: index 2 is the third of ceil(45 / 20) = 3 pages, and it holds rows 41 to
  // 45.
  screen->setPage(2);
  ASSERT_TRUE(waitUntil([&] { return screen->pageNumberText() == "3 / 3"; }));
  EXPECT_EQ(screen->pageRangeText(), "41-45 / 45 satış");
  EXPECT_FALSE(screen->nextButton()->isEnabled());
  screen->setQuery(QStringLiteral("sat-004"));  // SAT-0040 … SAT-0045
  ASSERT_TRUE(waitUntil([&] { return screen->pageNumberText() == "1 / 1"; }));
  // All six matches fit on one page.
  EXPECT_EQ(screen->tableModel()->rowCount(), 6);
  screen->setQuery({});
  // Once the query is cleared, the screen is expected to show page 3 of 3 again.
  ASSERT_TRUE(waitUntil([&] { return screen->pageNumberText() == "3 / 3"; }));
  screen->setPageSize(10);
  // With 10 rows per page there are ceil(45 / 10) = 5 pages, and the view goes back to the first
  // one.
  ASSERT_TRUE(waitUntil([&] { return screen->pageNumberText() == "1 / 5"; }));

  app->privacyMode().setMasked(true);
  // Masking re-renders asynchronously, so the money figures are awaited before they are read.
  ASSERT_TRUE(waitUntil([&] { return screen->summaryValues()[0] == "₺ ••••"; }));
  EXPECT_EQ(screen->summaryValues()[3], "45") << "the count is never masked";
  EXPECT_EQ(screen->tableModel()->index(0, SaleRowsModel::Amount).data(SaleRowsModel::GrossRole).toString(), "₺ ••••");
  EXPECT_EQ(screen->splitCentreText(), "₺ ••••");
  EXPECT_EQ(screen->statCard(2)->value(), "₺ ••••");
}

TEST_F(SalesScreenTest, FiltersChipsAndTheEmptyStates) {
  SalesScreen* screen = open();
  // With no sale at all, the empty body uses the no-records text. This is not the text shown when
  // the filter removes every match.
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "empty"; }));
  EXPECT_EQ(screen->emptyText(), "Henüz satış kaydı yok");
  EXPECT_EQ(screen->legendTexts(), QStringList());

  putProduct("a", "Kalem", 10, 100, std::nullopt, {}, QStringLiteral("Kırtasiye"));
  putProduct("b", "Çay", 5, 100, std::nullopt, {}, QStringLiteral("İçecek"));
  // This sale is one unit at ₺10, paid by card, with a cashier name given.
  addSale({item("a", 1, 10)}, PaymentMethod::card, QStringLiteral("Ayşe"));
  clock->advanceSecs(60);
  // This sale is 2 × ₺5 = ₺10 and is cancelled right away.
  const QString cancelled = addSale({item("b", 2, 5)});
  sales().cancelSale(cancelled);
  ASSERT_TRUE(settled(screen, 2));
  // Categories come from the products in the sales and are listed sorted.
  EXPECT_EQ(screen->view().categories, (QStringList{"İçecek", "Kırtasiye"}));
  EXPECT_EQ(screen->view().cashiers, (QStringList{"Ayşe", "İşletmem"}));
  // A cancelled sale adds its whole amount to the returns and no menu.
  EXPECT_EQ(screen->summaryValues()[1], "₺10,00");
  // Row 0 is the newest sale, which is the cancelled one.
  EXPECT_FALSE(screen->tableModel()->index(0, SaleRowsModel::Actions).data(SaleRowsModel::HasMenuRole).toBool());

  // `copyWith` on a fresh state replaces the whole filter. Only the sale of the "İçecek" product
  // matches, and it gives one chip.
  screen->setFilter(SalesFilterState{}.copyWith({.category = QStringLiteral("İçecek")}));
  ASSERT_TRUE(settled(screen, 1));
  EXPECT_EQ(screen->chipsRow()->chipCount(), 1);
  // This again starts from an empty state, so the category is dropped. A minimum of ₺20 is above
  // both ₺10 sales, leaving no match.
  screen->setFilter(SalesFilterState{}.copyWith({.minAmount = 20.0}));
  ASSERT_TRUE(settled(screen, 0));
  EXPECT_EQ(screen->bodyState(), "empty");
  EXPECT_EQ(screen->emptyText(), "Eşleşen satış yok");
  // Pagination is hidden while the filtered list is empty.
  EXPECT_FALSE(need<QWidget>(screen, "pagination")->isVisible());

  // The panel: quick chips, "Temizle" and an amount range that ignores what is not a number.
  screen->openFilterPanel();
  OverlayRoute* panel = topRoute();
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(panel->findChild<QWidget*>("categoryChips"), nullptr);
  // The "İadeler" chip selects the return statuses. Two clicks on "Kart" select and then unselect
  // it, so no payment method is left.
  needButton(panel, "İadeler")->click();
  needButton(panel, "Kart")->click();
  needButton(panel, "Kart")->click();
  auto* min = need<QLineEdit>(panel, "minAmountField");
  auto* max = need<QLineEdit>(panel, "maxAmountField");
  // The panel opens prefilled with the current filter's minimum of 20.
  EXPECT_EQ(min->text(), "20");
  min->setText("1.50");  // does not read one way only: no bound
  // The dot groups thousands and the comma marks decimals, so this reads as 1500.5.
  max->setText("1.500,50");
  needWidget<FilterPanelChrome>(panel)->applyButton()->click();
  // Applying is asynchronous, so the statuses are awaited before the other fields are checked.
  ASSERT_TRUE(waitUntil([&] { return screen->inputs().filter.statuses == returnStatuses(); }));
  EXPECT_FALSE(screen->inputs().filter.minAmount.has_value());
  EXPECT_EQ(screen->inputs().filter.maxAmount, 1500.5);
  EXPECT_FALSE(screen->inputs().filter.paymentMethod.has_value());

  screen->openFilterPanel();
  panel = topRoute();
  // Clearing only empties the fields. The filter changes once apply is clicked.
  needWidget<FilterPanelChrome>(panel)->clearButton()->click();
  EXPECT_TRUE(need<QLineEdit>(panel, "maxAmountField")->text().isEmpty());
  EXPECT_EQ(OverlayRoute::topOf(&host), panel) << "clearing leaves the panel open";
  needWidget<FilterPanelChrome>(panel)->applyButton()->click();
  ASSERT_TRUE(settled(screen, 2));
  EXPECT_TRUE(screen->inputs().filter.isEmpty());

  // Narrow: tiles over every match and the net total.
  host.resize(420, 800);
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "tiles"; }));
  EXPECT_EQ(screen->tileModel()->rowCount(), 2);
  // Net over both sales: ₺10 for the card sale plus ₺10 − ₺10 for the cancelled one gives ₺10.
  EXPECT_EQ(screen->narrowTotalText(), "Toplam Satış (2) ₺10,00");
}

TEST_F(SalesScreenTest, ExportAndReceipt) {
  putProduct("a", "Kalem", 10, 100);
  SalesScreen* screen = open();
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "empty"; }));
  // With no sales, export only shows a snack bar and nothing reaches the share service.
  screen->exportCsv();
  EXPECT_EQ(snackBar(), "Dışa aktarılacak satış yok");

  // The sale is 2 × ₺10 = ₺20. It is refunded one unit (₺10) and then cancelled.
  const QString id = addSale({item("a", 2, 10)});
  sales().refundSaleItems(id, {item("a", 1, 10)}, std::nullopt);
  sales().cancelSale(id);
  ASSERT_TRUE(settled(screen, 1));

  auto& share = static_cast<RecordingShareService&>(app->shareService());
  screen->exportCsv();
  ASSERT_TRUE(waitUntil([&] { return share.files.size() == 1; }));
  EXPECT_EQ(share.fileNames[0], "satislar_20260301_0900.csv") << "the local time of the clock";
  EXPECT_EQ(share.mimeTypes[0], "text/csv");
  // Rows are separated by semicolons, amounts use a decimal comma, and text fields are quoted.
  EXPECT_TRUE(share.files[0].endsWith("1;20,00;10,00;0,00;\"Nakit\";\"İptal\";\n"));
  // A failed share reports the file name. Snack bars are cleared first so the wait only sees the
  // new message.
  share.outcome = ShareOutcome::failed;
  messenger->clearSnackBars();
  screen->exportCsv();
  ASSERT_TRUE(waitUntil([&] { return snackBar().startsWith("Dosya kaydedilemedi: "); }));
  EXPECT_EQ(snackBar(), "Dosya kaydedilemedi: satislar_20260301_0900.csv");
  // The receipt goes to the print dialog; a cancelled dialog says nothing and frees the button.
  auto& printer = static_cast<RecordingPrintService&>(app->printService());
  messenger->clearSnackBars();
  // The recording printer still records a document name for a cancelled dialog, which is how the
  // wait knows the call ended.
  printer.cancel = true;
  screen->printReceipt(*sale(id));
  ASSERT_TRUE(waitUntil([&] { return printer.documentNames.size() == 1; }));
  printer.cancel = false;
  screen->printReceipt(*sale(id));
  ASSERT_TRUE(waitUntil([&] { return printer.documentNames.size() == 2; }));
  EXPECT_EQ(printer.documentNames[1], "Satış Fişi " + sale(id)->saleNumber.value_or("?") + ".pdf");
  // The count is two because the failed export is recorded too. Printing adds no shared file.
  EXPECT_EQ(share.files.size(), 2u) << "nothing is offered for saving";
  EXPECT_EQ(snackBar(), "");
  // The second, confirmed print wrote this file into the fixture's directory. Its text is pulled
  // from the PDF bytes.
  QFile printed(dir.file("printed.pdf"));
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  const QString text = PdfText(printed.readAll()).text();
  EXPECT_TRUE(text.contains("Satış Fişi"));
  EXPECT_TRUE(text.contains("Toplam"));
  // Enter on a row gives its receipt too.
  screen->table()->setCurrentIndex(screen->tableModel()->index(0, 0));
  pressKey(screen->table(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return printer.documentNames.size() == 3; }));
  const ReceiptData receipt = saleReceipt(*sale(id));
  EXPECT_EQ(receipt.title, "Satış Fişi");
  EXPECT_EQ(receipt.amount, 20) << "a cancelled sale's receipt keeps the full amount";
  ASSERT_EQ(receipt.items.size(), 1u);
  // The line keeps its sold quantity of 2, even though one unit was refunded.
  EXPECT_EQ(receipt.items[0].quantity, 2);
  EXPECT_EQ(receipt.amountLabel, "Satış Tutarı");
  EXPECT_FALSE(receipt.customerName.has_value());
}

class NoBusinessSalesTest : public SalesFixture {
 protected:
  // This is set in the constructor, so it is already in place when gtest calls the fixture's
  // `SetUp`.
  NoBusinessSalesTest() { withBusiness = false; }
};

TEST_F(NoBusinessSalesTest, ASaleIsRefusedAndSaysSo) {
  Product p;
  p.id = QStringLiteral("a");
  p.name = QStringLiteral("Kalem");
  p.price = 10;
  // This is what the sheet's scan button adds to the cart.
  scannedProducts = {{p, 2}};
  showAddSaleSheet(&host, services());
  OverlayRoute* sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  needButton(sheet, "scanButton")->click();
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return snackBar().startsWith("Satış kaydedilemedi: "); }));
  // The refusal text must carry more than its prefix, so the reason is shown.
  EXPECT_GT(snackBar().size(), QStringLiteral("Satış kaydedilemedi: ").size()) << "the refusal is named";
  EXPECT_TRUE(sheet->isPresent()) << "the cart stays, to be saved again";
  // No sale document was written under any business.
  EXPECT_TRUE(db().collectionGroup(QStringLiteral("sales")).get().empty());
}

// A shop's sales are indexed, filtered and summed on a pool thread: the screen shows what the
// list's own function gives, a page turn needs no walk, and a new sale shows.
TEST_F(SalesScreenTest, AShopsSalesAreWorkedOutOffTheGuiThread) {
  putProduct("a", "Kalem", 10, 100000);
  // The stored data of one real sale is the template, so every bulk document has the shape the
  // readers expect.
  const docstore::MapValue model = salesRef().doc(addSale({item("a", 1, 10)})).get().copyData();
  // This is 50 sales past the threshold at which the list is walked on a pool thread.
  const int count = state::kWalkOffThreadFrom + 50;
  docstore::WriteBatch batch = db().batch();
  for (int i = 0; i < count; ++i) {
    docstore::MapValue s = model;
    // The sale number is "SAT-9" plus `i` padded to four digits: `i` = 7 gives "SAT-90007".
    s.set(QStringLiteral("saleNumber"), QString("SAT-9%1").arg(i, 4, 10, QChar('0')));
    batch.set(salesRef().doc(QString("bulk%1").arg(i)), s);
  }
  batch.commit();
  SalesScreen* screen = open();
  // The count includes the template sale alongside the bulk copies.
  ASSERT_TRUE(settled(screen, count + 1));
  drainEvents();
  auto products = providers->get<ProductProviders>().productsStreamProvider()->get();
  // The same function is rerun on the test thread with the screen's own list, products, inputs and
  // local time. The screen's results must equal it.
  const SalesView expected = computeSalesView(state::AsyncValue<SaleList>::data(screen->view().all), products,
                                              screen->inputs(), clock->now().toLocalTime());
  EXPECT_EQ(screen->view().filtered.rows, expected.filtered.rows);
  EXPECT_EQ(screen->view().summary.net, expected.summary.net);
  EXPECT_EQ(screen->view().stats.month, expected.stats.month);
  EXPECT_EQ(screen->view().stats.count, count + 1);
  EXPECT_EQ(screen->summaryValues()[3], Formatters::count(count + 1));
  EXPECT_EQ(screen->tableModel()->rowCount(), 20);

  screen->setPage(3);
  // Page index 3 is the fourth page of 20 rows: rows 61 to 80.
  ASSERT_TRUE(waitUntil([&] { return screen->pageRangeText().startsWith("61-80 / "); }));

  screen->setQuery(QStringLiteral("sat-9000"));  // SAT-90000 … SAT-90009
  ASSERT_TRUE(settled(screen, 10));
  EXPECT_EQ(screen->pageNumberText(), "1 / 1");
  screen->setQuery({});
  ASSERT_TRUE(settled(screen, count + 1));
  addSale({item("a", 2, 10)});
  // A sale added after the bulk load must still reach the off-thread view.
  ASSERT_TRUE(settled(screen, count + 2));
  EXPECT_EQ(screen->summaryValues()[3], Formatters::count(count + 2));
}

// Built unplaced (as the router builds it), the page gets its side panel on the turn after it is
// built and its rows on the next: it ends as the page built in place, and follows a sale the same.
TEST_F(SalesScreenTest, APageWhoseSidePanelComesLaterEndsAsOneBuiltAtOnce) {
  putProduct("a", "Kalem", 10, 1000, std::nullopt, {}, QStringLiteral("Kırtasiye"));
  // Sale `i` has 1 + `i` units. When `i` % 3 is 0 (`i` = 0, 3, 6) it pays cash, otherwise by card.
  for (int i = 0; i < 7; ++i) {
    addSale({item("a", 1 + i, 10)}, i % 3 ? PaymentMethod::card : PaymentMethod::cash);
    clock->advanceSecs(60);
  }
  // `inPlace` has the host as parent from the start. `later` has no parent until the layout takes
  // it.
  auto* inPlace = new SalesScreen(services(), &host);
  host.layout()->addWidget(inPlace);
  SalesScreen* later = new SalesScreen(services());
  EXPECT_TRUE(later->legendTexts().isEmpty()) << "no side panel in the building turn";
  host.layout()->addWidget(later);
  // Two screens match once their body, summary, legend, split centre and row count agree.
  auto same = [&] {
    return later->bodyState() == "table" && later->summaryValues() == inPlace->summaryValues() &&
           later->legendTexts() == inPlace->legendTexts() && later->splitCentreText() == inPlace->splitCentreText() &&
           later->tableModel()->rowCount() == inPlace->tableModel()->rowCount();
  };
  ASSERT_TRUE(settled(inPlace, 7));
  ASSERT_TRUE(waitUntil(same));
  EXPECT_EQ(later->summaryValues().value(3), "7");
  // A transfer sale brings in a third payment method, so both legends must grow to three entries.
  addSale({item("a", 2, 10)}, PaymentMethod::transfer);
  ASSERT_TRUE(settled(later, 8));
  ASSERT_TRUE(settled(inPlace, 8));
  drainEvents();
  EXPECT_TRUE(same());
  EXPECT_EQ(later->legendTexts().size(), 3);
}

}  // namespace
}  // namespace zentrova::testing
