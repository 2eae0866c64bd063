/*
 * Drives the add-sale, refund and cancel overlays through their widgets on SalesFixture's host
 * window, then checks what the sales store and product stock hold afterwards. The fixture's
 * helpers open a sheet, pick products through the picker overlay that opens over it, and step cart
 * quantities with the raise and lower buttons of each QuantityLineTile. Saves, pickers and snack
 * bars appear asynchronously, so each check first waits or drains the event loop. The tests cover
 * validation messages, the vertical order of the sheets' parts, a second save click while saving,
 * refund caps, a refusal after a concurrent return and the cancel confirmation.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>

#include "core/overlays/overlay_dialog.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "core/kit/kit_buttons.h"
#include "features/sales/sales_fixture.h"

namespace zentrova::testing {
namespace {

class SaleSheetsTest : public SalesFixture {
 protected:
  // May return null if no route opened, so callers assert on the result before using it.
  OverlayRoute* openAddSale() {
    showAddSaleSheet(&host, services());
    return topRoute();
  }
  // ASSERT_* inside this void helper returns only from the helper, so the calling test keeps
  // running after a failed wait here.
  void pick(OverlayRoute* sheet, int row, int rows) {
    needButton(sheet, "pickButton")->click();
    OverlayRoute* picker = nullptr;
    // The assignment inside the predicate keeps the latest top route; it must differ from the
    // sheet, otherwise the picker has not opened yet.
    ASSERT_TRUE(waitUntil([&] { return (picker = topRoute()) && picker != sheet; }));
    auto* list = need<QListView>(picker, "productPickerList");
    // Waiting for exactly `rows` rows makes sure the model is filled before a row's rectangle is
    // measured; an empty or partial model would put the click in the wrong place.
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == rows; }));
    // The click lands on the row's visual centre in viewport coordinates, so it goes through the
    // view's own mouse handling.
    clickAt(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    // The sheet being top again shows the picker has closed and handed back its choice.
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == sheet; }));
  }
  // Steps one line; the tiles shown so far are rebuilt (and deleted later), so they are left out.
  static void step(QWidget* sheet, int line, bool raise) {
    const QList<QuantityLineTile*> now = tiles(sheet);
    ASSERT_LT(line, now.size());
    // Picks the button from the snapshot taken before the click; after the click those tiles are
    // stale.
    QAbstractButton* b = raise ? now[line]->raiseButton() : now[line]->lowerButton();
    // A disabled button, for example at a refund cap, changes nothing; marking tiles here would
    // hide the live ones from tiles() for good.
    if (!b->isEnabled()) return;  // nothing is rebuilt
    // The old tiles stay alive until their deferred deletion, and this mark keeps tiles() from
    // counting them next to the rebuilt ones.
    for (auto* x : now) x->setProperty("gone", true);
    b->click();
    drainEvents();
  }
  // Collects the children named "cartLine" that really are QuantityLineTile and are not marked
  // gone; the tests index the result as the cart's line order.
  static QList<QuantityLineTile*> tiles(QWidget* sheet) {
    QList<QuantityLineTile*> out;
    for (auto* w : sheet->findChildren<QWidget*>(QStringLiteral("cartLine")))
      if (auto* t = dynamic_cast<QuantityLineTile*>(w); t && !t->property("gone").toBool()) out << t;
    return out;
  }
};

TEST_F(SaleSheetsTest, PickedAndScannedLinesAreStoredAsSat0001AndLowerStock) {
  putProduct("p1", "Ayran", 12.5, 10, std::nullopt, "869000");
  putProduct("p2", "Simit", 5, 20, 0.0);
  OverlayRoute* sheet = openAddSale();
  ASSERT_NE(sheet, nullptr);

  // Saving an empty cart shows a message and the sheet stays the top route.
  needButton(sheet, "saveButton")->click();
  EXPECT_EQ(snackBar(), "Sepete en az bir ürün ekle");
  EXPECT_EQ(OverlayRoute::topOf(&host), sheet);

  pick(sheet, 0, 2);  // Ayran (by name)
  // The known barcode adds 2 more to the Ayran line picked by name (1 + 2 = 3, as checked below);
  // the unknown code adds nothing, so the total is 3 × 12,50 + 1 × 5 = 42,50.
  scanned = {{"869000", 2}, {"nothing", 1}};
  needButton(sheet, "scanButton")->click();
  pick(sheet, 1, 2);  // Simit
  ASSERT_TRUE(waitUntil([&] { return need<QLabel>(sheet, "cartTotal")->text() == "₺42,50"; }));
  // Top to bottom: the total, the payment types, the note, the save button.
  const auto top = [&](const char* name) { return need<QWidget>(sheet, name)->mapTo(sheet, QPoint()).y(); };
  EXPECT_LT(top("cartTotal"), top("method_cash"));
  EXPECT_LT(top("method_check"), top("noteField"));
  EXPECT_LT(top("noteField"), top("saveButton"));
  // A note of spaces only is stored as no note at all, as the has_value check below shows.
  need<QPlainTextEdit>(sheet, "noteField")->setPlainText("   ");
  needButton(sheet, "method_check")->click();
  needButton(sheet, "saveButton")->click();
  // Exactly one sale document exists afterwards, so this second click must not start another save.
  needButton(sheet, "saveButton")->click();  // while it saves: nothing more
  // It closes once the sale is stored (a failure would keep it open with the cart).
  EXPECT_TRUE(waitUntil([&] { return !sheet->isPresent(); }));

  // Stock falls by the sold quantities: p1 10 − 3 = 7 and p2 20 − 1 = 19.
  ASSERT_TRUE(waitUntil([&] { return stock("p1") == 7; }));
  EXPECT_EQ(stock("p2"), 19);
  // Lets pending writes and notifications settle before the store is read directly.
  drainEvents();
  const auto docs = salesRef().get();
  ASSERT_EQ(docs.size(), 1u);
  const Sale s = Sale::fromDocument(docs[0], clock->now());
  // The first sale of the business gets the first number of the sale counter.
  EXPECT_EQ(s.saleNumber, "SAT-0001");
  EXPECT_EQ(s.cashierName, "İşletmem");
  EXPECT_EQ(s.paymentMethod, PaymentMethod::check);
  EXPECT_FALSE(s.note.has_value());
  EXPECT_EQ(s.amount, 42.5);
  ASSERT_EQ(s.items.size(), 2);
  EXPECT_EQ(s.items[0].quantity, 3);
  EXPECT_EQ(s.items[0].vatRate, 20) << "no rate of its own, no business default loaded";
  // p2 was given a rate of 0.0 explicitly, and it is kept.
  EXPECT_EQ(s.items[1].vatRate, 0);
}

TEST_F(SaleSheetsTest, CartStepsRemoveLinesAndTheEmptyBoxComesBack) {
  putProduct("p1", "Çay", 10, 10);
  OverlayRoute* sheet = openAddSale();
  pick(sheet, 0, 1);
  ASSERT_TRUE(waitUntil([&] { return tiles(sheet).size() == 1; }));
  // Raising the one line from 1 to 2 doubles the total to 20,00.
  step(sheet, 0, true);
  EXPECT_EQ(need<QLabel>(sheet, "cartTotal")->text(), "₺20,00");
  // Two lowers take the line from 2 to 1 and then to 0, which removes it and brings back the
  // empty-cart box.
  step(sheet, 0, false);
  step(sheet, 0, false);
  EXPECT_TRUE(tiles(sheet).isEmpty());
  EXPECT_NE(sheet->findChild<QWidget*>("emptyCart"), nullptr);
  EXPECT_EQ(need<QLabel>(sheet, "cartTotal")->text(), "₺0,00");
}

TEST_F(SaleSheetsTest, TheRefundCapsAtWhatIsLeftAndStoresAtRateZero) {
  putProduct("a", "Kalem", 12.5, 10);
  putProduct("b", "Kablo", 4, 10);
  // Sold: 3 of a and 2.5 of b; one a is returned before the sheet opens, so 2 of a and 2.5 of b
  // remain returnable.
  const QString id = addSale({item("a", 3, 12.5), item("b", 2.5, 4)});
  sales().refundSaleItems(id, {item("a", 1, 12.5)}, std::nullopt);
  showRefundSaleSheet(&host, services(), *sale(id));
  OverlayRoute* sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(need<QLabel>(sheet, "saleNumber")->text(), "SAT-0001");
  QList<QuantityLineTile*> t = tiles(sheet);
  ASSERT_EQ(t.size(), 2);
  // Lines start at zero, so lowering is off from the start.
  EXPECT_FALSE(t[0]->lowerButton()->isEnabled());

  needButton(sheet, "saveButton")->click();
  EXPECT_EQ(snackBar(), "İade için en az bir ürün seç");

  auto stepOn = [&](int line, bool raise) { step(sheet, line, raise); };
  QStringList seen;
  // Raising b steps by whole units until the remainder caps it: 1, 2, then 2,5 shown with a
  // decimal comma.
  for (int i = 0; i < 3; ++i) {
    stepOn(1, true);
    seen << tiles(sheet)[1]->quantityText();
  }
  EXPECT_EQ(seen, (QStringList{"1", "2", "2,5"}));
  EXPECT_FALSE(tiles(sheet)[1]->raiseButton()->isEnabled());
  // Puts b back to zero so only a is refunded.
  for (int i = 0; i < 3; ++i) stepOn(1, false);
  // The third raise of a hits the disabled button at the cap of 2, so step() does nothing, and the
  // total is 2 × 12,50 = 25,00.
  for (int i = 0; i < 3; ++i) stepOn(0, true);
  EXPECT_EQ(tiles(sheet)[0]->quantityText(), "2");
  EXPECT_FALSE(tiles(sheet)[0]->raiseButton()->isEnabled());
  EXPECT_EQ(need<QLabel>(sheet, "refundTotal")->text(), "₺25,00");
  // A blank reason is stored as no reason, as checked on the second return below.
  need<QPlainTextEdit>(sheet, "reasonField")->setPlainText("  ");
  needButton(sheet, "saveButton")->click();
  needButton(sheet, "saveButton")->click();
  EXPECT_TRUE(waitUntil([&] { return !sheet->isPresent(); }));

  ASSERT_TRUE(waitUntil([&] { return sale(id)->returns.size() == 2; }));
  drainEvents();
  const Sale s = *sale(id);
  ASSERT_EQ(s.returns.size(), 2);
  EXPECT_EQ(s.returns[1].amount, 25);
  EXPECT_FALSE(s.returns[1].reason.has_value());
  ASSERT_EQ(s.returns[1].items.size(), 1);
  EXPECT_EQ(s.returns[1].items[0].vatRate, 0);
  // 10 in stock, −3 sold, +1 from the first return, +2 from this one.
  EXPECT_EQ(stock("a"), 10 - 3 + 1 + 2);
}

// Top to bottom: the lines, "İade Tutarı", the reason, "İadeyi Kaydet"; the message of a save
// with nothing chosen stands above the save button, which stays in sight.
TEST_F(SaleSheetsTest, TheRefundReadsLinesTotalReasonSaveAndItsMessageLeavesSaveInSight) {
  putProduct("a", "Kalem", 12.5, 10);
  const QString id = addSale({item("a", 3, 12.5)});
  // Repeats the layout and message checks at four window sizes, each on a fresh sheet.
  for (const QSize size : {QSize(1280, 800), QSize(1366, 768), QSize(1024, 768), QSize(900, 700)}) {
    SCOPED_TRACE(size.width());
    host.resize(size);
    showRefundSaleSheet(&host, services(), *sale(id));
    OverlayRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    const auto top = [&](QWidget* w) { return w->mapTo(&host, QPoint()).y(); };
    QWidget* save = button(sheet, "saveButton");
    QWidget* reason = sheet->findChild<QWidget*>("reasonField");
    QWidget* total = sheet->findChild<QWidget*>("refundTotal");
    ASSERT_TRUE(save && reason && total);
    EXPECT_LT(top(tiles(sheet).back()), top(total));
    EXPECT_LT(top(total), top(reason));
    EXPECT_LT(top(reason), top(save));
    needButton(sheet, "saveButton")->click();
    ASSERT_EQ(snackBar(), "İade için en az bir ürün seç");
    const QRect bar = messenger->geometry();
    const QRect saveRect(save->mapTo(&host, QPoint()), save->size());
    // Compares the snack bar's geometry with the save button mapped to host coordinates; the
    // stream shows the numbers when they overlap.
    EXPECT_FALSE(bar.intersects(saveRect)) << bar.bottom() << " over the button at " << saveRect.top();
    EXPECT_GE(bar.top(), 0);
    // Clears the message and closes every overlay so the next size starts with no route open.
    messenger->clearSnackBars();
    closeWindowOverlays(&host);
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  }
}

TEST_F(SaleSheetsTest, AReturnTakenMeanwhileIsRefusedAndNothingIsWritten) {
  putProduct("a", "Kalem", 10, 10);
  const QString id = addSale({item("a", 2, 10)});
  showRefundSaleSheet(&host, services(), *sale(id));
  OverlayRoute* sheet = topRoute();
  // Selects 1 of the 2 sold before the concurrent return lands.
  step(sheet, 0, true);
  sales().refundSaleItems(id, {item("a", 2, 10)}, std::nullopt);  // another device took all back
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBar().isEmpty(); }));
  // The repository's refusal reaches the user prefixed with the sheet's own failure text.
  EXPECT_EQ(snackBar(), "İade kaydedilemedi: Bad state: İade miktarı satılan miktarı aşamaz");
  EXPECT_TRUE(sheet->isPresent()) << "the refused sheet stays with its selection";
  EXPECT_TRUE(needButton(sheet, "saveButton")->isEnabled());
  // Only the concurrent return is stored, and stock is back at 10 − 2 + 2.
  EXPECT_EQ(sale(id)->returns.size(), 1);
  EXPECT_EQ(stock("a"), 10);

  // A fully returned sale offers nothing and cannot be saved.
  showRefundSaleSheet(&host, services(), *sale(id));
  OverlayRoute* empty = topRoute();
  // With nothing left to return, the sheet shows its empty box instead of lines.
  EXPECT_NE(empty->findChild<QWidget*>("nothingToReturn"), nullptr);
  EXPECT_FALSE(needButton(empty, "saveButton")->isEnabled());
}

TEST_F(SaleSheetsTest, ACancelPutsBackWhatWasNotReturnedAndSaysSoOnlyAfterTheWrite) {
  putProduct("a", "Kalem", 10, 10);
  const QString id = addSale({item("a", 5, 10)});
  sales().refundSaleItems(id, {item("a", 2, 10)}, std::nullopt);
  // 10 − 5 sold + 2 returned.
  ASSERT_EQ(stock("a"), 7);

  cancelSaleWithConfirmation(&host, services(), id);
  OverlayRoute* dialog = topRoute();
  // This button closes the dialog without cancelling the sale.
  needButton(dialog, "Vazgeç")->click();
  drainEvents();
  EXPECT_FALSE(sale(id)->isCancelled());

  cancelSaleWithConfirmation(&host, services(), id);
  dialog = topRoute();
  needButton(dialog, "İptal Et")->click();
  // The success message must wait until the write has finished.
  EXPECT_TRUE(snackBar().isEmpty()) << "nothing is said before the write";
  ASSERT_TRUE(waitUntil([&] { return sale(id)->isCancelled(); }));
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Satış iptal edildi"; }));
  // Cancelling gives back the 3 not returned: 7 + 3 = 10, and the net amount drops to 0.
  EXPECT_EQ(stock("a"), 10);
  EXPECT_EQ(sale(id)->netAmount(), 0);
  EXPECT_EQ(sale(id)->status(), SaleStatus::cancelled);

  // A sale that is gone: only the failure shows.
  messenger->clearSnackBars();
  // An unknown id still opens the confirmation; only the failure message appears after confirming.
  cancelSaleWithConfirmation(&host, services(), QStringLiteral("yok"));
  needButton(topRoute(), "İptal Et")->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBar().isEmpty(); }));
  EXPECT_EQ(snackBar(), "Satış iptal edilemedi: Bad state: Satış bulunamadı");
}

}  // namespace
}  // namespace zentrova::testing
