#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>
#include <QHelpEvent>
#include <QVBoxLayout>
#include <memory>

#include "core/kit/figure_card.h"
#include "core/kit/icons.h"
#include "core/kit/reflow_grid.h"
#include "core/lists/floating_add_button.h"
#include "core/kit/kit_buttons.h"
#include "core/lists/side_panel_host.h"
#include "core/lists/table_columns.h"
#include "core/theme/app_theme.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

enum Column { Name, Code, Amount, Group, Note, Menu };

// A table of shop rows: long names, 13-digit codes, amounts, groups and notes.
struct Table {
  QTableView view;
  QStandardItemModel model{0, 6};
  TableColumns* columns = nullptr;

  Table() {
    model.setHorizontalHeaderLabels({"Ad", "Barkod", "Tutar", "Grup", "Açıklama", ""});
    for (int i = 0; i < 8; ++i)
      model.appendRow({new QStandardItem(QStringLiteral("Galvanizli Çelik Halat %1 mm Uzun Makara").arg(i)),
                       new QStandardItem(QStringLiteral("869001234567%1").arg(i)),
                       new QStandardItem(QStringLiteral("₺1.07%1.250,00").arg(i)),
                       new QStandardItem("Hırdavat ve Nalburiye"), new QStandardItem("Depodan teslim edilecek"),
                       new QStandardItem()});
    view.setModel(&model);
    view.verticalHeader()->hide();
    using Fit = TableColumn::Fit;
    columns = new TableColumns(&view, {{Name, Fit::Name, 200},
                                       {Code, Fit::Content},
                                       {Amount, Fit::Content},
                                       {Group, Fit::Content},
                                       {Note, Fit::Content},
                                       {Menu, Fit::Fixed, 40}});
  }

  void at(int width) {
    view.resize(width, 400);
    view.show();
    drainEvents();
    columns->fit();
  }

  // `count` more rows of short texts, as far down a long unpaged table.
  void addShortRows(int count) {
    for (int i = 0; i < count; ++i)
      model.appendRow({new QStandardItem("Ad"), new QStandardItem("8690012345678"), new QStandardItem("₺1.234,50"),
                       new QStandardItem("Grup"), new QStandardItem(), new QStandardItem()});
  }

  // Whether every cell of `column` holds its text whole (the style's margin either side).
  bool whole(int column) const {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    for (int row = 0; row < model.rowCount(); ++row)
      if (view.fontMetrics().horizontalAdvance(model.item(row, column)->text()) + 2 * margin > view.columnWidth(column))
        return false;
    return true;
  }
};

struct WidthCase {
  int width;
  bool nameWhole;
  int gap;  // -1: less than the full room, more than the tightest
  bool sideways;
};

