/*
 * Tests the quotation editor screen, its line dialog, its totals and its accent colour choice over
 * QuoteScreenFixture. CreateQuoteScreenTest opens a CreateQuoteScreen for a new or stored
 * quotation and waits until its body leaves the loading state. Its helpers read the totals labels,
 * find the top form dialog's body by name, build quote lines and store quotations through the
 * repository. Most tests type into the dialog's fields by position in FormDialogBody::fields() and
 * press actions by label with clickTopDialogAction. They then check the answer passed to the
 * dialog's callback, the form's state, the stored documents, the snack bar, and the fixture's
 * pushed routes and pop count.
 */
#include "features/quotes/presentation/create_quote_screen.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "core/kit/app_bar.h"
#include "core/overlays/form_dialog.h"
#include "core/text/formatters.h"
#include "features/quotes/application/quote_editor_state.h"
#include "features/quotes/presentation/widgets/quote_editor_form.h"
#include "features/quotes/presentation/widgets/quote_editor_widgets.h"
#include "features/quotes/presentation/widgets/quote_line_dialog.h"
#include "quote_screen_fixture.h"
#include "support/live_theme.h"

namespace zentrova::testing {
namespace {

class CreateQuoteScreenTest : public QuoteScreenFixture {
 protected:
  // The wait is not asserted, so a screen still loading when it times out is returned as it is.
  CreateQuoteScreen* open(std::optional<QString> id = std::nullopt) {
    auto* screen = show(new CreateQuoteScreen(services(), std::move(id)));
    waitUntil([&] { return screen->bodyState() != "loading"; });
    return screen;
  }
  QLineEdit* field(QWidget* root, const QString& name) { return root->findChild<QLineEdit*>(name); }
  // Collects the non-empty labels under quoteTotals in findChildren order, so captions and amounts
  // alternate as the tests expect.
  QStringList totalsTexts(QWidget* root) {
    QStringList out;
    for (QLabel* l : need<QWidget>(root, "quoteTotals")->findChildren<QLabel*>())
      if (!l->text().isEmpty()) out << l->text();
    return out;
  }
  // nullptr when no dialog is open or the open one has no body of that name.
  FormDialogBody* dialogBody(const QString& name) {
    OverlayDialog* d = topDialogOf(&host);
    return d ? d->findChild<FormDialogBody*>(name) : nullptr;
  }
  // Product id "p1", unit "adet" and no discount; the type defaults to product and the rate to 20.
  QuoteItem line(const QString& name, double quantity, double price, QuoteItemType type = QuoteItemType::product,
                 double vat = 20) {
    return QuoteItem{QString("p1"), name, quantity, "adet", price, type, 0, vat};
  }
  // Two of the catalogue's one product, "Boya", through the line dialog.
  void addCatalogueLine(QuoteEditorForm* form) {
    // The catalogue's only product, priced 50 with unit "lt".
    db().doc("businesses/" + kBusiness + "/products/p1").set({{"name", "Boya"}, {"price", 50.0}, {"unit", "lt"}});
    // The count before, so the wait below checks that exactly one line was added.
    const qsizetype before = form->state().items().size();
    needButton(form, "addProduct")->click();
    OverlayRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    auto* list = need<QListView>(sheet, "catalogPickerList");
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 1; }));
    // The row is chosen by emitting clicked on its index rather than by a mouse click.
    Q_EMIT list->clicked(list->model()->index(0, 0));
    ASSERT_TRUE(waitUntil([&] { return dialogBody("quoteLineDialog") != nullptr; }));
    // Field 1 of the line dialog is the quantity; the order used throughout is name, quantity,
    // unit, price, discount, rate.
    qobject_cast<QLineEdit*>(dialogBody("quoteLineDialog")->fields()[1])->setText("2");
    ASSERT_TRUE(clickTopDialogAction(&host, "Kaydet"));
    ASSERT_TRUE(waitUntil([&] { return form->state().items().size() == before + 1; }));
  }
  // Stores a quotation with fixed customer details and a fixed date and returns its id; the
  // customer id stays unset unless given.
  QString storedQuote(QList<QuoteItem> items, std::optional<QString> customerId = std::nullopt) {
    QuoteInput in;
    in.customerId = customerId;
    in.customerName = "Ayşe Yılmaz";
    in.customerPhone = "0532 111 22 33";
    in.date = QDateTime(QDate(2026, 2, 10), QTime(9, 0));
    in.items = std::move(items);
    return repository().addQuotation(in);
  }
};

