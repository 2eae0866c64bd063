#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>

#include "app/product_setup.h"
#include "app/sales_setup.h"
#include "core/lock/owner_lock_services.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_header.h"
#include "core/kit/kit_buttons.h"
#include "core/window/shell_overlays.h"
#include "features/customers/presentation/customer_detail_screen.h"
#include "features/customers/presentation/customer_list_screen.h"
#include "features/expenses/presentation/expense_list_screen.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/product_list_screen.h"
#include "features/products/presentation/widgets/add_edit_product_sheet.h"
#include "features/products/presentation/widgets/product_cart_editor.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen.h"
#include "features/sales/presentation/widgets/sale_sheets.h"
#include "features/staff/presentation/staff_account_sheets.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// Every form sheet with more than fits (a sale, a debt and a refund of eight products, every tab
// of the customer sheet): its title, its close button and its actions stand whole inside the
// window, above nothing and under nothing, while only the part between them scrolls. Pictures,
// as for the other walks:
//   ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests --gtest_filter='Sizes/SheetFitWalk.*'
class SheetFitWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

// What is wrong with where `w` stands: cut by a parent's edge (a scroll area's view, the sheet,
// the window), inside something of the sheet that scrolls, or under a widget of the window
// that stands above the sheet (the shell's bars and add button). Empty when nothing is.
std::string misplaced(ModalSheet* sheet, QWidget* w) {
  QWidget* window = sheet->parentWidget();
  if (!w->isVisible()) return "not shown";
  const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
  for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
    if (!QRect(p->mapTo(window, QPoint(0, 0)), p->size()).contains(r)) return std::string("cut by ") + typeid(*p).name();
    if (qobject_cast<QAbstractScrollArea*>(p) && sheet->isAncestorOf(p)) return "scrolls with the sheet's middle";
  }
  if (!window->rect().contains(r)) return "outside the window";
  // Direct children of the window stack in their order: what comes after the sheet is above it.
  const QObjectList& layers = window->children();
  for (auto i = layers.indexOf(sheet) + 1; i < layers.size(); ++i)
    if (auto* above = qobject_cast<QWidget*>(layers[i]); above && above->isVisible() && above->geometry().intersects(r))
      return std::string("under ") + typeid(*above).name() + " " + above->objectName().toStdString() + " at " +
             std::to_string(above->y()) + ", the control at " + std::to_string(r.y()) + ".." + std::to_string(r.bottom());
  return {};
}

// The shown button of `sheet` whose text is `text`.
QAbstractButton* buttonOf(QWidget* sheet, const QString& text) {
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->text() == text && b->isVisible()) return b;
  return nullptr;
}

// The sheet on top of `window` once it stands in place.
ModalSheet* restingSheet(QWidget* window) {
  ModalSheet* sheet = nullptr;
  waitUntil([&] {
    sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(window));
    return sheet && !sheet->isAnimating() && sheet->progress() >= 1.0;
  });
  return sheet;
}

// Eight products of the seeded shop in a cart.
LedgerCart eightProducts(Application& app) {
  LedgerCart cart;
  const auto& value = app.providers().get<ProductProviders>().productsStreamProvider()->get();
  if (!value.hasValue()) return cart;
  const ProductList& list = value.value();
  for (qsizetype i = 0; i < list.size() && cart.lines.size() < 8; ++i) cart.add(list[i]);
  return cart;
}

