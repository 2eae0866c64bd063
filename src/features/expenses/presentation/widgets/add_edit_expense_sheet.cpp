/*
 * Builds the sheet that adds or edits one expense and saves it through the expense repository.
 * `showAddEditExpenseSheet` opens a modal sheet whose factory constructs `ExpenseSheetContent`,
 * seeded from `existing` when editing. The content keeps the chosen category and date in its own
 * fields and reads the amount, payee and note from their widgets only in `save()`. `save()` checks
 * the amount, takes the repository from the providers at that moment and passes a write closure to
 * `saveFromSheet`. For edits, a `loadNewer` callback can replace this sheet with one built on the
 * stored version.
 */
#include "features/expenses/presentation/widgets/add_edit_expense_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>
#include <vector>

#include "core/kit/text_area.h"
#include "core/application/app_context.h"
#include "core/application/feature_providers.h"
#include "core/kit/choice_keys.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/outline_box.h"
#include "core/lists/filter_panel_widgets.h"
#include "core/overlays/date_picker.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_fields.h"
#include "core/overlays/sheet_header.h"
#include "core/overlays/sheet_save.h"
#include "core/text/formatters.h"
#include "core/text/quantity_format.h"
#include "features/expenses/application/expense_list_logic.h"
#include "features/expenses/application/expense_providers.h"
#include "features/expenses/presentation/expense_screen_services.h"
#include "features/expenses/presentation/widgets/expense_category_style.h"

namespace zentrova {

namespace {

class ExpenseSheetContent : public SheetBody {
 public:
  ExpenseSheetContent(const ExpenseScreenServices& services, std::optional<Expense> existing)
      : services_(services), existing_(std::move(existing)) {
    setObjectName(QStringLiteral("expenseSheet"));
    const bool edit = existing_.has_value();
    // A new expense starts in "other" at the clock's current local time; an edit converts the
    // stored date to local time, so the date row and the picker show the local day.
    category_ = edit ? existing_->category : ExpenseCategory::other;
    date_ = edit ? existing_->date.toLocalTime() : services_.app.clock().now().toLocalTime();

    QVBoxLayout* column = middle();
    top()->addWidget(new SheetHeader(edit ? QStringLiteral("Gideri Düzenle") : QStringLiteral("Yeni Gider"), nullptr, this));

    // Amount.
    auto* amountColumn = new QVBoxLayout;
    column->addLayout(amountColumn);
    amount_ = addSheetAmountField(amountColumn, this);
    if (edit) amount_.field->setText(formatForEditing(existing_->amount));

    // Category.
    column->addWidget(sheetCaption(QStringLiteral("Kategori"), this, QFont::DemiBold));
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 8);
    // One chip per entry of `kExpenseCategories`. Each chip calls `setCategory`, which reselects
    // every chip, so only one stays selected. The same pairs in `chips_` are what
    // `installChoiceKeys` walks.
    for (ExpenseCategory c : kExpenseCategories) {
      auto* chip = new FilterQuickChip(glyphIcon(expenseCategoryStyle(c).icon, expenseCategoryStyle(c).color), label(c),
                                       c == category_, [this, c] { setCategory(c); }, chips);
      // The name is "category_" followed by the category's storage name, which gives each chip a
      // fixed lookup name.
      chip->setObjectName(QStringLiteral("category_") + storageName(c));
      chips_.push_back({c, chip});
      flow->addWidget(chip);
    }
    column->addWidget(chips);

    // Date.
    kit::OutlineBox* dateBox = makeSheetDateRow(this, "expense date box", &dateText_, 14);
    dateBox->setObjectName(QStringLiteral("dateBox"));
    dateText_->setObjectName(QStringLiteral("dateText"));
    dateBox->onTap = [this] { pickDate(); };
    column->addWidget(dateBox);
    // This must run after `makeSheetDateRow`, because that call fills `dateText_` through its
    // out-parameter.
    refreshDate();

    // Payee and note.
    auto* payeeColumn = new QVBoxLayout;
    payeeColumn->setSpacing(4);
    payeeColumn->addWidget(sheetCaption(QStringLiteral("Kime Ödendi (opsiyonel)"), this));
    payee_ = new QLineEdit(this);
    payee_->setObjectName(QStringLiteral("payeeField"));
    payee_->setPlaceholderText(QStringLiteral("Tedarikçi/kurum adı"));
    // This raises the QLineEdit length cap to the largest int, so the field itself does not cut
    // off a long payee name.
    payee_->setMaxLength(std::numeric_limits<int>::max());
    if (edit && existing_->payee) payee_->setText(*existing_->payee);
    payeeColumn->addWidget(payee_);
    column->addLayout(payeeColumn);
    // The categories are one Tab stop; a letter typed there goes on to the payee.
    installChoiceKeys(chips_, category_, payee_);

    auto* noteColumn = new QVBoxLayout;
    noteColumn->setSpacing(4);
    noteColumn->addWidget(sheetCaption(QStringLiteral("Not (opsiyonel)"), this));
    note_ = new TextArea(2, this);
    note_->setObjectName(QStringLiteral("noteField"));
    if (edit && existing_->note) note_->setPlainText(*existing_->note);
    noteColumn->addWidget(note_);
    column->addLayout(noteColumn);