// Each check returns its message, or an empty string when the text is valid.
TEST_F(CreateQuoteScreenTest, LineChecks) {
  struct Case {
    QString (*check)(const QString&);
    const char* text;
    const char* message;
  };
  const char* rate = "0-100 arası bir oran gir";
  // A quantity takes up to three decimals and a price two; an exponent such as "1e3" gets the
  // format message; a rate may be empty or run from 0 to 100, and a percent sign or a dot fraction
  // is refused.
  const Case cases[] = {
      {checkQuoteLineName, "  ", "Ad gerekli"},      {checkQuoteLineName, "Boya", ""},
      {checkQuoteLineQuantity, "0", "Geçerli miktar gir"}, {checkQuoteLineQuantity, "abc", "Geçerli miktar gir"},
      {checkQuoteLineQuantity, "1,5", ""},            {checkQuoteLineQuantity, "1,255", ""},
      {checkQuoteLineQuantity, "1,2345", "Miktara en fazla 3 ondalık yazın"},
      {checkQuoteLineQuantity, "0,0004", "Miktara en fazla 3 ondalık yazın"},
      {checkQuoteLinePrice, "-1", "Geçerli fiyat gir"},
      {checkQuoteLinePrice, "0", ""},                 {checkQuoteLinePrice, "", "Geçerli fiyat gir"},
      {checkQuoteLinePrice, "1e3", "1.250 ya da 1.234,56 biçiminde yazın"},
      {checkQuoteLinePrice, "290,909", "Fiyata en fazla 2 ondalık yazın"},
      {checkQuoteLinePrice, "290,91", ""},
      {checkQuoteLineRate, "", ""},                   {checkQuoteLineRate, "100", ""},
      {checkQuoteLineRate, "100.5", rate},            {checkQuoteLineRate, "120", rate},
      {checkQuoteLineRate, "-1", rate},               {checkQuoteLineRate, "%5", rate},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(QString::fromUtf8(c.text)), QString::fromUtf8(c.message)) << c.text;
}

// Catalogue prices include VAT: a quotation that adds VAT on top takes them before VAT, so the
// customer is offered what the catalogue asks (360 at 10 % stays 360, not 396); the editor
// says which basis its prices have.
TEST_F(CreateQuoteScreenTest, CatalogueItemsArePricedBeforeVatAndTheEditorSaysSo) {
  // 360 / 1.1 is 327.2727…, which comes back already rounded to 327.27; exact double equality
  // requires the function itself to round.
  EXPECT_EQ(priceBeforeVat(360, 10), 327.27) << "to the kuruş: the line multiplies the price it shows";
  EXPECT_EQ(priceBeforeVat(120, 20), 100);
  EXPECT_EQ(priceBeforeVat(99.9, 0), 99.9);
  auto* screen = open();
  QuoteEditorForm* form = screen->form();
  ASSERT_NE(form, nullptr);
  QLabel* basis = need<QLabel>(form, "priceBasis");
  ASSERT_NE(basis, nullptr);
  EXPECT_EQ(basis->text(), "Birim fiyatlar KDV hariçtir; KDV toplama eklenir.");

  Product tile;
  tile.id = "p1";
  tile.name = "Seramik";
  tile.unit = "m²";
  tile.price = 360;
  tile.vatRate = 10;
  // With VAT added, the price shows before VAT (327,27) and 327.27 × 1.1 = 359.997 rounds to 36000
  // kuruş; with VAT off, the price stays 360, and so does the total.
  for (const bool vatAdded : {true, false}) {
    SCOPED_TRACE(vatAdded);
    std::optional<QuoteLineAnswer> answer;
    // Arguments: no existing line, the product, the editor's default rate, whether VAT is added,
    // and the callback.
    showQuoteLineDialog(&host, std::nullopt, tile, 20, vatAdded, [&](const QuoteLineAnswer& a) { answer = a; });
    FormDialogBody* body = dialogBody("quoteLineDialog");
    ASSERT_NE(body, nullptr);
    auto* price = qobject_cast<QLineEdit*>(body->fields()[3]);
    EXPECT_EQ(price->text(), vatAdded ? "327,27" : "360");
    ASSERT_TRUE(clickTopDialogAction(&host, "Kaydet"));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value() && topDialogOf(&host) == nullptr; }));
    ASSERT_TRUE(answer->line);
    Quotation q;
    q.items = {*answer->line};
    q.vatEnabled = vatAdded;
    EXPECT_EQ(Formatters::kurus(q.total()), 36000) << "what the catalogue asks";
  }

  // The form starts with VAT added, so this click turns it off and the basis text changes.
  need<QCheckBox>(form, "vatSwitch")->click();
  EXPECT_EQ(basis->text(), "KDV eklenmez; birim fiyatlar müşterinin ödeyeceği fiyatlardır.");
}

