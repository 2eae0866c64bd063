/*
 * Widget tests for the add and edit customer sheet. showAddCustomerSheet opens it from an anchor
 * widget, and the tests find it as the top modal route. They drive it by object names of fields,
 * buttons and tabs, press save, and then wait for the store to show the write, since saving
 * completes asynchronously. Areas covered are the height rule, name validation, defaults, the tab
 * layout and labels that follow the type, the side-by-side layout from 480 pixels, the selector
 * toggles and keyboard entry in the birth date calendar.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include "core/kit/compact_range_calendar.h"
#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_dialog.h"
#include "core/widget_test_helpers.h"
#include "core/overlays/modal_sheet.h"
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
  // 1000 keeps 0.9 (900). At 500, 0.9 gives 450 < 480, so 480 is wanted, but it is capped at 500 -
  // 32 = 468. At 400 the cap gives 368. At 520, 468 is raised to 480, which fits under 488.
  for (const Case c : {Case{1000, 0.9}, Case{500, 468.0 / 500}, Case{400, 368.0 / 400}, Case{520, 480.0 / 520}}) {
    const auto s = customerSheetHeight(c.h);
    EXPECT_NEAR(s.fraction, c.fraction, 1e-9) << c.h;
    // The minimum never exceeds the maximum, even when the window is shorter than 480.
    EXPECT_LE(s.min, s.max) << c.h;
  }
}

class CustomerSheetTest : public StatementScreenFixture {
 protected:
  // Returns the sheet's content widget, or null if the top route is not a modal sheet; passing a
  // customer opens the sheet as an edit.
  QWidget* openSheet(const std::optional<Customer>& existing = std::nullopt) {
    auto* anchor = show(new QWidget);
    showAddCustomerSheet(anchor, services(), existing);
    auto* sheet = dynamic_cast<ModalSheet*>(topRoute());
    return sheet ? sheet->content() : nullptr;
  }
  static void type(QWidget* sheet, const QString& name, const QString& text) {
    // Multi-line fields are looked up first, so names like note and the open addresses go to the
    // plain text editor.
    if (auto* multi = sheet->findChild<QPlainTextEdit*>(name)) return multi->setPlainText(text);
    auto* e = need<QLineEdit>(sheet, name);
    ASSERT_NE(e, nullptr) << name.toStdString();
    e->setText(text);
  }
  // The texts shown (and not hidden) on the tab `index`, labels and section titles.
  static QStringList shownTexts(QWidget* sheet, int index) {
    auto* tabs = need<QTabWidget>(sheet, "customerTabs");
    QWidget* page = tabs->widget(index);
    QStringList texts;
    for (QWidget* w : page->findChildren<QWidget*>()) {
      // isVisibleTo(page) drops widgets hidden by the type or the check boxes, whether or not this
      // tab is the current one.
      if (!w->isVisibleTo(page)) continue;
      // Labels count by their text, section headers (named "section:…") by their accessible name,
      // and check boxes by their text.
      if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) texts << l->text();
      else if (w->objectName().startsWith("section:")) texts << w->accessibleName();
      else if (auto* c = qobject_cast<QCheckBox*>(w)) texts << c->text();
    }
    return texts;
  }
  static bool chosen(QWidget* sheet, const QString& name) {
    auto* b = button(sheet, name);
    // A missing button counts as not chosen.
    return b && b->isChecked();
  }
};

TEST_F(CustomerSheetTest, BlankNameIsRefusedThenACompanyIsCreatedWithItsCode) {
  QWidget* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // A name of spaces counts as blank: the error label shows and nothing is stored.
  type(sheet, "name", "   ");
  needButton(sheet, "saveButton")->click();
  drainEvents();
  bool shown = false;
  for (auto* l : sheet->findChildren<QLabel*>()) shown = shown || (l->text() == "İsim gerekli" && l->isVisibleTo(sheet));
  EXPECT_TRUE(shown);
  EXPECT_EQ(db().collection(business() + "/customers").get().size(), 0u);

  needButton(sheet, "typeCompany")->click();
  type(sheet, "name", "Demir Yapı Ltd.");
  type(sheet, "phone", "0532 111 22 33");
  type(sheet, "province", "Ankara");
  type(sheet, "creditLimit", "5.000");  // the Turkish thousands point
  type(sheet, "mersisNo", "0123456789");
  auto* tags = dynamic_cast<TagInput*>(sheet->findChild<QWidget*>("tags"));
  ASSERT_NE(tags, nullptr);
  // Tags are trimmed, a repeat differing only in case is dropped, a blank one is ignored, and the
  // first spelling is kept.
  for (const char* t : {" VIP ", "vip", "  ", "Toptancı"}) tags->addTag(QString::fromUtf8(t));
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return db().collection(business() + "/customers").get().size() == 1; }));
  const auto docs = db().collection(business() + "/customers").get();
  const Customer c = Customer::fromDocument(docs.docs().front());
  EXPECT_EQ(c.name, "Demir Yapı Ltd.");
  EXPECT_EQ(c.customerType, CustomerType::company);
  EXPECT_EQ(c.accountCode, "MST-00001");
  // WhatsApp copies the phone because the same-as-phone box is ticked by default.
  EXPECT_EQ(c.whatsapp, "0532 111 22 33");
  EXPECT_EQ(c.mersisNo, "0123456789");
  // The default due days of 30 is stored even though it was never typed.
  EXPECT_EQ(c.defaultDueDays, 30);
  EXPECT_EQ(c.creditLimit, 5000.0);
  EXPECT_EQ(c.tags, (QStringList{"VIP", "Toptancı"}));
}

TEST_F(CustomerSheetTest, AnEditKeepsTheBalanceAndTheStoredLimit) {
  customerRef("k").set({{"name", "Kemal"}, {"balance", 250.0}, {"creditLimit", 2.5}, {"accountCode", "MST-00007"}});
  const Customer stored = Customer::fromDocument(customerRef("k").get());
  QWidget* sheet = openSheet(stored);
  ASSERT_NE(sheet, nullptr);
  // The stored 2.5 is shown with a decimal comma.
  EXPECT_EQ(need<QLineEdit>(sheet, "creditLimit")->text(), "2,5");
  // Clearing the limit field on an edit keeps the stored limit instead of erasing it.
  type(sheet, "creditLimit", "");
  type(sheet, "note", "yeni not");
  needButton(sheet, "saveButton")->click();
  // The changed note is the sign that the save has landed.
  ASSERT_TRUE(waitUntil([&] { return Customer::fromDocument(customerRef("k").get()).note == "yeni not"; }));
  const Customer after = Customer::fromDocument(customerRef("k").get());
  EXPECT_EQ(after.balance, 250.0);
  EXPECT_EQ(after.creditLimit, 2.5);
  EXPECT_EQ(after.accountCode, "MST-00007");
}

TEST_F(CustomerSheetTest, ANewSheetShowsTheTabsAsLaidOutAndTheLabelsFollowTheType) {
  QWidget* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  auto* tabs = need<QTabWidget>(sheet, "customerTabs");
  QStringList names;
  for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
  EXPECT_EQ(names, (QStringList{"Genel Bilgiler", "İletişim", "Adres Bilgileri", "Diğer Bilgiler", "Ticari Bilgiler"}));
  EXPECT_EQ(tabs->currentIndex(), 0);

  // Defaults: an individual, due days 30, both boxes ticked, no risk stated, no contact method.
  EXPECT_TRUE(chosen(sheet, "typeIndividual"));
  EXPECT_FALSE(chosen(sheet, "typeCompany"));
  EXPECT_EQ(need<QLineEdit>(sheet, "defaultDueDays")->text(), "30");
  EXPECT_TRUE(need<QCheckBox>(sheet, "sameWhatsapp")->isChecked());
  EXPECT_TRUE(need<QCheckBox>(sheet, "sameDelivery")->isChecked());
  EXPECT_TRUE(chosen(sheet, "risk:none"));
  for (const char* m : {"contact:phone", "contact:whatsapp", "contact:email", "contact:sms"})
    EXPECT_FALSE(chosen(sheet, m)) << m;
  // A dash stands for no birth date yet.
  EXPECT_EQ(need<QLabel>(sheet, "birthDateText")->text(), "—");
  EXPECT_EQ(need<QLabel>(sheet, "accountCode")->text(), "Kaydedince otomatik oluşturulacak");

  struct Tab {
    int index;
    QStringList shown;
  };
  const Tab expected[] = {
      {0, {"Temel Bilgiler", "Ad Soyad *", "T.C. Kimlik No (opsiyonel)"}},
      {1,
       {"İletişim Bilgileri", "Telefon (opsiyonel)", "E-Posta (opsiyonel)", "WhatsApp numarası telefonla aynı",
        "İş Yeri Telefonu (opsiyonel)", "Tercih Edilen İletişim Yöntemi"}},
      {2,
       {"Fatura Adresi", "İl (opsiyonel)", "İlçe (opsiyonel)", "Mahalle (opsiyonel)", "Posta Kodu (opsiyonel)",
        "Açık Adres (opsiyonel)", "Teslimat adresi aynı"}},
      {3, {"Diğer Bilgiler", "Doğum Günü (opsiyonel)", "Nereden Duydu / Referans (opsiyonel)", "Not (opsiyonel)", "Etiketler"}},
      {4,
       {"Ticari Bilgiler", "Cari Hesap Kodu", "Kaydedince otomatik oluşturulacak", "Veresiye Limiti (₺, opsiyonel)",
        "Varsayılan Vade (gün)", "İndirim Oranı (%, opsiyonel)", "Vergi Dairesi (opsiyonel)", "Risk Durumu",
        "IBAN (opsiyonel)"}},
  };
  for (const Tab& t : expected) {
    const QStringList shown = shownTexts(sheet, t.index);
    for (const QString& text : t.shown) EXPECT_TRUE(shown.contains(text)) << t.index << " " << text.toStdString();
    // These appear only for a company or when a box is unticked, so none may show on any tab by
    // default.
    for (const char* hidden : {"WhatsApp (opsiyonel)", "Teslimat Adresi", "Mersis No (opsiyonel)", "Yetkili Kişi (opsiyonel)"})
      EXPECT_FALSE(shown.contains(hidden)) << t.index << " " << hidden;
  }
  EXPECT_FALSE(shownTexts(sheet, 0).contains("Cari Hesap Kodu")) << "the account code lives on the commercial tab";

  // The type changes the two labels and brings the company fields.
  needButton(sheet, "typeCompany")->click();
  EXPECT_TRUE(shownTexts(sheet, 0).contains("Firma Adı *"));
  EXPECT_TRUE(shownTexts(sheet, 0).contains("Vergi No (opsiyonel)"));
  // The company fields on the commercial tab may appear after the click is processed, so the test
  // waits.
  ASSERT_TRUE(waitUntil([&] { return shownTexts(sheet, 4).contains("Mersis No (opsiyonel)"); }));
  EXPECT_TRUE(shownTexts(sheet, 4).contains("Yetkili Kişi (opsiyonel)"));
  // The boxes bring their groups while unticked.
  need<QCheckBox>(sheet, "sameWhatsapp")->click();
  need<QCheckBox>(sheet, "sameDelivery")->click();
  // Unticking is applied asynchronously, hence the wait for the extra groups.
  ASSERT_TRUE(waitUntil([&] {
    return shownTexts(sheet, 1).contains("WhatsApp (opsiyonel)") && shownTexts(sheet, 2).contains("Teslimat Adresi");
  }));
  // Exactly three multi-line editors exist: the billing and delivery open addresses and the note.
  EXPECT_EQ(sheet->findChildren<QPlainTextEdit*>().size(), 3) << "two open addresses and the note run to two lines";
}

TEST_F(CustomerSheetTest, PairedFieldsStandSideBySideFrom480Pixels) {
  for (const int width : {479, 480, 1280}) {
    // The sheet's width follows the host, so each round opens a fresh sheet at the new size.
    host.resize(width, 800);
    QWidget* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    need<QTabWidget>(sheet, "customerTabs")->setCurrentIndex(1);
    drainEvents();
    auto* phone = need<QLineEdit>(sheet, "phone");
    auto* email = need<QLineEdit>(sheet, "email");
    const QPoint p = phone->mapTo(sheet, QPoint(0, 0));
    const QPoint e = email->mapTo(sheet, QPoint(0, 0));
    if (width >= 480) {
      EXPECT_EQ(p.y(), e.y()) << width;
      // Side by side means the same top, a gap between the fields, and equal widths.
      EXPECT_GT(e.x(), p.x() + phone->width()) << width;
      EXPECT_EQ(phone->width(), email->width()) << width;
    } else {
      // Below 480 the fields stack, email starting under the phone.
      EXPECT_GT(e.y(), p.y() + phone->height()) << width;
    }
    // Closing the overlays makes the next openSheet find its own sheet as the top route.
    closeWindowOverlays(&host);
    drainEvents();
  }
}

TEST_F(CustomerSheetTest, TheSelectorsAndTheTypeAreStoredOnAnEdit) {
  customerRef("k").set({{"name", "Kemal"},
                        {"balance", 0.0},
                        {"customerType", "company"},
                        {"mersisNo", "0123"},
                        {"riskLevel", "moderate"},
                        {"preferredContactMethod", "sms"},
                        {"accountCode", "MST-00007"}});
  auto edit = [&](const std::function<void(QWidget*)>& change) {
    // Each round reopens from the stored document, so it starts from what the last save wrote.
    QWidget* sheet = openSheet(Customer::fromDocument(customerRef("k").get()));
    ASSERT_NE(sheet, nullptr);
    change(sheet);
    const QString before = customerRef("k").get().getString("note");
    // Appending "+" makes the note differ on every round, so the wait knows this round's save has
    // landed.
    const QString marker = before + "+";
    type(sheet, "note", marker);
    needButton(sheet, "saveButton")->click();
    ASSERT_TRUE(waitUntil([&] { return customerRef("k").get().getString("note") == marker; }));
    drainEvents();
  };
  edit([&](QWidget* sheet) {
    EXPECT_TRUE(chosen(sheet, "typeCompany"));
    EXPECT_TRUE(chosen(sheet, "risk:moderate"));
    EXPECT_TRUE(chosen(sheet, "contact:sms"));
    EXPECT_EQ(need<QLabel>(sheet, "accountCode")->text(), "MST-00007");
    // A tap on the chosen risk level keeps it, unlike a contact method, which a second tap clears.
    needButton(sheet, "risk:moderate")->click();  // the chosen level stays chosen
    EXPECT_TRUE(chosen(sheet, "risk:moderate"));
    needButton(sheet, "contact:whatsapp")->click();  // another method replaces it
    EXPECT_FALSE(chosen(sheet, "contact:sms"));
    EXPECT_TRUE(chosen(sheet, "contact:whatsapp"));
    type(sheet, "authorizedPerson", "Ayşe");
    // Switching back to an individual before saving stores the company-only fields empty.
    needButton(sheet, "typeIndividual")->click();  // hidden company fields are not kept
  });
  Customer c = Customer::fromDocument(customerRef("k").get());
  EXPECT_EQ(c.customerType, CustomerType::individual);
  EXPECT_EQ(c.riskLevel, CustomerRiskLevel::moderate);
  EXPECT_EQ(c.preferredContactMethod, PreferredContactMethod::whatsapp);
  EXPECT_EQ(c.mersisNo, "");
  EXPECT_EQ(c.authorizedPerson, "");
  EXPECT_EQ(c.accountCode, "MST-00007");

  // A tap on the chosen method takes it away, and the customer is stored without one.
  edit([&](QWidget* sheet) {
    needButton(sheet, "contact:whatsapp")->click();
    EXPECT_FALSE(chosen(sheet, "contact:whatsapp"));
    // Choosing no risk stores the string "none" rather than dropping the field.
    needButton(sheet, "risk:none")->click();
  });
  c = Customer::fromDocument(customerRef("k").get());
  EXPECT_FALSE(c.preferredContactMethod.has_value());
  EXPECT_EQ(c.riskLevel, CustomerRiskLevel::none);
  EXPECT_EQ(customerRef("k").get().getString("riskLevel"), "none");
}

// Letters and digits typed into `target` one key at a time, as a keyboard gives them.
static void typeKeys(QWidget* target, const QString& text) {
  for (const QChar c : text) {
    // Key code 0 with only the text, so the widget receives the character as typed text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &release);
  }
}

// A birth date decades back is reached by choosing its month and year, then its day, all by
// the keyboard, and by typing it out; each is what the customer keeps.
TEST_F(CustomerSheetTest, ABirthDateDecadesBackIsChosenByMonthAndYearOrTyped) {
  QWidget* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  type(sheet, "name", "Hatice Kaya");
  // The birth date picker opens by Return on its box on the fourth tab, inside an overlay dialog
  // that becomes the top route.
  const auto openPicker = [&]() -> CompactRangeCalendar* {
    need<QTabWidget>(sheet, "customerTabs")->setCurrentIndex(3);
    QWidget* box = sheet->findChild<QWidget*>("birthDate");
    if (!box) return nullptr;
    zentrova::testing::pressKey(box, Qt::Key_Return);
    auto* dialog = dynamic_cast<OverlayDialog*>(topRoute());
    return dialog ? findWidget<CompactRangeCalendar>(dialog) : nullptr;
  };
  // Gives the single stored customer's birth date in local time, or an invalid date when there is
  // not exactly one customer or no date.
  const auto stored = [&] {
    const auto docs = db().collection(business() + "/customers").get();
    if (docs.size() != 1) return QDate();
    const Customer c = Customer::fromDocument(docs.docs().front());
    return c.birthDate ? c.birthDate->toLocalTime().date() : QDate();
  };

  // By choice: Mart from the month list, 1970 typed into the year, the 12th with the arrows.
  CompactRangeCalendar* calendar = openPicker();
  ASSERT_NE(calendar, nullptr);
  QWidget* window = calendar->window();
  EXPECT_EQ(window->focusWidget(), calendar->dateField()) << "days are typed from the start";
  // Back-tab from the date field lands on the month list.
  calendar->monthChoice()->setFocus(Qt::BacktabFocusReason);
  const int month = calendar->visibleMonth().month();
  // Steps from the visible month to March with Down or Up, whichever way is needed.
  for (int m = month; m < 3; ++m) zentrova::testing::pressKey(calendar->monthChoice(), Qt::Key_Down);
  for (int m = month; m > 3; --m) zentrova::testing::pressKey(calendar->monthChoice(), Qt::Key_Up);
  zentrova::testing::pressKey(calendar->monthChoice(), Qt::Key_Return);
  EXPECT_EQ(window->focusWidget(), calendar->yearChoice()) << "Return in the month goes on to the year";
  // Selecting all first makes the typed year replace the shown one.
  calendar->yearChoice()->selectAll();
  typeKeys(calendar->yearChoice(), "1970");
  zentrova::testing::pressKey(calendar->yearChoice(), Qt::Key_Return);
  EXPECT_EQ(calendar->visibleMonth(), QDate(1970, 3, 1));
  ASSERT_EQ(window->focusWidget(), calendar->dayGrid()) << "Return in the year goes on to the days";
  zentrova::testing::pressKey(calendar->dayGrid(), Qt::Key_Right);  // from the 1st, the cursor of a month turned to
  // At most 31 presses, stopping once the start reaches the 12th.
  for (int i = 0; i < 31 && calendar->start() < QDate(1970, 3, 12); ++i)
    zentrova::testing::pressKey(calendar->dayGrid(), Qt::Key_Right);
  EXPECT_EQ(calendar->start(), QDate(1970, 3, 12));
  // Return on a day picks it, and the sheet shows it as day.month.year.
  zentrova::testing::pressKey(calendar->dayGrid(), Qt::Key_Return);
  EXPECT_EQ(need<QLabel>(sheet, "birthDateText")->text(), "12.03.1970");
  needButton(sheet, "saveButton")->click();
  ASSERT_TRUE(waitUntil([&] { return stored().isValid(); }));
  EXPECT_EQ(stored(), QDate(1970, 3, 12));

  // Typed: a wrong text is refused in place, a whole day is picked with Return.
  const Customer kept = Customer::fromDocument(db().collection(business() + "/customers").get().docs().front());
  // Reopened as an edit, so the picker should open on the kept date.
  sheet = openSheet(kept);
  ASSERT_NE(sheet, nullptr);
  calendar = openPicker();
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->visibleMonth(), QDate(1970, 3, 1)) << "it opens on the day kept";
  QLineEdit* field = calendar->dateField();
  field->setFocus(Qt::BacktabFocusReason);
  field->selectAll();
  // 31 February is no day, so Return shows the error and leaves the dialog open.
  typeKeys(field, "31.02.1968");
  zentrova::testing::pressKey(field, Qt::Key_Return);
  auto* error = need<QLabel>(calendar, "calendarDateError");
  ASSERT_NE(error, nullptr);
  EXPECT_FALSE(error->isHidden()) << "31 February is no day";
  EXPECT_EQ(dynamic_cast<OverlayDialog*>(topRoute()) != nullptr, true) << "nothing picked";
  field->selectAll();
  // Eight digits without dots are read as day, month and year, turning the calendar to November
  // 1968 as they are typed.
  typeKeys(field, "05111968");
  EXPECT_EQ(calendar->visibleMonth(), QDate(1968, 11, 1)) << "a whole day turns the calendar to it";
  zentrova::testing::pressKey(field, Qt::Key_Return);
  EXPECT_EQ(need<QLabel>(sheet, "birthDateText")->text(), "05.11.1968");
  needButton(sheet, "saveButton")->click();
  // The typed date replaces the earlier one in the store.
  ASSERT_TRUE(waitUntil([&] { return stored() == QDate(1968, 11, 5); }));
}
