#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "core/widgets/kit_buttons.h"
#include "core/widgets/modal_sheet.h"
#include "features/customers/presentation/widgets/customer_sheet.h"
#include "features/customers/presentation/widgets/tag_input.h"
#include "statement_screen_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

TEST(CustomerSheetHeight, KeptBetween480AndTheWindowLessItsMargin) {
  struct Case {
    int h;
    qreal fraction;
  };
  for (const Case c : {Case{1000, 0.9}, Case{500, 468.0 / 500}, Case{400, 368.0 / 400}, Case{520, 480.0 / 520}}) {
    const auto s = customerSheetHeight(c.h);
    EXPECT_NEAR(s.fraction, c.fraction, 1e-9) << c.h;
    EXPECT_LE(s.min, s.max) << c.h;
  }
}

class CustomerSheetTest : public StatementScreenFixture {
 protected:
  QWidget* openSheet(const std::optional<Customer>& existing = std::nullopt) {
    auto* anchor = show(new QWidget);
    showAddCustomerSheet(anchor, services(), existing);
    auto* sheet = dynamic_cast<ModalSheet*>(topRoute());
    return sheet ? sheet->content() : nullptr;
  }
  static void type(QWidget* sheet, const QString& name, const QString& text) {
    auto* e = sheet->findChild<QLineEdit*>(name);
    ASSERT_NE(e, nullptr) << name.toStdString();
    e->setText(text);
  }
};

TEST_F(CustomerSheetTest, BlankNameIsRefusedThenACompanyIsCreatedWithItsCode) {
  QWidget* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  type(sheet, "name", "   ");
  button(sheet, "saveButton")->click();
  drainEvents();
  bool shown = false;
  for (auto* l : sheet->findChildren<QLabel*>()) shown = shown || (l->text() == "İsim gerekli" && l->isVisibleTo(sheet));
  EXPECT_TRUE(shown);
  EXPECT_EQ(db().collection(business() + "/customers").get().size(), 0u);

  sheet->findChild<QComboBox*>("customerType")->setCurrentIndex(1);
  type(sheet, "name", "Demir Yapı Ltd.");
  type(sheet, "phone", "0532 111 22 33");
  type(sheet, "province", "Ankara");
  type(sheet, "creditLimit", "5.000");  // the Turkish thousands point
  type(sheet, "mersisNo", "0123456789");
  auto* tags = dynamic_cast<TagInput*>(sheet->findChild<QWidget*>("tags"));
  ASSERT_NE(tags, nullptr);
  for (const char* t : {" VIP ", "vip", "  ", "Toptancı"}) tags->addTag(QString::fromUtf8(t));
  button(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return db().collection(business() + "/customers").get().size() == 1; }, 3000));
  const auto docs = db().collection(business() + "/customers").get();
  const Customer c = Customer::fromDocument(docs.docs().front());
  EXPECT_EQ(c.name, "Demir Yapı Ltd.");
  EXPECT_EQ(c.customerType, CustomerType::company);
  EXPECT_EQ(c.accountCode, "MST-00001");
  EXPECT_EQ(c.whatsapp, "0532 111 22 33");
  EXPECT_EQ(c.mersisNo, "0123456789");
  EXPECT_EQ(c.defaultDueDays, 30);
  EXPECT_EQ(c.creditLimit, 5000.0);
  EXPECT_EQ(c.tags, (QStringList{"VIP", "Toptancı"}));
}

TEST_F(CustomerSheetTest, AnEditKeepsTheBalanceAndTheStoredLimit) {
  customerRef("k").set({{"name", "Kemal"}, {"balance", 250.0}, {"creditLimit", 2.5}, {"accountCode", "MST-00007"}});
  const Customer stored = Customer::fromDocument(customerRef("k").get());
  QWidget* sheet = openSheet(stored);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QLineEdit*>("creditLimit")->text(), "2,5");
  type(sheet, "creditLimit", "");
  type(sheet, "note", "yeni not");
  button(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return Customer::fromDocument(customerRef("k").get()).note == "yeni not"; }, 3000));
  const Customer after = Customer::fromDocument(customerRef("k").get());
  EXPECT_EQ(after.balance, 250.0);
  EXPECT_EQ(after.creditLimit, 2.5);
  EXPECT_EQ(after.accountCode, "MST-00007");
}
