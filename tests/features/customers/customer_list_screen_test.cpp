/*
 * Drives CustomerListScreen and the bulk tag dialog as widgets on top of the statement screen
 * fixture. Customers are written to the store through put, and the screen is opened at a chosen
 * width. Every check waits until the screen's figures count the customers put, because the list
 * arrives through the store rather than at once. The width picks the layout: a paged table with a
 * side panel when wide, and a card list with the shell's bars when narrow. Bulk writes, trashing
 * and masking also land later, so results are polled with waitUntil after draining events.
 */
#include <cstdlib>
#include <QApplication>
#include <QKeyEvent>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QListView>

#include "core/kit/kit_buttons.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/text/csv_writer.h"
#include <QTableView>

#include "core/kit/app_bar.h"
#include "core/kit/figure_card.h"
#include "core/lists/mobile_filter_bar.h"
#include "core/widget_test_helpers.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/customers/presentation/widgets/bulk_tag_dialog.h"
#include "features/customers/presentation/widgets/customer_cards.h"
#include "features/customers/presentation/widgets/customer_summary_panel.h"
#include "features/customers/presentation/widgets/tag_input.h"
#include "recording_services.h"
#include "statement_screen_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

// Counts the customers put so that open can wait until the screen has loaded all of them. A test
// that trashes one lowers the count itself.
class CustomerListScreenTest : public StatementScreenFixture {
 protected:
  // The height stays 800 and the width picks the layout: 1280 is wide, and 899 is narrow while 900
  // is wide, as the width test shows. The screen is returned only once its count matches.
  CustomerListScreen* open(int width = 1280) {
    host.resize(width, 800);
    auto* screen = show(new CustomerListScreen(services()));
    EXPECT_TRUE(waitUntil([&] { return screen->figures().customerCount == expected; }));
    return screen;
  }
  void put(const QString& id, const QString& name, double balance, const QString& phone = {}) {
    putCustomer(id, name, balance, phone);
    ++expected;
  }
  int expected = 0;
};

// Sends press and release straight to the widget at a local point, with the matching global point,
// so no real pointer is involved.
void click(QWidget* w, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
}

// Reads the display text through the model, so privacy masking shows here just as it does on
// screen.
QString cell(QTableView* table, int row, int column) {
  return table->model()->index(row, column).data().toString();
}

}  // namespace

