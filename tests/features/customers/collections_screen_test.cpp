/*
 * Drives CollectionsScreen inside the LedgerReviewFixture host with stored customers and entries.
 * On a wide window it checks paging, summary cards and ring, search, privacy masking and CSV
 * export. On a narrow one it checks the full list and the shortcuts. It also checks mouse and key
 * handling of the table's painted row buttons, printing a receipt, and moving a collection to the
 * trash. Each test stores its data first and then opens the screen through open(), which expects
 * the fixture to report that many entries loaded, so the screen starts from a known list.
 */
#include "core/text/csv_writer.h"
#include "features/customers/presentation/collections_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

#include "core/overlays/overlay_dialog.h"
#include "core/overlays/popups.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "core/text/formatters.h"
#include "core/kit/kit_buttons.h"
#include "ledger_review_fixture.h"
#include "recording_services.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class CollectionsScreenTest : public LedgerReviewFixture {
 protected:
  // The width picks the layout: 1280 gives the wide table and 600 the narrow list. drainEvents
  // lets queued events run before the test reads the screen.
  CollectionsScreen* open(int width, qsizetype entries) {
    EXPECT_TRUE(entriesLoaded(entries));
    host.resize(width, 800);
    auto* screen = show(new CollectionsScreen(services()));
    drainEvents();
    return screen;
  }
  // A March 2026 date, at 10:00 unless another hour is given.
  QDateTime day(int d, int h = 10) const { return QDateTime(QDate(2026, 3, d), QTime(h, 0)); }
};

TEST_F(CollectionsScreenTest, PagesSumsAndEmptyTexts) {
  auto* none = open(1280, 0);
  EXPECT_EQ(none->emptyText(), "Henüz tahsilat yok");
  // An empty list shows no pager (no "1-0 / 0 tahsilat … 1 / 1"), as the other lists.
  EXPECT_EQ(none->pageRangeText(), "");
  EXPECT_FALSE(none->previousButton()->isVisible());
  EXPECT_FALSE(none->nextButton()->isEnabled());
  EXPECT_EQ(none->summaryRing()->isVisible(), false);
  delete none;

  putCustomer("c1", "Ali", 0, "05321112233");
  std::vector<Entry> list;
  // 45 payments, 15 for c1 and 30 for c2, all dated in February and alternating cash and card,
  // plus one debt that the screen leaves out. So 46 entries load and 45 show.
  for (int i = 0; i < 45; ++i)
    list.push_back({QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), i < 15 ? "c1" : "c2", "payment", 10.0 + i,
                    QDateTime(QDate(2026, 2, 1).addDays(i % 28), QTime(9, 0)), i % 2 ? QString("card") : QString("cash")});
  list.push_back({"d1", "c1", "debt", 999, day(1), std::nullopt});
  putEntries(list);
  auto* screen = open(1280, 46);
  ASSERT_TRUE(screen->isWide());
  EXPECT_EQ(screen->shown().size(), 45);
  // The wide table holds one page of 20 rows, while shown() holds all 45.
  EXPECT_EQ(screen->table()->model()->rowCount(), 20);
  screen->setPage(2);
  // Page index 2 is the third page, rows 41 to 45.
  EXPECT_EQ(screen->pageRangeText(), "41-45 / 45 tahsilat");
  EXPECT_EQ(screen->pageNumberText(), "3 / 3");
  EXPECT_FALSE(screen->nextButton()->isEnabled());
  CollectionFilterState onlyAli;
  onlyAli.customerId = "c1";
  screen->setFilter(onlyAli);
  // Limiting the list to c1 leaves 15 rows on one page, so page index 2 no longer exists and the
  // pager returns to the first page.
  EXPECT_EQ(screen->page().shownPage, 0) << "a list that no longer reaches the page starts again";
  EXPECT_EQ(screen->pageRangeText(), "1-15 / 15 tahsilat");
  // The cards follow the date filter only.
  EXPECT_EQ(screen->statCaption(0), "45 tahsilat");
  // c1's rows hold both cash and card, so the ring has two sections and its centre shows the
  // formatted total of the shown rows.
  CollectionMethodSums sums = collectionMethodSums(screen->shown());
  EXPECT_EQ(screen->summaryRing()->sectionCount(), 2);
  EXPECT_EQ(screen->summaryRing()->centreValue(), Formatters::currency(sums.total));

  // Part of c1's phone number keeps exactly c1's 15 rows.
  screen->setSearchText("1112233");
  EXPECT_EQ(screen->shown().size(), 15) << "the phone of the active customer";
  screen->setSearchText("hiç yok");
  EXPECT_EQ(screen->emptyText(), "Eşleşen tahsilat yok");
  screen->setSearchText({});

  // Masking replaces amounts with "₺ ••••". The cards are polled until they change, and then the
  // table cell and the ring are read directly.
  app->privacyMode().setMasked(true);
  ASSERT_TRUE(waitUntil([&] { return screen->statValue(0) == "₺ ••••"; }));
  EXPECT_EQ(screen->table()->model()->index(0, 4).data().toString(), "₺ ••••");
  EXPECT_EQ(screen->summaryRing()->centreValue(), "₺ ••••");
  // The export holds the real amounts.
  screen->exportCsv();
  auto& share = dynamic_cast<RecordingShareService&>(app->shareService());
  ASSERT_EQ(share.files.size(), 1);
  EXPECT_TRUE(share.fileNames[0].startsWith("tahsilatlar_20260301_"));
  EXPECT_EQ(share.mimeTypes[0], "text/csv");
  EXPECT_TRUE(QString::fromUtf8(share.files[0]).contains(";\"Nakit\";;10,00\n"));
  // 16 lines are the header and c1's 15 rows: the export follows the filter in force and ignores
  // masking.
  EXPECT_EQ(QString::fromUtf8(share.files[0]).count(u'\n'), 16);
  EXPECT_EQ(snackBar(), kCsvOpenHint) << "what to choose should the spreadsheet ask";
  messenger->clearSnackBars();
  // Read again beside the export, whenever asked.
  auto* hint = need<QAbstractButton>(screen, "csvOpenHintButton");
  ASSERT_TRUE(hint);
  hint->click();
  EXPECT_EQ(snackBar(), kCsvOpenHint);
  messenger->clearSnackBars();
  app->privacyMode().setMasked(false);

  // When nothing matches, exporting only shows a snack bar and shares no second file.
  screen->setFilter(CollectionFilterState::defaults());
  screen->setSearchText("hiç yok");
  screen->exportCsv();
  EXPECT_EQ(snackBar(), "Dışa aktarılacak tahsilat yok");
  EXPECT_EQ(share.files.size(), 1);
}

