#include "features/customers/presentation/transactions_feed_screen.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <QThreadPool>
#include <QToolTip>

#include "core/application/active_staff_profile_controller.h"
#include "features/customers/presentation/collections_screen.h"
#include "features/customers/presentation/widgets/ledger_review_widgets.h"
#include "core/text/formatters.h"
#include "core/kit/figure_card.h"
#include "core/kit/kit_buttons.h"
#include "core/lists/unreadable_notice.h"
#include "core/overlays/overlay_route.h"
#include "core/services/privacy_mode.h"
#include "core/services/latest_walk.h"
#include "platform/docstore/background_loads.h"
#include "ledger_review_fixture.h"
#include "recording_services.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class TransactionsFeedScreenTest : public LedgerReviewFixture {
 protected:
  TransactionsFeedScreen* open(int width, qsizetype entries) {
    EXPECT_TRUE(entriesLoaded(entries));
    host.resize(width, 800);
    auto* screen = show(new TransactionsFeedScreen(services()));
    drainEvents();
    return screen;
  }
  QDateTime day(int m, int d, int h = 10) const { return QDateTime(QDate(2026, m, d), QTime(h, 0)); }

  // Five customers, three owing, two of them with dues before today (1 March): 2 customers,
  // ₺300 overdue.
  void putOverdueShop() {
    for (int i = 0; i < 5; ++i)
      putCustomer(QStringLiteral("c%1").arg(i), QStringLiteral("Borçlu %1").arg(i), i < 3 ? 100.0 * (i + 1) : 0);
    putEntries({{"d0", "c0", "debt", 100, day(2, 1), std::nullopt, QString("Borçlu 0"), std::nullopt, day(2, 10)},
                {"d1", "c1", "debt", 200, day(2, 2), std::nullopt, QString("Borçlu 1"), std::nullopt, day(2, 20)}});
    ASSERT_TRUE(entriesLoaded(2));
    auto customers = providers->get<CustomerProviders>().customersStreamProvider();
    ASSERT_TRUE(waitUntil([&] { return customers->get().hasValue() && customers->get().value().size() == 5; }));
  }
  // The overdue card waits for the debt figures, worked out on a worker (here five customers
  // go to one, two entries' rows are walked at once), instead of showing 0 customers; their
  // arrival fills it. `card` is its place on the screen `make` builds.
  void expectOverdueCardWaitsForTheDebtFigures(const std::function<LedgerListScreen*()>& make, int card,
                                               const QString& value, const QString& caption) {
    LatestWalk::ScopedOffThreadFrom walkFrom{3};
    LedgerListScreen* screen = nullptr;
    auto overdueCard = [&] { return screen->findChild<FigureCard*>("Vadesi Geçen"); };
    {
      // Not shown meanwhile: painting waits for the pool's threads too.
      WorkerGate gate(*QThreadPool::globalInstance());
      screen = make();
      host.layout()->addWidget(screen);
      // The cards worked out on the GUI thread are filled; the debt figures wait at the gate.
      ASSERT_TRUE(waitUntil([&] { return !screen->statValue(0).isEmpty(); }));
      ASSERT_TRUE(overdueCard());
      EXPECT_TRUE(overdueCard()->isPending());
      EXPECT_EQ(screen->statValue(card), "");
      EXPECT_EQ(screen->statCaption(card), "");
      EXPECT_EQ(need<QLabel>(overdueCard(), "value")->text(), "…");
    }
    host.show();
    ASSERT_TRUE(waitUntil([&] { return !overdueCard()->isPending(); }));
    EXPECT_EQ(screen->statValue(card), value);
    EXPECT_EQ(screen->statCaption(card), caption);
  }
};