// Wide, every column shows with its full room and the name whole; narrower, the name is cut
// down to its least, then the room between the content columns narrows, then the name gives
// way further, then the table scrolls sideways. No column is ever hidden, and no code, amount
// or group is ever cut.
TEST(TableColumns, CutsTheNameThenNarrowsTheGapsThenScrollsButHidesNothing) {
  Table t;
  t.at(1400);
  const int frame = 2 * t.view.frameWidth();
  // Every column, the name at its least (200), the content columns with the least room after
  // them; then with their full room.
  constexpr int kContentColumns = 4;
  const int tightest = t.columns->leastWidth() + frame;
  const int least = tightest + kContentColumns * (TableColumns::kColumnGap - TableColumns::kTightGap);
  const int nameRoom = t.columns->contentWidth(Name) + 12 - 200;
  ASSERT_GT(nameRoom, 20);
  const int squeezed = tightest - (200 - TableColumns::kNameSqueezed);
  EXPECT_EQ(t.columns->leastTableWidth(true), t.columns->leastTableWidth() - (200 - TableColumns::kNameSqueezed));
  const WidthCase cases[] = {{1400, true, TableColumns::kColumnGap, false},
                             {least + nameRoom + 2, true, TableColumns::kColumnGap, false},
                             {least + 2, false, TableColumns::kColumnGap, false},
                             {least - 2 * kContentColumns, false, -1, false},
                             {tightest, false, TableColumns::kTightGap, false},
                             {tightest - 2, false, TableColumns::kTightGap, false},
                             {squeezed, false, TableColumns::kTightGap, false},
                             {squeezed - 1, false, TableColumns::kTightGap, true},
                             {300, false, TableColumns::kTightGap, true}};
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(c.width);
    t.at(c.width);
    for (const int column : {Name, Code, Amount, Group, Note, Menu}) EXPECT_FALSE(t.view.isColumnHidden(column)) << column;
    EXPECT_EQ(t.whole(Name), c.nameWhole);
    if (c.gap < 0) {
      EXPECT_GT(t.columns->columnGap(), TableColumns::kTightGap);
      EXPECT_LT(t.columns->columnGap(), TableColumns::kColumnGap);
    } else {
      EXPECT_EQ(t.columns->columnGap(), c.gap);
    }
    EXPECT_EQ(t.view.horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded, c.sideways);
    EXPECT_TRUE(t.whole(Code));
    EXPECT_TRUE(t.whole(Amount));
    EXPECT_TRUE(t.whole(Group));
    EXPECT_EQ(t.view.columnWidth(Menu), 40);
    EXPECT_GE(t.view.columnWidth(Name), c.width >= tightest ? 200 : TableColumns::kNameSqueezed);
    // The least width follows the style, not the room nor the rows.
    EXPECT_EQ(t.columns->leastWidth() + frame, tightest);
  }
}

// A note gives up its width, down to its floor, before the name gives up any, and the name
// never goes below its least; too narrow for every column the table scrolls sideways and hides
// none; a cut name shows whole in its tooltip.
TEST(TableColumns, KeepsEveryColumnAndCutsNotesBeforeNames) {
  QWidget area;
  auto* line = new QHBoxLayout(&area);
  line->setContentsMargins(0, 0, 0, 0);
  QTableView view(&area);
  line->addWidget(&view);
  line->addStretch(1);
  QStandardItemModel model(0, 4);
  model.setHorizontalHeaderLabels({"Müşteri", "Açıklama", "Tutar", "Grup"});
  for (int i = 0; i < 6; ++i)
    model.appendRow({new QStandardItem(QStringLiteral("Ege Gıda Ltd. Şti. Toptan Satış Deposu %1").arg(1600 + i)),
                     new QStandardItem("Haftalık teslimat, depodan alınacak, fatura sonra kesilecek"),
                     new QStandardItem(QStringLiteral("₺12.34%1,50").arg(i)), new QStandardItem("Toptancılar Birliği")});
  view.setModel(&model);
  view.verticalHeader()->hide();
  using Fit = TableColumn::Fit;
  auto* columns = new TableColumns(&view, {{0, Fit::Name}, {1, Fit::Note, 160}, {2, Fit::Content}, {3, Fit::Content}});
  const auto show = [&](int areaWidth, int tableWidth) {
    area.resize(areaWidth, 400);
    area.show();
    view.setFixedWidth(tableWidth);
    drainEvents();
    columns->fit();
  };
  show(1400, 1300);
  const int frame = view.width() - view.viewport()->width();
  const int name = columns->contentWidth(0) + 12;
  ASSERT_GT(name, TableColumns::kNameLeast + 40);
  const int fixed = columns->contentWidth(2) + 12 + columns->contentWidth(3) + 12;
  // The note is cut first: the name keeps its whole width while the note is above its floor.
  show(1400, frame + fixed + name + 120);
  EXPECT_EQ(view.columnWidth(0), name);
  EXPECT_EQ(view.columnWidth(1), 120);
  // Then the name, to its least, never below.
  show(1400, frame + fixed + TableColumns::kNameLeast + TableColumns::kNoteFloor + 10);
  EXPECT_GE(view.columnWidth(0), TableColumns::kNameLeast);
  EXPECT_FALSE(view.isColumnHidden(1));
  EXPECT_FALSE(view.isColumnHidden(3));
  // Short of that, the gaps narrow and then the name gives way below its least rather than
  // push a column out of sight; too narrow even then, in a narrow area or a wide one, it
  // scrolls sideways.
  const int tight = frame + fixed - 2 * (TableColumns::kColumnGap - TableColumns::kTightGap);
  const struct {
    int width, name;
    bool sideways;
  } cases[] = {{tight + TableColumns::kNameLeast + TableColumns::kNoteFloor, TableColumns::kNameLeast, false},
               {tight + TableColumns::kNameLeast + TableColumns::kNoteFloor - 40, TableColumns::kNameLeast - 40, false},
               {tight + TableColumns::kNameSqueezed + TableColumns::kNoteFloor, TableColumns::kNameSqueezed, false},
               {tight + TableColumns::kNameSqueezed + TableColumns::kNoteFloor - 1, TableColumns::kNameSqueezed, true}};
  for (const int areaWidth : {1400, 700}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1 in %2").arg(c.width).arg(areaWidth).toStdString());
      show(areaWidth, c.width);
      for (int column = 0; column < 4; ++column) EXPECT_FALSE(view.isColumnHidden(column)) << column;
      EXPECT_EQ(view.horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded, c.sideways);
      EXPECT_EQ(columns->columnGap(), TableColumns::kTightGap);
      EXPECT_EQ(view.columnWidth(0), c.name);
      EXPECT_EQ(view.columnWidth(1), TableColumns::kNoteFloor);
    }
  }
  // The cut name, whole in its tooltip.
  show(1400, frame + fixed + TableColumns::kNameLeast + TableColumns::kNoteFloor);
  const QRect cell = view.visualRect(model.index(0, 0));
  QHelpEvent help(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(view.viewport(), &help);
  EXPECT_TRUE(waitUntil([&] { return QToolTip::text() == model.item(0, 0)->text(); })) << QToolTip::text().toStdString();
}