void expectFits(ModalSheet* sheet, const QStringList& actions, bool overflows) {
  ASSERT_NE(sheet, nullptr);
  auto* header = findIn<SheetHeader>(sheet);
  ASSERT_NE(header, nullptr);
  SCOPED_TRACE(header->title().toStdString());
  EXPECT_EQ(misplaced(sheet, header), std::string());
  EXPECT_EQ(misplaced(sheet, header->closeButton()), std::string());
  for (const QString& text : actions) {
    QAbstractButton* b = buttonOf(sheet, text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    EXPECT_EQ(misplaced(sheet, b), std::string()) << text.toStdString();
  }
  auto* body = dynamic_cast<SheetBody*>(sheet->content());
  ASSERT_NE(body, nullptr) << "a sheet that scrolls as a whole";
  // The sheet is no taller than the window leaves it.
  EXPECT_LE(sheet->surface()->geometry().bottom(), sheet->rect().bottom());
  if (overflows) {
    EXPECT_GT(body->middleScroll()->verticalScrollBar()->maximum(), 0) << "more than fits, yet nothing scrolls";
  }
}

TEST_P(SheetFitWalk, SeededBusiness) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application& app = walk.app();
  QWidget* window = &app.window();
  const bool shortWindow = height <= 768;
  const auto done = [&](const QString& name) {
    walk.snap(name, 500);
    closeWindowOverlays(window);
    drainEvents();
  };

  // A sale of eight products: the cart scrolls, its buttons, total and payment stay.
  auto* sales = walk.go<SalesScreen>("/sales");
  ASSERT_NE(sales, nullptr);
  ASSERT_TRUE(waitUntil([&] { return eightProducts(app).lines.size() == 8; }, 20000));
  const SalesScreenServices saleServices = makeSalesServices(app.context(), app.session(), app.providers(), MessengerKey());
  showAddSaleSheet(sales, saleServices);
  ModalSheet* sheet = restingSheet(window);
  ASSERT_NE(sheet, nullptr);
  findIn<ProductCartEditor>(sheet)->setCart(eightProducts(app));
  drainEvents();
  expectFits(sheet, {"Barkod Oku", "Ürün Seç", "Nakit", "Çek", "Satışı Kaydet"}, shortWindow);
  EXPECT_EQ(misplaced(sheet, sheet->findChild<QLabel*>("cartTotal")), std::string());
  done("sale-eight-lines");

  // The refund of a sale of eight lines.
  QList<TransactionItem> items;
  for (const LedgerCartLine& line : eightProducts(app).lines) {
    TransactionItem item;
    item.productId = line.productId;
    item.productName = line.productName;
    item.quantity = 2;
    item.unitPrice = line.unitPrice;
    items.push_back(item);
  }
  const SaleRepository sales8 = app.providers().get<SaleProviders>().saleRepositoryProvider();
  const QString saleId = sales8.addSale({.cashierName = "İşletmem", .items = items});
  std::optional<Sale> sale;
  ASSERT_TRUE(waitUntil([&] {
    for (const Sale* s : sales->view().filtered.rows)
      if (s->id == saleId) sale = *s;
    return sale.has_value();
  }, 20000));
  showRefundSaleSheet(sales, saleServices, *sale);
  expectFits(restingSheet(window), {"İadeyi Kaydet"}, shortWindow);
  done("refund-eight-lines");

  // A debt with eight products, and a collection.
  auto* customers = walk.go<CustomerListScreen>("/customers");
  ASSERT_NE(customers, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !customers->filtered().isEmpty(); }, 20000));
  const QString customerId = customers->filtered()[0]->id;
  auto* detail = walk.go<CustomerDetailScreen>("/customers/" + customerId);
  ASSERT_NE(detail, nullptr);
  detail->openAddSheet(TransactionType::debt);
  sheet = restingSheet(window);
  ASSERT_NE(sheet, nullptr);
  expectFits(sheet, {"Sadece Tutar", "Ürünlerle Ekle", "Borç Ekle"}, false);
  buttonOf(sheet, "Ürünlerle Ekle")->click();
  findIn<ProductCartEditor>(sheet)->setCart(eightProducts(app));
  drainEvents();
  expectFits(sheet, {"Barkod Oku", "Ürün Seç", "Borç Ekle"}, shortWindow);
  done("debt-eight-lines");
  detail->openAddSheet(TransactionType::payment);
  expectFits(restingSheet(window), {"Ödeme Al"}, false);
  done("collection");

  // Every tab of a customer's sheet.
  customers = walk.go<CustomerListScreen>("/customers");
  ASSERT_NE(customers, nullptr);
  customers->editCustomer(*customers->filtered()[0]);
  sheet = restingSheet(window);
  ASSERT_NE(sheet, nullptr);
  auto* tabs = need<QTabWidget>(sheet, "customerTabs");
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    drainEvents();
    SCOPED_TRACE(tabs->tabText(i).toStdString());
    expectFits(sheet, {"İptal", "Kaydet"}, false);
  }
  done("customer-last-tab");

  // The product sheet, new and edited.
  auto* products = walk.go<ProductListScreen>("/products");
  ASSERT_NE(products, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !products->rows().isEmpty(); }, 20000));
  auto slot = std::make_shared<QPointer<router::Router>>(&app.router());
  const ProductScreenServices productServices =
      makeProductScreenServices(app.context(), app.providers(), MessengerKey(), OwnerLockServices(), slot);
  showAddEditProductSheet(products, productServices);
  expectFits(restingSheet(window), {"Ürünü Ekle"}, shortWindow);
  done("product-new");
  showAddEditProductSheet(products, productServices, *products->rows()[0]);
  expectFits(restingSheet(window), {"Kaydet"}, shortWindow);
  done("product-edit");

  // An expense, and a staff member.
  auto* expenses = walk.go<ExpenseListScreen>("/expenses");
  ASSERT_NE(expenses, nullptr);
  expenses->addExpense();
  expectFits(restingSheet(window), {"Gideri Ekle"}, false);
  done("expense");
  openAddStaffSheet(expenses, {});
  expectFits(restingSheet(window), {"Personeli Ekle"}, shortWindow);
  done("staff");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SheetFitWalk,
                         ::testing::Values(std::make_tuple(1024, 728, false), std::make_tuple(1024, 728, true),
                                           std::make_tuple(1366, 728, false), std::make_tuple(1366, 728, true),
                                           std::make_tuple(900, 700, false), std::make_tuple(860, 700, true),
                                           std::make_tuple(600, 900, false)));

}  // namespace
}  // namespace zentrova::testing