TEST_F(CreateQuoteScreenTest, AProductLineKeepsItsNameAndUnitAServiceLineTakesTheDefaultRate) {
  auto* screen = open();
  QuoteEditorForm* form = screen->form();
  ASSERT_NE(form, nullptr);
  // Sets the editor's default rate that a product without a rate of its own will take.
  field(form, "vatRateField")->setText("18");

  Product paint;
  paint.id = "p1";
  paint.name = "Boya";
  paint.unit = "lt";
  paint.price = 250;
  paint.vatRate = 10;
  std::optional<QuoteLineAnswer> answer;
  // VAT is not added here, so the price stays the catalogue's 250.
  showQuoteLineDialog(&host, std::nullopt, paint, form->state().vatRate(), false, [&](const QuoteLineAnswer& a) { answer = a; });
  FormDialogBody* body = dialogBody("quoteLineDialog");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->titleLabel()->text(), "Ürün Ekle");
  auto text = [&](int i) { return qobject_cast<QLineEdit*>(body->fields()[static_cast<std::size_t>(i)]); };
  // A product line's name and unit come from the catalogue and cannot be edited.
  EXPECT_TRUE(text(0)->isReadOnly());
  EXPECT_TRUE(text(2)->isReadOnly());
  EXPECT_EQ(text(2)->text(), "lt");
  EXPECT_EQ(text(3)->text(), "250");
  EXPECT_EQ(text(5)->text(), "10") << "the product's own rate";
  // A discount of 100 on field 4 leaves a net of 0, and it is still accepted.
  text(4)->setText("100");
  ASSERT_TRUE(clickTopDialogAction(&host, "Kaydet"));
  ASSERT_TRUE(waitUntil([&] { return answer.has_value() && topDialogOf(&host) == nullptr; }));
  ASSERT_TRUE(answer->line);
  EXPECT_EQ(answer->line->productId, "p1");
  EXPECT_EQ(answer->line->net(), 0.0) << "a line discount of 100 is accepted";

  Product fitting;
  fitting.id = "s1";
  fitting.name = "Montaj";
  // A service with no name, unit or rate of its own, so all three stay editable.
  fitting.isService = true;
  answer.reset();
  showQuoteLineDialog(&host, std::nullopt, fitting, form->state().vatRate(), false, [&](const QuoteLineAnswer& a) { answer = a; });
  body = dialogBody("quoteLineDialog");
  EXPECT_EQ(body->titleLabel()->text(), "Hizmet Ekle");
  EXPECT_FALSE(text(0)->isReadOnly());
  EXPECT_FALSE(text(2)->isReadOnly());
  EXPECT_EQ(text(5)->text(), "18") << "no own rate: the editor's default";
  text(0)->setText(" Montaj ve kurulum ");
  // The name is trimmed, and a blank unit is saved as "adet".
  text(2)->setText("  ");
  text(5)->setText("120");
  ASSERT_TRUE(clickTopDialogAction(&host, "Kaydet"));
  // The rate of 120 is refused under its own field, and the callback is not called.
  EXPECT_EQ(body->errorOf(body->fields()[5]), "0-100 arası bir oran gir");
  EXPECT_FALSE(answer.has_value());
  // An emptied rate field saves the line with rate 0.
  text(5)->setText("");
  ASSERT_TRUE(clickTopDialogAction(&host, "Kaydet"));
  ASSERT_TRUE(waitUntil([&] { return answer.has_value() && topDialogOf(&host) == nullptr; }));
  ASSERT_TRUE(answer->line);
  EXPECT_EQ(answer->line->name, "Montaj ve kurulum");
  EXPECT_EQ(answer->line->unit, "adet");
  EXPECT_EQ(answer->line->vatRate, 0.0);
  EXPECT_EQ(answer->line->type, QuoteItemType::service);

  // An existing line offers "Sil".
  answer.reset();
  // An existing line opens with the edit title; "Sil" answers with remove set and no line.
  showQuoteLineDialog(&host, std::optional<QuoteItem>(line("Boya", 1, 5)), std::nullopt, 20, true, [&](const QuoteLineAnswer& a) { answer = a; });
  EXPECT_EQ(dialogBody("quoteLineDialog")->titleLabel()->text(), "Ürünü Düzenle");
  ASSERT_TRUE(clickTopDialogAction(&host, "Sil"));
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->remove);
  EXPECT_FALSE(answer->line.has_value());
}