// A note that grows with the names takes an even share of the room with them: both cut, they
// end equally wide; with room for the note whole, the name takes the rest.
TEST(TableColumns, ANoteWithTheNamesTakesAnEvenShare) {
  QTableView view;
  QStandardItemModel model(0, 3);
  model.setHorizontalHeaderLabels({"Müşteri", "Açıklama", "Tutar"});
  for (int i = 0; i < 4; ++i)
    model.appendRow({new QStandardItem(QStringLiteral("Ege Gıda Ltd. Şti. Toptan Satış Deposu %1").arg(i)),
                     new QStandardItem("Veresiye tahsilatı, mart ayı taksidi, havale ile ödendi"),
                     new QStandardItem("₺12.345,50")});
  view.setModel(&model);
  view.verticalHeader()->hide();
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  using Fit = TableColumn::Fit;
  TableColumns columns(&view, {{0, Fit::Name}, {1, Fit::Note, TableColumns::kNameLeast, true}, {2, Fit::Content}});
  view.resize(1400, 300);
  view.show();
  drainEvents();
  const int frame = view.width() - view.viewport()->width();
  const int amount = columns.contentWidth(2) + TableColumns::kColumnGap;
  for (const int room : {TableColumns::kNameLeast + TableColumns::kNoteFloor + 40, 2 * TableColumns::kNameLeast + 60}) {
    SCOPED_TRACE(room);
    view.resize(frame + amount + room, 300);
    columns.fit();
    EXPECT_EQ(view.columnWidth(2), amount);
    EXPECT_NEAR(view.columnWidth(0), std::max(TableColumns::kNameLeast, room / 2), 1);
    EXPECT_EQ(view.columnWidth(0) + view.columnWidth(1), room);
  }
}