// While a large shop's entries still load (seconds at five times a busy shop), the wide table
// shows its rows per customer from the early figures (the dashboard's read of the file): the
// rows, counts and dates the walk over the entries then shows, with nothing filtered.
TEST_F(TransactionsFeedScreenTest, TheWideRowsComeFromTheEarlyFiguresBeforeTheEntries) {
  for (int i = 0; i < 3; ++i) putCustomer(QStringLiteral("c%1").arg(i), QStringLiteral("Müşteri %1").arg(i), 10.0 * i);
  docstore::LoadHold hold(QStringLiteral("transactions"), std::chrono::minutes(5));
  putEntries({{"e0", "c0", "debt", 10, day(2, 1)}, {"e1", "c2", "payment", 5, day(2, 3)}, {"e2", "c0", "debt", 7, day(2, 5)}});
  CustomerProviders& p = providers->get<CustomerProviders>();
  auto customers = p.customersStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return customers->get().hasValue() && customers->get().value().size() == 3; }));
  auto early = std::make_shared<EarlyLedger>();
  early->figures.customerTransactionCounts = {{"c0", 2}, {"c2", 1}};
  early->figures.customerLastTransactionDates = {{"c0", day(2, 5)}, {"c2", day(2, 3)}};
  early->customersByNewest = {"c0", "c2"};
  early->firstDates = {day(2, 5), day(2, 3)};
  p.setEarlyLedger(early);
  host.resize(1280, 800);
  auto* screen = show(new TransactionsFeedScreen(services()));
  const auto rows = [&] {
    QStringList out;
    QAbstractItemModel* m = screen->table()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      out << m->index(r, 0).data().toString() + " " + m->index(r, 1).data().toString() + " " +
                 m->index(r, 2).data().toString();
    return out;
  };
  const QStringList expected{"Müşteri 0 " + Formatters::dateTime(day(2, 5)) + " 2",
                             "Müşteri 2 " + Formatters::dateTime(day(2, 3)) + " 1"};
  ASSERT_TRUE(waitUntil([&] { return screen->table()->isVisible() && rows() == expected; })) << rows().join(" | ").toStdString();
  EXPECT_FALSE(p.allTransactionsStreamProvider()->get().hasValue()) << "the entries were still held";
  // A search needs the entries: the page waits for them rather than show rows it cannot tell.
  screen->setSearchText(QStringLiteral("Müşteri 2"));
  EXPECT_TRUE(waitUntil([&] { return !screen->table()->isVisible(); }));
  screen->setSearchText(QString());
  ASSERT_TRUE(waitUntil([&] { return screen->table()->isVisible() && rows() == expected; }));

  hold.release();
  ASSERT_TRUE(entriesLoaded(3));
  EXPECT_TRUE(waitUntil([&] { return !screen->rowsWalking() && screen->shown().size() == 3; }));
  EXPECT_EQ(rows(), expected);
}

TEST_F(TransactionsFeedScreenTest, WideTableFiguresAndSidePanel) {
  auto* empty = open(1280, 0);
  EXPECT_EQ(empty->emptyText(), "Henüz hiç hareket yok");
  delete empty;

  for (int i = 0; i < 7; ++i) putCustomer(QStringLiteral("c%1").arg(i), QStringLiteral("Borçlu %1").arg(i), 100.0 * (i + 1));
  putCustomer("k", "Alacaklı", -50);
  customerRef("gone").set(docstore::MapValue{{"name", "Silinen"}, {"balance", 10.0}, {"deletedAt", docstore::Timestamp{1}}});
  std::vector<Entry> list;
  for (int i = 0; i < 7; ++i)
    list.push_back({QStringLiteral("d%1").arg(i), QStringLiteral("c%1").arg(i), "debt", 100.0 * (i + 1), day(2, 1 + i),
                    std::nullopt, QStringLiteral("Borçlu %1").arg(i), std::nullopt, day(2, 10 + i)});
  list.push_back({"p1", "k", "payment", 50, day(2, 20), QString("card"), QString("Alacaklı")});
  list.push_back({"g1", "gone", "debt", 10, day(2, 21), std::nullopt, QString("Silinen")});
  putEntries(list);
  auto* screen = open(1280, 9);
  ASSERT_TRUE(screen->isWide());
  ASSERT_TRUE(waitUntil([&] { return screen->debtors().size() == 8; }));
  for (const DebtorRow& r : screen->debtors()) EXPECT_NE(r->id, "gone") << "a trashed customer gets no row";
  EXPECT_EQ(screen->statValue(0), Formatters::currency(2800));
  EXPECT_EQ(screen->statCaption(0), "7 müşteriden");
  EXPECT_EQ(screen->statValue(1), Formatters::currency(50));
  ASSERT_TRUE(screen->distributionRing());
  EXPECT_EQ(screen->distributionRing()->sectionCount(), 5);
  EXPECT_EQ(screen->distributionRing()->centreValue(), Formatters::currency(2800));
  EXPECT_EQ(screen->upcomingCard()->link()->text(), "Tümü (7)");
  screen->openAllDues();
  EXPECT_EQ(pushed.back(), "/collections");

  // "Vadesi Geçenler": dues before today (1 March) are every debt's here.
  TransactionsFeedFilterState overdue;
  overdue.dueStatus = TransactionDueStatus::overdue;
  screen->setFilter(overdue);
  EXPECT_EQ(screen->shown().size(), 7);
  screen->setSearchText("borçlu 3");
  EXPECT_EQ(screen->shown().size(), 1);
  EXPECT_EQ(screen->debtors().size(), 1);
  screen->setSearchText("yok böyle");
  EXPECT_EQ(screen->emptyText(), "Eşleşen hareket bulunamadı");
  screen->setSearchText({});

  app->privacyMode().setMasked(true);
  ASSERT_TRUE(waitUntil([&] { return screen->statValue(0) == "₺ ••••"; }));
  ASSERT_TRUE(screen->distributionRing());
  EXPECT_EQ(screen->distributionRing()->centreValue(), "₺ ••••");
  EXPECT_EQ(screen->table()->model()->index(0, 3).data().toString(), "₺ ••••");
  app->privacyMode().setMasked(false);
}

