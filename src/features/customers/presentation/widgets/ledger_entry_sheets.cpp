/*
 * Builds the sheet that records or corrects one ledger entry of a customer. EntrySheetContent lays
 * out the header, a live customer line, an amount block or a product cart, payment-method chips or
 * a due-date row, a note and a save button, and setMode switches which input block shows. save()
 * checks the active mode, gathers the note, due date, method and cart items, and hands a
 * repository call to saveFromSheet together with a busy hold. openEntrySheet wraps the content in
 * a modal sheet that asks before discarding. The two public functions differ only in whether a
 * stored entry is passed for editing.
 */
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "core/kit/text_area.h"
#include "core/data/record_limits.h"
#include "core/application/actor_session.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/text/formatters.h"
#include "core/text/number_input.h"
#include "core/data/payment_method.h"
#include "core/text/quantity_format.h"
#include "core/overlays/date_picker.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/kit/choice_keys.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/segment_button.h"
#include "core/kit/outline_box.h"
#include "core/overlays/messenger.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_fields.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_save.h"
#include "core/overlays/sheet_permission.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/application/ledger_cart.h"
#include "core/services/privacy_mode.h"
#include "features/customers/presentation/customer_screen_services.h"
#include "features/customers/presentation/widgets/customer_colors.h"
#include "features/products/application/product_providers.h"
#include "features/products/presentation/widgets/product_cart_editor.h"

namespace zentrova {

// Both ends come from the local time. The first is the day before today. The last is the date
// 63,072,000 seconds (730 × 86,400) later. Example: now at 10:00 on day D gives D−1 through the
// date 730 days after D.
std::pair<QDate, QDate> dueDatePickerBounds(const QDateTime& now) {
  const QDateTime local = now.toLocalTime();
  return {local.date().addDays(-1), local.addSecs(63'072'000).date()};
}

// Each listed method has its own glyph. The return after the switch gives the cash icon for any
// value the switch does not name.
Glyph paymentGlyph(PaymentMethod method) {
  switch (method) {
    case PaymentMethod::cash: return Glyph::Payments;
    case PaymentMethod::card: return Glyph::CreditCard;
    case PaymentMethod::transfer: return Glyph::AccountBalance;
    case PaymentMethod::check: return Glyph::Receipt;
  }
  return Glyph::Payments;
}

namespace {

// Which input save() reads: the amount field or the product cart.
enum class EntryMode { amount, items };

using kit::OutlineBox;  // the empty cart, the due-date row

// The body of an add or edit sheet. debt_ and whether setup_.editing holds an entry are fixed in
// the constructor and decide the layout. mode_ is the only one that can change afterwards, and
// only on a new debt, through the segments or a scan.
class EntrySheetContent : public SheetBody {
 public:
  // What the sheet opens with: customerId and type for a new entry. For an edit, editing holds the
  // stored entry, and that entry's type overrides type.
  struct Setup {
    QString customerId;
    TransactionType type = TransactionType::debt;
    std::optional<LedgerTransaction> editing;
  };

  EntrySheetContent(const CustomerScreenServices& services, Setup setup)
      : services_(services), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("ledgerEntrySheet"));
    const bool edit = setup_.editing.has_value();
    // An edit always takes the stored entry's type, so the passed type matters only for a new
    // entry.
    if (edit) setup_.type = setup_.editing->type;
    debt_ = setup_.type == TransactionType::debt;
    color_ = debt_ ? kDebtRed : kCollectionGreen;
    // Taking or changing a collection is the collections module's, wherever the sheet opens.
    if (!debt_) setSheetPermission(this, QStringLiteral("payments"));
    if (edit) {
      const LedgerTransaction& e = *setup_.editing;
      // An edited entry keeps the mode it was recorded in: one with items opens on the cart, any
      // other on the amount field. A collection with no stored method shows cash.
      mode_ = e.hasItems() ? EntryMode::items : EntryMode::amount;
      dueDate_ = e.dueDate;
      method_ = e.paymentMethod.value_or(PaymentMethod::cash);
    }

    // The fields scroll between the title (with the mode switch) and the save button; a cart's
    // product buttons and total stay in view with them.
    QVBoxLayout* column = middle();
    // Four titles, one for each combination of edit and debt. A new entry's title also labels its
    // save button.
    const QString title = edit ? (debt_ ? QStringLiteral("Borcu Düzenle") : QStringLiteral("Ödemeyi Düzenle"))
                               : (debt_ ? QStringLiteral("Borç Ekle") : QStringLiteral("Ödeme Al"));
    header_ = new SheetHeader(title, nullptr, this);
    header_->setTitleColor(color_);
    top()->addWidget(header_);
    // Whose money this is: the customer's name and live balance under the title, so a sheet
    // opened from a list that has just re-sorted shows at once whom it writes to.
    addCustomerLine();

