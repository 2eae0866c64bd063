/*
 * Drives the staff account sheets through their widgets: the add sheet's permissions editor, its
 * field checks and submission, name capitalisation while typing, and the role sheet's header and
 * handling of permission keys. Each test builds a sheet directly, acts on child widgets by
 * clicking or sending key events, then reads the editor's permission map, the field errors or what
 * reached the submit callback. The callback writes into a std::optional, so a test can tell a call
 * that never came from one that did.
 */
#include "features/staff/presentation/staff_account_sheets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/overlays/sheet_header.h"
#include "features/staff/presentation/widgets/staff_widgets.h"
#include "staff_screen_fixture.h"

using namespace zentrova;
using zentrova::testing::StaffScreenTest;

namespace {

using StaffAccountSheetsTest = StaffScreenTest;

// Types `text` into `field` key by key, as a keyboard would.
void typeInto(QLineEdit* field, const QString& text) {
  // Each character goes in as a KeyPress with key code 0 and the character as its text, so the
  // line edit inserts it at the cursor like real typing; setText takes another path, which the
  // name test depends on.
  for (const QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(field, &press);
  }
}

// Keys come out in staffModules() order, not click order, so the expected vectors below follow
// that order.
std::vector<QString> ticked(PermissionsEditor* editor) {
  std::vector<QString> keys;
  for (const StaffModule& m : staffModules())
    if (editor->moduleBox(m.key)->isChecked()) keys.push_back(m.key);
  return keys;
}

TEST_F(StaffAccountSheetsTest, TheAddSheetStartsFullAndTheEditorTogglesAndAppliesPresets) {
  std::optional<NewStaffInput> submitted;
  AddStaffSheet sheet([&](AddStaffSheet*, const NewStaffInput& in) { submitted = in; });
  PermissionsEditor* editor = sheet.editor();
  EXPECT_EQ(ticked(editor), (std::vector<QString>{"customers", "products", "sales"}));
  // Stock has no box of its own here but is granted, because the products row carries it.
  EXPECT_TRUE(isGranted(editor->permissions(), "stock"));
  // The full preset's map holds 15 keys although only three rows show as ticked.
  EXPECT_EQ(editor->permissions().size(), 15);

  // Unticking products also revokes stock, so the map matches no preset and reads as custom.
  editor->moduleBox("products")->click();
  EXPECT_FALSE(isGranted(editor->permissions(), "products"));
  EXPECT_FALSE(isGranted(editor->permissions(), "stock"));
  EXPECT_EQ(StaffRolePresetX::matchFromPermissions(editor->permissions()), StaffRolePreset::custom);
  // Dashboard is ticked first only to show that the preset below throws it away.
  editor->moduleBox("dashboard")->click();
  editor->presetButton(StaffRolePreset::salesOnly)->click();
  EXPECT_EQ(ticked(editor), (std::vector<QString>{"products", "sales"})) << "the preset replaces the whole map";
  EXPECT_EQ(editor->permissions(), StaffRolePresetX::permissions(StaffRolePreset::salesOnly));
  // Hand edits that land exactly on a preset's map are recognised as that preset again.
  editor->moduleBox("products")->click();
  editor->moduleBox("sales")->click();
  editor->moduleBox("customers")->click();
  EXPECT_EQ(StaffRolePresetX::matchFromPermissions(editor->permissions()), StaffRolePreset::customersOnly);
}

TEST_F(StaffAccountSheetsTest, TheAddSheetChecksItsFieldsAndHandsOnTrimmedValues) {
  std::optional<NewStaffInput> submitted;
  AddStaffSheet sheet([&](AddStaffSheet*, const NewStaffInput& in) { submitted = in; });
  sheet.nameField()->setText("   ");
  sheet.phoneField()->setText("");
  // Five characters, one short of the six the password needs.
  sheet.passwordField()->setText("12345");
  // One submit sets every field's error together and does not call back.
  sheet.submit();
  EXPECT_FALSE(submitted);
  EXPECT_EQ(sheet.nameField()->errorText(), "İsim gerekli");
  EXPECT_EQ(sheet.phoneField()->errorText(), "Telefon gerekli");
  EXPECT_EQ(sheet.passwordField()->errorText(), "En az 6 karakter olmalı");

  // Letters alone hold no digits, so the phone now fails the ten-digit rule instead of being
  // empty.
  sheet.phoneField()->setText("bir-iki-üç");
  sheet.submit();
  EXPECT_EQ(sheet.phoneField()->errorText(), "Telefon numarası en az 10 rakam olmalı");

  sheet.nameField()->setText("  Ayşe Yılmaz ");
  sheet.phoneField()->setText(" 0555 111-22-33 ");
  // The password is not trimmed, so six spaces meet the six-character minimum and are handed on as
  // typed.
  sheet.passwordField()->setText("      ");
  sheet.submit();
  ASSERT_TRUE(submitted);
  EXPECT_EQ(submitted->name, "Ayşe Yılmaz");
  EXPECT_EQ(submitted->phone, "0555 111-22-33");
  EXPECT_EQ(submitted->password, "      ");
  EXPECT_EQ(submitted->permissions, StaffRolePresetX::permissions(StaffRolePreset::full));
  // The sheet stays busy after handing on, so the call below cannot submit twice.
  EXPECT_TRUE(sheet.isBusy()) << "busy until the account exists";
  submitted.reset();
  sheet.submit();
  EXPECT_FALSE(submitted) << "a second submit is ignored while busy";
}

// The name's words start with a capital as the user types, the Turkish way, with the cursor
// where it was; what the program sets is left as it is.
TEST_F(StaffAccountSheetsTest, TheNameIsCapitalisedTheTurkishWayAsTyped) {
  // The cases show that words start after a space or a hyphen but not after an apostrophe, that i
  // becomes İ and ı becomes I, and that capitals already typed stay.
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"ayşe yılmaz", "Ayşe Yılmaz"},
      {"ismail ışık", "İsmail Işık"},
      {"çağrı öztürk-şen", "Çağrı Öztürk-Şen"},
      {"ali'nin dükkanı", "Ali'nin Dükkanı"},
      {"İBRAHİM", "İBRAHİM"},
  };
  for (const auto& c : cases) {
    AddStaffSheet sheet([](AddStaffSheet*, const NewStaffInput&) {});
    QLineEdit* input = sheet.nameField()->input();
    typeInto(input, QString::fromUtf8(c.typed));
    EXPECT_EQ(input->text(), QString::fromUtf8(c.shown)) << c.typed;
    EXPECT_EQ(input->cursorPosition(), input->text().size()) << c.typed;
  }
  AddStaffSheet sheet([](AddStaffSheet*, const NewStaffInput&) {});
  QLineEdit* input = sheet.nameField()->input();
  typeInto(input, "veli");
  // "veli" has already become "Veli"; typing "ali " in front capitalises it and leaves the cursor
  // after the space, at 4.
  input->setCursorPosition(0);
  typeInto(input, "ali ");
  EXPECT_EQ(input->text(), "Ali Veli");
  EXPECT_EQ(input->cursorPosition(), 4) << "typing in the middle keeps the cursor there";
  // setText bypasses the capitalisation, so lowercase stays.
  sheet.nameField()->setText("ayşe");
  EXPECT_EQ(input->text(), "ayşe");
}