TEST_F(TransactionsFeedScreenTest, NarrowListReceiptResizeAndStreamFailure) {
  putEntries({{"d1", "c1", "debt", 40, day(2, 27), std::nullopt, QString("Ali")},
              {"p1", "c2", "payment", 5, day(2, 26), QString("check"), std::nullopt}});
  auto* screen = open(600, 2);
  ASSERT_FALSE(screen->isWide());
  EXPECT_EQ(screen->list()->model()->rowCount(), 2);
  EXPECT_EQ(screen->list()->model()->index(0, 0).data(Qt::UserRole + 4).toString(), "+₺40,00");
  EXPECT_EQ(screen->list()->model()->index(1, 0).data(Qt::UserRole + 4).toString(), "-₺5,00");
  screen->printReceipt(screen->shown()[0]);
  auto& printer = dynamic_cast<RecordingPrintService&>(app->printService());
  ASSERT_TRUE(waitUntil([&] { return !printer.documentNames.isEmpty(); }));
  EXPECT_EQ(printer.documentNames[0], "Veresiye Fişi.pdf");

  // Resizing keeps the query and the filter.
  screen->setSearchText("ali");
  host.resize(1280, 800);
  drainEvents();
  EXPECT_TRUE(screen->isWide());
  EXPECT_EQ(screen->shown().size(), 1);

  // An entry that does not read is left out: the rows stay, and the notice counts it.
  entries("c1").doc("bad").set(docstore::MapValue{{"type", "debt"}, {"amount", "bozuk"}, {"uid", kBusiness},
                                                  {"date", docstore::Timestamp{0}}});
  auto* notice = screen->findChild<UnreadableNotice*>();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
  EXPECT_EQ(notice->text()->text(), "1 kayıt okunamadı; bu sayfada ve toplamlarda yer almıyor.");
  EXPECT_TRUE(screen->errorText().isEmpty());
  EXPECT_EQ(screen->shown().size(), 1);
}


// Screens are built on a page the shell has not shown yet; their tables only get their width when
// the page comes up, after the screen's own resize, and the columns must still fill it.
TEST_F(TransactionsFeedScreenTest, TableColumnsFillTheTableOnceThePageIsShown) {
  putCustomer("c1", "İsmail Korkmazoğlu", 100);
  putEntries({{"d1", "c1", "debt", 150, day(2, 1), std::nullopt}, {"p1", "c1", "payment", 50, day(2, 2)}});
  ASSERT_TRUE(entriesLoaded(2));
  auto check = [this](QWidget* screen, QTableView* table) {
    auto* stack = show(new QStackedWidget);
    stack->addWidget(new QWidget);
    stack->addWidget(screen);
    drainEvents();
    stack->setCurrentWidget(screen);
    drainEvents();
    int sum = 0;
    for (int c = 0; c < table->model()->columnCount(); ++c) sum += table->horizontalHeader()->sectionSize(c);
    EXPECT_GT(table->viewport()->width(), 600) << screen->metaObject()->className();
    EXPECT_GE(sum, table->viewport()->width() - 16) << screen->metaObject()->className();
    EXPECT_GT(table->horizontalHeader()->sectionSize(0), 100) << screen->metaObject()->className();
  };
  auto* feed = new TransactionsFeedScreen(services());
  check(feed, feed->table());
  // The debt distribution's legend shows the whole name beside the ring's card.
  ASSERT_TRUE(waitUntil([&] { return feed->distributionRing() != nullptr; }));
  QLabel* name = nullptr;
  for (QLabel* l : feed->distributionRing()->parentWidget()->findChildren<QLabel*>())
    if (l->text() == "İsmail Korkmazoğlu") name = l;
  ASSERT_NE(name, nullptr);
  EXPECT_GE(name->width(), name->sizeHint().width());
  delete feed->parentWidget();
  auto* collections = new CollectionsScreen(services());
  check(collections, collections->table());
  const QString date = collections->table()->model()->index(0, 0).data().toString();
  EXPECT_GE(collections->table()->horizontalHeader()->sectionSize(0),
            collections->table()->fontMetrics().horizontalAdvance(date))
      << "the date keeps its time";
  delete collections->parentWidget();
}

