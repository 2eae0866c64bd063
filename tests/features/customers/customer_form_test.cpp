/*
 * Checks how the customer form turns stored customers into editable text and back.
 * customerFormFrom fills the form from a Customer, or from nullptr for a new one. newCustomerFrom
 * and customerChangesFrom read the same fields for create and edit, and differ in how they mark
 * blank fields. customerFormError reports a problem before anything is saved, and
 * customerAddressSearchQuery joins the address parts. The last test drives the fixture's
 * repository through an add followed by an edit of the stored record.
 */
#include <gtest/gtest.h>

#include "features/customers/application/customer_form.h"
#include "ledger_fixture.h"

using namespace zentrova;

TEST(CustomerForm, NewFormDefaultsAndStoredNumbersBackInFields) {
  // With nullptr there are no stored values, so due days fall back to "30" and both "same as"
  // toggles start on.
  const CustomerForm blank = customerFormFrom(nullptr);
  EXPECT_EQ(blank.defaultDueDays, "30");
  EXPECT_TRUE(blank.sameWhatsapp);
  EXPECT_TRUE(blank.deliverySameAsBilling);
  EXPECT_EQ(blank.customerType, CustomerType::individual);

  Customer c;
  c.name = "Ayşe";
  c.phone = "0532";
  c.whatsapp = "0533";
  c.creditLimit = 5000;
  c.discountRate = 2.5;
  const CustomerForm f = customerFormFrom(&c);
  EXPECT_EQ(f.creditLimit, "5000");
  // Numbers go back into the fields with a comma as the decimal mark, the layout the readers in
  // the next test accept, so an untouched edit reads back to the same 2.5.
  EXPECT_EQ(f.discountRate, "2,5");
  EXPECT_EQ(f.defaultDueDays, "30");  // none stored
  // sameWhatsapp comes from comparing the two stored numbers. "0533" differs from "0532", so it is
  // off; once both are "0532" it turns on.
  EXPECT_FALSE(f.sameWhatsapp);
  c.whatsapp = "0532";
  EXPECT_TRUE(customerFormFrom(&c).sameWhatsapp);
}

TEST(CustomerForm, NumbersReadStrictly) {
  struct Case {
    QString limit, days;
    std::optional<double> expectedLimit;
    std::optional<int> expectedDays;
  };
  // A comma is the decimal mark and dots group thousands, so "1.234,56" is 1234.56 and "5.000" is
  // 5000, while "1.25" fits neither layout and reads as nothing. Surrounding spaces are trimmed
  // and a minus sign is kept. "nan" and "inf" are refused. Days must be a whole number that fits
  // an int, so "7.5" and "99999999999" give nullopt. Empty text gives nullopt, not zero.
  for (const auto& k : std::vector<Case>{{"1500,75", "45", 1500.75, 45},
                                         {" 1.234,56 ", " 30 ", 1234.56, 30},
                                         {"5.000", "30", 5000.0, 30},
                                         {"1.25", "30", std::nullopt, 30},
                                         {"nan", "99999999999", std::nullopt, std::nullopt},
                                         {"-5", "-3", -5.0, -3},
                                         {"", "", std::nullopt, std::nullopt},
                                         {"inf", "7.5", std::nullopt, std::nullopt}}) {
    CustomerForm f;
    f.name = "x";
    f.creditLimit = k.limit;
    f.defaultDueDays = k.days;
    EXPECT_EQ(newCustomerFrom(f).creditLimit, k.expectedLimit) << k.limit.toStdString();
    EXPECT_EQ(newCustomerFrom(f).defaultDueDays, k.expectedDays) << k.days.toStdString();
    // The edit path reads the limit the same way. The store test below relies on this to keep a
    // stored limit when the typed one does not read.
    EXPECT_EQ(customerChangesFrom(f).creditLimit, k.expectedLimit);
  }
}