// The role sheet names the member and says when the new role reaches the member.
TEST_F(StaffAccountSheetsTest, TheRoleSheetSaysWhenTheNewRoleIsSeen) {
  StaffAccessEntry entry;
  entry.name = "Ali Kaya";
  EditRoleSheet sheet(entry);
  QStringList texts;
  for (QLabel* label : sheet.findChildren<QLabel*>()) texts << label->text();
  // The header has no meta-object of its own, so findChild would take any widget for it.
  SheetHeader* header = nullptr;
  // The first widget that casts wins; later matches are skipped.
  for (QWidget* child : sheet.findChildren<QWidget*>())
    if (!header) header = dynamic_cast<SheetHeader*>(child);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->title(), "Ali Kaya — Rolü Değiştir");
  // On failure, the message lists every label's text so the mismatch can be seen.
  EXPECT_TRUE(texts.contains("Yeni rol hemen etkin olur; personel bir sonraki giriş yaptığında (ya da uygulamayı "
                             "yenilediğinde) yeni yetkilerini görür."))
      << texts.join(" | ").toStdString();
}

TEST_F(StaffAccountSheetsTest, TheRoleSheetLeavesKeysItDoesNotTouchAbsent) {
  StaffAccessEntry entry;
  entry.name = "Ali";
  // The map has only two keys; "reports" is explicitly false.
  entry.permissions = {{"customers", true}, {"reports", false}};
  EditRoleSheet sheet(entry);
  EXPECT_EQ(ticked(sheet.editor()), std::vector<QString>{"customers"});
  sheet.editor()->moduleBox("sales")->click();
  // Clicking adds just "sales"; the sheet fills in no other module and keeps "reports" false.
  EXPECT_EQ(sheet.editor()->permissions(), (PermissionMap{{"customers", true}, {"reports", false}, {"sales", true}}));
}

}  // namespace