// A price stored with a fraction of a kuruş (by an older version) shows to the kuruş; saved
// untouched it stays as stored, and only a price typed over it is read (to the kuruş).
TEST_F(CreateQuoteScreenTest, AnUntouchedStoredPriceIsKeptAndOnlyATypedOneIsRead) {
  open();
  struct Case {
    const char* what;
    double stored;
    const char* typed;  // nullptr: the field is left as shown
    const char* shown;
    double saved;
  };
  // 290.9091 shows as 290,91 and 12.005 as 12,01, yet saving untouched keeps the stored value;
  // only the typed "300,5" is read, as 300.5.
  const Case cases[] = {
      {"left as shown", 290.9091, nullptr, "290,91", 290.9091},
      {"half a kuruş left as shown", 12.005, nullptr, "12,01", 12.005},
      {"typed over", 290.9091, "300,5", "290,91", 300.5},
      {"a price in kuruş", 12.5, nullptr, "12,5", 12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<QuoteLineAnswer> answer;
    showQuoteLineDialog(&host, std::optional<QuoteItem>(line("Seramik", 7, c.stored)), std::nullopt, 20, true,
                        [&](const QuoteLineAnswer& a) { answer = a; });
    FormDialogBody* body = dialogBody("quoteLineDialog");
    ASSERT_NE(body, nullptr);
    auto* price = qobject_cast<QLineEdit*>(body->fields()[3]);
    EXPECT_EQ(price->text(), c.shown);
    if (c.typed) price->setText(c.typed);
    ASSERT_TRUE(clickTopDialogAction(&host, "Kaydet"));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value() && topDialogOf(&host) == nullptr; }));
    ASSERT_TRUE(answer->line);
    EXPECT_EQ(answer->line->unitPrice, c.saved);
  }
}

// With every message showing in a short window the line's fields keep their height: the card
// stays inside the window and its content scrolls instead of squeezing.
TEST_F(CreateQuoteScreenTest, ALineDialogShowingItsMessagesKeepsItsFieldsWhole) {
  open();
  // A short window, so five messages cannot all fit without scrolling.
  host.resize(900, 560);
  drainEvents();
  Product fitting;
  fitting.id = "s1";
  fitting.isService = true;
  showQuoteLineDialog(&host, std::nullopt, fitting, 20, false, [](const QuoteLineAnswer&) {});
  FormDialogBody* body = dialogBody("quoteLineDialog");
  ASSERT_NE(body, nullptr);
  auto text = [&](int i) { return qobject_cast<QLineEdit*>(body->fields()[static_cast<std::size_t>(i)]); };
  // An empty name, the quantity "x", an empty price, a discount of 120 and a rate of -1 give five
  // messages; only the blank unit passes.
  text(1)->setText("x");
  text(3)->setText("");
  text(4)->setText("120");
  text(5)->setText("-1");
  ASSERT_TRUE(clickTopDialogAction(&host, "Kaydet"));
  drainEvents();
  int messages = 0;
  for (QWidget* f : body->fields()) messages += body->errorOf(f).isEmpty() ? 0 : 1;
  EXPECT_EQ(messages, 5);
  // No field may be squeezed below the height its minimum size hint asks for.
  for (QWidget* f : body->fields()) EXPECT_GE(f->height(), f->minimumSizeHint().height()) << f->accessibleName().toStdString();
  EXPECT_GE(body->height(), body->minimumSizeHint().height()) << "the form is squeezed";
  QWidget* card = body->parentWidget();
  while (card && card->parentWidget() != topDialogOf(&host)) card = card->parentWidget();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(QRect(QPoint(0, 0), host.size()).contains(card->geometry())) << "the card leaves the window";
}

