/*
 * Builds the staff account sheets: a permission editor of preset buttons and module boxes, the
 * add-staff form that checks its fields and hands the input to its owner, and the role sheet that
 * returns an edited map when saved. The editor owns its working map; every change goes through
 * setPermissions, which stores it, re-ticks the boxes and then notifies. After a submit the
 * add-staff sheet stays busy until its owner calls setBusy(false) or closes it; the role sheet
 * reports through the QVariant it pops with, which openEditRoleSheet turns into an optional map.
 */
#include "features/staff/presentation/staff_account_sheets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/kit/word_capitals.h"
#include "core/application/active_staff_profile.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_style.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/overlays/sheet_fields.h"
#include "core/overlays/sheet_header.h"
#include "features/staff/application/staff_figures.h"
#include "features/staff/presentation/widgets/staff_widgets.h"

namespace zentrova {

// --- permission editor ---

PermissionsEditor::PermissionsEditor(const PermissionMap& permissions,
                                     std::function<void(const PermissionMap&)> onChanged, QWidget* parent)
    : QWidget(parent), permissions_(permissions), onChanged_(std::move(onChanged)) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  col->addWidget(staffHeading(QStringLiteral("Hazır Şablonlar"), 14, this));
  col->addWidget(staffHint(QStringLiteral("Bir şablona dokunarak aşağıdaki listeyi hızlıca doldur, sonra istersen "
                                          "tek tek değiştir."),
                           this));
  auto* presetRow = new QWidget(this);
  auto* flow = new FlowLayout(presetRow, 8, 8);
  // Only three presets get a button; custom is reached by ticking boxes by hand.
  for (StaffRolePreset preset : {StaffRolePreset::full, StaffRolePreset::salesOnly, StaffRolePreset::customersOnly}) {
    auto* button = new QPushButton(StaffRolePresetX::label(preset), presetRow);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    // A preset click replaces the whole map with the preset's own, discarding any hand-made ticks.
    connect(button, &QPushButton::clicked, this, [this, preset] { applyPreset(preset); });
    flow->addWidget(button);
    presets_.emplace_back(preset, button);
  }
  col->addWidget(presetRow);
  col->addSpacing(6);
  col->addWidget(staffHeading(QStringLiteral("Bölümler"), 14, this));
  for (const StaffModule& module : staffModules()) {
    auto* box = new QCheckBox(module.label, this);
    const QString key = module.key;
    // Listens to clicked, not toggled: sync's setChecked does not emit clicked, so re-ticking the
    // boxes never loops back into toggleModule.
    connect(box, &QCheckBox::clicked, this, [this, key](bool checked) { toggleModule(key, checked); });
    col->addWidget(box);
    boxes_.emplace_back(key, box);
  }
  sync();
}

void PermissionsEditor::applyPreset(StaffRolePreset preset) {
  setPermissions(StaffRolePresetX::permissions(preset));
}

void PermissionsEditor::toggleModule(const QString& key, bool granted) {
  // Goes through toggleStaffModule, so ticking one module can tick or clear the keys it implies
  // too, and sync then shows those boxes changed.
  setPermissions(toggleStaffModule(permissions_, key, granted));
}

void PermissionsEditor::setPermissions(const PermissionMap& permissions) {
  permissions_ = permissions;
  sync();
  // Notifies after sync, so a listener reading the boxes already sees the new state; an empty
  // callback is allowed.
  if (onChanged_) onChanged_(permissions_);
}

void PermissionsEditor::sync() {
  for (auto& [key, box] : boxes_) box->setChecked(isGranted(permissions_, key));
}

QCheckBox* PermissionsEditor::moduleBox(const QString& key) const {
  for (const auto& [k, box] : boxes_)
    if (k == key) return box;
  // nullptr for a key that no staffModules entry gave a box.
  return nullptr;
}

void PermissionsEditor::returnMovesTo(QWidget* button) {
  // Each box captures the raw button pointer, so the button has to outlive the editor's boxes.
  for (const auto& [key, box] : boxes_) returnMovesOn(box, [button] { button->setFocus(Qt::TabFocusReason); });
}

QPushButton* PermissionsEditor::presetButton(StaffRolePreset preset) const {
  for (const auto& [p, button] : presets_)
    if (p == preset) return button;
  return nullptr;
}

// --- add-staff sheet ---