    // The mode switch of a new debt.
    if (debt_ && !edit) {
      auto* row = new QHBoxLayout;
      row->setSpacing(0);
      amountSegment_ = new SegmentButton(Glyph::Notes, QStringLiteral("Sadece Tutar"), true, this);
      itemsSegment_ = new SegmentButton(Glyph::ShoppingBasket, QStringLiteral("Ürünlerle Ekle"), false, this);
      // The amount segment starts checked, which matches the setMode(EntryMode::amount) the
      // constructor later makes for a new debt.
      amountSegment_->setChecked(true);
      QObject::connect(amountSegment_, &QAbstractButton::clicked, this, [this] { setMode(EntryMode::amount); });
      QObject::connect(itemsSegment_, &QAbstractButton::clicked, this, [this] { setMode(EntryMode::items); });
      row->addWidget(amountSegment_, 1);
      row->addWidget(itemsSegment_, 1);
      top()->addLayout(row);
    }

    // Amount.
    amountBlock_ = new QWidget(this);
    auto* amountColumn = new QVBoxLayout(amountBlock_);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amount_ = addSheetAmountField(amountColumn, amountBlock_);
    // Only an edited amount-mode entry prefills the field. An items entry leaves it empty, because
    // save() reads its cart instead.
    if (edit && !setup_.editing->hasItems()) amount_.field->setText(formatForEditing(setup_.editing->amount));
    column->addWidget(amountBlock_);

    // Product lines.
    itemsBlock_ = new QWidget(this);
    auto* itemsColumn = new QVBoxLayout(itemsBlock_);
    itemsColumn->setContentsMargins(0, 0, 0, 0);
    itemsColumn->setSpacing(10);
    cartEditor_ = new ProductCartEditor(services_.providers.get<ProductProviders>(), services_.scanBarcodes,
                                        services_.scanTyped, services_.messenger,
                                        edit ? QStringLiteral("Sepette ürün yok") : QStringLiteral("Henüz ürün eklenmedi"),
                                        itemsBlock_);
    // An edit loads the stored lines into the cart, so an items entry reopens with its products.
    if (edit) cartEditor_->setCart(LedgerCart::fromItems(setup_.editing->items));
    itemsColumn->addWidget(cartEditor_);
    column->addWidget(itemsBlock_);
    cartEditor_->placeApart(top(), foot());
    // A wedge scanner's code typed while the keyboard is on a button or a line adds its product
    // (a new debt turns to its lines for it).
    if (debt_ && (!edit || mode_ == EntryMode::items))
      cartEditor_->readScansIn(this, [this] {
        // Switches a new debt that is still on the amount to its lines. An edited items entry is
        // already there. Collections and edited amount entries never get this callback.
        if (mode_ != EntryMode::items) setMode(EntryMode::items);
      });

    // Payment method of a collection.
    if (!debt_) {
      column->addWidget(sheetCaption(QStringLiteral("Ödeme Tipi"), this));
      auto* chips = new QWidget(this);
      auto* flow = new FlowLayout(chips, 8, 8);
      // One chip per method in kPaymentMethods. methodChips_ pairs each chip with its method so
      // that setMethod can mark exactly the chosen one.
      for (PaymentMethod m : kPaymentMethods) {
        auto* chip = new FilterQuickChip(paymentGlyph(m), label(m), m == method_, [this, m] { setMethod(m); }, chips);
        methodChips_.push_back({m, chip});
        flow->addWidget(chip);
      }
      column->addWidget(chips);
    }

    // Note.
    note_ = new TextArea(2, this);
    note_->setObjectName(QStringLiteral("noteField"));
    // Only a collection builds method chips, so only its sheet installs choice keys over them.
    if (!methodChips_.empty()) installChoiceKeys(methodChips_, method_, note_);
    note_->setPlaceholderText(QStringLiteral("Not (opsiyonel)"));
    if (edit && setup_.editing->note) note_->setPlainText(*setup_.editing->note);
    column->addWidget(note_);

