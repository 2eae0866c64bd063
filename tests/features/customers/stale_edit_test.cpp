// An edit of a customer or of a ledger entry writes only over the record its sheet was opened
// on, in this window or on another device of the shop's server; a refused or failed save keeps
// its sheet open with everything typed.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/data/server_accounts_fixture.h"
#include "core/data/stale_record.h"
#include "core/overlays/modal_sheet.h"
#include "features/customers/data/customer_repository.h"
#include "features/customers/presentation/widgets/customer_sheet.h"
#include "features/customers/presentation/widgets/ledger_entry_sheets.h"
#include "statement_screen_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class StaleEditTest : public StatementScreenFixture {
 protected:
  CustomerRepository repository() { return providers->get<CustomerProviders>().customerRepositoryProvider(); }
  Customer stored(const QString& id) { return Customer::fromDocument(customerRef(id).get()); }
  QWidget* openCustomerSheet(const std::optional<Customer>& existing) {
    auto* anchor = show(new QWidget);
    showAddCustomerSheet(anchor, services(), existing);
    auto* sheet = dynamic_cast<ModalSheet*>(topRoute());
    return sheet ? sheet->content() : nullptr;
  }
  // Customer "c1" with one debt of `amount`, the entry as a sheet would be opened on it.
  LedgerTransaction customerWithDebt(double amount) {
    putCustomer("c1", "Ayşe", 0);
    NewLedgerEntry debt;
    debt.customerId = "c1";
    debt.amount = amount;
    repository().addTransaction(debt);
    return LedgerTransaction::fromDocument(entries("c1").get()[0], clock->now(), "c1");
  }
  QAbstractButton* snackAction() {
    for (auto* b : messenger->findChildren<QPushButton*>())
      if (b->isVisible() && b->text() == kLoadNewerLabel) return b;
    return nullptr;
  }
};

TEST_F(StaleEditTest, ACustomerEditWritesOnlyOverTheCustomerItWasOpenedOn) {
  putCustomer("c1", "Ayşe", 0);
  const Customer opened = stored("c1");
  CustomerChanges note;
  note.note = QStringLiteral("ilk not");
  repository().updateCustomer("c1", {}, note, opened);
  EXPECT_EQ(stored("c1").note, "ilk not") << "unchanged since it was opened: written";

  // A debt moves the balance only: an edit opened before it still goes through.
  const Customer beforeDebt = stored("c1");
  NewLedgerEntry debt;
  debt.customerId = "c1";
  debt.amount = 40.0;
  repository().addTransaction(debt);
  CustomerChanges phone;
  phone.phone = QStringLiteral("0532 000 00 00");
  repository().updateCustomer("c1", {}, phone, beforeDebt);
  EXPECT_EQ(stored("c1").phone, "0532 000 00 00");
  EXPECT_EQ(stored("c1").balance, 40.0);

  // Anything an editor shows, changed meanwhile, refuses the edit and keeps what is stored.
  struct Case {
    const char* what;
    docstore::MapValue meanwhile;
  };
  const Case cases[] = {
      {"the name", {{"name", "Ayşe Yılmaz"}}},
      {"the tags", {{"tags", docstore::ArrayValue{docstore::Value("VIP")}}}},
      {"the trash", {{"deletedAt", docstore::FieldValue::serverTimestamp()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Customer before = stored("c1");
    customerRef("c1").update(c.meanwhile);
    const Customer after = stored("c1");
    CustomerChanges stale;
    stale.name = QStringLiteral("Eski sayfa");
    EXPECT_THROW(repository().updateCustomer("c1", before.tags, stale, before), StaleRecordError);
    EXPECT_EQ(stored("c1"), after) << "nothing written";
  }
}

TEST_F(StaleEditTest, ALedgerEntryEditWritesOnlyOverTheEntryItWasOpenedOn) {
  const LedgerTransaction opened = customerWithDebt(100.0);

  LedgerEntryEdit first{"c1", opened.id, 120.0, {}, QStringLiteral("düzeltildi")};
  first.opened = opened;
  repository().updateTransaction(first);
  EXPECT_EQ(balance("c1"), 120.0);

  // The same sheet, or another one opened on the first version, saved again.
  LedgerEntryEdit stale{"c1", opened.id, 90.0, {}, QStringLiteral("eski sayfa")};
  stale.opened = opened;
  EXPECT_THROW(repository().updateTransaction(stale), StaleRecordError);
  EXPECT_EQ(balance("c1"), 120.0);
  EXPECT_EQ(LedgerTransaction::fromDocument(entries("c1").get()[0], clock->now(), "c1").note, "düzeltildi");

  // Moved to the trash meanwhile: refused as well, the balance untouched.
  const LedgerTransaction current = LedgerTransaction::fromDocument(entries("c1").get()[0], clock->now(), "c1");
  repository().deleteTransaction("c1", current.id);
  LedgerEntryEdit trashed{"c1", current.id, 50.0};
  trashed.opened = current;
  EXPECT_THROW(repository().updateTransaction(trashed), StaleRecordError);
  EXPECT_EQ(balance("c1"), 0.0);
}

// A save that fails keeps the sheet and everything typed in it; the user can save again.
TEST_F(StaleEditTest, ANewCustomerWhoseSaveFailsKeepsTheSheetAndItsTyping) {
  // A damaged account-code counter fails every add.
  db().doc(business() + "/settings/counters").set({{"customerSeq", "bozuk"}});
  QWidget* sheet = openCustomerSheet(std::nullopt);
  ASSERT_NE(sheet, nullptr);
  need<QLineEdit>(sheet, "name")->setText("Yeni Müşteri");
  need<QLineEdit>(sheet, "phone")->setText("0532 111 22 33");
  need<QPlainTextEdit>(sheet, "note")->setPlainText("uzun bir not");
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return snackBar().startsWith("Müşteri kaydedilemedi: "); }));
  drainEvents();
  EXPECT_TRUE(sheet->isVisible()) << "the sheet stays";
  EXPECT_EQ(need<QLineEdit>(sheet, "name")->text(), "Yeni Müşteri");
  EXPECT_EQ(need<QLineEdit>(sheet, "phone")->text(), "0532 111 22 33");
  EXPECT_EQ(need<QPlainTextEdit>(sheet, "note")->toPlainText(), "uzun bir not");
  EXPECT_TRUE(needButton(sheet, "saveButton")->isEnabled()) << "it may be saved again";

  db().doc(business() + "/settings/counters").set({{"customerSeq", 4}});
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return OverlayRoute::topOf(&host) == nullptr; }));
  ASSERT_EQ(db().collection(business() + "/customers").get().size(), 1u);
  EXPECT_EQ(Customer::fromDocument(db().collection(business() + "/customers").get()[0]).accountCode, "MST-00005");
}