TEST_F(CustomerListScreenTest, PagesSearchesAndMasks) {
  // Ids and names carry zero-padded two-digit numbers, balances run from -5 to 19, and every
  // customer has the same phone.
  for (int i = 0; i < 25; ++i) put(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Müşteri %1").arg(i, 2, 10, QLatin1Char('0')), i - 5.0, "05321234567");
  auto* screen = open();
  ASSERT_TRUE(screen->isWide());
  // The sum of -5 to 19 is 300 - 125 = 175, so negative balances lower the receivable.
  EXPECT_EQ(screen->figures().totalReceivable, 175.0);
  EXPECT_EQ(screen->table()->model()->rowCount(), 10);
  // Pages count from zero; with the default 10 rows the third page holds the last 5.
  screen->setPage(2);
  EXPECT_EQ(screen->table()->model()->rowCount(), 5);
  // At 50 a page only one page exists, so the shown page clamps back to 0.
  screen->setPageSize(50);
  EXPECT_EQ(screen->page().shownPage, 0);
  EXPECT_EQ(screen->table()->model()->rowCount(), 25);

  // The search is trimmed and ignores case. "Müşteri 10" to "Müşteri 19" match and "Müşteri 01"
  // does not, giving 10.
  screen->setSearchText(QStringLiteral(" müşteri 1"));
  EXPECT_EQ(screen->filtered().size(), 10);
  screen->setSearchText(QStringLiteral("0532"));  // phones are never searched
  EXPECT_EQ(screen->filtered().size(), 0);
  screen->setSearchText({});

  EXPECT_EQ(cell(screen->table(), 0, 3), "05321234567");
  // Masking arrives by signal, so the cell is polled. Phone column 3 and balance column 4 are both
  // hidden, and masking is switched back off at the end.
  app->privacyMode().setMasked(true);
  ASSERT_TRUE(waitUntil([&] { return cell(screen->table(), 0, 3) == "••••••••"; }));
  EXPECT_EQ(cell(screen->table(), 0, 4), "₺ ••••");
  app->privacyMode().setMasked(false);
}

TEST_F(CustomerListScreenTest, NarrowListHasEveryMatchAndNoPaging) {
  for (int i = 0; i < 100; ++i) put(QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Ad %1").arg(i), 10);
  // Narrow, the card list holds all 100 matches at once; nothing is cut into pages.
  auto* screen = open(899);
  ASSERT_FALSE(screen->isWide());
  EXPECT_EQ(screen->cards()->model()->rowCount(), 100);
}

// A bulk tag change is merged into the tags as stored when it is written, not as the list last
// showed them: what another device did to them meanwhile stays.
TEST_F(CustomerListScreenTest, BulkTaggingKeepsTagsWrittenElsewhereMeanwhile) {
  struct Case {
    const char* what;
    QStringList add, remove, expected;
  };
  const Case cases[] = {
      {"an addition", {"toptan"}, {}, {"eski", "VIP", "toptan"}},
      {"a removal", {}, {"eski"}, {"VIP"}},
  };
  put("a", "Ali", 0);
  auto* screen = open();
  auto stored = [&] { return Customer::fromDocument(customerRef("a").get()).tags; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each pass resets the stored tags and waits until the list shows them. That way the list
    // holds the old copy when the next write lands.
    customerRef("a").update({{"tags", QStringList{"eski"}}});
    ASSERT_TRUE(waitUntil([&] { return screen->filtered().size() == 1 && screen->filtered()[0]->tags == QStringList{"eski"}; }));
    customerRef("a").update({{"tags", QStringList{"eski", "VIP"}}});  // the list has not heard of it yet
    // tagSelected empties the selection, so each pass selects the customer anew rather than
    // unticking it.
    screen->toggleSelected("a");
    screen->tagSelected(c.add, c.remove);
    // The merge starts from the stored "eski, VIP", not the listed "eski". The addition appends
    // "toptan" after both, and the removal leaves "VIP".
    EXPECT_TRUE(waitUntil([&] { return stored() == c.expected; })) << stored().join(", ").toStdString();
  }
}

// A bulk write counts only what it wrote: a customer removed before its write ran is told apart.
TEST_F(CustomerListScreenTest, ABulkTagCountsOnlyTheCustomersItWrote) {
  put("a", "Ali", 0);
  put("b", "Berk", 0);
  auto* screen = open();
  screen->toggleSelected("a");
  screen->toggleSelected("b");
  // The request is made while both customers exist.
  screen->tagSelected({"vip"}, {});
  // The removal lands between the request and the writes, so only one write succeeds and the
  // message counts 1.
  customerRef("b").remove();  // gone on another device before the writes run
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "1 müşteri güncellendi"; })) << snackBar().toStdString();
  EXPECT_EQ(Customer::fromDocument(customerRef("a").get()).tags, QStringList{"vip"});
}