TEST_F(TransactionsFeedScreenTest, TheOverdueCardWaitsForTheDebtFiguresInsteadOfShowingZero) {
  putOverdueShop();
  expectOverdueCardWaitsForTheDebtFigures(
      [&] { return new TransactionsFeedScreen(services()); }, 2, Formatters::currency(300), "2 müşteriden");
}

// The texts of a side card's lines, its title aside.
QStringList cardTexts(const SideCard* card) {
  QStringList texts;
  if (!card) return texts;
  for (int i = 0; i < card->column()->count(); ++i) {
    QWidget* line = card->column()->itemAt(i)->widget();
    if (!line) continue;
    if (auto* l = qobject_cast<QLabel*>(line)) texts << l->text();
    for (const QLabel* l : line->findChildren<QLabel*>()) texts << l->text();
  }
  return texts;
}

// Nobody is said to owe nothing while the debt figures are still being worked out: the side
// panel's cards wait as the overdue card does, then show the debtors and their dues.
TEST_F(TransactionsFeedScreenTest, TheSidePanelWaitsForTheDebtFiguresInsteadOfShowingNoDebtors) {
  putOverdueShop();
  LatestWalk::ScopedOffThreadFrom walkFrom{3};
  TransactionsFeedScreen* screen = nullptr;
  auto card = [&](const char* title) { return screen->sidePanel()->findChild<SideCard*>(title); };
  const char* const titles[] = {"Borç Dağılımı", "En Çok Borçlu Müşteriler", "Yaklaşan Vade"};
  {
    WorkerGate gate(*QThreadPool::globalInstance());
    screen = new TransactionsFeedScreen(services());
    host.layout()->addWidget(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->statValue(0).isEmpty(); }));
    for (const char* title : titles) {
      ASSERT_TRUE(card(title)) << title;
      EXPECT_EQ(cardTexts(card(title)), QStringList{"…"}) << title;
    }
    EXPECT_EQ(screen->distributionRing(), nullptr);
    EXPECT_TRUE(screen->upcomingCard()->link()->isHidden());
  }
  host.show();
  ASSERT_TRUE(waitUntil([&] { return screen->distributionRing() != nullptr; }));
  EXPECT_EQ(screen->distributionRing()->sectionCount(), 3);
  const QStringList top = cardTexts(card("En Çok Borçlu Müşteriler"));
  EXPECT_TRUE(top.contains("Borçlu 2") && top.contains("Borçlu 0")) << top.join(", ").toStdString();
  const QStringList upcoming = cardTexts(card("Yaklaşan Vade"));
  EXPECT_TRUE(upcoming.contains("Borçlu 0") && upcoming.contains("Borçlu 1")) << upcoming.join(", ").toStdString();
  EXPECT_EQ(screen->upcomingCard()->link()->text(), "Tümü (2)");
  for (const char* title : titles) EXPECT_FALSE(cardTexts(card(title)).contains("…")) << title;
}

TEST_F(TransactionsFeedScreenTest, TheCollectionsOverdueCardWaitsForTheDebtFiguresInsteadOfShowingZero) {
  putOverdueShop();
  expectOverdueCardWaitsForTheDebtFigures(
      [&] { return new CollectionsScreen(services()); }, 1, "2 müşteri", Formatters::currency(300));
}

}  // namespace