// On a narrow window the list view holds all 60 rows without paging and the table is hidden.
// Shortcuts 1 to 3 push the transactions, customers and reports routes in that order.
TEST_F(CollectionsScreenTest, NarrowListHoldsEveryRowAndOpensStatements) {
  std::vector<Entry> list;
  for (int i = 0; i < 60; ++i) list.push_back({QStringLiteral("p%1").arg(i), "c1", "payment", 5, day(1 + i % 20)});
  putEntries(list);
  auto* screen = open(600, 60);
  ASSERT_FALSE(screen->isWide());
  EXPECT_EQ(screen->list()->model()->rowCount(), 60);
  EXPECT_FALSE(screen->table()->isVisible());
  screen->openShortcut(1);
  screen->openShortcut(2);
  screen->openShortcut(3);
  EXPECT_EQ(pushed, (std::vector<QString>{"/transactions", "/customers", "/reports"}));
}

// The table row's eye and menu buttons are painted by the table: a click on each, and the
// row's keys, do what the buttons did.
TEST_F(CollectionsScreenTest, RowButtonsOpenTheCustomerAndTheMenu) {
  putCustomer("c1", "Ali", -100);
  putEntries({{"p1", "c1", "payment", 100, day(1)}});
  auto* screen = open(1280, 1);
  QTableView* table = screen->table();
  ASSERT_TRUE(table->isVisible());
  // Column 5 is the actions cell, and its accessible text names both painted buttons.
  const QModelIndex actions = table->model()->index(0, 5);
  const QRect cell = table->visualRect(actions);
  ASSERT_TRUE(cell.isValid());
  EXPECT_EQ(actions.data(Qt::AccessibleTextRole).toString(), "Müşteriyi Aç, Diğer");
  // Sends a press and then a release to the viewport at a point in viewport coordinates, with the
  // global position mapped from that point.
  auto click = [&](QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(table->viewport(), &e);
    }
  };
  auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
  auto menuTexts = [](QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    return texts;
  };

  // The eye sits at the cell's left, the dots beside it.
  click(QPoint(cell.left() + 24, cell.center().y()));
  EXPECT_EQ(pushed, (std::vector<QString>{"/customers/c1"}));
  click(QPoint(cell.left() + 56, cell.center().y()));
  ASSERT_TRUE(waitUntil([&] { return openMenu() != nullptr; }));
  EXPECT_EQ(menuTexts(openMenu()), (QStringList{"Fiş Al", "Sil"}));
  EXPECT_FALSE(isDestructive(openMenu()->actions().at(0)));
  EXPECT_TRUE(isDestructive(openMenu()->actions().at(1))) << "the deleting entry is drawn red";
  // The menu is expected within 4 px, vertically, of a point 17 px below the cell's centre, which
  // lies under the dots button.
  const QPoint below = table->viewport()->mapToGlobal(QPoint(cell.left() + 40, cell.center().y() + 17));
  EXPECT_LE(std::abs(openMenu()->pos().y() - below.y()), 4) << "the menu opens under the button";
  openMenu()->close();
  ASSERT_TRUE(waitUntil([&] { return openMenu() == nullptr; }));
  // A click near the cell's right edge, past both buttons, must neither navigate nor open a menu.
  click(QPoint(cell.right() - 2, cell.center().y()));
  EXPECT_EQ(pushed.size(), 1u) << "beside the buttons nothing happens";
  EXPECT_EQ(openMenu(), nullptr);

  // The keyboard: Enter opens the customer, the menu key the same menu.
  table->setFocus();
  table->setCurrentIndex(table->model()->index(0, 1));
  // The current index sits on another column of the row. Return opens the customer again, and the
  // menu key opens the same two-entry menu.
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Menu)}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(table, &press);
  }
  EXPECT_EQ(pushed, (std::vector<QString>{"/customers/c1", "/customers/c1"}));
  ASSERT_TRUE(waitUntil([&] { return openMenu() != nullptr; }));
  EXPECT_EQ(menuTexts(openMenu()), (QStringList{"Fiş Al", "Sil"}));
  openMenu()->close();
}

