#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QScreen>
#include <QHeaderView>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <cstdio>

#include "app/application.h"
#include "app_test_options.h"
#include "core/kit/figure_card.h"
#include "core/kit/page_header_bar.h"
#include "core/lists/floating_add_button.h"
#include "core/lists/side_panel_host.h"
#include "core/lists/table_columns.h"
#include "features/customers/data/customer_repository.h"
#include "core/kit/kit_style.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/barcode_settings_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/sales/application/sale_providers.h"
#include "screenshot_walk.h"
#include "table_reach.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The margin a plain cell keeps either side of its text (the style's, as Qt's delegate paints).
int plainMargin(const QTableView* table) {
  return table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
}

int columnOf(const QTableView* table, const QString& title) {
  for (int c = 0; c < table->model()->columnCount(); ++c)
    if (table->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == title) return c;
  return -1;
}

// How the text of a key column is drawn; the cell must hold it whole.
struct KeyColumn {
  QString title;
  std::function<QFont(const QTableView*, const QModelIndex&)> font;
  int margin = -1;  // either side of the text; -1: the style's
};

QFont modelFont(const QTableView* table, const QModelIndex& index) {
  const QVariant f = index.data(Qt::FontRole);
  QFont font = table->font();
  if (f.canConvert<QFont>()) font = font.resolve(f.value<QFont>());
  return font;
}

// Why a key column of `table` cuts its text (empty when every cell holds its text whole).
QString cutKeyColumn(const QTableView* table, const QList<KeyColumn>& keys) {
  const QHeaderView* header = table->horizontalHeader();
  for (const KeyColumn& key : keys) {
    const int column = columnOf(table, key.title);
    if (column < 0) return "no column " + key.title;
    if (header->isSectionHidden(column)) return key.title + " hidden";
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      const QModelIndex index = table->model()->index(row, column);
      const QString text = index.data().toString();
      const int margin = key.margin >= 0 ? key.margin : plainMargin(table);
      const int needs = QFontMetrics(key.font(table, index)).horizontalAdvance(text) + 2 * margin;
      if (needs > header->sectionSize(column))
        return QStringLiteral("%1: \"%2\" needs %3, has %4").arg(key.title, text).arg(needs).arg(header->sectionSize(column));
    }
  }
  return {};
}

// Why `add` covers what `table` shows (empty when it does not): the table's view runs under
// the button's pill, or scrolled to its end, a cell of its last row lies outside the view.
QString coveredCell(QTableView* table, const FloatingAddButton* add) {
  const QWidget* page = add->parentWidget();
  const QRect pill = add->pillGeometry();
  const QRect viewport(table->viewport()->mapTo(page, QPoint(0, 0)), table->viewport()->size());
  if (viewport.intersects(pill))
    return QStringLiteral("the list runs %1 px under the button").arg(viewport.bottom() - pill.top() + 1);
  QScrollBar* bar = table->verticalScrollBar();
  const int was = bar->value();
  bar->setValue(bar->maximum());
  QString covered;
  const int row = table->model()->rowCount() - 1;
  for (int column = 0; column < table->model()->columnCount() && covered.isEmpty(); ++column) {
    if (table->isColumnHidden(column)) continue;
    const QRect cell = table->visualRect(table->model()->index(row, column)).translated(viewport.topLeft());
    if (cell.top() < viewport.top() || cell.bottom() > viewport.bottom())
      covered = QStringLiteral("last row out of view");
    else if (cell.intersected(viewport).intersects(pill))
      covered = QStringLiteral("last row, column %1").arg(column);
  }
  bar->setValue(was);
  return covered;
}

// Whether `table` scrolls sideways while its page's side panel stands beside it (the panel
// should give way first).
bool scrollsBesideItsPanel(const QTableView* table) {
  QWidget* host = table->parentWidget();
  while (host && !dynamic_cast<SidePanelHost*>(host)) host = host->parentWidget();
  const auto* panels = dynamic_cast<SidePanelHost*>(host);
  return table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && panels && panels->beside() &&
         panels->holder()->isVisible();
}

// Whether the name column titled `title` is cut below its least (a name shorter than that
// takes its own width): below kNameLeast while the content columns still have room between
// them to give, or ever below kNameSqueezed.
bool nameBelowItsLeast(const QTableView* table, const QString& title) {
  const TableColumns* columns = nullptr;
  for (QObject* child : table->children())
    if (auto* c = dynamic_cast<TableColumns*>(child)) columns = c;
  const int column = columnOf(table, title);
  if (!columns || column < 0) return true;
  const int least = columns->columnGap() > TableColumns::kTightGap ? TableColumns::kNameLeast : TableColumns::kNameSqueezed;
  return table->columnWidth(column) < std::min(least, columns->contentWidth(column) + TableColumns::kColumnGap);
}

class LayoutRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    AppContext::Options options = appTestOptions(dir_);
    options.clock = std::make_shared<SystemClock>();
    app_ = std::make_unique<Application>(options);
    app_->window().resize(1280, 800);
    app_->window().show();
    app_->session().pendingSignupInfo()->set(PendingSignupInfo::of("Ayşe Yılmaz", "Yılmaz Market"));
    app_->context().authRepository().signUpWithEmail("ayse@yilmaz.com.tr", "gizli-123");
    ASSERT_TRUE(waitUntil([&] { return app_->router().location() == "/home"; }));
    const auto& products = app_->providers().get<ProductProviders>().productRepositoryProvider();
    for (int i = 0; i < 12; ++i)
      products.addProduct({.category = "Hırdavat ve Nalburiye",
                           .name = QStringLiteral("Galvanizli Çelik Halat %1 mm Uzun Makara").arg(i + 2),
                           .unit = "metre",
                           .price = 1070.5 + i * 1234.25,
                           .stock = 1250.75,
                           .barcode = QStringLiteral("86900123456%1").arg(10 + i)});
    const auto& customers = app_->providers().get<CustomerProviders>().customerRepositoryProvider();
    for (int i = 0; i < 12; ++i) {
      const QString customer =
          customers.addCustomer({.name = QStringLiteral("Ayşe Yılmazoğlu İnşaat Taahhüt %1").arg(i), .phone = "05321234567"});
      customers.addTransaction({.customerId = customer, .type = TransactionType::debt, .amount = 12500.0 + i});
      customers.addTransaction({.customerId = customer,
                                .type = TransactionType::payment,
                                .amount = 1250.5 + i,
                                .note = QStringLiteral("Mart ayı taksidi, havale ile ödendi")});
    }
    const auto& sales = app_->providers().get<SaleProviders>().saleRepositoryProvider();
    const QString id = products.addProduct({.name = "Çimento", .price = 1070, .stock = 1000});
    for (int i = 0; i < 12; ++i)
      sales.addSale({.cashierName = "Ayşe Yılmazoğlu",
                     .items = {TransactionItem{.productId = id, .productName = "Çimento", .quantity = double(i + 1), .unitPrice = 1070}},
                     .paymentMethod = PaymentMethod::transfer});
  }

  // Goes to `route` at a window `width` pixels wide and returns its table once it has `rows`.
  QTableView* tableAt(const QString& route, const QString& name, int width, int height = 800) {
    app_->window().resize(width, height);
    app_->router().go(route);
    QTableView* table = nullptr;
    waitUntil([&] {
      table = app_->router().currentPage() ? app_->router().currentPage()->findChild<QTableView*>(name) : nullptr;
      return table && table->isVisible() && table->model()->rowCount() > 0 &&
             app_->router().currentPage()->window()->width() == width;
    });
    drainEvents();
    return table;
  }

  FloatingAddButton* addButton() {
    for (auto* b : app_->router().currentPage()->findChildren<QAbstractButton*>())
      if (auto* add = dynamic_cast<FloatingAddButton*>(b); add && add->isVisible()) return add;
    return nullptr;
  }

  TempDir dir_;
  std::unique_ptr<Application> app_;
};