namespace {

// Every way into a statement from the credit screens goes through openStatement: a member
// without "Müşteriler" is told the section is not open instead of being turned back.
TEST_F(TransactionsFeedScreenTest, AStatementOpensOnlyWhereTheCustomersSectionIsOpen) {
  const struct {
    const char* who;
    std::optional<PermissionMap> staff;
    QString pushed;
    QString said;
  } cases[] = {
      {"owner", std::nullopt, "/customers/c1", ""},
      {"member with customers", PermissionMap{{"customers", true}, {"debts", true}}, "/staff-customers/c1", ""},
      {"member without customers", PermissionMap{{"debts", true}}, "", "Bu bölüme erişim izniniz yok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    std::optional<ActiveStaffProfile> profile;
    if (c.staff) profile = ActiveStaffProfile{"Ayşe", "5551112233", "123456", "uid-1", *c.staff};
    session->activeStaffProfileController().state()->set(profile);
    pushed.clear();
    messenger->clearSnackBars();
    openStatement(services(), "c1");
    EXPECT_EQ(pushed.empty() ? QString() : pushed.back(), c.pushed);
    EXPECT_EQ(snackBar(), c.said);
  }
  session->activeStaffProfileController().state()->set(std::nullopt);
}

// The icons that lead into a statement are not shown to a member who may not open one: the
// "Müşteriyi Aç" eye of a payment and the statement and "⋮" icons of a debtor; a debtor's
// payment icon only to a member who may take collections.
TEST_F(TransactionsFeedScreenTest, LinksIntoStatementsShowOnlyWhereTheCustomersSectionIsOpen) {
  putCustomer("c1", "Ali", 100);
  putEntries({{"d1", "c1", "debt", 150, day(2, 1), std::nullopt}, {"p1", "c1", "payment", 50, day(2, 2), QString("cash")}});
  ASSERT_TRUE(entriesLoaded(2));
  const struct {
    const char* who;
    std::optional<PermissionMap> staff;
    bool links;
    bool payments;
  } cases[] = {
      {"owner", std::nullopt, true, true},
      {"member with customers", PermissionMap{{"customers", true}, {"debts", true}}, true, false},
      {"member without customers", PermissionMap{{"debts", true}, {"payments", true}}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    std::optional<ActiveStaffProfile> profile;
    if (c.staff) {
      profile = ActiveStaffProfile{"Ayşe", "5551112233", kBusiness, "uid-1", *c.staff};
      docstore::MapValue permissions;
      for (auto it = c.staff->cbegin(); it != c.staff->cend(); ++it) permissions.set(it.key(), it.value());
      db().doc("businesses/" + kBusiness + "/members/uid-1")
          .set({{"role", "staff"}, {"status", "active"}, {"name", "Ayşe"}, {"permissions", permissions}});
    }
    session->activeStaffProfileController().state()->set(profile);
    drainEvents();

    host.resize(1280, 800);
    auto* collections = show(new CollectionsScreen(services()));
    drainEvents();
    ASSERT_TRUE(waitUntil([&] { return collections->table()->model()->rowCount() == 1; }));
    // The row's painted eye button shows only with the link (the cell names what it offers).
    EXPECT_EQ(collections->table()->model()->index(0, 5).data(Qt::AccessibleTextRole).toString(),
              c.links ? "Müşteriyi Aç, Diğer" : "Diğer");
    delete collections;

    auto* feed = open(1280, 2);
    ASSERT_TRUE(waitUntil([&] { return feed->table()->model()->rowCount() == 1; }));
    QTableView* table = feed->table();
    const QModelIndex actions = table->model()->index(0, table->model()->columnCount() - 1);
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = table->visualRect(actions);
    auto tipAt = [&](int fromRight) {
      const QPoint at(option.rect.right() - fromRight * 40 + 14, option.rect.center().y());
      QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
      return table->itemDelegateForIndex(actions)->helpEvent(&help, table, option, actions) ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(3), c.payments ? "Tahsilat Yap" : "");
    EXPECT_EQ(tipAt(2), c.links ? "Hareketler" : "");
    EXPECT_EQ(tipAt(1), c.links ? "Diğer" : "");
    delete feed;
  }
  session->activeStaffProfileController().state()->set(std::nullopt);
}

// A collection taken on row 3 re-sorts the debtors by their last entry (that customer now
// leads); the next "Tahsilat Yap" on row 1 opens a sheet that names the customer of row 1 as
// it stands and shows that customer's balance, and its amount goes on that customer. A list
// that re-sorts between a press and its release acts on no row.
TEST_F(TransactionsFeedScreenTest, ACollectionSheetNamesTheCustomerOfTheRowClickedAndPostsThere) {
  putCustomer("ali", "Ali Veli", 1500);
  putCustomer("ayse", "Ayşe Kara", 800);
  putCustomer("mehmet", "Mehmet Öz", 600);
  putEntries({{"d1", "ali", "debt", 1500, day(2, 5), std::nullopt, QString("Ali Veli")},
              {"d2", "ayse", "debt", 800, day(2, 4), std::nullopt, QString("Ayşe Kara")},
              {"d3", "mehmet", "debt", 600, day(2, 3), std::nullopt, QString("Mehmet Öz")}});
  auto* screen = open(1366, 3);
  host.resize(1366, 768);
  QTableView* table = screen->table();
  auto rowName = [&](int row) { return table->model()->index(row, 0).data().toString(); };
  ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == 3 && table->isVisible(); }));
  ASSERT_EQ(rowName(0), "Ali Veli");
  ASSERT_EQ(rowName(2), "Mehmet Öz");
  // The row's "Tahsilat Yap", where the pointer is (the table reads it from the cursor).
  const auto collectAt = [&](int row) {
    const QRect cell = table->visualRect(table->model()->index(row, table->model()->columnCount() - 1));
    const QPoint at(cell.right() - 3 * 40 - 4 + 18, cell.center().y());
    QCursor::setPos(table->viewport()->mapToGlobal(at));
    return at;
  };
  const auto mouse = [&](QEvent::Type type, const QPoint& at) {
    QMouseEvent e(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &e);
  };
  const auto sheetLine = [](OverlayRoute* sheet) {
    const auto* name = sheet->findChild<QLabel*>("entryCustomerName");
    const auto* balance = sheet->findChild<QLabel*>("entryCustomerBalance");
    return (name ? name->text() : QString("no name")) + " | " + (balance ? balance->text() : QString("no balance"));
  };
  const auto take = [&](OverlayRoute* sheet, const QString& amount) {
    auto* field = sheet->findChild<QLineEdit*>("amountField");
    ASSERT_NE(field, nullptr);
    field->setText(amount);
    QAbstractButton* save = nullptr;
    for (auto* b : sheet->findChildren<QAbstractButton*>())
      if (b->objectName() == "saveButton") save = b;
    ASSERT_NE(save, nullptr);
    save->click();
  };