    save_ = addSheetSaveButton(foot(), edit ? QStringLiteral("Kaydet") : QStringLiteral("Gideri Ekle"), this,
                               [this] { save(); });
    // Return goes from the amount to the payee and into the note; Tab leaves the note for the
    // save button.
    chainReturn({amount_.field, payee_, note_}, [this] { save_->setFocus(Qt::TabFocusReason); });

    // Focus is set on a later event-loop turn rather than during construction. The QPointer skips
    // the call if the field is destroyed before then.
    if (!edit) QTimer::singleShot(0, amount_.field, [field = QPointer<QLineEdit>(amount_.field)] {
      if (field) field->setFocus(Qt::OtherFocusReason);
    });
  }

  void save() {
    // `saved_` becomes true only after the amount passes its check. An invalid amount can
    // therefore be corrected and saved again, but any call after a valid save stops here.
    if (saved_) return;
    const ExpenseAmountCheck amount = checkExpenseAmount(amount_.field->text());
    // This is called whether or not the amount is valid, so the field always shows the result of
    // the latest check.
    showSheetAmountError(amount_, amount.error);
    if (!amount.value) return;
    saved_ = true;

    const QString payee = payee_->text().trimmed();
    const QString note = note_->toPlainText().trimmed();
    ExpenseInput input;
    input.amount = *amount.value;
    input.category = category_;
    input.date = date_;
    // The repository is looked up at save time, not kept. The closures below capture it by value,
    // so the write does not reach back into this widget.
    const ExpenseRepository repository = services_.providers.get<ExpenseProviders>().expenseRepositoryProvider();
    QPointer<ExpenseSheetContent> self(this);
    SheetSave how;
    how.busy = holdWhileSaving(this, save_, &saved_);
    if (existing_) {
      // An edit writes "" so that a cleared value is cleared in the store too.
      input.payee = payee;
      input.note = note;
      how.failureLabel = QStringLiteral("Gider güncellenemedi");
      const ExpenseScreenServices services = services_;
      // `loadNewer` fetches the expense by id. It does nothing if the sheet is gone or the expense
      // no longer exists. Otherwise it takes the window before closing this sheet, then opens a
      // new edit sheet on the stored version over that window. `services` is a local copy so the
      // lambda does not capture `this`.
      how.loadNewer = [self, services, repository, id = existing_->id] {
        const std::optional<Expense> stored = repository.fetchExpense(id);
        if (!self || !stored) return;
        QWidget* context = self->window();
        closeSheet(self);
        showAddEditExpenseSheet(context, services, *stored);
      };
      saveFromSheet(this, services_.messenger,
                    [repository, id = existing_->id, input, opened = *existing_] {
                      repository.updateExpense(id, input, opened);
                    },
                    std::move(how));
    } else {
      // Blank optional fields are left unset for a new expense. For example, a payee of "  " trims
      // to "" and stays out of the input.
      if (!payee.isEmpty()) input.payee = payee;
      if (!note.isEmpty()) input.note = note;
      how.failureLabel = QStringLiteral("Gider kaydedilemedi");
      saveFromSheet(this, services_.messenger, [repository, input] { repository.addExpense(input); }, std::move(how));
    }
  }

 private:
  void setCategory(ExpenseCategory category) {
    category_ = category;
    for (auto& [c, chip] : chips_) chip->setSelected(c == category);
  }

  // The picker's first and last days come from `expenseDatePickerBounds` around the current local
  // time, and it opens on the sheet's current day.
  void pickDate() {
    const QDateTime now = services_.app.clock().now().toLocalTime();
    const auto [first, last] = expenseDatePickerBounds(now);
    QPointer<ExpenseSheetContent> guard(this);
    showDatePicker(this, first, last, date_.date(), QStringLiteral("Gider Tarihi Seç"), [guard](std::optional<QDate> day) {
      // Nothing happens if the sheet was closed meanwhile or the picker returned no day.
      if (!guard || !day) return;
      // A picked day replaces the time of day with midnight.
      guard->date_ = QDateTime(*day, QTime(0, 0));
      guard->refreshDate();
    });
  }

  void refreshDate() { dateText_->setText(QStringLiteral("Tarih: ") + Formatters::dateOnly(date_)); }

  ExpenseScreenServices services_;
  std::optional<Expense> existing_;
  ExpenseCategory category_ = ExpenseCategory::other;
  QDateTime date_;
  bool saved_ = false;
  SheetAmountField amount_;
  std::vector<std::pair<ExpenseCategory, FilterQuickChip*>> chips_;
  QLabel* dateText_ = nullptr;
  QLineEdit* payee_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  KitButton* save_ = nullptr;
};

}  // namespace

ModalSheet* showAddEditExpenseSheet(QWidget* context, const ExpenseScreenServices& services,
                                    std::optional<Expense> existing) {
  SheetOptions options;
  options.padding = QMargins(20, 0, 20, 20);
  // A new expense starts in the amount; an edit opens at rest, so a stray key changes nothing.
  options.focusFirstField = !existing.has_value();
  options.askBeforeDiscard = true;
  // The factory captures `services` and `existing` by reference, so it is valid only while this
  // call runs. It moves `existing` out, so it yields its expense once.
  return openSheet(
      context, [&services, &existing]() -> QWidget* { return new ExpenseSheetContent(services, std::move(existing)); },
      {}, options);
}

}  // namespace zentrova