// At every wide window the product, customer and sales tables show their numbers and codes
// whole, every column in the table's width or reached by scrolling sideways (only while the
// side panel does not stand beside the table), and the add button lies over none of their cells.
TEST_F(LayoutRoom, TablesKeepNumbersWholeAndClearOfTheAddButton) {
  const auto plain = [](const QTableView* t, const QModelIndex& i) { return modelFont(t, i); };
  const auto px = [](qreal size, int weight) {
    return [size, weight](const QTableView* t, const QModelIndex&) { return kit::fontPx(t->font(), size, weight); };
  };
  struct Screen {
    QString route, table;
    QList<KeyColumn> keys;
  };
  const Screen screens[] = {
      {"/products", "productTable", {{"Barkod", plain}, {"Stok", plain}, {"Satış Fiyatı", plain}}},
      {"/customers", "customerTable", {{"Telefon", plain}, {"Toplam Alacak", plain}}},
      {"/sales", "salesTable", {{"Satış No", px(14, QFont::DemiBold), 8}, {"Tutar", px(14.5, QFont::Bold), 8}}},
  };
  for (const int width : {1280, 1140, 1024, 900}) {
    for (const Screen& s : screens) {
      SCOPED_TRACE((s.route + " at " + QString::number(width)).toStdString());
      QTableView* table = tableAt(s.route, s.table, width);
      ASSERT_NE(table, nullptr);
      EXPECT_TRUE(waitUntil([&] { return cutKeyColumn(table, s.keys).isEmpty(); })) << cutKeyColumn(table, s.keys).toStdString();
      EXPECT_TRUE(waitUntil([&] { return unreachableColumn(table).isEmpty(); })) << unreachableColumn(table).toStdString();
      // The side panel gives way before the table would have to scroll sideways.
      EXPECT_TRUE(waitUntil([&] { return !scrollsBesideItsPanel(table); }));
      FloatingAddButton* add = addButton();
      ASSERT_NE(add, nullptr);
      EXPECT_TRUE(waitUntil([&] { return coveredCell(table, add).isEmpty(); })) << coveredCell(table, add).toStdString();
    }
  }
}

// The figure cards above the lists show their numbers, titles and captions whole, and their
// icons, inside the window, at every width, also after a live theme switch.
TEST_F(LayoutRoom, FigureCardsShowTheirNumbersWhole) {
  for (const int width : {1280, 1024, 900}) {
    for (const QString route : {"/customers", "/sales", "/collections", "/transactions", "/expenses", "/products"}) {
      SCOPED_TRACE((route + " at " + QString::number(width)).toStdString());
      app_->window().resize(width, 800);
      app_->router().go(route);
      ASSERT_TRUE(waitUntil([&] {
        return app_->router().location() == route && app_->router().currentPage() &&
               findIn<FigureCard>(app_->router().currentPage()) != nullptr;
      }));
      const auto cut = [&] {
        // FigureCard has no meta object of its own: found by its C++ type.
        for (QFrame* frame : app_->router().currentPage()->findChildren<QFrame*>()) {
          auto* card = dynamic_cast<FigureCard*>(frame);
          if (!card || !card->isVisible()) continue;
          if (auto* icon = card->findChild<QLabel*>("icon"); !icon || !icon->isVisible())
            return card->objectName() + QStringLiteral(" without its icon");
          auto* value = need<QLabel>(card, "value");
          const QRect inWindow(value->mapTo(value->window(), QPoint(0, 0)), value->size());
          const QRect inCard(value->mapTo(card, QPoint(0, 0)), value->size());
          if (value->fontMetrics().horizontalAdvance(value->text()) > value->width() || inWindow.right() > width ||
              !card->contentsRect().contains(inCard))
            return value->text() + QStringLiteral(" in %1 px at x %2").arg(value->width()).arg(inWindow.x());
          // The title and caption wrap between words; no word is cut and every line shows.
          for (const char* name : {"title", "caption"}) {
            auto* text = card->findChild<QLabel*>(name);
            if (!text) return QStringLiteral("no ") + name;
            for (const QString& word : text->text().split(' '))
              if (text->fontMetrics().horizontalAdvance(word) > text->contentsRect().width())
                return word + QStringLiteral(" of \"%1\" in %2 px").arg(text->text()).arg(text->width());
            if (text->height() < text->heightForWidth(text->width()))
              return QStringLiteral("\"%1\" %2 px high of %3").arg(text->text()).arg(text->height()).arg(text->heightForWidth(text->width()));
          }
        }
        return QString();
      };
      EXPECT_TRUE(waitUntil([&] { return cut().isEmpty(); })) << cut().toStdString();
      // The same once the theme changed while the page was open, and while it was behind another.
      for (const bool away : {false, true}) {
        if (away) app_->router().go("/settings");
        app_->window().themeMode().setThemeMode(away ? theme::ThemeMode::Light : theme::ThemeMode::Dark);
        if (away) app_->router().go(route);
        EXPECT_TRUE(waitUntil([&] { return app_->router().location() == route && cut().isEmpty(); }))
            << "after a switch: " << cut().toStdString();
      }
    }
  }
}

// The collections search row gives way at every wide window: the field shrinks and the export
// button falls back to its icon (its label as the tooltip), never cut.
TEST_F(LayoutRoom, CollectionsSearchRowCutsNoExportButton) {
  for (const int width : {1280, 1024, 900}) {
    SCOPED_TRACE(width);
    app_->window().resize(width, 800);
    app_->router().go("/collections");
    const auto shownExport = [&]() -> QAbstractButton* {
      QWidget* page = app_->router().currentPage();
      if (!page || page->window()->width() != width) return nullptr;
      for (const char* name : {"exportButton", "exportIconButton"})
        if (auto* b = page->findChild<QAbstractButton*>(name); b && b->isVisible()) return b;
      return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return app_->router().location() == "/collections" && shownExport(); }));
    drainEvents();
    QAbstractButton* b = shownExport();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->text() == "Dışa Aktar" || b->toolTip() == "Dışa Aktar");
    EXPECT_GE(b->width(), b->sizeHint().width());
    EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << "cut by what holds it";
    EXPECT_LE(b->mapTo(b->window(), QPoint(b->width(), 0)).x(), width);
    if (width == 1280) {
      EXPECT_EQ(b->objectName(), "exportButton");
    }
  }
}