// A title wider than its cells takes two lines: its column is no wider than the wider half.
TEST(TableColumns, WrapsATitleWiderThanItsCells) {
  QTableView view;
  QStandardItemModel model(0, 2);
  model.setHorizontalHeaderLabels({"Ad", "Toplam İşlem Sayısı"});
  model.appendRow({new QStandardItem("Ayşe"), new QStandardItem("12")});
  view.setModel(&model);
  using Fit = TableColumn::Fit;
  auto* columns = new TableColumns(&view, {{0, Fit::Name}, {1, Fit::Content}});
  view.resize(600, 300);
  view.show();
  drainEvents();
  columns->fit();
  QFont bold = view.horizontalHeader()->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  EXPECT_LT(columns->contentWidth(1), metrics.horizontalAdvance("Toplam İşlem Sayısı"));
  EXPECT_GE(columns->contentWidth(1), metrics.horizontalAdvance("İşlem Sayısı"));
  // With room, the title keeps one line.
  EXPECT_TRUE(waitUntil([&] { return view.horizontalHeader()->minimumHeight() == 0; }));
}

// The name column is sized from the rows on the page, up to twice its least: a long name far
// down a long table, or one longer than that, does not take the width of the other columns.
TEST(TableColumns, SizesTheNameFromTheRowsInViewUpToACap) {
  Table t;
  t.addShortRows(3000);
  t.model.item(2500, Name)->setText(QString(60, QChar('W')));
  t.at(1400);
  EXPECT_TRUE(waitUntil([&] { return t.columns->measuredAll(); }));
  const int inView = t.columns->contentWidth(Name);
  EXPECT_LT(inView, QFontMetrics(t.view.font()).horizontalAdvance(QString(60, QChar('W'))));
  t.model.item(0, Name)->setText(QString(60, QChar('W')));
  EXPECT_TRUE(waitUntil([&] { return t.columns->contentWidth(Name) > inView; }));
  // Narrow enough that every column has only what it needs: the name keeps twice its least.
  const int chrome = t.view.width() - t.view.viewport()->width();  // frame and scroll bar
  const int fullRoom = 4 * (TableColumns::kColumnGap - TableColumns::kTightGap);  // after the 4 content columns
  t.at(t.columns->leastWidth() + fullRoom + 200 + chrome);
  EXPECT_FALSE(t.view.isColumnHidden(Note));
  EXPECT_EQ(t.view.columnWidth(Name), 400);
}

// A longer value arriving in a row widens its column on the next turn.
TEST(TableColumns, FollowsTheRows) {
  Table t;
  t.at(1400);
  const int before = t.view.columnWidth(Amount);
  t.model.item(0, Amount)->setText("₺123.456.789,00");
  EXPECT_TRUE(waitUntil([&] { return t.view.columnWidth(Amount) > before && t.whole(Amount); }));
}

// Far past the first rows of a long unpaged table, a longer amount or code still widens its
// column, a few turns later, and the rows after it changing measure anew.
TEST(TableColumns, MeasuresEveryRowOfALongTable) {
  Table t;
  t.addShortRows(6000);
  t.at(1400);
  EXPECT_TRUE(waitUntil([&] { return t.columns->measuredAll(); }));
  const int amount = t.view.columnWidth(Amount);
  const int code = t.view.columnWidth(Code);
  const int amountNeeds = t.columns->contentWidth(Amount);
  const int codeNeeds = t.columns->contentWidth(Code);
  t.model.item(5990, Amount)->setText("₺123.456.789,00");
  t.model.item(4500, Code)->setText("869001234567812345");
  EXPECT_FALSE(t.columns->measuredAll());
  EXPECT_TRUE(waitUntil([&] { return t.columns->measuredAll(); }));
  EXPECT_GT(t.columns->contentWidth(Amount), amountNeeds);
  EXPECT_GT(t.columns->contentWidth(Code), codeNeeds);
  EXPECT_GE(t.view.columnWidth(Amount), amount);
  EXPECT_GE(t.view.columnWidth(Code), code);
  EXPECT_TRUE(t.whole(Amount));
  EXPECT_TRUE(t.whole(Code));
}