AddStaffSheet::AddStaffSheet(Submit onSubmit, QWidget* parent) : SheetBody(14, parent), submit_(std::move(onSubmit)) {
  QVBoxLayout* col = middle();
  top()->addWidget(new SheetHeader(QStringLiteral("Personel Ekle"), nullptr, this));
  col->addWidget(staffHint(QStringLiteral("Personel, kendi cihazındaki giriş ekranında bu telefon numarasını ve "
                                          "şifreyi yazarak giriş yapar; aşağıda işaretlediğin bölümleri görebilir."),
                           this));
  name_ = new StaffTextField(QStringLiteral("İsim"), StaffIcon::Badge, {}, this);
  capitalizeWordsAsTyped(name_->input());
  col->addWidget(name_);
  phone_ = new StaffTextField(QStringLiteral("Telefon Numarası"), StaffIcon::Phone,
                              QStringLiteral("Personel bu numarayla giriş yapacak"), this);
  phone_->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  col->addWidget(phone_);
  password_ = new StaffTextField(QStringLiteral("Şifre"), StaffIcon::Lock, QStringLiteral("En az 6 karakter"), this);
  password_->makeSecret();
  col->addWidget(password_);
  connect(name_->input(), &QLineEdit::returnPressed, this, [this] { phone_->input()->setFocus(); });
  connect(phone_->input(), &QLineEdit::returnPressed, this, [this] { password_->input()->setFocus(); });
  // The last field's Return submits nothing: it goes to the button that does.
  connect(password_->input(), &QLineEdit::returnPressed, this,
          [this] { submitButton_->setFocus(Qt::TabFocusReason); });
  // What the sheet said about the number (already in use, removed earlier) no longer holds
  // for another one, nor does its offer.
  connect(phone_->input(), &QLineEdit::textChanged, this, [this] {
    // Reads problem_, created further down, so no field text may be set before it exists; while
    // busy the problem card is left alone.
    if (!busy_ && !problem_->isHidden()) showProblem(QString());
  });
  // A new member starts with the full preset ticked; the sheet reads the editor's map only at
  // submit, so no change callback is given.
  editor_ = new PermissionsEditor(StaffRolePresetX::permissions(StaffRolePreset::full), {}, this);
  col->addWidget(editor_);

  problem_ = new QFrame(this);
  problem_->setProperty("card", true);
  auto* problemCol = new QVBoxLayout(problem_);
  problemCol->setContentsMargins(14, 12, 14, 12);
  problemLabel_ = new QLabel(problem_);
  problemLabel_->setWordWrap(true);
  problemCol->addWidget(problemLabel_);
  problemAction_ = new QPushButton(problem_);
  problemAction_->setProperty("variant", QStringLiteral("tonal"));
  connect(problemAction_, &QPushButton::clicked, this, [this] {
    if (busy_ || !problemCallback_) return;
    // Invokes a copy: the callback may call showProblem, which replaces problemCallback_, and the
    // copy keeps the running function alive.
    const auto callback = problemCallback_;
    kit::invokeSafely(callback, "staff sheet action");
  });
  problemCol->addWidget(problemAction_, 0, Qt::AlignLeft);
  problem_->hide();
  // What the submit answered stands by its button.
  foot()->addWidget(problem_);

  submitButton_ = new StaffBusyButton(QStringLiteral("Personeli Ekle"), this);
  submitButton_->setIcon(staffIcon(StaffIcon::PersonAdd, Qt::white));
  connect(submitButton_, &QPushButton::clicked, this, [this] { submit(); });
  foot()->addWidget(submitButton_);
  // Set once submitButton_ exists, since each box keeps this pointer.
  editor_->returnMovesTo(submitButton_);
}

std::optional<NewStaffInput> AddStaffSheet::validInput() {
  const auto nameError = validateStaffName(name_->text());
  const auto phoneError = validateStaffPhone(phone_->text());
  const auto passwordError = validateStaffPassword(password_->text());
  // All three checks run and set their errors before any return, so every bad field shows its
  // message at once and fixed ones are cleared.
  name_->setError(nameError);
  phone_->setError(phoneError);
  password_->setError(passwordError);
  if (nameError || phoneError || passwordError) return std::nullopt;
  // Name and phone are trimmed; the password is passed exactly as typed, spaces included.
  return NewStaffInput{name_->text().trimmed(), phone_->text().trimmed(), password_->text(), editor_->permissions()};
}