TEST(CustomerForm, CreateGivesNoneEditGivesEmptyAndIndividualDropsCompanyFields) {
  CustomerForm f;
  f.name = "  Demir Yapı  ";
  f.phone = " 0532 ";
  f.email = "   ";
  f.mersisNo = "0123";
  f.authorizedPerson = "Ali";
  f.deliverySameAsBilling = true;
  f.deliveryAddress = "ignored";
  f.customerType = CustomerType::individual;  // Firma, then back to Bireysel
  // Create trims text and copies the phone into whatsapp while sameWhatsapp is on, which is the
  // form's default. Blank or dropped fields become nullopt: email is only spaces, mersisNo and
  // authorizedPerson go with the individual type, and deliveryAddress goes while delivery matches
  // billing.
  const NewCustomer n = newCustomerFrom(f);
  EXPECT_EQ(n.name, "Demir Yapı");
  EXPECT_EQ(n.phone, "0532");
  EXPECT_EQ(n.whatsapp, "0532");
  EXPECT_FALSE(n.email.has_value());
  EXPECT_FALSE(n.mersisNo.has_value());
  EXPECT_FALSE(n.authorizedPerson.has_value());
  EXPECT_FALSE(n.deliveryAddress.has_value());
  EXPECT_FALSE(n.riskLevel.has_value());
  EXPECT_EQ(n.defaultDueDays, 30);

  // Edit turns the same fields into an empty string, and the risk level into none, instead of
  // nullopt. The update therefore writes them as cleared rather than leaving the stored values.
  const CustomerChanges c = customerChangesFrom(f);
  EXPECT_EQ(c.email, QString());
  EXPECT_EQ(c.mersisNo, QString());
  EXPECT_EQ(c.deliveryAddress, QString());
  EXPECT_EQ(c.riskLevel, CustomerRiskLevel::none);

  f.customerType = CustomerType::company;
  // Switching to company brings the typed mersisNo through: the form kept it and only the
  // individual type left it out of the result.
  EXPECT_EQ(newCustomerFrom(f).mersisNo, "0123");

  // The name is checked after trimming, so a tab and spaces count as no name.
  EXPECT_EQ(customerFormError(CustomerForm{}), "İsim gerekli");
  CustomerForm blanks;
  blanks.name = " \t ";
  EXPECT_EQ(customerFormError(blanks), "İsim gerekli");

  // A limit or rate typed that does not read is named before anything is saved.
  struct Case {
    QString limit, rate;
    std::optional<QString> error;
  };
  // The message names the field's label. Digits in an unreadable layout get the accepted formats,
  // and text with no number to read gets a request for one. "5.000" and blanks pass.
  for (const Case& k : std::vector<Case>{
           {"5.000", "2,5", std::nullopt},
           {"", "", std::nullopt},
           {"1.25", "", QStringLiteral("Veresiye Limiti: 1.250 ya da 1.234,56 biçiminde yazın")},
           {"beş bin", "", QStringLiteral("Veresiye Limiti: bir sayı girin")},
           {"5000", "2.5", QStringLiteral("İndirim Oranı: 1.250 ya da 1.234,56 biçiminde yazın")},
       }) {
    CustomerForm typed;
    typed.name = "Ayşe";
    typed.creditLimit = k.limit;
    typed.discountRate = k.rate;
    EXPECT_EQ(customerFormError(typed), k.error) << k.limit.toStdString() << " " << k.rate.toStdString();
  }

  CustomerForm address;
  address.address = "A";
  address.neighborhood = "M";
  address.district = "D";
  address.province = "P";
  // Parts join as address, then neighbourhood with " Mah.", then district/province. A blank part
  // is dropped with its separator, so without district and address only "M Mah., P" remains.
  EXPECT_EQ(customerAddressSearchQuery(address), "A, M Mah., D/P");
  address.district = " ";
  address.address.clear();
  EXPECT_EQ(customerAddressSearchQuery(address), "M Mah., P");
}

class CustomerFormStoreTest : public zentrova::testing::LedgerFixture {};

TEST_F(CustomerFormStoreTest, CreateThenEditKeepsBalanceAndUnreadableNumbers) {
  CustomerForm f;
  f.name = QString(190, QChar(u'ş')) + QStringLiteral("שלום 😀");
  f.creditLimit = "2,5";
  f.tags = {"VIP"};
  // The first customer added to the fixture's store gets account code "MST-00001" and raises one
  // new-customer notification.
  const QString id = repo.addCustomer(newCustomerFrom(f));
  Customer stored = Customer::fromDocument(customerRef(id).get());
  EXPECT_EQ(stored.name, f.name);  // long (within the bound), right-to-left and emoji text unchanged
  EXPECT_EQ(stored.accountCode, "MST-00001");
  EXPECT_EQ(notificationsOf(NotificationKind::newCustomer).size(), 1u);

  // The balance is written straight to the document, outside the form, so the edit below has to
  // carry it over untouched.
  customerRef(id).update({{"balance", 150.0}});
  stored = Customer::fromDocument(customerRef(id).get());
  CustomerForm edit = customerFormFrom(&stored);
  edit.creditLimit = "1.25";  // unreadable: the stored 2.5 stays
  edit.note = "yeni not";
  repo.updateCustomer(id, edit.tags, customerChangesFrom(edit));
  const Customer after = Customer::fromDocument(customerRef(id).get());
  EXPECT_EQ(after.balance, 150.0);
  // customerChangesFrom gives nullopt for "1.25", so the update leaves the stored 2.5 in place.
  // Account code and tags also survive the edit.
  EXPECT_EQ(after.creditLimit, 2.5);
  EXPECT_EQ(after.note, "yeni not");
  EXPECT_EQ(after.accountCode, "MST-00001");
  EXPECT_EQ(after.tags, QStringList{"VIP"});
}