// Every figure of a line is its quantity times the price written on it: a discounted line's
// struck-through gross too (7 × ₺290,91 is ₺2.036,37, not the ₺2.036,36 of the unrounded price).
TEST_F(CreateQuoteScreenTest, ALinesFiguresMultiplyThePriceItShows) {
  struct Case {
    double quantity, price, discount;
    const char *subtitle, *gross, *net;
  };
  // 7 × 290,91 = 2.036,37, and 10 % off gives 1.832,733 → 1.832,73. 3 × 327,273 = 981,819 →
  // 981,82, with no gross because there is no discount. 2,5 × 12,35 = 30,875 → 30,88, and 12,5 %
  // off gives ≈ 27,02.
  const Case cases[] = {
      {7, 290.9091, 10, "7 adet x ₺290,91", "₺2.036,37", "₺1.832,73"},
      {7, 290.91, 10, "7 adet x ₺290,91", "₺2.036,37", "₺1.832,73"},
      {3, 360.0 / 1.1, 0, "3 adet x ₺327,273", "", "₺981,82"},
      {2.5, 12.35, 12.5, "2,5 adet x ₺12,35", "₺30,88", "₺27,02"},
  };
  for (const Case& c : cases) {
    // The tile is built on its own from a line; figures() returns the texts it draws.
    QuoteItemTile tile(QuoteItem{std::nullopt, "Boya", c.quantity, "adet", c.price, QuoteItemType::product, c.discount, 20});
    const auto f = tile.figures();
    EXPECT_EQ(f.subtitle, QString::fromUtf8(c.subtitle)) << c.price;
    EXPECT_EQ(f.gross, QString::fromUtf8(c.gross)) << c.price;
    EXPECT_EQ(f.net, QString::fromUtf8(c.net)) << c.price;
  }
}

TEST_F(CreateQuoteScreenTest, TheDefaultRateShowsItsPercentAndTheHexCodeTypesInCapitals) {
  auto* screen = open();
  QuoteEditorForm* form = screen->form();
  auto* suffix = need<QLabel>(form, "vatRateSuffix");
  ASSERT_NE(suffix, nullptr);
  EXPECT_EQ(suffix->text(), "%");
  EXPECT_TRUE(suffix->isVisibleTo(form));
  // The percent suffix must be a child of the rate field, not a label beside it.
  EXPECT_EQ(suffix->parentWidget(), field(form, "vatRateField")) << "inside the field";

  form->pickCustomColor();
  FormDialogBody* body = dialogBody("customColorDialog");
  ASSERT_NE(body, nullptr);
  auto* hex = qobject_cast<QLineEdit*>(body->fields()[0]);
  hex->setFocus();
  hex->selectAll();
  // Typed key by key so the field's own key handling runs; the text must then read in capitals.
  for (const QChar ch : QStringLiteral("#d32f2f")) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(hex, &key);
  }
  EXPECT_EQ(hex->text(), "#D32F2F");
  ASSERT_TRUE(clickTopDialogAction(&host, "Uygula"));
  ASSERT_TRUE(waitUntil([&] { return topDialogOf(&host) == nullptr; }));
  // The accent is stored as the six hex digits behind a leading FF byte.
  EXPECT_EQ(form->state().accentColor, 0xFFD32F2F);
}

TEST_F(CreateQuoteScreenTest, CustomColours) {
  auto* screen = open();
  QuoteEditorForm* form = screen->form();
  struct Case {
    const char* typed;
    std::int64_t accent;
    const char* snack;
  };
  // The cases build on each other: a refused code keeps the accent set before it (123ABC). Only
  // "#FFF" gets the longer message about six digits.
  const Case cases[] = {
      {"#d32f2f", 0xFFD32F2F, ""},  // a swatch's colour marks the swatch
      {"123abc", 0xFF123ABC, ""},
      {"#FFF", 0xFF123ABC, "Geçersiz renk kodu — 6 haneli olmalı (ör. FF5733)"},
      {"+1234F", 0xFF123ABC, "Geçersiz renk kodu"},
      {"0x1234", 0xFF123ABC, "Geçersiz renk kodu"},
      {"12 345", 0xFF123ABC, "Geçersiz renk kodu"},
  };
  for (const Case& c : cases) {
    // Cleared so each case sees only its own snack bar.
    messenger->clearSnackBars();
    form->pickCustomColor();
    FormDialogBody* body = dialogBody("customColorDialog");
    ASSERT_NE(body, nullptr);
    auto* hex = qobject_cast<QLineEdit*>(body->fields()[0]);
    // Only the first row has this accent, so the prefill is checked once, before any custom colour
    // was applied.
    if (c.accent == 0xFFD32F2F) {
      EXPECT_EQ(hex->text(), "#1565C0") << "prefilled with the default accent";
    }
    hex->setText(QString::fromUtf8(c.typed));
    ASSERT_TRUE(clickTopDialogAction(&host, "Uygula"));
    ASSERT_TRUE(waitUntil([&] { return topDialogOf(&host) == nullptr; }));
    drainEvents();
    EXPECT_EQ(form->state().accentColor, c.accent) << c.typed;
    EXPECT_EQ(snackBar(), QString::fromUtf8(c.snack)) << c.typed;
  }
  // Applying a swatch's own colour marks that swatch and leaves the custom circle empty.
  form->pickCustomColor();
  qobject_cast<QLineEdit*>(dialogBody("customColorDialog")->fields()[0])->setText("#d32f2f");
  ASSERT_TRUE(clickTopDialogAction(&host, "Uygula"));
  drainEvents();
  EXPECT_TRUE(need<QuoteSwatch>(form, "swatch_D32F2F")->marked());
  EXPECT_FALSE(need<QuoteSwatch>(form, "customColor")->marked()) << "the custom circle is empty again";
}