TEST_F(CustomerListScreenTest, BulkActionsSkipCustomersThatLeftAndCoverHiddenOnes) {
  put("a", "Ali; Veli", 100);
  put("b", "Berk", -20);
  put("c", "Cem", 0);
  auto* screen = open();
  screen->toggleSelected("a");
  screen->toggleSelected("b");
  screen->toggleSelected("c");
  // The search hides two selected customers without unselecting them.
  screen->setSearchText("Berk");  // a and c hidden, still selected
  EXPECT_EQ(screen->selection().size(), 3);

  // Setting deletedAt takes the customer out of the active list, so expected drops and the
  // screen's count is awaited.
  customerRef("c").update({{"deletedAt", docstore::Value(docstore::Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()))}});  // trashed elsewhere
  --expected;
  ASSERT_TRUE(waitUntil([&] { return screen->figures().customerCount == 2; }));

  // The export goes to the recording share service. c is still selected but no longer listed, so
  // it is left out and the file holds the header plus a and b.
  screen->exportSelectedCsv();
  auto& share = dynamic_cast<RecordingShareService&>(app->shareService());
  ASSERT_EQ(share.files.size(), 1);
  EXPECT_EQ(share.mimeTypes[0], "text/csv");
  EXPECT_TRUE(share.fileNames[0].startsWith("musteriler_"));
  EXPECT_EQ(share.files[0].count('\n'), 3);  // header and two customers
  // a was put first and so numbered MST-00001, and the semicolon in its name stays inside the
  // quotes.
  EXPECT_TRUE(share.files[0].contains("\"Ali; Veli\";\"MST-00001\""));
  // After an export the snack bar shows the CSV opening hint.
  EXPECT_EQ(snackBar(), kCsvOpenHint) << "what to choose should the spreadsheet ask";
  messenger->clearSnackBars();
  EXPECT_EQ(screen->selection().size(), 3);  // an export keeps the selection

  // Tagging clears the selection at once, but the count message waits for the writes to finish.
  screen->tagSelected({"vip"}, {});
  EXPECT_TRUE(screen->selection().isEmpty());
  // Told once the writes are done, not when they are asked for.
  EXPECT_NE(snackBar(), "2 müşteri güncellendi");
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "2 müşteri güncellendi"; }));
  EXPECT_EQ(snackBar(), "2 müşteri güncellendi");
  messenger->clearSnackBars();
  ASSERT_TRUE(waitUntil([&] { return Customer::fromDocument(customerRef("b").get()).tags == QStringList{"vip"}; }));

  screen->toggleSelected("a");
  screen->toggleSelected("b");
  screen->toggleSelected("c");
  int asked = 0;
  std::int64_t days = 0;
  // The confirm callback gets the number of selected customers still present, 2, and a day figure
  // of 7; returning true goes ahead with the move.
  screen->trashSelected([&](int count, std::int64_t d) {
    asked = count;
    days = d;
    return true;
  });
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(days, 7);
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "2 müşteri çöp kutusuna taşındı"; }));
  EXPECT_EQ(snackBar(), "2 müşteri çöp kutusuna taşındı");
  EXPECT_TRUE(screen->selection().isEmpty());
  // Both moved customers leave the active list, so the count reaches 0.
  ASSERT_TRUE(waitUntil([&] { return screen->figures().customerCount == 0; }));
}

TEST_F(CustomerListScreenTest, FilterPanelAppliesItsWorkingCopyOnly) {
  put("a", "Ali", 100);
  put("b", "Berk", 0);
  auto* screen = open();
  // Finds a button by its text under root, clicks it and drains events so the panel has caught up.
  auto tap = [&](QWidget* root, const QString& text) {
    QAbstractButton* b = button(root, text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    b->click();
    drainEvents();
  };

  screen->openFilterPanel();
  auto* panel = dynamic_cast<RightFilterPanel*>(topRoute());
  ASSERT_NE(panel, nullptr);
  tap(panel, "Borcu Olanlar");
  auto* min = need<QLineEdit>(panel, "minBalance");
  min->setText("1.500.75");  // separators that do not read one way only
  Q_EMIT min->textEdited(min->text());
  auto* chrome = dynamic_cast<FilterPanelChrome*>(panel->content());
  // That text does not read as a number, so only the debt toggle counts: 1.
  EXPECT_EQ(chrome->activeCount(), 1);
  min->setText("50");
  Q_EMIT min->textEdited(min->text());
  // A readable bound makes 2, and the apply button shows the count.
  EXPECT_EQ(chrome->applyButton()->text(), "Filtrele (2)");
  // The panel edits a working copy; the screen's filter changes only on apply.
  EXPECT_TRUE(screen->filter().isEmpty());  // nothing before applying
  chrome->applyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !screen->filter().isEmpty(); }));
  EXPECT_TRUE(screen->filter().onlyWithDebt);
  EXPECT_EQ(screen->filter().minBalance, 50.0);
  EXPECT_EQ(screen->filtered().size(), 1);
  // Applying also closes the panel's route.
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));

  // "Temizle", then closing without applying, changes nothing.
  screen->openFilterPanel();
  panel = dynamic_cast<RightFilterPanel*>(topRoute());
  ASSERT_NE(panel, nullptr);
  chrome = dynamic_cast<FilterPanelChrome*>(panel->content());
  // Reopening starts from the filter that was applied.
  EXPECT_EQ(need<QLineEdit>(panel, "minBalance")->text(), "50");
  // Clear empties only the working copy, and closing without applying discards it, so the screen
  // keeps its debt filter.
  chrome->clearButton()->click();
  chrome->closeButton()->click();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  EXPECT_TRUE(screen->filter().onlyWithDebt);
}