    // Due date of a debt.
    if (debt_) {
      // The due row is built only for a debt. For a collection, dueText_ and dueClear_ stay null,
      // which is why refreshDue is called only when debt_ holds.
      dueBox_ = makeSheetDateRow(this, "outline box", &dueText_, 6);
      dueBox_->setObjectName(QStringLiteral("dueDateRow"));
      dueText_->setObjectName(QStringLiteral("dueDateText"));
      dueClear_ = new KitIconButton(Glyph::Close, QStringLiteral("Tarihi kaldır"), true, dueBox_);
      dueClear_->setObjectName(QStringLiteral("dueDateClear"));
      // Not a stop of Tab: a Return meant to walk on must not drop the date. The row's Delete
      // clears it from the keyboard.
      dueClear_->setFocusPolicy(Qt::NoFocus);
      // The × and the row's own clear share this lambda, so both empty dueDate_ and redraw the row
      // in the same way.
      const auto clearDue = [this] {
        dueDate_.reset();
        refreshDue();
      };
      dueClear_->setOnClick(clearDue);
      dueBox_->layout()->addWidget(dueClear_);
      dueBox_->onTap = [this] { pickDueDate(); };
      dueBox_->onClear = clearDue;
      column->addWidget(dueBox_);
    }

    // An edit saves under "Kaydet". A new entry's button repeats its title, for example "Ödeme
    // Al".
    save_ = addSheetSaveButton(foot(), edit ? QStringLiteral("Kaydet") : title, this, [this] { save(); });
    save_->setFillColor(color_);

    // A collection or an edit keeps the mode set above: amount for a collection, the stored mode
    // for an edit. A new debt starts on the amount. This call also sets the segment checks, the
    // block visibility and the cart editor's shown state.
    if (!debt_ || edit) setMode(mode_);
    else setMode(EntryMode::amount);
    // Fills the due row's text and the ×'s visibility for the starting dueDate_.
    if (debt_) refreshDue();

    // Return in the amount moves into the note (Tab goes on to the due date and the save), as
    // in every form; a new entry starts in the amount.
    chainReturn({amount_.field, note_}, [this] { save_->setFocus(Qt::TabFocusReason); });
    // Focus is deferred to the next event-loop turn and goes through a QPointer. A field that has
    // been destroyed or hidden by then is left alone.
    if (!edit && mode_ == EntryMode::amount)
      QTimer::singleShot(0, amount_.field, [field = QPointer<QLineEdit>(amount_.field)] {
        if (field && field->isVisible()) field->setFocus(Qt::OtherFocusReason);
      });
  }

  // Checks the active mode, then posts either an edit or a new entry. saving_ is set before the
  // post and handed to holdWhileSaving, and while it holds, further calls return at once. Amount
  // mode parses the field and shows its error. Items mode needs a non-empty cart with a positive
  // total. Example: a cart with one ₺0 line passes the empty check but fails the positive-total
  // check.
  void save() {
    if (saving_) return;
    const bool edit = setup_.editing.has_value();
    std::optional<double> amount;
    if (mode_ == EntryMode::amount) {
      const AmountInput input = parseAmountInput(amount_.field->text());
      showSheetAmountError(amount_, input.error);
      if (!input.isValid()) return;
      amount = input.value;
    } else if (cartEditor_->cart().isEmpty()) {
      showSnack(edit ? QStringLiteral("Sepette en az bir ürün olmalı") : QStringLiteral("Sepete en az bir ürün ekle"));
      return;
    } else if (!limits::isPositiveAmount(cartEditor_->cart().total())) {
      // Lines of ₺0 only: the store refuses an entry that moves no balance.
      showSnack(limits::kInvalidAmountMessage);
      return;
    }
    // A note of only whitespace trims to empty and is stored as no note.
    const QString noteText = note_->toPlainText().trimmed();
    const std::optional<QString> note = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    // Only a debt carries a due date, and only a collection carries a payment method. The other
    // field is sent empty.
    const std::optional<QDateTime> due = debt_ ? dueDate_ : std::nullopt;
    const std::optional<PaymentMethod> method = debt_ ? std::nullopt : std::optional<PaymentMethod>(method_);
    QList<TransactionItem> items;
    if (mode_ == EntryMode::items) {
      // Item lines are priced with the session's default VAT rate when it has a value, otherwise
      // with kFallbackVatRate. Amount mode sends no items.
      const auto& vat = services_.session.defaultVatRate()->get();
      items = cartEditor_->cart().items(vat.hasValue() ? vat.value() : kFallbackVatRate);
    }

    // Held by value, so the posted lambdas below can keep using it without the sheet.
    const CustomerRepository repository = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
    saving_ = true;
    // A QPointer, so loadNewer can tell whether the sheet still exists when it runs.
    QPointer<EntrySheetContent> self(this);
    SheetSave how;
    how.busy = holdWhileSaving(this, save_, &saving_);
    if (edit) {
      LedgerEntryEdit change;
      change.customerId = setup_.customerId;
      change.transactionId = setup_.editing->id;
      change.amount = amount;
      change.items = items;
      change.note = note;
      change.dueDate = due;
      change.paymentMethod = method;
      // opened keeps the entry as the sheet received it, next to the new values.
      change.opened = *setup_.editing;
      how.failureLabel = QStringLiteral("Güncellenemedi");
      // A local copy of the services, so the lambda holds them by value rather than reaching
      // through this sheet.
      const CustomerScreenServices services = services_;
      // Fetches the stored entry again. If the sheet still exists and the entry is found, it
      // closes this sheet and opens a fresh edit sheet on the stored version in the same window. A
      // missing entry or a destroyed sheet ends it with no change.
      how.loadNewer = [self, services, repository, customerId = setup_.customerId, id = setup_.editing->id] {
        const std::optional<LedgerTransaction> stored = repository.fetchTransaction(customerId, id);
        if (!self || !stored) return;
        QWidget* context = self->window();
        closeSheet(self);
        showEditTransactionSheet(context, services, customerId, *stored);
      };
      saveFromSheet(this, services_.messenger, [repository, change] { repository.updateTransaction(change); },
                    std::move(how));
    } else {
      NewLedgerEntry entry;
      entry.customerId = setup_.customerId;
      entry.type = setup_.type;
      entry.amount = amount;
      entry.items = items;
      entry.note = note;
      entry.dueDate = due;
      entry.paymentMethod = method;
      // The actor session is taken now. Its name is resolved inside the posted work from the
      // repository's database, just before addTransaction; the lambda is mutable so it can fill
      // entry.createdByName.
      const ActorSession actor = services_.providers.actorSession();
      how.failureLabel = QStringLiteral("Kaydedilemedi");
      saveFromSheet(
          this, services_.messenger,
          [repository, entry, actor]() mutable {
            entry.createdByName = resolveActorName(repository.database(), actor);
            repository.addTransaction(entry);
          },
          std::move(how));
    }
  }