void AddStaffSheet::submit() {
  // The busy guard keeps a second click or Return from handing the same input on twice.
  if (busy_) return;
  const auto input = validInput();
  if (!input) return;
  // An earlier problem note and its action are cleared before the new attempt.
  showProblem(QString());
  setBusy(true);
  // busy_ stays true after this; only the owner's setBusy(false) or closing the sheet ends it.
  if (submit_) submit_(this, *input);
}

void AddStaffSheet::setBusy(bool busy) {
  busy_ = busy;
  submitButton_->setBusy(busy);
  // Fields turn read-only rather than disabled; the editor and the problem action are disabled,
  // and the action's handler also checks busy_.
  for (StaffTextField* field : {name_, phone_, password_}) field->input()->setReadOnly(busy);
  editor_->setEnabled(!busy);
  problemAction_->setEnabled(!busy);
}

void AddStaffSheet::showProblem(const QString& text, const QString& actionLabel, std::function<void()> action) {
  problemLabel_->setText(text);
  problemAction_->setText(actionLabel);
  problemAction_->setVisible(!actionLabel.isEmpty());
  // Each call replaces the action, so showProblem(QString()) both hides the card and drops the old
  // callback.
  problemCallback_ = std::move(action);
  problem_->setVisible(!text.isEmpty());
}

void AddStaffSheet::focusPhone() {
  phone_->input()->setFocus(Qt::TabFocusReason);
  // Selecting all lets the next keystrokes replace the refused number.
  phone_->input()->selectAll();
}

QString AddStaffSheet::problemText() const {
  // The label keeps its last text when the card is hidden, so hidden counts as no problem.
  return problem_->isHidden() ? QString() : problemLabel_->text();
}

// --- role sheet ---

EditRoleSheet::EditRoleSheet(const StaffAccessEntry& entry, QWidget* parent) : SheetBody(14, parent) {
  QVBoxLayout* col = middle();
  top()->addWidget(new SheetHeader(entry.name + QStringLiteral(" — Rolü Değiştir"), nullptr, this));
  col->addWidget(staffHint(QStringLiteral("Yeni rol hemen etkin olur; personel bir sonraki giriş yaptığında (ya da "
                                          "uygulamayı yenilediğinde) yeni yetkilerini görür."),
                           this));
  editor_ = new PermissionsEditor(entry.permissions, {}, this);
  col->addWidget(editor_);
  save_ = new QPushButton(QStringLiteral("Kaydet"), this);
  save_->setProperty("variant", QStringLiteral("filled"));
  save_->setIcon(staffIcon(StaffIcon::Check, Qt::white));
  save_->setCursor(Qt::PointingHandCursor);
  connect(save_, &QPushButton::clicked, this,
          [this] { OverlayRoute::popNearest(this, QVariant::fromValue(editor_->permissions())); });
  foot()->addWidget(save_);
  editor_->returnMovesTo(save_);
}

// --- opening ---

namespace {
SheetOptions staffSheetOptions() {
  SheetOptions options;
  options.padding = QMargins(20, 4, 20, 20);
  options.askBeforeDiscard = true;
  return options;
}
}  // namespace

void openAddStaffSheet(QWidget* parent, AddStaffSheet::Submit submit) {
  openSheet(
      parent, [submit]() -> QWidget* { return new AddStaffSheet(submit); }, {}, staffSheetOptions());
}

void openEditRoleSheet(QWidget* parent, const StaffAccessEntry& entry,
                       std::function<void(const std::optional<PermissionMap>&)> done) {
  openSheet(
      parent, [entry]() -> QWidget* { return new EditRoleSheet(entry); },
      [done](const QVariant& result) {
        if (!done) return;
        // Anything but a valid QVariant holding a PermissionMap reports nullopt; Kaydet's pop is
        // the one that carries a map, and a missing done ignores the result.
        if (result.isValid() && result.canConvert<PermissionMap>())
          done(result.value<PermissionMap>());
        else
          done(std::nullopt);
      },
      staffSheetOptions());
}

void closeStaffSheet(QWidget* content) {
  // Pops without a value, unlike Kaydet.
  OverlayRoute::popNearest(content);
}

}  // namespace zentrova