// A receipt prints as a PDF named "Tahsilat Fişi.pdf". Deleting asks through a dialog with a label
// and a "Sil" button. Confirming moves p1 into c1's trash, takes the balance from -100 to 0, and
// drops the row from the screen.
TEST_F(CollectionsScreenTest, TrashAndReceipt) {
  putCustomer("c1", "Ali", -100);
  putEntries({{"p1", "c1", "payment", 100, day(1), QString("card"), QString("Ali"), QString("Kasa")}});
  auto* screen = open(1280, 1);
  const LedgerTransaction entry = screen->shown()[0];

  screen->printReceipt(entry);
  auto& printer = dynamic_cast<RecordingPrintService&>(app->printService());
  ASSERT_TRUE(waitUntil([&] { return !printer.documentNames.isEmpty(); }));
  EXPECT_EQ(printer.documentNames[0], "Tahsilat Fişi.pdf");

  screen->deleteCollection(entry);
  OverlayRoute* dialog = topRoute();
  ASSERT_TRUE(dialog);
  QAbstractButton* yes = button(dialog, "Sil");
  ASSERT_TRUE(yes);
  EXPECT_TRUE(dialog->findChild<QLabel*>() != nullptr);
  yes->click();
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Tahsilat çöp kutusuna taşındı"; }));
  EXPECT_DOUBLE_EQ(balance("c1"), 0.0);
  EXPECT_TRUE(trash("c1").doc("p1").get().exists());
  ASSERT_TRUE(waitUntil([&] { return screen->shown().isEmpty(); }));

  // A failed move says so: a second move of what is gone fails nothing, but a store that
  // refuses the write is reported.
  docstore::MapValue bad{{"type", "payment"}, {"amount", 5.0}, {"uid", kBusiness}, {"date", docstore::Timestamp{0}}};
  entries("c1").doc("p2").set(bad);
  customerRef("c1").set(docstore::MapValue{{"name", "Ali"}, {"balance", "bozuk"}});
  LedgerTransaction p2 = entry;
  p2.id = "p2";
  screen->deleteCollection(p2);
  dialog = topRoute();
  ASSERT_TRUE(dialog);
  needButton(dialog, "Sil")->click();
  ASSERT_TRUE(waitUntil([&] { return snackBar().startsWith("Tahsilat çöp kutusuna taşınamadı: "); })) << snackBar().toStdString();
  EXPECT_TRUE(entries("c1").doc("p2").get().exists());
}

}  // namespace
