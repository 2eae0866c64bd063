#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/data/staff_access.h"
#include "core/overlays/modal_sheet.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zentrova {

class StaffBusyButton;
class StaffTextField;

// What the add-staff sheet collects.
struct NewStaffInput {
  QString name;      // trimmed
  QString phone;     // trimmed; still with any blanks or dashes inside
  QString password;  // as typed
  PermissionMap permissions;
};

// Preset buttons that replace the whole map, and one box per staff module. It holds the map
// it shows; every change hands the new map to `onChanged`.
class PermissionsEditor : public QWidget {
 public:
  PermissionsEditor(const PermissionMap& permissions, std::function<void(const PermissionMap&)> onChanged,
                    QWidget* parent = nullptr);

  const PermissionMap& permissions() const { return permissions_; }
  void applyPreset(StaffRolePreset preset);
  void toggleModule(const QString& key, bool granted);
  // The box of a module key ("customers" …).
  QCheckBox* moduleBox(const QString& key) const;
  QPushButton* presetButton(StaffRolePreset preset) const;
  // Return on a module's box puts the keyboard on `button` (the sheet's save) instead of
  // toggling the box; Space still toggles it.
  void returnMovesTo(QWidget* button);

 private:
  void setPermissions(const PermissionMap& permissions);
  void sync();

  PermissionMap permissions_;
  std::function<void(const PermissionMap&)> onChanged_;
  std::vector<std::pair<QString, QCheckBox*>> boxes_;
  std::vector<std::pair<StaffRolePreset, QPushButton*>> presets_;
};

// The content of "Personel Ekle". Submitting hands the checked input to `submit`; the sheet
// stays open and busy until the owner of the sheet closes it or reports a problem.
class AddStaffSheet : public SheetBody {
 public:
  using Submit = std::function<void(AddStaffSheet* sheet, const NewStaffInput& input)>;
  explicit AddStaffSheet(Submit submit, QWidget* parent = nullptr);

  // Checks the form; with every field valid, turns busy and hands the input on.
  void submit();
  std::optional<NewStaffInput> validInput();
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  // A note inside the sheet with an optional button (empty label: none); empty text hides it.
  void showProblem(const QString& text, const QString& actionLabel = {}, std::function<void()> action = {});
  QString problemText() const;
  // The keyboard goes to the phone field (the answer was about the number), its text selected.
  void focusPhone();
  QPushButton* problemAction() const { return problemAction_; }

  StaffTextField* nameField() const { return name_; }
  StaffTextField* phoneField() const { return phone_; }
  StaffTextField* passwordField() const { return password_; }
  PermissionsEditor* editor() const { return editor_; }
  StaffBusyButton* submitButton() const { return submitButton_; }

 private:
  Submit submit_;
  StaffTextField* name_;
  StaffTextField* phone_;
  StaffTextField* password_;
  PermissionsEditor* editor_;
  QWidget* problem_;
  QLabel* problemLabel_;
  QPushButton* problemAction_;
  std::function<void()> problemCallback_;
  StaffBusyButton* submitButton_;
  bool busy_ = false;
};

// The content of "<name> — Rolü Değiştir": the editor over the member's map and "Kaydet",
// which closes the sheet with the working map (a QVariant of PermissionMap).
class EditRoleSheet : public SheetBody {
 public:
  explicit EditRoleSheet(const StaffAccessEntry& entry, QWidget* parent = nullptr);
  PermissionsEditor* editor() const { return editor_; }
  QPushButton* saveButton() const { return save_; }

 private:
  PermissionsEditor* editor_;
  QPushButton* save_;
};

// Opens the sheets, tracked, over `parent`'s window. The role sheet reports the map, or none.
void openAddStaffSheet(QWidget* parent, AddStaffSheet::Submit submit);
void openEditRoleSheet(QWidget* parent, const StaffAccessEntry& entry,
                       std::function<void(const std::optional<PermissionMap>&)> done);

// Closes the sheet that holds `content` without a result.
void closeStaffSheet(QWidget* content);

}  // namespace zentrova