TEST_F(StaleEditTest, AnEditSheetRefusedForANewerCustomerKeepsItsTypingAndLoadsTheNewerOnRequest) {
  putCustomer("c1", "Ayşe", 0);
  QWidget* sheet = openCustomerSheet(stored("c1"));
  ASSERT_NE(sheet, nullptr);
  customerRef("c1").update({{"name", "Ayşe Yılmaz"}, {"note", "başka sayfadan"}});
  need<QLineEdit>(sheet, "phone")->setText("0555 444 33 22");
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBar().isEmpty(); }));
  EXPECT_EQ(snackBar(), "Müşteri güncellenemedi: " + kStaleRecordMessage);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(need<QLineEdit>(sheet, "phone")->text(), "0555 444 33 22");
  EXPECT_EQ(stored("c1").name, "Ayşe Yılmaz") << "the newer version stays";
  EXPECT_FALSE(stored("c1").phone.has_value());

  QAbstractButton* load = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (load = snackAction()) != nullptr; }));
  load->click();
  ModalSheet* reopened = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    reopened = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(&host));
    return reopened && reopened->content() != sheet && !reopened->isAnimating();
  }));
  QWidget* fresh = reopened->content();
  EXPECT_EQ(need<QLineEdit>(fresh, "name")->text(), "Ayşe Yılmaz");
  need<QLineEdit>(fresh, "phone")->setText("0555 444 33 22");
  needButton(fresh, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return stored("c1").phone == "0555 444 33 22"; }));
  EXPECT_EQ(stored("c1").note, "başka sayfadan") << "the other page's note was kept";
}

TEST_F(StaleEditTest, AnEntrySheetRefusedForANewerEntryStaysOpen) {
  const LedgerTransaction entry = customerWithDebt(100.0);
  auto* anchor = show(new QWidget);
  showEditTransactionSheet(anchor, services(), "c1", entry);
  OverlayRoute* sheet = topRoute();
  ASSERT_NE(sheet, nullptr);
  repository().updateTransaction(LedgerEntryEdit{"c1", entry.id, 130.0});
  need<QLineEdit>(sheet, "amountField")->setText("90");
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return !snackBar().isEmpty(); }));
  EXPECT_EQ(snackBar(), "Güncellenemedi: " + kStaleRecordMessage);
  EXPECT_TRUE(sheet->isPresent());
  EXPECT_EQ(need<QLineEdit>(sheet, "amountField")->text(), "90");
  EXPECT_EQ(balance("c1"), 130.0);
}

// Two devices of the shop's server open the same customer; the second to save is refused with
// the message, and neither the first save nor the second device's typing is lost.
class TwoDeviceStaleEditTest : public ServerAccountsFixture {};

TEST_F(TwoDeviceStaleEditTest, TheSecondSaveOfTheSameCustomerIsRefused) {
  const QString shop = QStringLiteral("565656");
  auto [a, b] = ownerOnTwoDevices(shop);
  CustomerRepository onA(*a.db, shop), onB(*b.db, shop);
  const QString id = onA.addCustomer(NewCustomer{QStringLiteral("Ali Veli")});

  auto read = [&](CustomerRepository& r) { return Customer::fromDocument(r.customersCollection().doc(id).get()); };
  const Customer openedOnA = read(onA);
  ASSERT_TRUE(waitUntil([&] { return read(onB).name == "Ali Veli"; }));
  const Customer openedOnB = read(onB);

  CustomerChanges fromA;
  fromA.phone = QStringLiteral("0532 111 11 11");
  onA.updateCustomer(id, {}, fromA, openedOnA);

  // B has not heard of A's save yet, or has: either way its commit is checked on the server.
  CustomerChanges fromB;
  fromB.phone = QStringLiteral("0532 222 22 22");
  fromB.note = QStringLiteral("B cihazında yazıldı");
  try {
    onB.updateCustomer(id, {}, fromB, openedOnB);
    FAIL() << "the second save went through";
  } catch (const StaleRecordError& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), kStaleRecordMessage);
  }
  ASSERT_TRUE(waitUntil([&] { return read(onB).phone == "0532 111 11 11"; }));
  EXPECT_EQ(read(onA).phone, "0532 111 11 11") << "A's save stands";
  EXPECT_FALSE(read(onA).note.has_value());

  // B loads the newer version and saves its typing over it.
  onB.updateCustomer(id, {}, fromB, read(onB));
  ASSERT_TRUE(waitUntil([&] { return read(onA).note == "B cihazında yazıldı"; }));
  EXPECT_EQ(read(onA).phone, "0532 222 22 22");
}

}  // namespace