// Every colour swatch is told from the ground by its outline, in either theme: the near-black
// one too on a dark page.
TEST(QuoteSwatchTest, EverySwatchStandsOutFromTheGround) {
  LiveTheme theme;
  // The sum of the channel differences, from 0 to 765.
  auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  for (const theme::Brightness b : {theme::Brightness::Light, theme::Brightness::Dark}) {
    theme.apply(b);
    for (const std::int64_t colour : kQuoteAccentSwatches) {
      SCOPED_TRACE(QString("%1 %2").arg(b == theme::Brightness::Dark ? "dark" : "light").arg(colour, 0, 16).toStdString());
      QWidget page;
      page.setAutoFillBackground(true);
      page.resize(60, 60);
      auto* swatch = new QuoteSwatch(colour, &page);
      swatch->move(10, 10);
      // The accent passed is a swatch other than the one drawn: the first, or the second when the
      // first is drawn.
      swatch->setAccent(kQuoteAccentSwatches[0] == colour ? kQuoteAccentSwatches[1] : kQuoteAccentSwatches[0], true);
      const QImage image = page.grab().toImage();
      // The ground is sampled at (2,2), outside the swatch placed at (10,10).
      const QColor ground = image.pixelColor(2, 2);
      // From the page into the swatch, some pixel of its edge or fill is far from the ground.
      int best = 0;
      // Scans row 30 from x 10 to 30 and keeps the largest distance from the ground, which must
      // reach 60.
      for (int x = 10; x <= 30; ++x) best = std::max(best, distance(image.pixelColor(x, 30), ground));
      EXPECT_GE(best, 60);
    }
  }
}

TEST_F(CreateQuoteScreenTest, TotalsFollowTheFieldsAndVatOffHidesItsRows) {
  // Two lines of 100 each at rates 20 and 10, so the totals show one VAT row per rate.
  const QString id = storedQuote({line("Boya", 1, 100, QuoteItemType::product, 20),
                                  line("Montaj", 1, 100, QuoteItemType::service, 10)});
  auto* screen = open(id);
  ASSERT_EQ(screen->bodyState(), "form");
  QuoteEditorForm* form = screen->form();
  EXPECT_EQ(totalsTexts(form), (QStringList{"Ara Toplam", "₺200,00", "KDV (%20)", "₺20,00", "KDV (%10)", "₺10,00",
                                            "Toplam", "₺230,00"}));
  // A 150 % discount takes off at most the subtotal (-₺200,00), leaving each VAT row and the total
  // at zero, while the label keeps 150.
  needButton(form, "discountPercent")->click();
  field(form, "discountField")->setText("150");
  drainEvents();
  EXPECT_EQ(totalsTexts(form), (QStringList{"Ara Toplam", "₺200,00", "İndirim (%150)", "-₺200,00", "KDV (%20)",
                                            "₺0,00", "KDV (%10)", "₺0,00", "Toplam", "₺0,00"}))
      << "the label keeps the typed percentage";
  // Turning VAT off hides the rate field and every VAT row, but the lines keep their own rates.
  need<QCheckBox>(form, "vatSwitch")->click();
  drainEvents();
  EXPECT_FALSE(field(form, "vatRateField")->isVisibleTo(form));
  EXPECT_FALSE(totalsTexts(form).join(' ').contains("KDV"));
  EXPECT_EQ(form->state().items()[1].vatRate, 10) << "the lines keep their rates";
}

