/*
 * Builds the dashboard's quick actions: a grid of tiles gated by disabled modules, with a
 * full-width add-customer tile under it, and a sheet listing six actions. Both send clicks to
 * runQuickAction, which hands each action to a hook of another feature held in the shared
 * services, or to the navigator for a new quote. The customer pick, the barcode scan and its
 * lookup answer asynchronously, so each callback holds the origin through a QPointer and stops
 * once that widget is deleted or hidden. The shared services are captured by value, so callbacks
 * keep them alive after the screen goes.
 */
#include "features/dashboard/presentation/quick_actions.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "core/shell/shell_add_actions.h"
#include "core/data/error_text.h"
#include "core/kit/reflow_grid.h"
#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_header.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

namespace zentrova {

namespace {

// How one action is drawn and gated; lookOf builds it on demand rather than storing it.
struct ActionLook {
  QString description;
  QString module;  // empty: never gated
  QColor colour;
  AnyIcon icon;
};

// Actions without a colour of their own take `primary`. AddCustomer, AddProduct and NewQuote have
// an empty module, so no disabled-module set can hide them. AddProduct and NewQuote have no
// description, and only the sheet shows them, which draws no description.
ActionLook lookOf(QuickAction a, const QColor& primary) {
  switch (a) {
    case QuickAction::AddDebt:
      return {QStringLiteral("Yeni veresiye kaydı oluşturun"), QStringLiteral("veresiye"), dash::kRed, Glyph::AddCard};
    case QuickAction::TakePayment:
      return {QStringLiteral("Tahsilat oluşturun"), QStringLiteral("tahsilat"), dash::kGreen, Glyph::Savings};
    case QuickAction::MakeSale:
      return {QStringLiteral("Hızlı satış işlemi"), QStringLiteral("satis"), dash::kBlue, Glyph::ShoppingCart};
    case QuickAction::ScanBarcode:
      return {QStringLiteral("Ürün barkodunu okutun"), QStringLiteral("urunler"), dash::kDeepPurple, DashIcon::Barcode};
    case QuickAction::AddCustomer:
      return {QStringLiteral("Yeni müşteri kaydı oluşturun"), {}, primary, Glyph::PersonAdd};
    case QuickAction::AddProduct:
      return {{}, {}, primary, Glyph::Inventory};
    case QuickAction::NewQuote:
      return {{}, {}, primary, Glyph::Receipt};
  }
  // Reached only for a value outside the enum; it gives an empty look.
  return {};
}

// False once the widget is deleted, because the QPointer then reads null, or while it is hidden.
bool stillShown(const QPointer<QWidget>& origin) { return origin && origin->isVisible(); }

// Runs a hook of another feature, while the origin is still shown.
template <typename Hook, typename... Args>
void callHook(const Hook& hook, QWidget* origin, Args&&... args) {
  // An unset hook or a gone origin does nothing; otherwise the call goes through kit::invokeSafely
  // under the label "quick action".
  if (!stillShown(origin) || !hook) return;
  kit::invokeSafely([&] { hook(origin, std::forward<Args>(args)...); }, "quick action");
}

// Picks a customer first, then opens the add-transaction hook for that customer's id with `type`.
// A cancelled pick, which arrives as nullopt, or an origin no longer shown ends the flow.
void pickThenAdd(QWidget* origin, const SharedDashboardServices& services, TransactionType type) {
  QPointer<QWidget> guard(origin);
  if (!services->hooks.pickCustomer) return;
  services->hooks.pickCustomer(origin, [guard, services, type](const std::optional<Customer>& chosen) {
    if (!chosen || !stillShown(guard)) return;
    callHook(services->hooks.addTransaction, guard.data(), chosen->id, type);
  });
}

// Scan, then lookup, then show. A cancelled or empty code stops. For an unknown code started from
// the sheet, with the setting openCreateProductDirectly, the add-product form opens with the code;
// every other case opens the quick lookup with the product or nullopt.
void scanFlow(QWidget* origin, const SharedDashboardServices& services, bool fromSheet) {
  QPointer<QWidget> guard(origin);
  if (!services->hooks.scanBarcode) return;
  services->hooks.scanBarcode(origin, [guard, services, fromSheet](const std::optional<QString>& code) {
    if (!code || code->isEmpty() || !stillShown(guard)) return;
    auto show = [guard, services, fromSheet, code = *code](const std::optional<Product>& product) {
      if (!stillShown(guard)) return;
      if (!product && fromSheet && services->notFoundAction &&
          services->notFoundAction() == BarcodeNotFoundAction::openCreateProductDirectly) {
        callHook(services->hooks.addProduct, guard.data(), std::optional<QString>(code));
        return;
      }
      callHook(services->hooks.productQuickLookup, guard.data(), code, product);
    };
    // With no lookup service, every code counts as not found.
    if (!services->lookupBarcode) return show(std::nullopt);
    try {
      // The answer comes later: the page goes on meanwhile. A failed lookup shows the
      // not-found form; the user can still add the product there.
      services->lookupBarcode(*code, guard.data(), [show](const ScanLookupAnswer& a) { show(a.product); });
    } catch (...) {
      // A lookup that throws is shown as not found too.
      show(std::nullopt);
    }
  });
}

}  // namespace

QString quickActionTitle(QuickAction action) {
  switch (action) {
    case QuickAction::AddDebt:
      return QStringLiteral("Veresiye Ekle");
    case QuickAction::TakePayment:
      return QStringLiteral("Tahsilat Yap");
    case QuickAction::MakeSale:
      return QStringLiteral("Satış Yap");
    case QuickAction::ScanBarcode:
      return QStringLiteral("Barkod Oku");
    case QuickAction::AddCustomer:
      return QStringLiteral("Müşteri Ekle");
    case QuickAction::AddProduct:
      return QStringLiteral("Ürün Ekle");
    case QuickAction::NewQuote:
      return QStringLiteral("Teklif Oluştur");
  }
  return {};
}

// Only the module matters here, so the colour is left empty. Example: with {"satis"} disabled, the
// grid gets AddDebt, TakePayment and ScanBarcode.
QList<QuickAction> dashboardGridActions(const QSet<QString>& disabledModules) {
  QList<QuickAction> out;
  for (QuickAction a : {QuickAction::AddDebt, QuickAction::TakePayment, QuickAction::MakeSale, QuickAction::ScanBarcode})
    if (!disabledModules.contains(lookOf(a, {}).module)) out.append(a);
  return out;
}

// The sheet's rows are never gated, and MakeSale is not among them.
QList<QuickAction> quickActionsSheetRows() {
  return {QuickAction::AddCustomer, QuickAction::AddDebt,   QuickAction::TakePayment,
          QuickAction::ScanBarcode, QuickAction::AddProduct, QuickAction::NewQuote};
}

// A null origin or null services does nothing. `fromSheet` only changes the barcode not-found
// path.
void runQuickAction(QuickAction action, QWidget* origin, SharedDashboardServices services, bool fromSheet) {
  if (!origin || !services) return;
  const DashboardHooks& h = services->hooks;
  switch (action) {
    case QuickAction::AddDebt:
      pickThenAdd(origin, services, TransactionType::debt);
      return;
    case QuickAction::TakePayment:
      pickThenAdd(origin, services, TransactionType::payment);
      return;
    case QuickAction::MakeSale:
      callHook(h.addSale, origin);
      return;
    case QuickAction::ScanBarcode:
      scanFlow(origin, services, fromSheet);
      return;
    case QuickAction::AddCustomer:
      callHook(h.addCustomer, origin);
      return;
    case QuickAction::AddProduct:
      callHook(h.addProduct, origin, std::optional<QString>());
      return;
    case QuickAction::NewQuote:
      // On top of the screen the action was started from, which back returns to.
      if (services->navigator.pushOver)
        services->navigator.pushOver(QStringLiteral("/quotes/new"));
      else if (services->navigator.push)
        services->navigator.push(QStringLiteral("/quotes/new"));
      return;
  }
}

// --- grid ---

namespace {

// The objectName holds the title: the grid's width rule and titles() both read it from there.
ClickableRow* actionTile(QuickAction a, const QColor& primary, QWidget* parent, bool fullWidth) {
  const ActionLook look = lookOf(a, primary);
  auto* tile = new ClickableRow(parent, 14);
  tile->setObjectName(quickActionTitle(a));
  tile->setAccessibleName(quickActionTitle(a));
  tile->setTint(kit::withAlpha(look.colour, 0.07), kit::withAlpha(look.colour, 0.35));
  // Full-width tiles get a fixed height; grid tiles get a minimum height from the constructor
  // instead.
  if (fullWidth) tile->setFixedHeight(62);
  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(12);
  row->addWidget(new IconBadge(look.icon, look.colour, 38, IconBadge::Shape::Filled, tile));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  // A grid tile's title takes two lines rather than push the grid down to two columns.
  const QFont titleFont = kit::fontPx(tile->font(), 14.5, QFont::Bold);
  // Full width: one elided line. Grid: a wrapping title in the bold font measured below.
  QLabel* title = fullWidth ? elidedLabel(quickActionTitle(a), tile) : wrappingTitle(quickActionTitle(a), titleFont, tile);
  title->setFont(titleFont);
  texts->addWidget(title);
  QLabel* description = elidedLabel(look.description, tile);
  description->setFont(kit::fontPx(description->font(), 12));
  description->setForegroundRole(QPalette::PlaceholderText);
  texts->addWidget(description);
  row->addLayout(texts, 1);
  auto* arrow = new IconBadge(DashIcon::ArrowForward, look.colour, 18, IconBadge::Shape::Plain, tile);
  row->addWidget(arrow);
  // The arrow gives its room to the title in a narrow tile.
  if (!fullWidth)
    showWhileWide(tile, arrow, [text = title->text(), titleFont] {
      // The width the tile needs with its arrow: margins, badge, spacings and arrow around the
      // title's one-line advance. A title 100 px wide gives 12+38+12+100+12+18+12 = 204.
      return 12 + 38 + 12 + QFontMetrics(titleFont).horizontalAdvance(text) + 12 + 18 + 12;
    });
  return tile;
}

}  // namespace

QuickActionsGrid::QuickActionsGrid(SharedDashboardServices services, const QSet<QString>& disabledModules, bool wide,
                                   QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  const QColor primary = palette().color(QPalette::Highlight);
  const QList<QuickAction> gated = dashboardGridActions(disabledModules);
  // With all four grid actions disabled, no grid is built, grid_ stays null and only the
  // add-customer tile remains.
  if (!gated.isEmpty()) {
    // A tile needs its title whole, on two lines at most (each word whole); the description
    // under it may be cut.
    grid_ = new ReflowGrid(wide ? 4 : 2, 10, this, [](const QWidget* tile) {
      const QFont title = kit::fontPx(tile->font(), 14.5, QFont::Bold);
      return 12 + 38 + 12 + widestWord(QFontMetrics(title), tile->objectName()) + 12 + 4;
    });
    // Tiles keep the grid's width-to-height ratio (3.2 wide, 2.0 narrow) through their height.
    const int tileHeight = wide ? 68 : 76;
    for (int i = 0; i < gated.size(); ++i) {
      ClickableRow* tile = actionTile(gated[i], primary, this, false);
      tile->setMinimumHeight(tileHeight);
      // Copied so each click handler keeps its own action.
      const QuickAction a = gated[i];
      tile->setOnClick([this, a] { trigger(a); });
      grid_->addTile(tile);
    }
    column->addWidget(grid_);
  }
  // Always added, gated or not, and never part of the grid.
  ClickableRow* add = actionTile(QuickAction::AddCustomer, primary, this, true);
  add->setOnClick([this] { trigger(QuickAction::AddCustomer); });
  column->addWidget(add);
}

// Zero when no grid was built.
int QuickActionsGrid::columns() const { return grid_ ? grid_->columns() : 0; }

QStringList QuickActionsGrid::titles() const {
  QStringList out;
  // Collects every ClickableRow child, grid tiles and the add-customer tile alike, in
  // findChildren's order.
  for (ClickableRow* row : findChildren<ClickableRow*>()) out << row->objectName();
  return out;
}

// Grid clicks pass fromSheet = false, so an unknown barcode always opens the quick lookup.
void QuickActionsGrid::trigger(QuickAction action) { runQuickAction(action, this, services_, false); }

// --- sheet ---

ModalSheet* showQuickActionsSheet(QWidget* context, SharedDashboardServices services) {
  auto* root = new QWidget;
  root->setObjectName(QStringLiteral("quickActionsSheet"));
  auto* column = new QVBoxLayout(root);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(new SheetHeader(QStringLiteral("Hızlı İşlemler"), nullptr, root));
  // The sheet can outlive the screen, so the origin is held weakly.
  QPointer<QWidget> origin(context);
  const QColor primary = root->palette().color(QPalette::Highlight);
  for (QuickAction a : quickActionsSheetRows()) {
    auto* row = new ClickableRow(root, 10);
    row->setObjectName(quickActionTitle(a));
    row->setAccessibleName(quickActionTitle(a));
    row->setMinimumHeight(52);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(16);
    // Sheet icons use the neutral text colour rather than the action's colour.
    line->addWidget(new IconBadge(lookOf(a, primary).icon, kit::colorsOf(root).neutralText, 24, IconBadge::Shape::Plain, row));
    QLabel* title = plainLabel(quickActionTitle(a), row);
    title->setFont(kit::fontPx(title->font(), 15));
    line->addWidget(title, 1);
    row->setOnClick([root, origin, services, a] {
      // The sheet goes first; the flow runs over the screen it was opened from.
      OverlayRoute::popNearest(root);
      // The origin is checked after the pop; if it was deleted meanwhile, nothing runs.
      if (origin) runQuickAction(a, origin.data(), services, true);
    });
    column->addWidget(row);
  }
  SheetOptions options;
  options.padding = QMargins(20, 4, 20, 12);
  // The sheet opens with its own padding; the third argument is left empty.
  return openSheet(context, root, {}, options);
}

}  // namespace zentrova