// The summary of a focused customer stands beside the table while the table keeps its least
// width beside it, else over the list's right edge; either way the name, phone, balance and
// header show whole with no sideways scrolling, and the table keeps its figures whole.
TEST_F(LayoutRoom, CustomerSummaryCutsNothingBesideTheTableOrInItsSheet) {
  for (const int width : {1280, 1024}) {
    SCOPED_TRACE(width);
    QTableView* table = tableAt("/customers", "customerTable", width);
    ASSERT_NE(table, nullptr);
    auto* screen = findIn<CustomerListScreen>(app_->router().currentPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->filtered().isEmpty());
    screen->focusCustomer(screen->filtered()[0]->id);
    QWidget* summary = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      summary = app_->window().findChild<QWidget*>("customerSummary");
      return summary && summary->isVisible();
    }));
    EXPECT_TRUE(screen->sidePanel()->isAncestorOf(summary));
    drainEvents();
    const auto cut = [&] {
      for (QLabel* l : summary->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull()) continue;
        if (l->text().contains(QChar(0x2026)) || l->width() < l->sizeHint().width())
          return l->text() + QStringLiteral(": %1 < %2").arg(l->width()).arg(l->sizeHint().width());
      }
      return QString();
    };
    EXPECT_TRUE(waitUntil([&] { return cut().isEmpty(); })) << cut().toStdString();
    for (auto* scroll : summary->findChildren<QScrollArea*>())
      EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    const auto plain = [](const QTableView* t, const QModelIndex& i) { return modelFont(t, i); };
    // Beside the table it scrolls not; over its edge the table ends at the summary and reaches
    // every column sideways.
    const auto* host = findIn<SidePanelHost>(app_->router().currentPage());
    ASSERT_NE(host, nullptr);
    if (host->beside()) {
      EXPECT_TRUE(waitUntil([&] { return table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff; }));
    } else {
      EXPECT_TRUE(waitUntil([&] { return unreachableColumn(table).isEmpty(); })) << unreachableColumn(table).toStdString();
    }
    EXPECT_TRUE(cutKeyColumn(table, {{"Telefon", plain}, {"Toplam Alacak", plain}}).isEmpty())
        << cutKeyColumn(table, {{"Telefon", plain}, {"Toplam Alacak", plain}}).toStdString();
    if (!qEnvironmentVariable("ZENTROVA_SHOT_DIR").isEmpty())
      app_->window().grab().save(qEnvironmentVariable("ZENTROVA_SHOT_DIR") +
                                 QStringLiteral("/%1x800-customer-summary.png").arg(width));
    screen->clearFocus();
  }
}

// The customer summary (a row's eye) stands beside the table wherever the table holds every
// column beside it with the names given way (1366 and 1280 px with the sidebar open): the
// table does not scroll sideways, every amount and phone shows whole, and every row's eye is
// on screen clear of the summary, so a click on another row's eye shows that customer in it.
// Narrower it goes over the list's right edge, and it comes back beside it when there is room.
TEST_F(LayoutRoom, CustomerSummaryMakesTheTableGiveWayOrGoesOverTheList) {
  QTableView* table = tableAt("/customers", "customerTable", 1800);
  ASSERT_NE(table, nullptr);
  auto* screen = findIn<CustomerListScreen>(app_->router().currentPage());
  ASSERT_NE(screen, nullptr);
  auto* host = findIn<SidePanelHost>(app_->router().currentPage());
  ASSERT_NE(host, nullptr);
  // With filter chips above the table too.
  CustomerFilterState debtors;
  debtors.onlyWithDebt = true;
  debtors.minBalance = 1;
  screen->setFilter(debtors);
  ASSERT_TRUE(waitUntil([&] { return !screen->filtered().isEmpty(); }));
  screen->focusCustomer(screen->filtered()[0]->id);
  ASSERT_TRUE(waitUntil([&] { return screen->sidePanel()->isVisible() && host->beside(); }));
  const auto plain = [](const QTableView* t, const QModelIndex& i) { return modelFont(t, i); };
  const int status = columnOf(table, "Durum");
  const int nameColumn = columnOf(table, "Müşteri");
  const auto click = [&](const QPoint& at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(table->viewport(), &e);
    }
  };
  const auto clickEye = [&](int row) {
    const QRect cell = table->visualRect(table->model()->index(row, status));
    click(QPoint(cell.right() - 20, cell.center().y()));
  };
  const auto key = [&](int k) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, k, Qt::NoModifier);
      QApplication::sendEvent(table, &e);
    }
  };
  for (const int width : {1366, 1280, 1100, 1024, 900}) {
    SCOPED_TRACE(width);
    app_->window().resize(width, 800);
    const bool beside = width >= 1280;
    EXPECT_TRUE(waitUntil([&] { return screen->sidePanel()->isVisible() && host->beside() == beside; }));
    const auto fault = [&]() -> QString {
      if (!unreachableColumn(table).isEmpty()) return unreachableColumn(table);
      if (const QString cut = cutKeyColumn(table, {{"Telefon", plain}, {"Toplam Alacak", plain}}); !cut.isEmpty()) return cut;
      if (nameBelowItsLeast(table, "Müşteri")) return QStringLiteral("name below its least");
      // The account code under the name is a code: never cut.
      for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QString code = table->model()->index(row, nameColumn).data().toString().section(u'\n', 1, 1);
        if (QFontMetrics(kit::fontPx(table->font(), 12)).horizontalAdvance(code) + 12 > table->columnWidth(nameColumn))
          return QStringLiteral("code %1 cut to %2").arg(code).arg(table->columnWidth(nameColumn));
      }
      if (!beside) return {};
      if (table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) return QStringLiteral("scrolls sideways");
      // Every row's eye on screen, left of the summary.
      QWidget* window = table->window();
      const int panelLeft =
          screen->sidePanel()->mapTo(window, QPoint(0, 0)).x() - table->viewport()->mapTo(window, QPoint(0, 0)).x();
      for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QRect cell = table->visualRect(table->model()->index(row, status));
        if (cell.right() >= std::min(panelLeft, table->viewport()->width()))
          return QStringLiteral("the eye of row %1 ends at %2, the summary starts at %3").arg(row).arg(cell.right()).arg(panelLeft);
      }
      return {};
    };
    EXPECT_TRUE(waitUntil([&] { return fault().isEmpty(); })) << fault().toStdString();
    const QString second = screen->filtered()[2]->id;
    if (beside) {
      clickEye(2);
    } else {
      // The rows' eyes lie under the summary: a click on a row's name shows that customer in
      // it, and the list stays.
      const QRect name = table->visualRect(table->model()->index(2, nameColumn));
      QWidget* window = table->window();
      ASSERT_LT(table->viewport()->mapTo(window, name.center()).x(), screen->sidePanel()->mapTo(window, QPoint(0, 0)).x());
      click(name.center());
      drainEvents();
      ASSERT_EQ(app_->router().location(), "/customers");
    }
    EXPECT_TRUE(waitUntil([&] { return screen->focusedId() == second && screen->sidePanel()->isVisible(); }));
    // From the keyboard, the arrow keys take the summary from row to row.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(2, nameColumn));
    key(Qt::Key_Down);
    const QString third = screen->filtered()[3]->id;
    EXPECT_TRUE(waitUntil([&] { return screen->focusedId() == third && screen->sidePanel()->isVisible(); }));
    table->setCurrentIndex(table->model()->index(3, nameColumn));  // where the keyboard is
    key(Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return screen->focusedId() == second; }));
    screen->focusCustomer(screen->filtered()[0]->id);
  }
  app_->window().resize(1800, 800);
  EXPECT_TRUE(waitUntil([&] { return screen->sidePanel()->isVisible() && host->beside(); }));
  // Closed, it stays closed.
  screen->clearFocus();
  app_->window().resize(1024, 800);
  drainEvents();
  EXPECT_FALSE(screen->sidePanel()->isVisible());
}