TEST_F(CustomerListScreenTest, SidePanelFollowsTheFocusedCustomer) {
  put("a", "Ali", 100, "05321112233");
  put("b", "Berk", 0);
  auto* screen = open();
  // With no focus there is no side panel, and the page's add button shows.
  EXPECT_TRUE(screen->sidePanel()->isHidden());
  EXPECT_TRUE(screen->addButton()->isVisible());

  screen->focusCustomer("a");
  ASSERT_TRUE(screen->sidePanel()->isVisible());
  // Focus opens a 360-pixel panel and hides the add button while it is open.
  EXPECT_EQ(screen->sidePanel()->width(), 360);
  EXPECT_FALSE(screen->addButton()->isVisible());
  auto panelLabels = [&] {
    QStringList out;
    for (auto* l : screen->sidePanel()->findChildren<QLabel*>()) out << l->text();
    return out;
  };
  EXPECT_TRUE(panelLabels().contains("Ali"));
  QStringList tips;
  for (auto* b : screen->sidePanel()->findChildren<QAbstractButton*>()) tips << b->toolTip();
  // The tooltips of the panel's first three buttons, in order.
  EXPECT_EQ(tips.mid(0, 3), (QStringList{"Müşteri Sayfasını Aç", "Müşteriyi Düzenle", "Kapat"}));

  // Another focus replaces the content; the record shown is the live one.
  screen->focusCustomer("b");
  // Events are drained so the replaced content is in place before the labels are read.
  drainEvents();
  EXPECT_TRUE(panelLabels().contains("Berk"));
  EXPECT_FALSE(panelLabels().contains("Ali"));

  // Trashed elsewhere: the panel empties, and the add button waits until the panel is closed.
  customerRef("b").update({{"deletedAt", docstore::Value(docstore::Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()))}});
  // Once the list drops the trashed customer the panel hides, but the focus is not cleared, so the
  // add button stays hidden until clearFocus.
  ASSERT_TRUE(waitUntil([&] { return screen->figures().customerCount == 1; }));
  EXPECT_TRUE(screen->sidePanel()->isHidden());
  EXPECT_FALSE(screen->addButton()->isVisible());
  screen->focusCustomer("a");
  screen->clearFocus();
  EXPECT_TRUE(screen->sidePanel()->isHidden());
  EXPECT_TRUE(screen->addButton()->isVisible());
}

TEST_F(CustomerListScreenTest, EyeButtonFocusesAndRowTapOpensTheStatement) {
  put("a", "Ali", 100);
  auto* screen = open();
  QTableView* table = screen->table();
  // Column 6 is the status column. A click 20 pixels in from its right edge lands on the eye
  // button, which focuses the customer without navigating.
  const QRect status = table->visualRect(table->model()->index(0, 6));
  click(table->viewport(), QPoint(status.right() - 20, status.center().y()));
  drainEvents();
  EXPECT_EQ(screen->focusedId(), std::optional<QString>("a"));
  EXPECT_TRUE(pushed.empty());
  const QRect name = table->visualRect(table->model()->index(0, 1));
  // A click on the name cell in column 1 pushes the statement route, which the fixture records in
  // pushed.
  click(table->viewport(), name.center());
  drainEvents();
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], "/customers/a");
}

