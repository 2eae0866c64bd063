/*
 * Offers the refund of a sale and its cancellation. RefundSaleSheet builds one quantity tile per
 * line of a RefundSelection made from the sale. Each press of a tile's step buttons changes the
 * selection and rebuilds every tile and the total. Saving hands the chosen items and the reason to
 * the sale repository through saveFromSheet. showRefundSaleSheet opens that sheet, and
 * cancelSaleWithConfirmation asks first and then cancels the sale in a background run.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "core/kit/text_area.h"
#include "core/application/feature_providers.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"
#include "core/kit/outline_box.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_save.h"
#include "core/overlays/typed_work.h"
#include "features/sales/application/sale_cart.h"
#include "features/sales/application/sale_providers.h"
#include "features/sales/presentation/sales_screen_services.h"
#include "features/products/presentation/widgets/quantity_line_tile.h"
#include "features/sales/presentation/widgets/sale_sheets.h"

namespace zentrova {

namespace {

const QColor kRefundOrange(0xEF, 0x6C, 0x00);  // Material orange 800

// Shows the text only while the messenger key has a current state; otherwise the message is
// dropped.
void snack(const MessengerKey& key, const QString& text) {
  if (Messenger* m = key.currentState()) m->showSnackBar(text);
}

class RefundSaleSheet : public SheetBody {
 public:
  // The sheet keeps a copy of the services struct and only the sale's id; the returnable lines
  // live in selection_, built once from the sale.
  RefundSaleSheet(const SalesScreenServices& services, const Sale& sale)
      : services_(services), saleId_(sale.id), selection_(sale) {
    setObjectName(QStringLiteral("refundSaleSheet"));
    // The lines scroll between the title and the foot: the total, the reason under it and the
    // save button.
    QVBoxLayout* column = middle();
    auto* header = new SheetHeader(QStringLiteral("İade Al"), nullptr, this);
    header->setTitleColor(kRefundOrange);
    top()->addWidget(header);
    // A sale without a number is named by its line count instead, the count followed by " ürün".
    auto* number = new QLabel(sale.saleNumber ? *sale.saleNumber
                                              : Formatters::count(sale.items.size()) + QStringLiteral(" ürün"),
                              this);
    number->setObjectName(QStringLiteral("saleNumber"));
    number->setFont(kit::fontPx(font(), 12.5));
    number->setForegroundRole(QPalette::PlaceholderText);
    top()->addWidget(number);

    auto* lines = new QWidget(this);
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 0, 0, 0);
    linesLayout->setSpacing(8);
    // With nothing left to return, the sheet shows only this notice, and the save button below
    // stays disabled.
    if (selection_.isEmpty()) {
      auto* box = new kit::OutlineBox(lines);
      box->setObjectName(QStringLiteral("nothingToReturn"));
      auto* l = new QVBoxLayout(box);
      l->setContentsMargins(16, 20, 16, 20);
      auto* text = new QLabel(QStringLiteral("Bu satışta iade edilebilecek ürün kalmadı"), box);
      text->setAlignment(Qt::AlignCenter);
      text->setWordWrap(true);
      text->setForegroundRole(QPalette::PlaceholderText);
      l->addWidget(text);
      linesLayout->addWidget(box);
    }
    lineLayout_ = linesLayout;
    // One slot per selection line, all null at first, so the first refresh() adds each tile and
    // later calls replace it in place.
    tiles_.assign(std::size_t(selection_.size()), nullptr);
    linesBox_ = lines;
    column->addWidget(lines);
    // The quantities chosen are the work Esc asks about.
    setWorkState(lines, [this] {
      QVariantList chosen;
      // One entry per line, in line order, holding the quantity chosen for it.
      for (int i = 0; i < selection_.size(); ++i) chosen << selection_.chosen(i);
      return QVariant(chosen);
    });

    auto* totalRow = new QHBoxLayout;
    auto* totalCaption = new QLabel(QStringLiteral("İade Tutarı"), this);
    totalCaption->setFont(kit::fontPx(font(), 15, QFont::Medium));
    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("refundTotal"));
    total_->setFont(kit::fontPx(font(), 20, QFont::Bold));
    QPalette tp = total_->palette();
    tp.setColor(QPalette::WindowText, kRefundOrange);
    total_->setPalette(tp);
    totalRow->addWidget(totalCaption);
    totalRow->addStretch(1);
    totalRow->addWidget(total_);
    foot()->addLayout(totalRow);

    reason_ = new TextArea(2, this);
    reason_->setObjectName(QStringLiteral("reasonField"));
    reason_->setPlaceholderText(QStringLiteral("İade Nedeni (opsiyonel)"));
    foot()->addWidget(reason_);

    save_ = new KitButton(QStringLiteral("İadeyi Kaydet"), KitButton::Variant::Filled, this);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setFillColor(kRefundOrange);
    save_->setMinimumHeight(48);
    save_->setEnabled(!selection_.isEmpty());
    save_->setOnClick([this] { save(); });
    foot()->addWidget(save_);
    // Builds the tiles and the total for the first time; until then the line slots are null and
    // the total label is blank.
    refresh();
  }

  void save() {
    // A running save and a sale with nothing returnable both stop here without a message; a
    // selection from which no item is chosen gets the snack below.
    if (saved_ || selection_.isEmpty()) return;
    const QList<TransactionItem> items = selection_.items();
    if (items.isEmpty()) {
      snack(services_.messenger, QStringLiteral("İade için en az bir ürün seç"));
      return;
    }
    // Set before the write starts so that a second click or Enter returns at the top;
    // holdWhileSaving is given the flag together with the button.
    saved_ = true;
    const std::optional<QString> reason = optionalText(reason_->toPlainText());
    const SaleRepository repository = services_.providers.get<SaleProviders>().saleRepositoryProvider();
    SheetSave how;
    how.failureLabel = QStringLiteral("İade kaydedilemedi");
    how.busy = holdWhileSaving(this, save_, &saved_);
    // The write captures the repository, the id, the items and the reason by value, so it does not
    // reach back into the sheet while it runs.
    saveFromSheet(this, services_.messenger,
                  [repository, id = saleId_, items, reason] { repository.refundSaleItems(id, items, reason); },
                  std::move(how));
  }

 private:
  // Rebuilds every tile from the selection rather than updating one, so each line's step buttons
  // and amount match it; for example, a line with unit price 12.50 and 2 chosen shows 25.00.
  void refresh() {
    // The keyboard stays on the step it pressed, never falls to the close button; a step at its
    // bound leaves it on the line's quantity, so pressing on does not turn the line round.
    const LineFocus focus = lineFocusAmong(tiles_);
    for (int i = 0; i < selection_.size(); ++i) {
      const TransactionItem& item = selection_.line(i);
      QuantityLineTile::Actions actions;
      actions.lower = [this, i] { step(i, -1.0); };
      actions.raise = [this, i] { step(i, 1.0); };
      auto* tile = new QuantityLineTile(
          item.productName,
          QStringLiteral("En fazla ") + formatQuantity(item.quantity) + u' ' + item.unit +
              QStringLiteral(" iade edilebilir"),
          selection_.chosen(i), Formatters::currency(item.unitPrice * selection_.chosen(i)), actions, linesBox_);
      // A step at either bound is disabled; canLower and canRaise decide which buttons still work.
      tile->setStepsEnabled(selection_.canLower(i), selection_.canRaise(i));
      QWidget* old = tiles_[std::size_t(i)];
      if (old) {
        lineLayout_->replaceWidget(old, tile);
        old->hide();
        // Deleted later, not now: this runs from the old tile's own step action, and hiding it
        // keeps it out of view until the event loop removes it.
        old->deleteLater();
      } else {
        lineLayout_->addWidget(tile);
      }
      tile->show();
      tiles_[std::size_t(i)] = tile;
    }
    restoreLineFocus(tiles_, focus, save_);
    total_->setText(Formatters::currency(selection_.total()));
  }

  void step(int index, double delta) {
    // The step is applied to the selection first, so refresh draws from the updated quantities.
    selection_.step(index, delta);
    refresh();
  }

  SalesScreenServices services_;
  QString saleId_;
  RefundSelection selection_;
  bool saved_ = false;
  QWidget* linesBox_ = nullptr;
  QVBoxLayout* lineLayout_ = nullptr;
  std::vector<QuantityLineTile*> tiles_;
  QLabel* total_ = nullptr;
  QPlainTextEdit* reason_ = nullptr;
  KitButton* save_ = nullptr;
};

}  // namespace

ModalSheet* showRefundSaleSheet(QWidget* context, const SalesScreenServices& services, const Sale& sale) {
  SheetOptions options;
  options.padding = QMargins(20, 0, 20, 20);
  // Closing with work in the sheet asks first; the padding leaves the top edge to the sheet
  // header.
  options.askBeforeDiscard = true;
  return openSheet(context, [&services, &sale]() -> QWidget* { return new RefundSaleSheet(services, sale); }, {},
                   options);
}

OverlayDialog* cancelSaleWithConfirmation(QWidget* context, const SalesScreenServices& services, const QString& saleId) {
  // Tracks the context widget, so an answer that comes after the widget is destroyed finds the
  // guard null.
  QPointer<QWidget> guard(context);
  // The callback runs after this function returns, so it keeps a pointer to the providers and a
  // copy of the messenger key instead of the services argument.
  FeatureProviders* providers = &services.providers;
  const MessengerKey messenger = services.messenger;
  return openChoiceDialog(
      context, QStringLiteral("Satışı İptal Et"),
      QStringLiteral("Bu satış iptal edilsin mi? Satılan ürünlerin (henüz iade edilmemiş kısmının) stoğu otomatik "
                     "olarak geri eklenecek. Bu işlem geri alınamaz."),
      QStringLiteral("Vazgeç"), QStringLiteral("İptal Et"), true, [guard, providers, messenger, saleId](bool yes) {
        // Choosing Vazgeç, or a context destroyed while the dialog was open, leaves the sale
        // untouched.
        if (!yes || !guard) return;
        // The repository is fetched when the answer comes, not when the dialog opens.
        const SaleRepository repository = providers->get<SaleProviders>().saleRepositoryProvider();
        BackgroundCallbacks callbacks;
        // Said only once the cancellation is stored; a failure shows its own message instead.
        callbacks.onSuccess = [messenger] { snack(messenger, QStringLiteral("Satış iptal edildi")); };
        // The cancel runs in the background; on failure the messenger shows this text and the
        // success snack is not shown.
        runInBackground(messenger, [repository, saleId] { repository.cancelSale(saleId); },
                        QStringLiteral("Satış iptal edilemedi"), callbacks);
      });
}

}  // namespace zentrova