// A side panel stands beside its table while the table keeps its columns whole beside it;
// otherwise its header button opens it over the list. The button shows at every width.
TEST_F(LayoutRoom, SidePanelsStandBesideTheirTablesOrOpenFromTheHeader) {
  QTableView* table = tableAt("/sales", "salesTable", 1800);
  ASSERT_NE(table, nullptr);
  QWidget* side = need<QWidget>(app_->router().currentPage(), "salesSidePanel");
  auto* toggle = need<QAbstractButton>(app_->router().currentPage(), "salesPanelToggle");
  ASSERT_NE(side, nullptr);
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(waitUntil([&] { return side->isVisible() && toggle->isVisible(); }));
  app_->window().resize(900, 800);
  EXPECT_TRUE(waitUntil([&] { return !side->isVisible() && toggle->isVisible(); }));
  toggle->click();
  EXPECT_TRUE(waitUntil([&] { return side->isVisible(); }));
  toggle->click();
  EXPECT_TRUE(waitUntil([&] { return !side->isVisible(); }));
  app_->window().resize(1800, 800);
  EXPECT_TRUE(waitUntil([&] { return side->isVisible() && toggle->isVisible(); }));
  // Closed beside the table, the table takes its room, and the choice outlives the screen.
  toggle->click();
  EXPECT_TRUE(waitUntil([&] { return !side->isVisible() && table->width() > 1800 - 400; }));
  app_->router().go("/products");
  app_->router().go("/sales");
  EXPECT_TRUE(waitUntil([&] { return app_->router().location() == "/sales"; }));
  EXPECT_TRUE(app_->context().preferences().getBool("side_panel_closed_beside/sales", false));
  toggle->click();
  EXPECT_TRUE(waitUntil([&] { return side->isVisible(); }));
  EXPECT_FALSE(app_->context().preferences().getBool("side_panel_closed_beside/sales", true));
}

// Every column a list's screen names shows at every wide width, with the sidebar open: in the
// table's width, or reached by scrolling sideways while the side panel does not stand beside
// the table; a name never below 180 px.
TEST_F(LayoutRoom, EveryListedColumnShowsAtEveryWideWidth) {
  struct Screen {
    QString route, table, name;
    QStringList columns;
  };
  const Screen screens[] = {
      {"/sales", "salesTable", "Kasiyer", {"Satış No", "Tarih", "Kasiyer", "Ürün", "Tutar", "Ödeme Tipi", "Durum"}},
      {"/products", "productTable", "Ürün", {"Ürün", "Kategori", "Barkod", "Stok", "Birim", "Satış Fiyatı", "Durum"}},
      {"/customers", "customerTable", "Müşteri", {"Müşteri", "Grup", "Telefon", "Toplam Alacak", "Son İşlem", "Durum"}},
  };
  for (const int width : {1400, 1280, 1140, 1024, 900}) {
    for (const Screen& s : screens) {
      SCOPED_TRACE((s.route + " at " + QString::number(width)).toStdString());
      QTableView* table = tableAt(s.route, s.table, width);
      ASSERT_NE(table, nullptr);
      const auto fault = [&]() -> QString {
        for (const QString& title : s.columns)
          if (columnOf(table, title) < 0) return "no column " + title;
        if (const QString why = unreachableColumn(table); !why.isEmpty()) return why;
        if (scrollsBesideItsPanel(table)) return QStringLiteral("scrolls beside its panel");
        if (nameBelowItsLeast(table, s.name)) return QStringLiteral("name below its least");
        return {};
      };
      EXPECT_TRUE(waitUntil([&] { return fault().isEmpty(); })) << fault().toStdString();
    }
  }
}