// A table out of sight (another section's page) weighs none of its rows; shown again, it
// measures them all, and a longer amount there widens its column.
TEST(TableColumns, WeighsOnlyWhileShown) {
  Table t;
  t.addShortRows(3000);
  t.at(1400);
  EXPECT_TRUE(waitUntil([&] { return t.columns->measuredAll(); }));
  const int needs = t.columns->contentWidth(Amount);
  t.view.hide();
  t.model.item(2900, Amount)->setText("₺123.456.789,00");
  drainEvents();
  EXPECT_FALSE(t.columns->measuredAll());
  EXPECT_EQ(t.columns->contentWidth(Amount), needs);
  t.view.show();
  EXPECT_TRUE(waitUntil([&] { return t.columns->measuredAll(); }));
  EXPECT_GT(t.columns->contentWidth(Amount), needs);
  EXPECT_TRUE(t.whole(Amount));
}

// A side panel stands beside the table while the table keeps its least width beside it;
// otherwise the table takes the whole width and the panel lies over its right edge, opened and
// closed from the header button, its open state kept. A panel its screen hides stays hidden.
TEST(SidePanelHost, StandsBesideTheTableOrOpensOverItFromItsButton) {
  SidePanelHost host(nullptr);
  Table t;
  host.left()->addWidget(&t.view, 1);
  auto* side = new QWidget;
  side->setFixedWidth(300);
  host.setPanel(side, t.columns);
  bool stored = false;
  int writes = 0;
  host.setOpenStore([&] { return stored; }, [&](bool open) {
    stored = open;
    ++writes;
  });
  KitButton* toggle = host.makeToggle("Satış Özeti", "salesPanelToggle");
  QWidget header;
  toggle->setParent(&header);
  header.show();
  bool closed = false;
  host.setBesideStore([&] { return closed; }, [&](bool c) { closed = c; });
  host.resize(1600, 400);
  host.show();
  drainEvents();
  EXPECT_TRUE(waitUntil([&] { return host.beside() && side->isVisible() && toggle->isVisible(); }));
  EXPECT_LE(t.view.geometry().right(), side->mapTo(&host, QPoint(0, 0)).x());
  // Beside the table too, the button closes the panel and the list takes its room.
  toggle->click();
  EXPECT_TRUE(waitUntil([&] { return !side->isVisible() && t.view.width() == 1600; }));
  EXPECT_TRUE(closed);
  EXPECT_TRUE(t.whole(Name));
  toggle->click();
  EXPECT_TRUE(waitUntil([&] { return side->isVisible() && t.view.width() < 1600 - 300; }));
  EXPECT_FALSE(closed);

  const int narrow = t.columns->leastTableWidth() + 200;
  host.resize(narrow, 400);
  EXPECT_TRUE(waitUntil([&] { return !host.beside() && !side->isVisible() && toggle->isVisible(); }));
  EXPECT_EQ(t.view.width(), narrow);
  EXPECT_TRUE(t.whole(Code));
  toggle->click();
  EXPECT_TRUE(side->isVisible());
  EXPECT_EQ(side->mapTo(&host, QPoint(side->width(), 0)).x(), narrow);  // over the right edge
  EXPECT_TRUE(stored);
  // The list ends where the panel starts: none of its columns lies under the panel.
  EXPECT_TRUE(waitUntil([&] { return t.view.geometry().right() < side->mapTo(&host, QPoint(0, 0)).x(); }));

  // Opened again with the state it was left in.
  SidePanelHost again(nullptr);
  again.setOpenStore([&] { return stored; }, {});
  EXPECT_TRUE(again.isOpen());

  side->hide();  // its screen hides it (a narrow layout)
  drainEvents();
  EXPECT_FALSE(host.holder()->isVisible());
  EXPECT_FALSE(toggle->isVisible());
  side->show();
  EXPECT_TRUE(waitUntil([&] { return side->isVisible(); }));
  toggle->click();
  EXPECT_FALSE(side->isVisible());
  EXPECT_FALSE(stored);
  EXPECT_EQ(writes, 2);
  host.resize(1600, 400);
  EXPECT_TRUE(waitUntil([&] { return host.beside() && side->isVisible() && toggle->isVisible(); }));

  // Closed beside the table, it opens closed there again.
  toggle->click();
  SidePanelHost later(nullptr);
  later.setBesideStore([&] { return closed; }, {});
  EXPECT_TRUE(later.closedBeside());
}