// "Grup" shows the customer's group in a pill: a tint around the text, the cell's ground past it.
TEST_F(CustomerListScreenTest, GroupCellIsAPill) {
  put("a", "Ali", 100);
  auto* screen = open();
  QTableView* table = screen->table();
  const QModelIndex group = table->model()->index(0, 2);
  ASSERT_EQ(group.data().toString(), "Genel");
  // Events are drained so the view has painted before the grab.
  drainEvents();
  const QRect cell = table->visualRect(group);
  const QImage shot = table->viewport()->grab().toImage();
  // 8 pixels in from the left lies inside the pill, and 2 pixels short of the right edge lies past
  // it. Different colours there show the pill is narrower than the cell.
  const QColor inPill = shot.pixelColor(cell.left() + 8, cell.center().y());
  const QColor past = shot.pixelColor(cell.right() - 2, cell.center().y());
  EXPECT_NE(inPill, past) << inPill.name().toStdString();
}

TEST_F(CustomerListScreenTest, WidthsSwapTheTopBars) {
  put("a", "Ali", 100);
  auto* screen = open(899);
  ASSERT_FALSE(screen->isWide());
  // Below 900 pixels, the shell's app bar with the page title and the mobile bar take the place of
  // the table.
  EXPECT_TRUE(screen->appBar()->isVisible());
  EXPECT_EQ(screen->appBar()->title(), "Müşteriler");
  EXPECT_TRUE(screen->mobileBar()->isVisible());
  EXPECT_FALSE(screen->table()->isVisible());
  // Narrow, the focus never shows a panel, and the shell's add button stands for the page's own.
  EXPECT_FALSE(screen->addButton()->isVisible());
  screen->focusCustomer("a");
  EXPECT_TRUE(screen->sidePanel()->isHidden());
  EXPECT_FALSE(screen->addButton()->isVisible());

  // setText alone does not emit textEdited, so the signal is raised by hand, as typing would raise
  // it.
  auto type = [&](const QString& text) {
    QLineEdit* field = screen->mobileBar()->searchField();
    field->setText(text);
    Q_EMIT field->textEdited(text);
  };
  type("al");
  EXPECT_EQ(screen->filtered().size(), 1);
  type("zz");
  EXPECT_EQ(screen->filtered().size(), 0);

  // At 900 the screen turns wide and both narrow bars hide. The desktop field "customerSearch"
  // shows the same "zz", because the two fields share one search text.
  host.resize(900, 800);
  drainEvents();
  ASSERT_TRUE(screen->isWide());
  EXPECT_FALSE(screen->appBar()->isVisible());
  EXPECT_FALSE(screen->mobileBar()->isVisible());
  EXPECT_EQ(need<QLineEdit>(screen, "customerSearch")->text(), "zz");  // one search text
  // The focus set while narrow is still there, so the side panel now shows.
  EXPECT_TRUE(screen->sidePanel()->isVisible());
}

