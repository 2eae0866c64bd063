/*
 * Checks the quotation editor's state object: the totals it shows match what a stored Quotation
 * computes from the same saved input; text helpers for numbers, accent colours, routes and
 * date-picker bounds behave as expected; the discount field reads as expected; customer and line
 * editing validate; defaults apply once; and saves go through a QuoteRepository. stateWith builds
 * each editor on a fixed new-quote date, so cases differ only in lines, discount text, discount
 * type and the VAT switch. Save tests run on a ledger fixture database, where the business's first
 * stored quotation receives TKF-2026-00001.
 */
#include "features/quotes/application/quote_editor_state.h"

#include <gtest/gtest.h>

#include "features/customers/ledger_fixture.h"

using namespace zentrova;

namespace {

// Builds a product line with a fixed name and unit, a default 20 % VAT and no line discount, so
// only the figures vary between cases.
QuoteItem qline(double quantity, double unitPrice, double vatRate = 20, double discountPercent = 0) {
  return QuoteItem{std::nullopt, QStringLiteral("Boya"), quantity, QStringLiteral("adet"), unitPrice,
                   QuoteItemType::product, discountPercent, vatRate};
}

// The discount is set as raw typed text, so each case exercises the editor's own reading of that
// field.
QuoteEditorState stateWith(QList<QuoteItem> items, const QString& discount = "0",
                           QuoteDiscountType type = QuoteDiscountType::amount, bool vat = true) {
  QuoteEditorState s = QuoteEditorState::forNew(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
  for (const QuoteItem& i : items) s.addLine(i);
  s.discountText = discount;
  s.discountType = type;
  s.vatEnabled = vat;
  return s;
}

TEST(QuoteEditorTotals, TheEditorShowsWhatTheStoredQuotationGives) {
  struct Case {
    const char* name;
    QuoteEditorState state;
    double discountAmount;
    double vat;
    double total;
  };
  // Four one-unit lines, 100 and 100 at 20 %, 100 at 10 % and 50 at 0 %, give a subtotal of 350
  // and VAT of 20+20+10+0 = 50, so a total of 400.
  const auto mixed = [] { return QList<QuoteItem>{qline(1, 100, 20), qline(1, 100, 20), qline(1, 100, 10), qline(1, 50, 0)}; };
  // Worked figures: a 150 % discount is held to the full 350, leaving nothing to tax; a fixed 250
  // on 200 is capped at 200; "1,5" on 100 leaves 98.5, taxed 19.7, total 118.2; with a line
  // discount, 2×50 = 100 less 10 % is 90, the 10 % quote discount takes 9, and 81 at 20 % gives
  // 16.2 and 97.2.
  const Case cases[] = {
      {"mixed rates", stateWith(mixed()), 0, 50, 400},
      {"150 % counts as 100", stateWith(mixed(), "150", QuoteDiscountType::percent), 350, 0, 0},
      {"-10 % counts as 0", stateWith(mixed(), "-10", QuoteDiscountType::percent), 0, 50, 400},
      {"a fixed 250 on 200 is 200 and no VAT", stateWith({qline(1, 200, 20)}, "250"), 200, 0, 0},
      {"a fixed discount on nothing", stateWith({qline(1, 0, 20)}, "30"), 0, 0, 0},
      {"\"1,5\" reads 1.5", stateWith({qline(1, 100, 20)}, "1,5"), 1.5, 19.7, 118.2},
      {"letters read 0", stateWith({qline(1, 100, 20)}, "on beş"), 0, 20, 120},
      {"VAT off keeps the lines' rates", stateWith(mixed(), "0", QuoteDiscountType::amount, false), 0, 0, 350},
      {"line discount", stateWith({qline(2, 50, 20, 10)}, "10", QuoteDiscountType::percent), 9, 16.2, 97.2},
  };
  for (const Case& c : cases) {
    const QuoteTotals shown = c.state.totals();
    EXPECT_NEAR(shown.discountAmount, c.discountAmount, 1e-9) << c.name;
    EXPECT_NEAR(shown.vatAmount, c.vat, 1e-9) << c.name;
    EXPECT_NEAR(shown.total, c.total, 1e-9) << c.name;

    // What it saves reads back to the same figures.
    const QuoteInput in = c.state.input();
    // Only the four fields that drive the figures are copied, so any gap between editor and stored
    // totals comes from the computation itself.
    Quotation stored;
    stored.items = in.items;
    stored.discount = in.discount;
    stored.discountType = in.discountType;
    stored.vatEnabled = in.vatEnabled;
    // Exact equality: the editor and Quotation must reach identical figures, not merely close
    // ones.
    EXPECT_EQ(stored.subtotal(), shown.subtotal) << c.name;
    EXPECT_EQ(stored.discountAmount(), shown.discountAmount) << c.name;
    EXPECT_EQ(stored.vatBreakdown(), shown.vatBreakdown) << c.name;
    EXPECT_EQ(stored.total(), shown.total) << c.name;
  }
  // Per-rate VAT of the mixed lines: 20 % on 200 is 40, 10 % on 100 is 10, and the 0 % line adds
  // no entry.
  EXPECT_EQ(stateWith(mixed()).totals().vatBreakdown, (VatBreakdown{{20, 40}, {10, 10}})) << "two rates, 0 % none";
}

TEST(QuoteEditorText, NumbersColoursAndPaths) {
  // formatQuoteNumber writes a comma decimal, drops a negative zero's sign and keeps enough digits
  // to read back exactly, so 0.1 + 0.2 shows seventeen significant digits and 1e21 stays in
  // exponent form.
  for (const auto& [value, text] : std::vector<std::pair<double, QString>>{
           {20.0, "20"}, {12.5, "12,5"}, {0.25, "0,25"}, {-0.0, "0"}, {0.1 + 0.2, "0,30000000000000004"}, {1e21, "1e+21"}})
    EXPECT_EQ(formatQuoteNumber(value), text) << value;
  EXPECT_EQ(quoteNumberOrZero(formatQuoteNumber(0.1 + 0.2)), 0.1 + 0.2) << "reads back the same";

  EXPECT_EQ(accentHexText(Quotation::kDefaultAccentColor), "#1565C0");
  EXPECT_EQ(accentHexText(0x00ff5733), "#FF5733") << "the alpha is dropped";
  struct Case {
    const char* text;
    std::optional<std::int64_t> color;
    const char* error;
  };
  const char* sixDigits = "Geçersiz renk kodu — 6 haneli olmalı (ör. FF5733)";
  // parseAccentColor trims the ends, ignores every '#' even inside the code and adds a full FF
  // alpha; blank input gives neither colour nor error, a wrong length gives the six-digit message,
  // and six characters that are not all hex digits give the plain message.
  const Case cases[] = {
      {"#ff5733", 0xFFFF5733, ""},
      {"d32f2f", 0xFFD32F2F, ""},
      {" ##D3#2F2F ", 0xFFD32F2F, ""},
      {"   ", std::nullopt, ""},  // nothing to do
      {"#FFF", std::nullopt, sixDigits},
      {"FF57331", std::nullopt, sixDigits},
      {"GG5733", std::nullopt, "Geçersiz renk kodu"},
      {"+1234F", std::nullopt, "Geçersiz renk kodu"},
      {"0x1234", std::nullopt, "Geçersiz renk kodu"},
      {"12 345", std::nullopt, "Geçersiz renk kodu"},
  };
  for (const Case& c : cases) {
    const AccentColorInput got = parseAccentColor(QString::fromUtf8(c.text));
    EXPECT_EQ(got.color, c.color) << c.text;
    EXPECT_EQ(got.error, QString::fromUtf8(c.error)) << c.text;
  }

  EXPECT_EQ(QuotePaths{false}.newQuote(), "/quotes/new");
  EXPECT_EQ(QuotePaths{true}.preview("q1"), "/staff-quotes/q1");
  EXPECT_EQ(QuotePaths{true}.edit("q1"), "/staff-quotes/q1/edit");
  // For a reference day of 9 July 2026 the picker runs from 1 January 2021 to 1 January 2031.
  EXPECT_EQ(quoteFirstPickableDay(QDate(2026, 7, 9)), QDate(2021, 1, 1));
  EXPECT_EQ(quoteLastPickableDay(QDate(2026, 7, 9)), QDate(2031, 1, 1));
}

// An amount discount is read as every amount field reads money: what the amount reader refuses
// counts for nothing in the totals and stops the save with the reader's message; a percentage
// keeps reading a number as it is.
TEST(QuoteEditorStateTest, AnAmountDiscountTakesOnlyWhatEveryAmountFieldTakes) {
  struct Case {
    const char* typed;
    QuoteDiscountType type;
    double discount;
    const char* refusal;
  };
  // Amounts follow money-field rules: a dot only groups thousands, so "1.000" is 1000 and "1.25"
  // is refused; a comma decimal allows two places, so "10,05" passes and "10,005" fails. Empty
  // reads 0 unrefused, and a percentage reads an unreadable text as 0 without a message.
  const Case cases[] = {
      {"1e3", QuoteDiscountType::amount, 0, "İndirim (₺): 1.250 ya da 1.234,56 biçiminde yazın"},
      {"10,005", QuoteDiscountType::amount, 0, "İndirim (₺): Tutara en fazla 2 ondalık yazın"},
      {"1.25", QuoteDiscountType::amount, 0, "İndirim (₺): 1.250 ya da 1.234,56 biçiminde yazın"},
      {"on beş", QuoteDiscountType::amount, 0, "İndirim (₺): Geçerli bir tutar girin"},
      {"10,05", QuoteDiscountType::amount, 10.05, ""},
      {"1.000", QuoteDiscountType::amount, 1000, ""},
      {"0", QuoteDiscountType::amount, 0, ""},
      {"", QuoteDiscountType::amount, 0, ""},
      {"12,5", QuoteDiscountType::percent, 12.5, ""},
      {"on beş", QuoteDiscountType::percent, 0, ""},
  };
  for (const Case& c : cases) {
    QuoteEditorState s = stateWith({qline(1, 2000, 20)}, QString::fromUtf8(c.typed), c.type);
    // A customer name is set so that validate() reports only the discount's refusal, or nothing.
    s.customerNameText = "Ayşe";
    EXPECT_EQ(s.discount(), c.discount) << c.typed;
    // A refused amount adds no discount; a percentage takes its share of the single 2000 line,
    // e.g. 12,5 % gives 250.
    EXPECT_EQ(s.totals().discountAmount, c.type == QuoteDiscountType::percent ? 2000 * c.discount / 100 : c.discount)
        << c.typed;
    EXPECT_EQ(s.validate(), QString::fromUtf8(c.refusal)) << c.typed;
  }
}

TEST(QuoteEditorStateTest, CustomersLinesAndChecks) {
  QuoteEditorState s = stateWith({});
  // The name is checked before the lines, so with both missing only the name message appears.
  EXPECT_EQ(s.validate(), "Müşteri adı gerekli");
  s.customerNameText = "  Ayşe  ";
  s.customerPhoneText = " 0532 ";
  EXPECT_EQ(s.validate(), "En az bir ürün/hizmet ekle");
  EXPECT_EQ(s.customerName(), "Ayşe");
  EXPECT_EQ(s.customerPhone(), "0532");

  Customer saved;
  saved.id = "c1";
  saved.name = "Mehmet";
  // Selecting a saved customer empties the typed name and phone; name and phone then come from the
  // selection, which has no phone here.
  s.selectCustomer(saved);
  EXPECT_TRUE(s.customerNameText.isEmpty());
  EXPECT_EQ(s.customerName(), "Mehmet");
  EXPECT_EQ(s.customerPhone(), std::nullopt) << "the typed phone went with the selection";
  s.clearCustomer();
  EXPECT_EQ(s.validate(), "Müşteri adı gerekli") << "a cleared customer leaves no name";

  s.addLine(qline(1, 10));
  s.addLine(qline(2, 20));
  // The lines are now quantity 3 then 2; removing index 1 leaves only the replaced line.
  s.replaceLine(0, qline(3, 30));
  s.removeLine(1);
  s.removeLine(7);  // an index that no longer exists changes nothing
  ASSERT_EQ(s.items().size(), 1);
  EXPECT_EQ(s.items()[0].quantity, 3);

  s.selectCustomer(saved);
  s.title = "  ";
  s.note = " Teslim 3 gün ";
  // input() sends the selected customer's id, a blank title as absent and the note trimmed.
  const QuoteInput in = s.input();
  EXPECT_EQ(in.customerId, "c1");
  EXPECT_EQ(in.title, std::nullopt);
  EXPECT_EQ(in.note, "Teslim 3 gün");
}

TEST(QuoteEditorStateTest, DefaultsApplyOnceAndNeverToAStoredQuotation) {
  BusinessProfile noLogo;
  BusinessProfile withLogo;
  withLogo.logoUrl = "file:///logo.png";

  QuoteEditorState fresh = stateWith({});
  fresh.vatRateText = "8";  // typed before the defaults arrived
  // The first applyDefaults on a new quote returns true and overwrites a rate typed earlier; a
  // profile without a logo URL leaves the logo off.
  EXPECT_TRUE(fresh.applyDefaults(10, noLogo));
  EXPECT_EQ(fresh.vatRateText, "10");
  EXPECT_FALSE(fresh.showLogo);
  // A second call returns false and changes nothing, even with a logo in the profile.
  EXPECT_FALSE(fresh.applyDefaults(18, withLogo));
  EXPECT_EQ(fresh.vatRateText, "10");

  Quotation q;
  q.id = "q1";
  q.customerId = "c1";
  q.customerName = "Mehmet";
  q.customerPhone = "0532";
  q.discount = 12.5;
  q.vatRate = 8;
  q.showLogo = true;
  q.items = {qline(1, 10)};
  // forExisting fills the editor from the quotation: edit mode, discount shown as "12,5", and the
  // stored customer as the selection with its phone, leaving the typed name empty.
  QuoteEditorState stored = QuoteEditorState::forExisting(q);
  EXPECT_TRUE(stored.isEditing());
  EXPECT_FALSE(stored.applyDefaults(20, noLogo));
  EXPECT_EQ(stored.vatRateText, "8");
  EXPECT_EQ(stored.discountText, "12,5");
  EXPECT_TRUE(stored.showLogo);
  ASSERT_TRUE(stored.selectedCustomer().has_value());
  EXPECT_EQ(stored.selectedCustomer()->phone, "0532");
  EXPECT_TRUE(stored.customerNameText.isEmpty());
}

class QuoteEditorSaveTest : public zentrova::testing::LedgerFixture {
 protected:
  QuoteRepository quotes{*db, kBusiness};
};

TEST_F(QuoteEditorSaveTest, ANewQuotationIsNumberedOnceAndAnEditKeepsItsNumber) {
  QuoteEditorState s = stateWith({qline(1, 100)});
  s.customerNameText = "Ayşe";
  const auto first = s.save(quotes);
  ASSERT_TRUE(first.id.has_value()) << first.message.toStdString();
  EXPECT_EQ(quotes.fetchQuote(*first.id)->quoteNumber, "TKF-2026-00001");

  // A second press of the same editor updates the same document.
  s.title = "Boya";
  // The editor keeps the id of its first save, so pressing again updates that document instead of
  // adding one.
  const auto second = s.save(quotes);
  EXPECT_EQ(second.id, first.id);
  EXPECT_EQ(quotes.quotesCollection().get().size(), 1u);

  // An editor opened on the stored quotation saves under the same id, keeps the number and the
  // title from the earlier save.
  QuoteEditorState edit = QuoteEditorState::forExisting(*quotes.fetchQuote(*first.id));
  edit.customerNameText = "Ayşe Yılmaz";
  edit.addLine(qline(2, 5));
  ASSERT_EQ(edit.save(quotes).id, first.id);
  const Quotation stored = *quotes.fetchQuote(*first.id);
  EXPECT_EQ(stored.quoteNumber, "TKF-2026-00001");
  EXPECT_EQ(stored.customerName, "Ayşe Yılmaz");
  EXPECT_EQ(stored.title, "Boya");
  EXPECT_EQ(stored.items.size(), 2);
}

TEST_F(QuoteEditorSaveTest, ARefusedOrFailedSaveKeepsEverything) {
  QuoteEditorState s = stateWith({});
  EXPECT_EQ(s.save(quotes).message, "Müşteri adı gerekli");

  // Without a business the repository cannot store, so save reports the failure with a prefixed
  // message.
  QuoteRepository anonymous(*db, std::nullopt);
  s.customerNameText = "Ayşe";
  s.addLine(qline(1, 100));
  const auto failed = s.save(anonymous);
  EXPECT_FALSE(failed.id.has_value());
  EXPECT_TRUE(failed.message.startsWith("Teklif kaydedilemedi: ")) << failed.message.toStdString();
  // After a failure the editor is not left saving and keeps the typed name and lines, so the user
  // can retry.
  EXPECT_FALSE(s.saving());
  EXPECT_EQ(s.customerNameText, "Ayşe");
  EXPECT_EQ(s.items().size(), 1);

  const auto retried = s.save(quotes);
  ASSERT_TRUE(retried.id.has_value());
  EXPECT_EQ(quotes.fetchQuote(*retried.id)->quoteNumber, "TKF-2026-00001") << "the failure took no number";
}

}  // namespace