TEST_F(CreateQuoteScreenTest, OwnerSavesANewQuotationOnceAndPreviewsIt) {
  // The business default rate of 10 reaches the new form asynchronously, hence the wait on
  // defaultsApplied.
  db().doc("businesses/" + kBusiness + "/settings/business").set({{"defaultVatRate", 10.0}});
  auto* screen = open();
  QuoteEditorForm* form = screen->form();
  ASSERT_TRUE(waitUntil([&] { return form->state().defaultsApplied(); }));
  EXPECT_EQ(need<AppBar>(screen)->title(), "Teklif Oluştur");
  EXPECT_EQ(field(form, "vatRateField")->text(), "10");
  EXPECT_FALSE(form->state().showLogo) << "no logo in the profile";

  needButton(form, "saveAndPreview")->click();
  // The customer name is checked before the lines.
  EXPECT_EQ(snackBar(), "Müşteri adı gerekli");
  messenger->clearSnackBars();
  field(form, "customerNameField")->setText("Ayşe");
  needButton(form, "saveAndPreview")->click();
  EXPECT_EQ(snackBar(), "En az bir ürün/hizmet ekle");

  // A product from the catalogue, through its line dialog.
  addCatalogueLine(form);
  ASSERT_EQ(form->state().items().size(), 1);
  EXPECT_EQ(form->state().items()[0].vatRate, 10) << "the default rate";
  EXPECT_EQ(form->state().items()[0].unit, "lt");

  // Two quick presses.
  needButton(form, "saveAndPreview")->click();
  needButton(form, "saveAndPreview")->click();
  ASSERT_TRUE(waitUntil([&] { return !pushed.isEmpty(); }));
  drainEvents();
  ASSERT_EQ(quotes().get().size(), 1u) << "two presses store one quotation";
  const QString id = (*quotes().get().begin()).id();
  EXPECT_EQ(pushed, QStringList{"/quotes/" + id});
  EXPECT_EQ(pops, 0) << "a new quotation's editor stays beneath its preview";
  // The stored quotation gets its number on this first save.
  EXPECT_EQ(repository().fetchQuote(id)->quoteNumber, "TKF-2026-00001");
  EXPECT_EQ(need<AppBar>(screen)->title(), "Teklifi Düzenle") << "it now edits the stored quotation";
}

// A new quotation's editor left beneath the preview has nothing to show once its quotation went
// to the trash from there: shown again as the preview closes, it goes back too, before the
// stream has told it of the move. One in view when the move comes stays, and says why its form
// went.
TEST_F(CreateQuoteScreenTest, ANewQuotationsEditorGoesBackWhenItsQuotationWentToTheTrashBeneathThePreview) {
  for (const bool beneath : {true, false}) {
    SCOPED_TRACE(beneath ? "beneath the preview" : "in view");
    pops = 0;
    pushed.clear();
    auto* screen = open();
    QuoteEditorForm* form = screen->form();
    field(form, "customerNameField")->setText("Ayşe");
    addCatalogueLine(form);
    needButton(form, "saveAndPreview")->click();
    ASSERT_TRUE(waitUntil([&] { return !pushed.isEmpty(); }));
    // The quotation id is the last path segment of the pushed preview route.
    const QString id = pushed.last().section('/', -1);
    if (beneath) {
      // Back from a preview that was closed normally: the editor stays.
      screen->hide();
      screen->show();
      drainEvents();
      EXPECT_EQ(pops, 0);
      screen->hide();
      // Deleted while hidden: shown again, the editor must go back (one pop).
      repository().deleteQuotation(id);
      screen->show();
      EXPECT_TRUE(waitUntil([&] { return pops == 1; }));
    } else {
      // Deleted while in view: the editor stays and switches to the trashed state without popping.
      repository().deleteQuotation(id);
      ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "trashed"; }));
      drainEvents();
      EXPECT_EQ(pops, 0);
    }
    // Each run deletes its screen so the next one starts alone.
    delete screen;
  }
}