// Enter in either tag field of the shown dialog adds a chip and never applies the dialog, even
// with a tag already there ("Uygula" enabled); only a click on "Uygula" does. The dialog opens
// over the dimmed window with its title.
TEST(BulkTagDialogTest, EnterAddsAChipAndOnlyUygulaApplies) {
  QWidget window;
  window.resize(900, 700);
  window.show();
  int accepted = 0;
  QStringList added, removed;
  // Opens the dialog as an overlay over window for 3 customers; the callback records each apply.
  OverlayDialog* overlay = openBulkTagDialog(&window, 3, [&](const QStringList& add, const QStringList& remove) {
    ++accepted;
    added = add;
    removed = remove;
  });
  ASSERT_NE(overlay, nullptr);
  auto* body = dynamic_cast<BulkTagDialog*>(overlay->content());
  ASSERT_NE(body, nullptr);
  BulkTagDialog& dialog = *body;
  // Waits out the entrance animation before checking focus and geometry.
  ASSERT_TRUE(waitUntil([&] { return dialog.isVisible() && !overlay->isAnimating(); }));
  // Typing starts in the tags to add, and the entrance leaves it there.
  EXPECT_EQ(window.focusWidget(), dialog.addInput()->field());
  EXPECT_EQ(dialog.titleLabel()->text(), "3 Müşteriye Etiket Uygula");
  EXPECT_TRUE(dialog.titleLabel()->isVisible());
  EXPECT_TRUE(overlay->barrierDismissible());
  EXPECT_EQ(overlay->geometry(), window.rect()) << "the barrier dims the whole window";
  const struct {
    TagInput* input;
    const char* tag;
  } steps[] = {{dialog.addInput(), "VIP"}, {dialog.addInput(), "Toptan"}, {dialog.removeInput(), "Riskli"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.tag);
    step.input->field()->setFocus();
    step.input->field()->setText(step.tag);
    // The key goes straight to the field. Each press turns the text into a chip and empties the
    // field without applying or closing.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(step.input->field(), &press);
    drainEvents();
    EXPECT_EQ(accepted, 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(step.input->field()->text().isEmpty());
  }
  EXPECT_EQ(dialog.addTags(), (QStringList{"VIP", "Toptan"}));
  EXPECT_EQ(dialog.removeTags(), QStringList{"Riskli"});
  // Only the click applies: the callback gets both lists once and the overlay is dismissed.
  dialog.applyButton()->click();
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(added, (QStringList{"VIP", "Toptan"}));
  EXPECT_EQ(removed, QStringList{"Riskli"});
  EXPECT_FALSE(overlay->isPresent());
}

// A chip added grows the dialog downwards: its top, with the field being typed into, stays put
// until the window itself changes size, which centres it again.
TEST(BulkTagDialogTest, AChipAddedGrowsTheDialogDownwards) {
  QWidget window;
  window.resize(900, 700);
  window.show();
  // An empty callback is enough here, since only the layout is checked.
  OverlayDialog* overlay = openBulkTagDialog(&window, 3, {});
  ASSERT_NE(overlay, nullptr);
  auto* dialog = dynamic_cast<BulkTagDialog*>(overlay->content());
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(waitUntil([&] { return dialog->isVisible() && !overlay->isAnimating(); }));
  const QRect opened = overlay->card()->geometry();
  // Centred to within one pixel.
  EXPECT_LE(std::abs(opened.center().y() - window.height() / 2), 1) << "it opens centred";
  int height = opened.height();
  for (const char* tag : {"VIP", "Toptan", "Düzenli", "İnşaat", "Riskli"}) {
    SCOPED_TRACE(tag);
    dialog->addInput()->field()->setText(QString::fromUtf8(tag));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog->addInput()->field(), &press);
    drainEvents();
    // Each chip keeps the card's top where it was and lets the height only grow.
    EXPECT_EQ(overlay->card()->y(), opened.y());
    EXPECT_GE(overlay->card()->height(), height);
    height = overlay->card()->height();
  }
  EXPECT_GT(height, opened.height()) << "the chips took room";
  // A window resize recentres the card; waitUntil polls until it has.
  window.resize(900, 760);
  ASSERT_TRUE(waitUntil([&] { return std::abs(overlay->card()->geometry().center().y() - window.height() / 2) <= 1; }))
      << "a resized window centres it";
}