// Every list, at the content width of a 1280 and a 1366 px window with the sidebar open,
// shows every column its screen names with no sideways scrolling; a name is cut only while
// every other column has no more than its content, never below 180 px; and its side panel
// stands beside the table or opens from the page header in one click.
TEST_F(LayoutRoom, EveryListShowsItsColumnsAndReachesItsPanelAt1280And1366) {
  struct Screen {
    QString route, table, name, side, toggle;
    QStringList columns;
  };
  const Screen screens[] = {
      {"/sales", "salesTable", "Kasiyer", "salesSidePanel", "salesPanelToggle",
       {"Satış No", "Tarih", "Kasiyer", "Ürün", "Tutar", "Ödeme Tipi", "Durum"}},
      {"/products", "productTable", "Ürün", "productSideScroll", "productPanelToggle",
       {"Ürün", "Kategori", "Barkod", "Stok", "Birim", "Satış Fiyatı", "Durum"}},
      {"/customers", "customerTable", "Müşteri", "customerSidePanel", "",
       {"Müşteri", "Grup", "Telefon", "Toplam Alacak", "Son İşlem", "Durum"}},
      {"/collections", "collectionTable", "Müşteri", "collectionsSidePanel", "collectionsPanelToggle",
       {"Tarih", "Müşteri", "Ödeme Tipi", "Açıklama", "Tutar"}},
      {"/transactions", "debtorTable", "Müşteri", "feedSidePanel", "creditPanelToggle",
       {"Müşteri", "Son İşlem", "Toplam İşlem", "Toplam Borç"}},
  };
  const auto* sidebar = need<QWidget>(&app_->window(), "shellSidebar");
  ASSERT_NE(sidebar, nullptr);
  for (const int width : {1280, 1366}) {
    for (const Screen& s : screens) {
      SCOPED_TRACE((s.route + " at " + QString::number(width)).toStdString());
      QTableView* table = tableAt(s.route, s.table, width);
      ASSERT_NE(table, nullptr);
      ASSERT_TRUE(sidebar->isVisible() && sidebar->width() == 240);  // open
      QWidget* page = app_->router().currentPage();
      auto* screen = findIn<CustomerListScreen>(page);
      if (screen) {
        screen->focusCustomer(screen->filtered()[0]->id);  // the row's eye
      }
      TableColumns* columns = nullptr;
      for (QObject* child : table->children())
        if (auto* c = dynamic_cast<TableColumns*>(child)) columns = c;
      ASSERT_NE(columns, nullptr);
      const int nameColumn = columnOf(table, s.name);
      const auto fault = [&]() -> QString {
        for (const QString& title : s.columns) {
          const int column = columnOf(table, title);
          if (column < 0 || table->isColumnHidden(column) || table->columnWidth(column) <= 0) return title + " hidden";
        }
        // A panel opened over the list takes the list's right edge: the table may then scroll
        // sideways, but reaches every column.
        const auto* host = findIn<SidePanelHost>(page);
        if (host && !host->beside() && host->holder()->isVisible()) return unreachableColumn(table);
        if (table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) return QStringLiteral("scrolls sideways");
        const int nameWidth = table->columnWidth(nameColumn);
        const bool cut = columns->contentWidth(nameColumn) + 12 > nameWidth;
        if (cut && nameBelowItsLeast(table, s.name)) return QStringLiteral("name cut to %1").arg(nameWidth);
        if (cut)
          for (const QString& title : s.columns) {
            const int column = columnOf(table, title);
            if (column == nameColumn || title == "Açıklama") continue;
            if (table->columnWidth(column) > columns->contentWidth(column) + 12 + 1)
              return QStringLiteral("name cut while %1 has %2 for %3").arg(title).arg(table->columnWidth(column)).arg(columns->contentWidth(column) + 12);
          }
        return {};
      };
      EXPECT_TRUE(waitUntil([&] { return fault().isEmpty(); })) << fault().toStdString();
      QWidget* side = need<QWidget>(page, s.side);
      ASSERT_NE(side, nullptr);
      if (s.toggle.isEmpty()) {
        EXPECT_TRUE(waitUntil([&] { return side->isVisible(); }));
        screen->clearFocus();
        continue;
      }
      auto* toggle = need<QAbstractButton>(page, s.toggle);
      ASSERT_NE(toggle, nullptr);
      // Beside the table, or one click on the header's button away; beside, the same button
      // closes it for the names.
      EXPECT_TRUE(waitUntil([&] { return toggle->isVisible(); }));
      EXPECT_TRUE(findIn<PageHeaderBar>(page)->isAncestorOf(toggle));
      const bool wasShown = side->isVisible();
      toggle->click();
      EXPECT_TRUE(waitUntil([&] { return side->isVisible() != wasShown; }));
      if (side->isVisible()) {
        const QRect onPage(side->mapTo(page, QPoint(0, 0)), side->size());
        EXPECT_TRUE(page->rect().contains(onPage)) << onPage.x() << "," << onPage.width();
      }
      EXPECT_TRUE(fault().isEmpty()) << fault().toStdString();  // the list keeps its columns either way
      toggle->click();
      EXPECT_TRUE(waitUntil([&] { return side->isVisible() == wasShown; }));
    }
  }
}

// At a 1024 x 768 window with the sidebar open every list shows every column: whole in the
// table's width where the columns fit, else reached by scrolling sideways; no column hidden,
// no name below 180 px. Prints which lists fit and which scroll.
TEST_F(LayoutRoom, EveryListShowsEveryColumnAt1024WithTheSidebarOpen) {
  struct List {
    QString route, table, name;
  };
  const List lists[] = {{"/customers", "customerTable", "Müşteri"},
                        {"/transactions", "debtorTable", "Müşteri"},
                        {"/collections", "collectionTable", "Müşteri"},
                        {"/products", "productTable", "Ürün"},
                        {"/sales", "salesTable", "Kasiyer"}};
  const auto* sidebar = need<QWidget>(&app_->window(), "shellSidebar");
  ASSERT_NE(sidebar, nullptr);
  for (const auto& [route, name, nameColumn] : lists) {
    SCOPED_TRACE(route.toStdString());
    QTableView* table = tableAt(route, name, 1024, 768);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(sidebar->isVisible() && sidebar->width() == 240);  // open
    TableColumns* columns = nullptr;
    for (QObject* child : table->children())
      if (auto* c = dynamic_cast<TableColumns*>(child)) columns = c;
    ASSERT_NE(columns, nullptr);
    const auto fault = [&]() -> QString {
      if (const QString why = unreachableColumn(table); !why.isEmpty()) return why;
      if (scrollsBesideItsPanel(table)) return QStringLiteral("scrolls beside its panel");
      if (nameBelowItsLeast(table, nameColumn)) return QStringLiteral("name below its least");
      return {};
    };
    QString lastFault;
    EXPECT_TRUE(waitUntil([&] { lastFault = fault(); return lastFault.isEmpty(); })) << lastFault.toStdString();
    std::printf("AT 1024x768 sidebar open %s | %s | room between columns %d\n", qPrintable(route),
                table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? "fits" : "scrolls sideways",
                columns->columnGap());
  }
}

// Between 900 and 1000 px with the sidebar open a table may scroll sideways, its ⋮ column off
// screen at first: a right click on a row's name and the menu key on the row open the row's
// menu where the row is, without moving the table sideways.
TEST_F(LayoutRoom, ARowsMenuOpensWhereTheRowIsWhenTheTableScrollsSideways) {
  struct List {
    QString route, table, name;
  };
  const List lists[] = {{"/sales", "salesTable", "Kasiyer"},
                        {"/products", "productTable", "Ürün"},
                        {"/customers", "customerTable", "Müşteri"},
                        {"/collections", "collectionTable", "Müşteri"}};
  const auto* sidebar = need<QWidget>(&app_->window(), "shellSidebar");
  ASSERT_NE(sidebar, nullptr);
  const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
  for (const List& list : lists) {
    SCOPED_TRACE(list.route.toStdString());
    QTableView* table = tableAt(list.route, list.table, 940, 700);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(sidebar->isVisible() && sidebar->width() == 240);  // open
    const QRect name = table->visualRect(table->model()->index(0, columnOf(table, list.name)));
    ASSERT_TRUE(table->viewport()->rect().contains(name.center()));
    const auto expectMenuOnScreen = [&](const char* how) {
      SCOPED_TRACE(how);
      QMenu* menu = nullptr;
      ASSERT_TRUE(waitUntil([&] { return (menu = openMenu()) && menu->isVisible(); }));
      EXPECT_FALSE(menu->actions().isEmpty());
      const QRect window(app_->window().mapToGlobal(QPoint(0, 0)), app_->window().size());
      EXPECT_TRUE(window.contains(menu->geometry().topLeft())) << menu->geometry().x() << "," << menu->geometry().y();
      EXPECT_EQ(table->horizontalScrollBar()->value(), 0);
      menu->hide();
      ASSERT_TRUE(waitUntil([&] { return openMenu() == nullptr; }));
    };
    // A right click on the row's name.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, name.center(), table->viewport()->mapToGlobal(name.center()));
    QApplication::sendEvent(table->viewport(), &rightClick);
    expectMenuOnScreen("right click");
    // The menu key on the current row.
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, columnOf(table, list.name)));
    QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    QApplication::sendEvent(table, &menuKey);
    expectMenuOnScreen("menu key");
  }
}