TEST_F(CreateQuoteScreenTest, StaffEditsKeepTheNumberAndOpenTheStaffPreview) {
  // Stored with a customer id, so the form shows a chosen customer instead of free fields.
  const QString id = storedQuote({line("Boya", 1, 100)}, QString("c1"));
  // A staff member signed in on the device.
  ActiveStaffProfile staff;
  staff.name = "Ali";
  staff.phone = "5321112233";
  staff.businessId = kBusiness;
  staff.staffUid = "s1";
  staff.permissions = {{"quotes", true}};
  // The member document grants the same quotes permission as the device's staff profile.
  db().doc("businesses/" + kBusiness + "/members/s1")
      .set({{"role", "staff"}, {"status", "active"}, {"name", "Ali"}, {"permissions", docstore::MapValue{{"quotes", true}}}});
  session->activeStaffProfileController().signIn(staff);
  ASSERT_TRUE(waitUntil([&] { return session->activeStaffProfile()->get().has_value(); }));
  // The device's business is bound again once the staff profile's bootstrap has run.
  ASSERT_TRUE(waitUntil([&] {
    return !session->businessBootstrap()->get().isLoading() && session->businessUid()->get() == kBusiness &&
           providers->businessId() == kBusiness;
  }));


  auto* screen = open(id);
  QuoteEditorForm* form = screen->form();
  ASSERT_NE(form, nullptr) << need<QLabel>(screen, "quoteEditorMessage")->text().toStdString();
  ASSERT_TRUE(need<QWidget>(form, "chosenCustomer")->isVisibleTo(form));
  EXPECT_EQ(need<QLabel>(form, "chosenCustomerName")->text(), "Ayşe Yılmaz");
  // Later changes of the document leave the open form alone.
  quotes().doc(id).update({{"title", "Başkası değiştirdi"}});
  drainEvents();
  EXPECT_TRUE(form->state().title.isEmpty());
  EXPECT_EQ(screen->form(), form);
  // Saved over them, it is refused; the newer version loads on request.
  needButton(form, "saveAndPreview")->click();
  ASSERT_TRUE(waitUntil([&] { return snackBar().contains("Bu kayıt sen düzenlerken değişti"); }));
  EXPECT_TRUE(pushed.isEmpty());
  EXPECT_EQ(repository().fetchQuote(id)->title, "Başkası değiştirdi");
  // Loading the newer version replaces the form with a new instance that holds the stored title.
  form->loadNewer();
  ASSERT_TRUE(waitUntil([&] { return screen->form() != form && screen->form() != nullptr; }));
  form = screen->form();
  EXPECT_EQ(form->state().title, "Başkası değiştirdi");
  messenger->clearSnackBars();

  field(form, "titleField")->setText("Boya işi");
  needButton(form, "saveAndPreview")->click();
  ASSERT_TRUE(waitUntil([&] { return !pushed.isEmpty(); }));
  // A staff save pops the editor first, then pushes the staff preview route.
  EXPECT_EQ(pops, 1) << "the editor closes first";
  EXPECT_EQ(pushed, QStringList{"/staff-quotes/" + id});
  ASSERT_TRUE(repository().fetchQuote(id).has_value());
  const Quotation stored = *repository().fetchQuote(id);
  EXPECT_EQ(stored.quoteNumber, "TKF-2026-00001");
  EXPECT_EQ(stored.title, "Boya işi");

  // Pressed again (the page still stands), it updates the same quotation.
  needButton(form, "saveQuote")->click();
  ASSERT_TRUE(waitUntil([&] { return pops == 2; }));
  EXPECT_EQ(quotes().get().size(), 1u);
}

TEST_F(CreateQuoteScreenTest, ARouteIdThatNamesNoQuotationShowsItAndWritesNothing) {
  // Each id, whether unknown or holding ".." or a slash, must end in the missing state; the empty
  // id is skipped, so three screens open.
  for (const QString& id : {QString("yok"), QString(".."), QString("a/b"), QString("")}) {
    if (id.isEmpty()) continue;
    auto* screen = open(id);
    ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == "missing"; }))
        << id.toStdString() << " " << screen->bodyState().toStdString() << " "
        << need<QLabel>(screen, "quoteEditorMessage")->text().toStdString();
    EXPECT_EQ(need<QLabel>(screen, "quoteEditorMessage")->text(), "Teklif bulunamadı");
    delete screen;
  }
  // None of these screens may write a quotation.
  EXPECT_TRUE(quotes().get().empty());
}

}  // namespace
}  // namespace zentrova::testing
