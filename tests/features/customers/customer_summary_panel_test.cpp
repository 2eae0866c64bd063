/*
 * Tests the customer summary: two pure functions that compute purchase figures and sheet height,
 * and the summary panel widget. The panel tests write a customer document to the store, build the
 * panel from `Customer::fromDocument`, and read its labels by object name. They cover masked
 * amounts and contacts, copying the real value to the clipboard, figures that follow live entries,
 * a customer with no contacts, and eliding a long address.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>

#include "core/application/app_context.h"
#include "core/services/privacy_mode.h"
#include "core/text/formatters.h"
#include "features/customers/presentation/widgets/customer_summary_panel.h"
#include "statement_screen_fixture.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

// Builds an entry with only type and amount set; every other field keeps its default, so each case
// row below reads as just the two values that drive the figures.
LedgerTransaction entry(TransactionType type, double amount) {
  LedgerTransaction e;
  e.type = type;
  e.amount = amount;
  return e;
}

}  // namespace

TEST(CustomerPurchaseFigures, SumsAveragesAndCounts) {
  struct Case {
    LedgerTransactionList entries;
    CustomerPurchaseFigures expected;
  };
  // In the third row, purchases sum the debts (100 + 50 = 150) and the average is taken over those
  // two debts (150 / 2 = 75). `entryCount` still counts the payment, giving 3. Payments alone give
  // an average of 0, and an empty list gives all zeros rather than dividing by zero.
  const Case cases[] = {
      {{}, {0, 0, 0, 0}},
      {{entry(TransactionType::payment, 40), entry(TransactionType::payment, 2.5)}, {0, 42.5, 0, 2}},
      {{entry(TransactionType::debt, 100), entry(TransactionType::debt, 50), entry(TransactionType::payment, 30)},
       {150, 30, 75, 3}},
  };
  for (const Case& c : cases) {
    const auto f = customerPurchaseFigures(c.entries);
    EXPECT_DOUBLE_EQ(f.totalPurchases, c.expected.totalPurchases);
    EXPECT_DOUBLE_EQ(f.totalCollections, c.expected.totalCollections);
    EXPECT_DOUBLE_EQ(f.averagePurchase, c.expected.averagePurchase);
    EXPECT_EQ(f.entryCount, c.expected.entryCount);
  }
}

TEST(CustomerSummarySheetHeight, EightyFivePercentKeptBetween420AndTheWindowLess32) {
  struct Case {
    int h;
    int px;
  };
  // The rows trace the clamp. 1000 × 0.85 = 850 and 800 × 0.85 = 680 stay as they are. 480 gives
  // 408, which rises to the 420 floor. 440 gives 374; the 420 floor is above 440 − 32 = 408, so
  // the ceiling wins with 408. 300 similarly ends at 268.
  for (const Case c : {Case{1000, 850}, Case{480, 420}, Case{800, 680}, Case{440, 408}, Case{300, 268}}) {
    const auto s = customerSummarySheetHeight(c.h);
    // The fraction is relative to the window height, so fraction × h must land exactly on the
    // clamped pixel count.
    EXPECT_NEAR(s.fraction * c.h, c.px, 1e-6) << c.h;
    EXPECT_LE(s.min, s.max) << c.h;
  }
}

class CustomerSummaryPanelTest : public StatementScreenFixture {};

TEST_F(CustomerSummaryPanelTest, MaskedRowsStillCopyTheRealValueAndFiguresFollowTheEntries) {
  // A zero balance produces the "no debt" pill. No work phone is stored, so no label of that name
  // should exist.
  customerRef("k").set({{"name", "kemal usta"},
                        {"balance", 0.0},
                        {"accountCode", "MST-00003"},
                        {"phone", "0532 111 22 33"},
                        {"email", "kemal@example.com"},
                        {"note", "Salı günleri gelir"}});
  const Customer stored = Customer::fromDocument(customerRef("k").get());
  // Masking is switched on before the sheet opens, so the first render already hides the balance
  // and contacts.
  app->privacyMode().setMasked(true);
  auto* anchor = show(new QWidget);
  showCustomerSummarySheet(anchor, services(), stored);
  auto* sheet = dynamic_cast<ModalSheet*>(topRoute());
  ASSERT_NE(sheet, nullptr);
  QWidget* content = sheet->content();
  auto text = [&](const QString& name) {
    auto* l = content->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("<none>");
  };
  EXPECT_EQ(text("debtPill"), "Borcu Yok");
  EXPECT_EQ(text("balance"), kMaskedAmount);
  EXPECT_EQ(text("phone"), kMaskedText);
  EXPECT_EQ(text("email"), kMaskedText);
  EXPECT_EQ(text("workPhone"), "<none>");
  EXPECT_EQ(text("note"), "Salı günleri gelir");
  // The figure labels are named after their captions; with no entries yet the count reads "0".
  EXPECT_EQ(text("Toplam İşlem"), "0");

  // The clipboard is emptied first, so the check below can only pass through the copy button's own
  // write.
  QGuiApplication::clipboard()->clear();
  auto* copy = need<QPushButton>(content, "copy_phone");
  ASSERT_NE(copy, nullptr);
  copy->click();
  // The masked label shows a placeholder, yet the clipboard receives the stored phone number.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "0532 111 22 33");
  EXPECT_EQ(snackBar(), "Kopyalandı");

  // New entries update the figures; unmasking shows the amounts.
  entries("k").add({{"type", "debt"}, {"amount", 100.0}, {"date", QDateTime::currentDateTimeUtc()}});
  entries("k").add({{"type", "debt"}, {"amount", 50.0}, {"date", QDateTime::currentDateTimeUtc()}});
  entries("k").add({{"type", "payment"}, {"amount", 30.0}, {"date", QDateTime::currentDateTimeUtc()}});
  app->privacyMode().setMasked(false);
  // The entries reach the panel through the store's live stream, so the test waits for the count
  // before reading the other figures. 150, 75 and 30 match the third row of the first test.
  ASSERT_TRUE(waitUntil([&] { return text("Toplam İşlem") == "3"; }));
  EXPECT_EQ(text("Toplam Alışveriş"), Formatters::currency(150));
  EXPECT_EQ(text("Ortalama Alışveriş"), Formatters::currency(75));
  EXPECT_EQ(text("Toplam Tahsilat"), Formatters::currency(30));
  EXPECT_EQ(text("phone"), "0532 111 22 33");
  // The entries were written straight into the collection, not through the repository, so the
  // customer's stored balance is still 0.
  EXPECT_EQ(text("balance"), Formatters::currency(0));
}

TEST_F(CustomerSummaryPanelTest, WithoutContactsSaysSoAndAnAddressAloneGivesOneRow) {
  customerRef("a").set({{"name", ""}, {"balance", 12.0}});
  // A panel with no customer-document ID and no phone number shows a "no debt" pill with a balance
  // of 12.
  CustomerSummaryPanel bare(Customer::fromDocument(customerRef("a").get()), nullptr, nullptr, messengerKey);
  bool none = false;
  // The message is found by its text, because no object name is used to look it up here.
  for (auto* l : bare.findChildren<QLabel*>()) none = none || l->text() == "Kayıtlı iletişim bilgisi yok";
  EXPECT_TRUE(none);
  EXPECT_EQ(need<QLabel>(&bare, "debtPill")->text(), "Borcu Var");

  customerRef("b").set({{"name", "Ayla"}, {"balance", -3.0}, {"address", "Atatürk Cd. 5"}, {"province", "İzmir"}});
  CustomerSummaryPanel one(Customer::fromDocument(customerRef("b").get()), nullptr, nullptr, messengerKey);
  // An address with no phone or email yields exactly one push button in the whole panel.
  EXPECT_EQ(one.findChildren<QPushButton*>().size(), 1);
  EXPECT_NE(one.findChild<QLabel*>("address"), nullptr);
}

// A long address stays on one line and is cut at the panel's width with an ellipsis, never
// mid-word; the label keeps the whole address.
TEST_F(CustomerSummaryPanelTest, ALongAddressEndsWithAnEllipsisAtThePanelsWidth) {
  const QString street = "Pazar Sok. No:52, Bahçelievler Mahallesi, Cumhuriyet Bulvarı Karşısı";
  customerRef("b").set({{"name", "Ayla"}, {"balance", 0.0}, {"address", street}, {"province", "İzmir"}});
  CustomerSummaryPanel panel(Customer::fromDocument(customerRef("b").get()), nullptr, nullptr, messengerKey);
  // 360 pixels is far narrower than the street text, so the label must elide.
  panel.resize(360, 800);
  panel.show();
  // Events are drained so layout finishes and the label has its final width before it is measured.
  drainEvents();
  auto* address = need<QLabel>(&panel, "address");
  ASSERT_NE(address, nullptr);
  // The label's text keeps the whole street; anything appended after it is allowed.
  EXPECT_TRUE(address->text().startsWith(street)) << address->text().toStdString();
  // The full text is wider than the label, which proves that cutting is needed.
  EXPECT_LT(address->width(), address->fontMetrics().horizontalAdvance(address->text()));
  // Drawn cut with the ellipsis at the end: the label's picture is what the elided text paints.
  QImage drawn(address->size(), QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  address->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  QImage expected(address->size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::transparent);
  {
    QPainter p(&expected);
    p.setFont(address->font());
    p.setPen(address->palette().color(address->foregroundRole()));
    const QRect box = address->contentsRect();
    p.drawText(box, int(address->alignment()) | Qt::TextSingleLine,
               address->fontMetrics().elidedText(address->text(), Qt::ElideRight, box.width()));
  }
  EXPECT_EQ(drawn, expected);
}