// Where a list's side panel stands follows the window's width alone: at the last width that
// holds it beside the table, and one pixel narrower, a search that leaves one short name (and
// too few rows to scroll) and clearing it again do not move it.
TEST_F(LayoutRoom, ASearchDoesNotMoveTheSidePanel) {
  QTableView* table = tableAt("/products", "productTable", 1600);
  ASSERT_NE(table, nullptr);
  QWidget* page = app_->router().currentPage();
  auto* host = findIn<SidePanelHost>(page);
  QWidget* side = need<QWidget>(page, "productSideScroll");
  auto* toggle = need<QAbstractButton>(page, "productPanelToggle");
  ASSERT_TRUE(host && side && toggle);
  TableColumns* columns = nullptr;
  for (QObject* child : table->children())
    if (auto* c = dynamic_cast<TableColumns*>(child)) columns = c;
  ASSERT_NE(columns, nullptr);
  QLineEdit* field = nullptr;
  for (auto* f : page->findChildren<QLineEdit*>())
    if (f->isVisible()) field = f;
  ASSERT_NE(field, nullptr);
  const int rows = table->model()->rowCount();
  ASSERT_TRUE(waitUntil([&] { return host->beside() && table->verticalScrollBar()->isVisible(); }));
  drainEvents();
  const int threshold = app_->window().width() + columns->leastTableWidth() + side->minimumWidth() +
                        SidePanelHost::kSpacing - host->width();
  for (const int width : {threshold, threshold - 1}) {
    SCOPED_TRACE(width);
    app_->window().resize(width, 800);
    const bool beside = width == threshold;
    ASSERT_TRUE(waitUntil([&] { return app_->window().width() == width && host->beside() == beside; }));
    for (const QString text : {"Çimento", "", "Çimento", ""}) {
      field->setText(text);
      ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == (text.isEmpty() ? rows : 1); }));
      drainEvents();
      EXPECT_EQ(host->beside(), beside) << text.toStdString();
      EXPECT_TRUE(toggle->isVisible()) << text.toStdString();
      EXPECT_EQ(host->holder()->isVisible(), beside) << text.toStdString();
    }
  }
}

// A product on a later page with a wider category than the first page's: at the widest window
// that holds the panel beside the table, searching it does not move the panel over the list.
TEST_F(LayoutRoom, ASearchForAWiderRowOnALaterPageDoesNotMoveThePanel) {
  const auto& products = app_->providers().get<ProductProviders>().productRepositoryProvider();
  products.addProduct({.category = "Yapı Kimyasalları, Su Yalıtımı ve Isı Yalıtım Malzemeleri",
                       .name = "Zımpara Kağıdı",
                       .price = 12.5,
                       .stock = 40});
  QTableView* table = tableAt("/products", "productTable", 1600);
  ASSERT_NE(table, nullptr);
  QWidget* page = app_->router().currentPage();
  auto* host = findIn<SidePanelHost>(page);
  QWidget* side = page->findChild<QWidget*>("productSideScroll");
  auto* screen = findIn<ProductListScreen>(page);
  ASSERT_TRUE(host && side && screen);
  TableColumns* columns = nullptr;
  for (QObject* child : table->children())
    if (auto* c = dynamic_cast<TableColumns*>(child)) columns = c;
  ASSERT_NE(columns, nullptr);
  ASSERT_TRUE(waitUntil([&] { return host->beside() && columns->measuredAll(); }));
  drainEvents();
  const int threshold = app_->window().width() + columns->leastTableWidth() + side->minimumWidth() +
                        SidePanelHost::kSpacing - host->width();
  app_->window().resize(threshold, 800);
  ASSERT_TRUE(waitUntil([&] { return app_->window().width() == threshold && host->beside(); }));
  for (const QString text : {"Z", "Zım", "Zımpara", ""}) {
    SCOPED_TRACE(text.toStdString());
    screen->setQuery(text);
    drainEvents();
    drainEvents();
    EXPECT_TRUE(host->beside());
  }
}