TEST(BulkTagDialogTest, AppliesOnlyWithATagAndReportsBothLists) {
  // Built without an overlay, so its state is checked without showing it.
  BulkTagDialog dialog(3);
  EXPECT_EQ(dialog.titleLabel()->text(), "3 Müşteriye Etiket Uygula");
  EXPECT_FALSE(dialog.applyButton()->isEnabled());
  // The add field offers the standard tag suggestions; the remove field offers none.
  EXPECT_EQ(dialog.addInput()->shownSuggestions(), customerTagSuggestions());
  EXPECT_TRUE(dialog.removeInput()->shownSuggestions().isEmpty());

  // Tags are trimmed on entry, and a single tag enables Uygula.
  dialog.addInput()->addTag("  vip ");
  EXPECT_TRUE(dialog.applyButton()->isEnabled());
  EXPECT_FALSE(dialog.addInput()->shownSuggestions().contains("VIP"));
  // This matches vip ignoring case, so it is not added and the first spelling stays.
  dialog.addInput()->addTag("VIP");  // the same tag, ignoring case
  dialog.removeInput()->addTag("Riskli");
  EXPECT_EQ(dialog.addTags(), QStringList{"vip"});
  EXPECT_EQ(dialog.removeTags(), QStringList{"Riskli"});
  dialog.addInput()->removeTag("vip");
  dialog.removeInput()->removeTag("Riskli");
  // With both lists empty again, Uygula is disabled.
  EXPECT_FALSE(dialog.applyButton()->isEnabled());
}

TEST_F(CustomerListScreenTest, PagingCountsThePagesAndANoMatchSearchSaysSo) {
  // No customers are put, so open returns at a count of 0 and the empty title asks for a first
  // customer.
  auto* screen = open();
  auto* title = need<QLabel>(screen, "customerEmptyTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Henüz müşteri eklenmedi");

  for (int i = 0; i < 25; ++i) put(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Müşteri %1").arg(i), 1);
  ASSERT_TRUE(waitUntil([&] { return screen->figures().customerCount == expected; }));
  auto* number = need<QLabel>(screen, "customerPageNumber");
  // Navigation buttons are found by tooltip; needButton fails the test when one is missing.
  auto button = [&](const QString& name) {
    for (auto* b : screen->findChildren<QAbstractButton*>())
      if (b->toolTip() == name) return b;
    return static_cast<QAbstractButton*>(nullptr);
  };
  auto needButton = [&](const QString& name) { return needFound([&] { return button(name); }, "button", name); };
  struct Step {
    QString press;
    QString shows;
  };
  // The count of all matching customers at the left, the page number alone between the arrows.
  EXPECT_EQ(need<QLabel>(screen, "customerRange")->text(), "Toplam 25 müşteri");
  // 25 customers at 10 a page make 3 pages. The steps start on 1, go forward to 3 and come back to
  // 2, and the range label counts all matches rather than the page's rows.
  const Step steps[] = {{{}, "1"}, {"Sonraki sayfa", "2"}, {"Sonraki sayfa", "3"}, {"Önceki sayfa", "2"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.press.toStdString());
    if (!s.press.isEmpty()) {
      ASSERT_NE(button(s.press), nullptr);
      needButton(s.press)->click();
    }
    EXPECT_EQ(number->text(), s.shows);
  }
  // Going forward onto the last page disables Sonraki and leaves Önceki enabled.
  needButton("Sonraki sayfa")->click();
  EXPECT_FALSE(needButton("Sonraki sayfa")->isEnabled());
  EXPECT_TRUE(needButton("Önceki sayfa")->isEnabled());
  EXPECT_EQ(need<QLabel>(screen, "customerRange")->text(), "Toplam 25 müşteri");
  // The first and last page buttons are either absent or hidden.
  for (const char* end : {"İlk sayfa", "Son sayfa"})
    EXPECT_TRUE(!button(end) || button(end)->isHidden()) << end;

  // A search that matches nobody switches the empty title from the no-customers text to the
  // no-match text.
  screen->setSearchText(QStringLiteral("yok böyle biri"));
  EXPECT_EQ(title->text(), "Aramanızla eşleşen müşteri yok");
  EXPECT_TRUE(title->isVisible());
}

// The table is one Tab stop: Tab from the search comes onto its first row, the arrows move,
// Space ticks the row and keeps the place, Enter opens the statement, Tab goes on past it.
TEST_F(CustomerListScreenTest, TheTableIsOneTabStopWhereSpaceTicksAndEnterOpens) {
  put("a", "Ali", 100);
  put("b", "Berk", 0);
  put("c", "Cem", 0);
  auto* screen = open();
  // Focus only arrives in an active window, so activation is awaited first.
  host.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return host.isActiveWindow(); }));
  QTableView* table = screen->table();
  // Focus by Tab places the current index on the first row.
  table->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return table->hasFocus(); }));
  EXPECT_EQ(table->currentIndex().row(), 0);
  pressKey(table, Qt::Key_Down);
  pressKey(table, Qt::Key_Space);
  // Down then Space ticks the second row, b.
  EXPECT_EQ(screen->selection(), QSet<QString>{"b"});
  pressKey(table, Qt::Key_Down);
  pressKey(table, Qt::Key_Space);
  EXPECT_EQ(screen->selection().size(), 2);
  // Space on c again unticks it and c stays current, so Up reaches b and Enter opens b's
  // statement.
  pressKey(table, Qt::Key_Space);
  EXPECT_EQ(screen->selection().size(), 1) << "Space unticks";
  pressKey(table, Qt::Key_Up);
  pressKey(table, Qt::Key_Return);
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], "/customers/b");

  // One Tab moves focus out of the table and all of its children.
  pressKey(table, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), table) << "Tab leaves the table";
  EXPECT_FALSE(table->isAncestorOf(QApplication::focusWidget()));
}