// Where the panel stands follows the width alone: rows that a search leaves (short names,
// small amounts, too few to scroll) or brings back do not move it, at the last width that
// holds it beside the table and one pixel narrower.
TEST(SidePanelHost, PlacesThePanelByTheWidthAloneWhateverTheRows) {
  SidePanelHost host(nullptr);
  Table t;
  t.view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (int i = 0; i < 40; ++i)
    t.model.appendRow({new QStandardItem(QStringLiteral("Galvanizli Çelik Halat %1 mm Uzun Makara").arg(i)),
                       new QStandardItem("8690012345678"), new QStandardItem("₺1.234.567,50"),
                       new QStandardItem("Hırdavat ve Nalburiye"), new QStandardItem("Depodan"), new QStandardItem()});
  host.left()->addWidget(&t.view, 1);
  auto* side = new QWidget;
  side->setFixedWidth(300);
  host.setPanel(side, t.columns);
  host.resize(1600, 300);
  host.show();
  EXPECT_TRUE(waitUntil([&] { return t.view.verticalScrollBar()->isVisible() && host.beside(); }));
  const int threshold = t.columns->leastTableWidth() + 300 + SidePanelHost::kSpacing;
  const auto all = [&] {
    QList<QList<QStandardItem*>> rows;
    for (int row = 0; row < t.model.rowCount(); ++row) {
      QList<QStandardItem*> cells;
      for (int column = 0; column < t.model.columnCount(); ++column) cells << t.model.item(row, column)->clone();
      rows << cells;
    }
    return rows;
  }();
  const auto search = [&](bool narrowed) {
    t.model.removeRows(0, t.model.rowCount());
    if (narrowed) {
      t.model.appendRow({new QStandardItem("Ip"), new QStandardItem("86"), new QStandardItem("₺1,00"),
                         new QStandardItem("Ev"), new QStandardItem(""), new QStandardItem()});
    } else {
      for (const auto& row : all) {
        QList<QStandardItem*> cells;
        for (QStandardItem* cell : row) cells << cell->clone();
        t.model.appendRow(cells);
      }
    }
    drainEvents();
  };
  for (const int width : {threshold, threshold - 1}) {
    SCOPED_TRACE(width);
    host.resize(width, 300);
    const bool beside = width == threshold;
    EXPECT_TRUE(waitUntil([&] { return host.beside() == beside; }));
    for (const bool narrowed : {true, false, true}) {
      search(narrowed);
      EXPECT_EQ(t.view.verticalScrollBar()->isVisible(), !narrowed);
      EXPECT_EQ(host.beside(), beside) << (narrowed ? "one short row" : "every row");
      EXPECT_EQ(t.columns->leastTableWidth() + 300 + SidePanelHost::kSpacing, threshold);
    }
    for (int column = 0; column < t.model.columnCount(); ++column) EXPECT_FALSE(t.view.isColumnHidden(column));
  }
}