// Why `add` covers what `side` shows (empty when it does not): the part of the panel's scroll
// view that shows content, and its last widget scrolled into view, keep kGap clear of the pill.
QString panelUnderTheButton(QWidget* side, FloatingAddButton* add) {
  if (!add->isVisible() || !side->isVisible()) return {};
  QWidget* page = add->parentWidget();
  auto* scroll = qobject_cast<QScrollArea*>(side);
  if (!scroll)
    for (auto* s : side->findChildren<QScrollArea*>())
      if (s->isVisible()) scroll = s;
  const QRect pill = add->pillGeometry().adjusted(0, -FloatingAddButton::kGap, 0, 0);
  const auto onPage = [&](const QWidget* w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
  if (!scroll) return onPage(side).intersects(pill) ? QStringLiteral("the panel lies under the button") : QString();
  const QRect view = onPage(scroll->viewport());
  if (view.intersects(pill))
    return QStringLiteral("the panel's view ends at %1, the button starts at %2").arg(view.bottom()).arg(add->pillGeometry().top());
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  QWidget* last = nullptr;
  for (auto* w : scroll->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible() && (!last || w->geometry().bottom() > last->geometry().bottom())) last = w;
  const QRect seen = last ? onPage(last).intersected(view) : QRect();
  scroll->verticalScrollBar()->setValue(0);
  if (seen.intersects(pill)) return last->objectName() + QStringLiteral(" under the button");
  return {};
}

// A list's side panel open over the list keeps its content clear of the floating add button,
// opened from the header, kept open on coming back to the list, and as the window changes.
TEST_F(LayoutRoom, TheAddButtonCoversNoSidePanel) {
  struct List {
    QString route, table, side, toggle;
  };
  const List lists[] = {{"/sales", "salesTable", "salesSidePanel", "salesPanelToggle"},
                        {"/products", "productTable", "productSideScroll", "productPanelToggle"},
                        {"/collections", "collectionTable", "collectionsSidePanel", "collectionsPanelToggle"},
                        {"/transactions", "debtorTable", "feedSidePanel", "creditPanelToggle"},
                        {"/customers", "customerTable", "customerSidePanel", ""}};
  for (const List& l : lists) {
    SCOPED_TRACE(l.route.toStdString());
    QTableView* table = tableAt(l.route, l.table, 1024, 768);
    ASSERT_NE(table, nullptr);
    QWidget* page = app_->router().currentPage();
    QWidget* side = need<QWidget>(page, l.side);
    ASSERT_NE(side, nullptr);
    auto* host = findIn<SidePanelHost>(page);
    ASSERT_NE(host, nullptr);
    const auto open = [&] {
      if (auto* customers = findIn<CustomerListScreen>(page)) {
        customers->focusCustomer(customers->filtered()[0]->id);
      } else if (!side->isVisible()) {
        auto* toggle = need<QAbstractButton>(page, l.toggle);
        ASSERT_NE(toggle, nullptr);
        ASSERT_TRUE(waitUntil([&] { return toggle->isVisible(); }));
        toggle->click();
      }
      ASSERT_TRUE(waitUntil([&] { return side->isVisible() && !host->beside(); }));
    };
    FloatingAddButton* add = addButton();  // hidden while a customer's summary shows
    ASSERT_NE(add, nullptr);
    open();
    EXPECT_TRUE(waitUntil([&] { return panelUnderTheButton(side, add).isEmpty(); })) << panelUnderTheButton(side, add).toStdString();
    for (const QSize size : {QSize(1100, 700), QSize(1024, 900), QSize(1024, 768)}) {
      app_->window().resize(size);
      EXPECT_TRUE(waitUntil([&] { return app_->window().size() == size && panelUnderTheButton(side, add).isEmpty(); }))
          << size.width() << "x" << size.height() << ": " << panelUnderTheButton(side, add).toStdString();
    }
    // Back on the list later, the panel is open again and still clear of the button.
    if (auto* customers = findIn<CustomerListScreen>(page)) customers->clearFocus();
    app_->router().go("/home");
    ASSERT_TRUE(waitUntil([&] { return app_->router().location() == "/home"; }));
    table = tableAt(l.route, l.table, 1024, 768);
    ASSERT_NE(table, nullptr);
    page = app_->router().currentPage();
    side = page->findChild<QWidget*>(l.side);
    host = findIn<SidePanelHost>(page);
    add = addButton();
    ASSERT_NE(add, nullptr);
    open();
    EXPECT_TRUE(waitUntil([&] { return panelUnderTheButton(side, add).isEmpty(); })) << panelUnderTheButton(side, add).toStdString();
    if (auto* customers = findIn<CustomerListScreen>(page)) customers->clearFocus();
  }
  // After a restart the lists open with their panels open over them, clear of the button too.
  app_.reset();
  AppContext::Options options = appTestOptions(dir_);
  options.clock = std::make_shared<SystemClock>();
  app_ = std::make_unique<Application>(options);
  app_->window().resize(1024, 768);
  app_->window().show();
  ASSERT_TRUE(waitUntil([&] { return app_->router().location() == "/home"; }));
  for (const List& l : lists) {
    if (l.toggle.isEmpty()) continue;
    SCOPED_TRACE(("restarted " + l.route).toStdString());
    QTableView* table = tableAt(l.route, l.table, 1024, 768);
    ASSERT_NE(table, nullptr);
    QWidget* side = need<QWidget>(app_->router().currentPage(), l.side);
    ASSERT_NE(side, nullptr);
    FloatingAddButton* add = addButton();
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(waitUntil([&] { return side->isVisible() && panelUnderTheButton(side, add).isEmpty(); }))
        << panelUnderTheButton(side, add).toStdString();
  }
}

// The dashboard never runs wider than its window: its header, cards and lower boxes reflow,
// and every stat card shows its title and value whole.
TEST_F(LayoutRoom, DashboardFitsItsWindowAndCutsNoCardTitle) {
  for (const int width : {1280, 1024, 900, 600, 420}) {
    SCOPED_TRACE(width);
    app_->window().resize(width, 800);
    app_->router().go("/home");
    DashboardScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      screen = findIn<DashboardScreen>(app_->router().currentPage());
      return screen && screen->isVisible() && !screen->statCards().empty() && screen->window()->width() == width;
    }));
    // Found again at each look: a layout rebuilt for the new width replaces the scroll view.
    QScrollArea* scroll = nullptr;
    const auto fits = [&] {
      screen = findIn<DashboardScreen>(app_->router().currentPage());
      scroll = screen ? screen->findChild<QScrollArea*>() : nullptr;
      return scroll && scroll->widget() && scroll->widget()->width() <= scroll->viewport()->width();
    };
    EXPECT_TRUE(waitUntil(fits)) << (scroll && scroll->widget() ? scroll->widget()->width() : -1) << " in "
                                 << (scroll ? scroll->viewport()->width() : -1);
    ASSERT_NE(screen, nullptr);
    for (StatCard* card : screen->statCards())
      EXPECT_TRUE(waitUntil([&] { return card->width() >= card->neededWidth(); }))
          << card->title().toStdString() << ": " << card->width() << " < " << card->neededWidth();
    // The summary's labels and amounts show whole, in a row or stacked.
    const auto cutSummary = [&] {
      for (const auto& [label, value] : screen->summaryRows())
        for (QLabel* l : screen->findChildren<QLabel*>())
          if (l->isVisible() && (l->text() == label || l->text() == value) && l->width() < l->sizeHint().width())
            return QStringLiteral("%1: %2 < %3").arg(l->text()).arg(l->width()).arg(l->sizeHint().width());
      return QString();
    };
    EXPECT_TRUE(waitUntil([&] { return cutSummary().isEmpty(); }))
        << cutSummary().toStdString() << (screen->lowerSectionIsRow() ? " (row)" : " (stacked)");
  }
}

// A product whose name takes two lines keeps its round icon beside it (a column squeezed below
// room for a word beside the icon gives the icon's room to the name).
TEST_F(LayoutRoom, AProductNameOnTwoLinesKeepsItsIcon) {
  app_->providers().get<ProductProviders>().productRepositoryProvider().addProduct(
      {.category = "Hırdavat", .name = "Çelik Halat Paslanmaz Kaplamalı Endüstriyel Tip Uzun Makara 500 Metre", .price = 1500, .stock = 4});
  for (const int width : {1366, 1280, 1140}) {
    SCOPED_TRACE(width);
    QTableView* table = tableAt("/products", "productTable", width, 768);
    ASSERT_NE(table, nullptr);
    const int name = columnOf(table, "Ürün");
    ASSERT_GE(name, 0);
    drainEvents();
    const QImage image = table->viewport()->grab().toImage();
    int cut = 0;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
      const QModelIndex index = table->model()->index(row, name);
      const QRect cell = table->visualRect(index);
      if (!table->viewport()->rect().contains(cell)) continue;
      const int needs = QFontMetrics(kit::fontPx(table->font(), 14, QFont::DemiBold)).horizontalAdvance(index.data().toString());
      if (needs <= cell.width() - 50 || cell.width() - 50 < 72) continue;
      ++cut;
      // Inside the circle near its left edge (left of its glyph) the tint lies even, unlike the
      // cell's ground beside it or the strokes of a name drawn there.
      const QColor ground = image.pixelColor(cell.left() + 2, cell.center().y());
      const QColor circle = image.pixelColor(cell.left() + 9, cell.center().y());
      bool even = true;
      for (int y = cell.center().y() - 6; y <= cell.center().y() + 6; ++y)
        even = even && image.pixelColor(cell.left() + 9, y) == circle;
      EXPECT_TRUE(even && circle != ground) << index.data().toString().toStdString() << " in " << cell.width() << " px";
    }
    EXPECT_GT(cut, 0) << "no name on two lines to look at";
  }
}

