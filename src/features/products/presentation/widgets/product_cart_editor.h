#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/overlays/messenger.h"
#include "features/customers/application/ledger_cart.h"
#include "features/products/application/continuous_scan_controller.h"

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace zentrova {

class ProductProviders;
class QuantityLineTile;

// Opens the continuous scanner from `from`; `done` hears the confirmed lines (none when left).
using CartScanner =
    std::function<void(QWidget* from, ScanLookup lookup, std::function<void(std::vector<ScannedCartItem>)> done)>;

// Handles a code a keyboard-wedge scanner typed on the sheet as the scanner handles a code;
// `done` hears the lines to add and, when there are none, what to say.
using CartTypedScan =
    std::function<void(QObject* context, ScanLookup lookup, const QString& code,
                       std::function<void(std::vector<ScannedCartItem> lines, const QString& said)> done)>;

// The product lines of an entry or a sale: "Barkod Oku" and "Ürün Seç", a tile per line
// (minus, quantity, plus, the line amount, delete) or a box with `emptyText`, and "Toplam
// Tutar". Picked and scanned products go into the cart only while the editor exists; the
// scanner looks codes up in the current business's products.
class ProductCartEditor : public QWidget {
 public:
  ProductCartEditor(ProductProviders& products, CartScanner scanner, CartTypedScan typedScan, MessengerKey messenger,
                    QString emptyText, QWidget* parent = nullptr);

  const LedgerCart& cart() const { return cart_; }
  void setCart(LedgerCart cart);

  void pickIntoCart();
  void scanIntoCart();
  // A code typed by a wedge scanner: its product joins the cart as a scanned line.
  void takeTypedCode(const QString& code);
  // Reads wedge scans typed anywhere in `root` but in a text field (see WedgeScanReader);
  // `beforeAdding` runs before a scanned product joins the cart (a sheet shows its lines).
  void readScansIn(QWidget* root, std::function<void()> beforeAdding = {});

  // "Barkod Oku"/"Ürün Seç" and "Toplam Tutar" stand where the host puts them (above and
  // below a middle that scrolls, so that they stay in view); the editor keeps the lines.
  void placeApart(QBoxLayout* buttonsTo, QBoxLayout* totalTo);
  // Shows or hides the lines with their buttons and total wherever they stand.
  void setShown(bool shown);

 private:
  void refresh();
  // Scrolls the line of `productId` (just picked or scanned) into view.
  void revealProduct(const QString& productId);
  void change(const std::function<void()>& edit);

  ProductProviders& products_;
  CartScanner scanner_;
  CartTypedScan typedScan_;
  std::function<void()> beforeAdding_;
  MessengerKey messenger_;
  QString emptyText_;
  LedgerCart cart_;
  QWidget* buttons_ = nullptr;
  QWidget* pick_ = nullptr;
  std::vector<QuantityLineTile*> tiles_;
  QWidget* totalRow_ = nullptr;
  QWidget* lines_ = nullptr;
  QVBoxLayout* linesLayout_ = nullptr;
  QLabel* total_ = nullptr;
  QPointer<QWidget> revealed_;
};

}  // namespace zentrova