// The add button keeps clear the bottom of the list and of the scrolling side panel it floats
// over, and gives the room back while it is hidden.
TEST(FloatingAddButton, KeepsItsBandClear) {
  QWidget page;
  auto* v = new QVBoxLayout(&page);
  v->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  v->addLayout(row, 1);
  auto* list = new QStackedWidget(&page);
  list->addWidget(new QLabel("satırlar"));
  row->addWidget(list, 1);
  // Narrower than the button: the button floats over both.
  auto* side = new QScrollArea(&page);
  side->setFixedWidth(80);
  row->addWidget(side);
  v->addSpacing(64);  // the paging row under them
  auto* add = new FloatingAddButton("Ürün Ekle", Glyph::Add, [] {}, &page);
  add->attachTo(&page);
  add->keepClear(list);
  add->keepClear(side);
  for (const QSize size : {QSize(1280, 800), QSize(1024, 768), QSize(700, 500)}) {
    SCOPED_TRACE(size.width());
    page.resize(size);
    page.show();
    const QRect pill = add->pillGeometry();
    const auto clear = [&] {
      QWidget* shown = list->currentWidget();
      const QRect listContents(shown->mapTo(&page, shown->contentsRect().topLeft()), shown->contentsRect().size());
      const QRect sideViewport(side->viewport()->mapTo(&page, QPoint(0, 0)), side->viewport()->size());
      return !listContents.intersects(pill) && !sideViewport.intersects(pill);
    };
    // The button does float over both: only their contents keep clear of it.
    EXPECT_TRUE(QRect(list->mapTo(&page, QPoint(0, 0)), list->size()).intersects(pill));
    EXPECT_TRUE(QRect(side->mapTo(&page, QPoint(0, 0)), side->size()).intersects(pill));
    EXPECT_TRUE(waitUntil(clear));
    EXPECT_GT(add->reservedIn(side), 0);
  }
  add->hide();
  EXPECT_TRUE(waitUntil([&] { return add->reservedIn(list) == 0 && add->reservedIn(side) == 0; }));
}