// From a 900 px window the quick actions stand four across, titles whole (on two lines where
// they must), and so do the figure cards wherever their values fit whole: a 1008 px laptop
// window with the sidebar open is no 2 × 2.
TEST_F(LayoutRoom, DashboardStandsFourAcrossFromNineHundredPixels) {
  for (const int width : {1008, 1024, 1280, 900}) {
    SCOPED_TRACE(width);
    app_->window().resize(width, 768);
    app_->router().go("/home");
    DashboardScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      screen = findIn<DashboardScreen>(app_->router().currentPage());
      return screen && screen->isVisible() && screen->quickActions() && !screen->statCards().empty() &&
             screen->window()->width() == width;
    }));
    EXPECT_TRUE(waitUntil([&] { return screen->quickActions()->columns() == 4; })) << screen->quickActions()->columns();
    if (width > 900) {
      EXPECT_TRUE(waitUntil([&] { return screen->statColumns() == 4; })) << screen->statColumns();
    }
    for (StatCard* card : screen->statCards())
      EXPECT_TRUE(waitUntil([&] { return card->width() >= card->neededWidth(); }))
          << card->title().toStdString() << ": " << card->width() << " < " << card->neededWidth();
    // Every title shows whole: no word wider than its line, no card narrower than its figure.
    drainEvents();
    for (QLabel* l : screen->findChildren<QLabel*>())
      if (l->isVisible() && l->wordWrap() && !l->text().isEmpty()) {
        for (const QString& word : l->text().split(' ')) {
          EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(word), l->contentsRect().width()) << word.toStdString() << " of " << l->text().toStdString();
        }
      }
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
  }
}

// The report filters keep every chip and button whole at every width, a chosen range too.
TEST_F(LayoutRoom, ReportFiltersWrapRatherThanCut) {
  for (const int width : {1280, 1150, 1024, 900, 600})
  for (const bool ranged : {false, true}) {
    SCOPED_TRACE(QStringLiteral("%1%2").arg(width).arg(ranged ? " with a range" : "").toStdString());
    app_->window().resize(width, 800);
    app_->router().go("/reports");
    ReportsScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      screen = findIn<ReportsScreen>(app_->router().currentPage());
      return screen && screen->isVisible() && screen->window()->width() == width &&
             screen->findChild<QAbstractButton*>() != nullptr;
    }));
    screen->setRange(ranged ? std::optional(ReportDateRange{QDate(2026, 11, 1), QDate(2026, 11, 30)}) : std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return screen->rangeButtonText() == (ranged ? "01.11.2026 - 30.11.2026" : "Tarih Aralığı"); }));
    drainEvents();
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>()) {
      if (!b->isVisible() || b->text().isEmpty()) continue;
      const QRect inWindow(b->mapTo(b->window(), QPoint(0, 0)), b->size());
      EXPECT_TRUE(waitUntil([&] { return b->width() >= b->sizeHint().width(); }))
          << b->text().toStdString() << ": " << b->width() << " < " << b->sizeHint().width();
      EXPECT_LE(inWindow.right(), b->window()->width()) << b->text().toStdString();
    }
    // The overview's texts stay inside its page's view and its amounts show whole.
    auto* page = qobject_cast<QScrollArea*>(screen->tabs()->currentWidget());
    ASSERT_NE(page, nullptr);
    const QRect view(page->viewport()->mapTo(page->window(), QPoint(0, 0)), page->viewport()->size());
    const auto cutAmount = [&] {
      for (QLabel* l : page->widget()->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty()) continue;
        const QRect inWindow(l->mapTo(l->window(), QPoint(0, 0)), l->size());
        const bool amount = !l->wordWrap() && l->text().contains(QStringLiteral("₺"));
        if ((amount && l->width() < l->sizeHint().width()) || inWindow.right() > view.right())
          return l->text() + QStringLiteral(": %1 px at x %2").arg(l->width()).arg(inWindow.x());
      }
      return QString();
    };
    EXPECT_TRUE(waitUntil([&] { return cutAmount().isEmpty(); })) << cutAmount().toStdString();
  }
}

// Why `combo`'s open list cuts an option or crowds it without the rows' padding (empty when
// every option shows whole).
QString cutOption(QComboBox* combo) {
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  if (!waitUntil([&] { return view->isVisible(); })) return QStringLiteral("does not open");
  drainEvents();
  QString cut;
  const QFontMetrics metrics(view->font());
  for (int row = 0; row < combo->count() && cut.isEmpty(); ++row) {
    const QModelIndex index = combo->model()->index(row, 0);
    const QRect item = view->visualRect(index);
    const QRect seen = item.intersected(QRect(item.left(), 0, item.width(), view->viewport()->height()));
    if (seen.height() != item.height())
      cut = QStringLiteral("\"%1\" shows %2 of %3 px").arg(combo->itemText(row)).arg(seen.height()).arg(item.height());
    else if (item.height() < metrics.height() + 10)
      cut = QStringLiteral("\"%1\" is %2 px high for text of %3").arg(combo->itemText(row)).arg(item.height()).arg(metrics.height());
  }
  if (cut.isEmpty() && view->verticalScrollBar()->isVisible()) cut = QStringLiteral("a few options scroll");
  if (cut.isEmpty() && !combo->screen()->availableGeometry().contains(view->window()->geometry()))
    cut = QStringLiteral("the list leaves the screen");
  combo->hidePopup();
  return cut;
}

// The page size under a list and the drop-downs of the barcode settings open with every option
// whole, the last one too, in both themes.
TEST_F(LayoutRoom, DropDownsOpenWithEveryOptionWhole) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    app_->window().themeMode().setThemeMode(dark ? theme::ThemeMode::Dark : theme::ThemeMode::Light);
    QTableView* table = tableAt("/products", "productTable", 1024);
    ASSERT_NE(table, nullptr);
    auto* pageSize = need<QComboBox>(app_->router().currentPage(), "productPageSize");
    ASSERT_NE(pageSize, nullptr);
    const QString cut = cutOption(pageSize);
    EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
    app_->router().go("/settings");
    SettingsScreen* hub = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (hub = findIn<SettingsScreen>(app_->router().currentPage())) && hub->isVisible(); }));
    hub->openTile("Barkod Ayarları");
    BarcodeSettingsScreen* barcode = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (barcode = findIn<BarcodeSettingsScreen>(&app_->window())) && barcode->isVisible(); }));
    for (const QString label : {"Aynı Barkod Tekrar Okutulursa", "Barkod Bulunamazsa"}) {
      SCOPED_TRACE(label.toStdString());
      QComboBox* combo = barcode->dropDown(label);
      ASSERT_NE(combo, nullptr);
      combo->setObjectName(label.left(4));
      const QString cutHere = cutOption(combo);
      EXPECT_TRUE(cutHere.isEmpty()) << cutHere.toStdString();
    }
  }
}

}  // namespace
}  // namespace zentrova::testing