// The header's select-all box shows the page: empty, partly ticked after one row, ticked after
// the box (a click on its header cell), and empty again on the next page nothing of which is
// ticked.
TEST_F(CustomerListScreenTest, TheHeadersSelectAllBoxShowsThePagesTicks) {
  for (int i = 0; i < 15; ++i) put(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Müşteri %1").arg(i), 10);
  auto* screen = open();
  ASSERT_TRUE(screen->isWide());
  QTableView* table = screen->table();
  ASSERT_NE(dynamic_cast<SelectAllHeader*>(table->horizontalHeader()), nullptr);
  auto state = [&] {
    // The header's state is read from the model's check role on the check column.
    return table->model()->headerData(TickedPageModel::kCheckColumn, Qt::Horizontal, Qt::CheckStateRole).toInt();
  };
  EXPECT_EQ(state(), Qt::Unchecked);
  // Ticking one of the 10 rows on page 0 makes the box partly ticked.
  screen->toggleSelected(table->model()->index(0, 1).data(customercards::IdRole).toString());
  EXPECT_EQ(state(), Qt::PartiallyChecked);
  // Emitting sectionClicked does what a click on the header cell does: it ticks the whole page.
  Q_EMIT table->horizontalHeader()->sectionClicked(TickedPageModel::kCheckColumn);
  EXPECT_EQ(state(), Qt::Checked);
  EXPECT_EQ(screen->selection().size(), 10);
  // The second page's 5 rows are unticked, so the box shows empty although 10 other customers are
  // selected. Ticking them adds to the selection, giving 15.
  screen->setPage(1);
  EXPECT_EQ(state(), Qt::Unchecked);
  Q_EMIT table->horizontalHeader()->sectionClicked(TickedPageModel::kCheckColumn);
  EXPECT_EQ(state(), Qt::Checked);
  EXPECT_EQ(screen->selection().size(), 15);
}

// The receivable is the sum over every active customer, so its caption counts all of them, not
// only those who owe.
TEST_F(CustomerListScreenTest, TheReceivablesCaptionCountsEveryActiveCustomer) {
  // Balances run from -2 to 3: three customers owe, six are active, and the caption counts all
  // six.
  for (int i = 0; i < 6; ++i) put(QStringLiteral("c%1").arg(i), QStringLiteral("Müşteri %1").arg(i), i - 2.0);
  auto* screen = open();
  // FigureCard has no meta object of its own: found by its name and C++ type.
  auto* receivable = dynamic_cast<FigureCard*>(screen->findChild<QWidget*>(QStringLiteral("statCard0")));
  ASSERT_TRUE(receivable);
  EXPECT_EQ(receivable->caption(), "6 müşteriden");
}