// A list under the button ends above it, so no row is ever under it: at the top, in the
// middle and at the end, whether its rows scroll by row or by pixel and whether they overflow
// the list or end just under the button; the band comes back when the button hides.
TEST(FloatingAddButton, AListEndsAboveTheButtonWhereverItIsScrolled) {
  for (const bool perPixel : {false, true}) {
    for (const int rows : {40, 6}) {
      SCOPED_TRACE(QStringLiteral("%1 rows, %2").arg(rows).arg(perPixel ? "per pixel" : "per row").toStdString());
      QWidget page;
      auto* v = new QVBoxLayout(&page);
      v->setContentsMargins(0, 0, 0, 0);
      auto* stack = new QStackedWidget(&page);
      Table t;
      t.model.removeRows(0, t.model.rowCount());
      for (int i = 0; i < rows; ++i)
        t.model.appendRow({new QStandardItem(QStringLiteral("Ürün %1").arg(i)), new QStandardItem("8690012345678"),
                           new QStandardItem("₺1,00"), new QStandardItem("Ev"), new QStandardItem(""), new QStandardItem()});
      t.view.verticalHeader()->setDefaultSectionSize(48);
      t.view.setVerticalScrollMode(perPixel ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
      stack->addWidget(new QLabel("boş"));
      stack->addWidget(&t.view);
      stack->setCurrentWidget(&t.view);
      v->addWidget(stack, 1);
      v->addSpacing(64);  // the paging row
      auto* add = new FloatingAddButton("Satış Ekle", Glyph::Add, [] {}, &page);
      add->attachTo(&page);
      add->keepClear(&t.view);  // the table: its stack gives up the band
      page.resize(1000, 420);
      page.show();
      drainEvents();
      const QRect pill = add->pillGeometry();
      const auto viewportBottom = [&] { return t.view.viewport()->mapTo(&page, QPoint(0, t.view.viewport()->height())).y(); };
      EXPECT_TRUE(waitUntil([&] { return viewportBottom() <= pill.top() - FloatingAddButton::kGap; }))
          << viewportBottom() << " against the button at " << pill.top();
      QScrollBar* bar = t.view.verticalScrollBar();
      for (const double at : {0.0, 0.5, 1.0}) {
        bar->setValue(static_cast<int>(bar->maximum() * at));
        drainEvents();
        for (int row = 0; row < rows; ++row) {
          const QRect r = t.view.visualRect(t.model.index(row, Name)).intersected(t.view.viewport()->rect());
          if (r.isEmpty()) continue;
          EXPECT_LT(t.view.viewport()->mapTo(&page, r.bottomLeft()).y(), pill.top()) << "row " << row << " at " << at;
        }
      }
      // The last row scrolls whole into the view, and the first starts at its top.
      bar->setValue(bar->maximum());
      EXPECT_TRUE(t.view.viewport()->rect().contains(t.view.visualRect(t.model.index(rows - 1, Name))));
      bar->setValue(0);
      EXPECT_EQ(t.view.visualRect(t.model.index(0, Name)).top(), 0);
      // Hidden, the button gives the band back: the list runs to the paging row.
      add->hide();
      EXPECT_TRUE(waitUntil([&] { return viewportBottom() == 420 - 64 - t.view.frameWidth(); })) << viewportBottom();
      t.view.setParent(nullptr);  // the table's own, not the stack's
    }
  }
}

// A table whose columns fit never moves sideways, whatever asks it to (a click on a row's
// last cell scrolling it into view): the tick boxes at its left edge stay whole.
TEST(TableColumns, ATableThatFitsNeverScrollsSideways) {
  Table t;
  t.at(1400);
  ASSERT_EQ(t.view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QScrollBar* bar = t.view.horizontalScrollBar();
  bar->setRange(0, 16);  // a range the view's last layout left behind
  t.view.scrollTo(t.model.index(3, Menu));
  bar->setValue(10);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(t.view.horizontalHeader()->offset(), 0);
  EXPECT_EQ(t.view.columnViewportPosition(Name), 0);
}

// A figure set smaller to fit its card stays whole when a theme switch replaces the style sheet
// (which gives a label back the font it was first polished with).
TEST(FigureCard, KeepsItsNumberWholeThroughAThemeSwitch) {
  const QString before = qApp->styleSheet();
  qApp->setStyleSheet(theme::AppTheme::light().styleSheet);
  QWidget page;
  auto* row = new QHBoxLayout(&page);
  auto* card = new FigureCard("Stok Değeri", Glyph::Payments, Qt::darkMagenta, "statValue", &page);
  row->addWidget(card);
  page.resize(150, 160);
  page.show();
  drainEvents();  // polished at the largest size, before the figures arrive
  card->set("₺2.235.078,37", "Alış fiyatı üzerinden");
  auto* value = need<QLabel>(card, "value");
  const auto whole = [&] { return value->fontMetrics().horizontalAdvance(value->text()) <= value->width(); };
  EXPECT_TRUE(waitUntil(whole));
  qApp->setStyleSheet(theme::AppTheme::dark().styleSheet);
  EXPECT_TRUE(waitUntil(whole)) << value->font().pixelSize();
  qApp->setStyleSheet(before);
}

// A search field's magnifier drawn in a palette role takes the colour of the theme in force when
// it is drawn, not the one it was made in.
TEST(GlyphIcon, InAPaletteRoleFollowsATheme) {
  const QPalette before = QApplication::palette();
  const QIcon icon = glyphIcon(Glyph::Search, QPalette::PlaceholderText);
  const auto drawn = [&] {
    const QImage image = icon.pixmap(48, 48).toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) == 255) return QColor(image.pixel(x, y));
    return QColor();
  };
  for (const theme::ThemeData& t : {theme::AppTheme::light(), theme::AppTheme::dark()}) {
    QApplication::setPalette(t.palette);
    EXPECT_EQ(drawn().rgb(), t.palette.color(QPalette::PlaceholderText).rgb());
  }
  QApplication::setPalette(before);
}

// Tiles take as many columns (four, two or one) as leave each its needed width.
TEST(ReflowGrid, HalvesItsColumnsUntilTilesFit) {
  ReflowGrid grid(4, 12, nullptr, [](const QWidget*) { return 200; });
  for (int i = 0; i < 4; ++i) grid.addTile(new QLabel(QString::number(i)));
  struct Case {
    int width, columns;
  };
  for (const Case c : {Case{1000, 4}, Case{836, 4}, Case{835, 2}, Case{412, 2}, Case{411, 1}}) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(grid.columnsFor(c.width), c.columns);
  }
  grid.resize(500, 300);
  grid.show();
  EXPECT_TRUE(waitUntil([&] { return grid.columns() == 2; }));
}

}  // namespace
}  // namespace zentrova::testing