  QPoint at = collectAt(2);
  mouse(QEvent::MouseButtonPress, at);
  mouse(QEvent::MouseButtonRelease, at);
  OverlayRoute* sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheetLine(sheet).toStdString(), ("Mehmet Öz | Güncel Bakiye: " + Formatters::currency(600)).toStdString());
  take(sheet, "200");
  ASSERT_TRUE(waitUntil([&] { return balance("mehmet") == 400 && rowName(0) == "Mehmet Öz"; }));
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));

  // Pressed on Mehmet's row; a collection from Ali lands and re-sorts the list before the release.
  at = collectAt(0);
  mouse(QEvent::MouseButtonPress, at);
  clock->advanceSecs(60);
  putEntries({{"p9", "ali", "payment", 100, clock->now(), QString("cash"), QString("Ali Veli")}});
  ASSERT_TRUE(waitUntil([&] { return rowName(0) == "Ali Veli"; }));
  mouse(QEvent::MouseButtonRelease, at);
  drainEvents();
  if (OverlayRoute* opened = OverlayRoute::topOf(&host)) {
    EXPECT_TRUE(sheetLine(opened).startsWith("Mehmet Öz")) << "only the row pressed: " << sheetLine(opened).toStdString();
    closeWindowOverlays(&host);
    ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  }

  // Row 1 is Ali's now: the sheet says so, with his balance as stored, and the amount is his.
  const double aliBefore = balance("ali");
  at = collectAt(0);
  mouse(QEvent::MouseButtonPress, at);
  mouse(QEvent::MouseButtonRelease, at);
  sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheetLine(sheet).toStdString(), ("Ali Veli | Güncel Bakiye: " + Formatters::currency(aliBefore)).toStdString());
  take(sheet, "1.200,50");
  ASSERT_TRUE(waitUntil([&] { return balance("ali") == aliBefore - 1200.50; }));
  EXPECT_EQ(balance("mehmet"), 400);

  // Amounts hidden: the balance is too.
  app->privacyMode().setMasked(true);
  at = collectAt(1);
  mouse(QEvent::MouseButtonPress, at);
  mouse(QEvent::MouseButtonRelease, at);
  sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheetLine(sheet).toStdString(), ("Mehmet Öz | Güncel Bakiye: " + kMaskedAmount).toStdString());
  app->privacyMode().setMasked(false);
}

}  // namespace