  QLineEdit* amountField() const { return amount_.field; }

 private:
  // Adds the name and balance row under the header. Both are subscribed to the customer stream and
  // to the privacy mask, so the line redraws when either changes. The subscriptions live in
  // subscriptions_ for the life of the sheet.
  void addCustomerLine() {
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("entryCustomerLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(12);
    customerName_ = new QLabel(line);
    customerName_->setObjectName(QStringLiteral("entryCustomerName"));
    customerName_->setFont(kit::fontPx(font(), 15, QFont::DemiBold));
    customerName_->setTextFormat(Qt::PlainText);
    customerName_->setWordWrap(true);  // a long name wraps; the amount beside it is never cut
    customerBalance_ = new QLabel(line);
    customerBalance_->setObjectName(QStringLiteral("entryCustomerBalance"));
    customerBalance_->setFont(kit::fontPx(font(), 14, QFont::Medium));
    customerBalance_->setTextFormat(Qt::PlainText);
    row->addWidget(customerName_, 1);
    row->addWidget(customerBalance_);
    top()->addWidget(line);
    customer_ = services_.providers.get<CustomerProviders>().customerStreamProvider(setup_.customerId);
    masked_ = services_.app.privacyMode().amountsMasked();
    subscriptions_.push_back(customer_->subscribe([this](const auto&) { refreshCustomerLine(); }));
    subscriptions_.push_back(masked_->subscribe([this](bool) { refreshCustomerLine(); }));
    refreshCustomerLine();
  }

  // Until the stream has data holding a customer, both labels are blank and the balance colour is
  // the one for 0. The balance text follows the mask through maskedCurrency.
  void refreshCustomerLine() {
    const auto& v = customer_->get();
    const Customer* c = v.hasData() && v.value().has_value() ? &*v.value() : nullptr;
    customerName_->setText(c ? c->name : QString());
    customerBalance_->setText(c ? QStringLiteral("Güncel Bakiye: ") + maskedCurrency(masked_->get(), c->balance)
                                : QString());
    QPalette p = customerBalance_->palette();
    p.setColor(QPalette::WindowText, balanceColor(c ? c->balance : 0.0));
    customerBalance_->setPalette(p);
  }

  // Keeps the segments, the two blocks and the cart editor in step with mode_. The segments are
  // null except on a new debt, hence the checks.
  void setMode(EntryMode mode) {
    mode_ = mode;
    if (amountSegment_) amountSegment_->setChecked(mode == EntryMode::amount);
    if (itemsSegment_) itemsSegment_->setChecked(mode == EntryMode::items);
    amountBlock_->setVisible(mode == EntryMode::amount);
    itemsBlock_->setVisible(mode == EntryMode::items);
    cartEditor_->setShown(mode == EntryMode::items);
  }

  void setMethod(PaymentMethod method) {
    method_ = method;
    for (auto& [m, chip] : methodChips_) chip->setSelected(m == method);
  }

  void showSnack(const QString& text) {
    if (Messenger* m = services_.messenger.currentState()) m->showSnackBar(text);
  }

  // Opens the picker within dueDatePickerBounds of the app clock's local now, starting on the
  // current due day or on today. A chosen day becomes midnight of that day. A cancel (no day), or
  // a sheet that is gone by then, changes nothing.
  void pickDueDate() {
    const QDateTime now = services_.app.clock().now().toLocalTime();
    const auto [first, last] = dueDatePickerBounds(now);
    const QDate initial = dueDate_ ? dueDate_->toLocalTime().date() : now.date();
    QPointer<EntrySheetContent> guard(this);
    showDatePicker(this, first, last, initial, QStringLiteral("Ödeme Tarihi Seç"), [guard](std::optional<QDate> day) {
      if (!guard || !day) return;
      guard->dueDate_ = QDateTime(*day, QTime(0, 0));
      guard->refreshDue();
    });
  }

  // Shows the date or the optional hint, styles the hint when there is no date, and shows the ×
  // only when a date is set.
  void refreshDue() {
    if (dueDate_)
      dueText_->setText(QStringLiteral("Ödeme Tarihi: ") + Formatters::dateOnly(dueDate_->toLocalTime()));
    else
      dueText_->setText(QStringLiteral("Ödeme Tarihi (opsiyonel)"));
    setSheetDateHint(dueText_, !dueDate_);
    dueClear_->setVisible(dueDate_.has_value());
  }

  CustomerScreenServices services_;
  Setup setup_;
  bool debt_ = true;
  QColor color_;
  EntryMode mode_ = EntryMode::amount;
  std::optional<QDateTime> dueDate_;
  PaymentMethod method_ = PaymentMethod::cash;

  SheetHeader* header_ = nullptr;
  QLabel* customerName_ = nullptr;
  QLabel* customerBalance_ = nullptr;
  state::LivePtr<state::AsyncValue<std::optional<Customer>>> customer_;
  state::LivePtr<bool> masked_;
  std::vector<state::Subscription> subscriptions_;
  SegmentButton* amountSegment_ = nullptr;
  SegmentButton* itemsSegment_ = nullptr;
  QWidget* amountBlock_ = nullptr;
  SheetAmountField amount_;
  QWidget* itemsBlock_ = nullptr;
  ProductCartEditor* cartEditor_ = nullptr;
  std::vector<std::pair<PaymentMethod, FilterQuickChip*>> methodChips_;
  QPlainTextEdit* note_ = nullptr;
  OutlineBox* dueBox_ = nullptr;
  QLabel* dueText_ = nullptr;
  KitIconButton* dueClear_ = nullptr;
  KitButton* save_ = nullptr;
  // True from the start of a save. It stops save() from running again.
  bool saving_ = false;
};

// Wraps a new EntrySheetContent in a modal sheet with 20 px on the sides and bottom, no top
// padding, and a prompt before discarding. onClosed, when set, runs through kit::invokeSafely
// whatever the close result.
ModalSheet* openEntrySheet(QWidget* context, const CustomerScreenServices& services, EntrySheetContent::Setup setup,
                           std::function<void()> onClosed) {
  SheetOptions options;
  options.padding = QMargins(20, 0, 20, 20);
  options.askBeforeDiscard = true;
  return openSheet(
      context, [&services, &setup]() -> QWidget* { return new EntrySheetContent(services, setup); },
      [onClosed = std::move(onClosed)](const QVariant&) {
        if (onClosed) kit::invokeSafely(onClosed, "entry sheet closed");
      },
      options);
}

}  // namespace

ModalSheet* showAddTransactionSheet(QWidget* context, const CustomerScreenServices& services, const QString& customerId,
                                    TransactionType type, std::function<void()> onClosed) {
  // A new entry: nothing is being edited, so the sheet keeps the given type.
  return openEntrySheet(context, services, {customerId, type, std::nullopt}, std::move(onClosed));
}

ModalSheet* showEditTransactionSheet(QWidget* context, const CustomerScreenServices& services,
                                     const QString& customerId, const LedgerTransaction& entry,
                                     std::function<void()> onClosed) {
  // The entry is passed both as Setup.type (its type) and as editing (the whole entry).
  return openEntrySheet(context, services, {customerId, entry.type, entry}, std::move(onClosed));
}

}  // namespace zentrova
