/*
 * Drives the quotation preview screen end to end through the fixture's host window. Each test
 * seeds a quotation through the repository, opens the screen and waits for it to settle, then
 * clicks buttons or sends keys. It checks the results in the store, in the recording launcher,
 * share and print services, and in the messenger's snack bar. The tests cover conversion to a
 * sale, keyboard order, PDF file names, the WhatsApp link, and the trash question together with
 * missing quotations.
 */
#include "features/quotes/presentation/quote_preview_screen.h"

#include <QApplication>
#include <QKeyEvent>

#include "core/kit/kit_buttons.h"
#include "core/lists/filter_panel_widgets.h"
#include "quote_screen_fixture.h"
#include "recording_launcher.h"
#include "recording_services.h"

namespace zentrova::testing {
namespace {

class QuotePreviewScreenTest : public QuoteScreenFixture {
 protected:
  // Waits only until the state is no longer "loading", so callers may get "body", "missing" or
  // another settled state and must check which one they got.
  QuotePreviewScreen* open(const QString& id) {
    auto* screen = show(new QuotePreviewScreen(services(), id));
    waitUntil([&] { return screen->bodyState() != "loading"; });
    return screen;
  }
  // Each call resets product p1 to 10 in stock, then adds a quotation with 2 lt of p1 at 100 and
  // one service at 50, both with no discount and 20 % VAT. That gives (2×100 + 50) × 1.2 = 300,
  // the ₺300,00 the tests expect.
  QString addQuote(QDate day = QDate(2025, 6, 1), std::optional<QString> phone = QString("0532 111 22 33"),
                   std::optional<QString> title = std::nullopt, const QString& customer = "Ayşe Yılmaz") {
    db().doc("businesses/" + kBusiness + "/products/p1").set({{"name", "Boya"}, {"stock", 10.0}});
    QuoteInput in;
    in.customerName = customer;
    in.customerPhone = phone;
    in.title = title;
    in.date = QDateTime(day, QTime(10, 0));
    in.items = {QuoteItem{QString("p1"), "Boya", 2, "lt", 100, QuoteItemType::product, 0, 20},
                QuoteItem{std::nullopt, "Montaj", 1, "iş", 50, QuoteItemType::service, 0, 20}};
    return repository().addQuotation(in);
  }
  // These static_casts assume the fixture's app was built with the recording doubles, whose
  // recorded fields are what the tests inspect.
  RecordingLauncher& launcher() { return static_cast<RecordingLauncher&>(app->launcher()); }
  RecordingShareService& share() { return static_cast<RecordingShareService&>(app->shareService()); }
  RecordingPrintService& printer() { return static_cast<RecordingPrintService&>(app->printService()); }
  // Reads p1's stock straight from the store, so a conversion shows up as the product line's 2
  // units leaving: 10 becomes 8.
  double stock() { return db().doc("businesses/" + kBusiness + "/products/p1").get().data().find("stock")->toDouble(); }
};

TEST_F(QuotePreviewScreenTest, AnAcceptedQuotationConvertsOnceAndStockFalls) {
  const QString id = addQuote();
  auto* screen = open(id);
  ASSERT_EQ(screen->bodyState(), "body");
  // While the quotation is pending, the conversion button is not built at all, so button() returns
  // nullptr.
  EXPECT_EQ(button(screen, "convertToSale"), nullptr) << "pending: no conversion";
  EXPECT_EQ(need<QLabel>(screen, "summaryTotal")->text(), "₺300,00");

  // Accepting the quotation rebuilds the page, and only then does "convertToSale" appear, which is
  // why the next line waits for it.
  needButton(screen, "status_accepted")->click();
  ASSERT_TRUE(waitUntil([&] { return button(screen, "convertToSale") != nullptr; }));
  // Cancelling changes nothing.
  needButton(screen, "convertToSale")->click();
  // It cannot be undone: a stray Return keeps the quotation.
  EXPECT_EQ(keyboardDialogAction(&host), "İptal");
  // Choosing "İptal" must leave the screen idle and the stock at 10.
  ASSERT_TRUE(clickTopDialogAction(&host, "İptal"));
  drainEvents();
  EXPECT_FALSE(screen->busy());
  EXPECT_EQ(stock(), 10.0);

  // Confirming the conversion writes one sale and takes p1's 2 units, leaving 10 − 2 = 8.
  needButton(screen, "convertToSale")->click();
  ASSERT_TRUE(clickTopDialogAction(&host, "Satışa Çevir"));
  ASSERT_TRUE(waitUntil([&] { return snackBar() == "Teklif satışa çevrildi"; }));
  EXPECT_EQ(stock(), 8.0);
  ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>("convertedBox") != nullptr; }));
  // Rejecting after the conversion changes the status but not the converted box, because a
  // conversion is final.
  needButton(screen, "status_rejected")->click();
  ASSERT_TRUE(waitUntil([&] { return repository().fetchQuote(id)->status == QuoteStatus::rejected; }));
  drainEvents();
  EXPECT_NE(screen->findChild<QWidget*>("convertedBox"), nullptr) << "converted for good";

  // A second conversion is refused by the store.
  messenger->clearSnackBars();
  // Calls convertToSale directly, since the rejected status hides its button; this way the refusal
  // tested is the store's, not the UI's.
  screen->convertToSale();
  ASSERT_TRUE(clickTopDialogAction(&host, "Satışa Çevir"));
  ASSERT_TRUE(waitUntil([&] { return !snackBar().isEmpty(); }));
  EXPECT_EQ(snackBar(), "Satışa çevrilemedi: Bad state: Bu teklif zaten satışa çevrilmiş");
  EXPECT_EQ(stock(), 8.0);
  // Exactly one sale exists and the stock is still 8, so the refused second conversion wrote
  // nothing.
  EXPECT_EQ(db().collection("businesses/" + kBusiness + "/sales").get().size(), 1u);
}

// Tab reads the page as it stands: the title bar, the status chips and "Satışa Çevir", then the
// bar of actions at the bottom. A chip chosen by keys keeps the keyboard once the page is made
// again with the new status.
TEST_F(QuotePreviewScreenTest, TabWalksTheChipsAndTheConversionBeforeTheBottomBar) {
  const QString id = addQuote();
  repository().setStatus(id, QuoteStatus::accepted);
  auto* screen = open(id);
  ASSERT_TRUE(waitUntil([&] { return button(screen, "convertToSale") != nullptr; }));
  // Sends one Tab to whatever has focus and returns the name of the widget that takes focus next,
  // or an empty string if none does.
  const auto tab = [] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    drainEvents();
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
  };
  // Starts from deleteQuote, after which the first chip is expected to take focus, so seven Tabs
  // cover the chips, the conversion and the bottom bar.
  needButton(screen, "deleteQuote")->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitUntil([&] { return needButton(screen, "deleteQuote")->hasFocus(); }));
  QStringList walked;
  for (int i = 0; i < 7; ++i) walked << tab();
  EXPECT_EQ(walked, (QStringList{"status_pending", "status_accepted", "status_rejected", "convertToSale",
                                 "printQuote", "shareQuote", "whatsappQuote"}));

  needButton(screen, "status_pending")->setFocus(Qt::TabFocusReason);
  // A Space press and release activates the focused chip the way a keyboard user would.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(QApplication::focusWidget(), &space);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(QApplication::focusWidget(), &up);
  ASSERT_TRUE(waitUntil([&] { return repository().fetchQuote(id)->status == QuoteStatus::pending; }));
  // Going back to pending removes the conversion button, which shows the page was rebuilt; focus
  // must still sit on the same chip.
  ASSERT_TRUE(waitUntil([&] { return button(screen, "convertToSale") == nullptr; }));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "status_pending");
  EXPECT_EQ(tab(), "status_accepted");
}

TEST_F(QuotePreviewScreenTest, PrintAndShareNameTheFileByTheNumber) {
  // The first quotation dated 2025 gets the number TKF-2025-00001, and both the printed and the
  // shared file are named after it.
  const QString id = addQuote(QDate(2025, 6, 1));
  auto* screen = open(id);
  ASSERT_EQ(need<QLabel>(screen, "summaryNumber")->text(), "TKF-2025-00001");
  screen->downloadOrPrint();
  // busy() is already true right after the call, so the PDF work finishes later and the test waits
  // for it.
  EXPECT_TRUE(screen->busy());
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  EXPECT_EQ(printer().documentNames, QStringList{"TKF-2025-00001.pdf"});
  screen->sharePdf();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  EXPECT_EQ(share().fileNames, QStringList{"TKF-2025-00001.pdf"});
  ASSERT_EQ(share().files.size(), 1);
  // The shared bytes begin with the PDF header, so a real document was produced.
  EXPECT_TRUE(share().files[0].startsWith("%PDF"));
  EXPECT_TRUE(snackBar().isEmpty());

  // A failed share must still produce a snack bar, unlike the successful shares above, which leave
  // it empty.
  share().outcome = ShareOutcome::failed;
  screen->sharePdf();
  ASSERT_TRUE(waitUntil([&] { return !screen->busy(); }));
  EXPECT_EQ(snackBar(), "PDF oluşturulamadı: Dosya kaydedilemedi") << "never silence";
}

TEST_F(QuotePreviewScreenTest, WhatsAppSendsTheTextAsOneEncodedComponent) {
  struct Case {
    std::optional<QString> phone;
    std::optional<QString> title;
    QString customer;
    const char* url;
  };
  // In the first case the phone digits 05321112233 become 905321112233 in the wa.me path. The
  // five-digit "12345" yields no number at all. The title's &, #, + and % are percent-encoded so
  // they stay inside the single text parameter. The second case is numbered 00002 because the
  // first case's quotation still exists.
  const Case cases[] = {
      {QString("0532 111 22 33"), std::nullopt, "Ayşe",
       "https://wa.me/905321112233?text=Merhaba%20Ay%C5%9Fe%2C%0ATeklif%20No%3A%20TKF-2025-00001%0A"
       "Toplam%20Tutar%3A%20%E2%82%BA300%2C00"},
      {QString("12345"), QString("Boya & Badana #2 +%5"), "Çiğdem",
       "https://wa.me/?text=Merhaba%20%C3%87i%C4%9Fdem%2C%0ABoya%20%26%20Badana%20%232%20%2B%255%0A"
       "Teklif%20No%3A%20TKF-2025-00002%0AToplam%20Tutar%3A%20%E2%82%BA300%2C00"},
  };
  for (const Case& c : cases) {
    launcher().opened.clear();
    const QString id = addQuote(QDate(2025, 6, 1), c.phone, c.title, c.customer);
    auto* screen = open(id);
    needButton(screen, "whatsappQuote")->click();
    ASSERT_EQ(launcher().opened.size(), 1);
    EXPECT_EQ(launcher().opened[0].toString(QUrl::FullyEncoded), QString::fromUtf8(c.url));
    // Deleting the screen takes it out of the host before the next case opens a new one.
    delete screen;
  }
  // When the launcher reports failure, the screen must say so instead of staying silent.
  launcher().result = false;
  auto* screen = open(addQuote());
  needButton(screen, "whatsappQuote")->click();
  EXPECT_EQ(snackBar(), "WhatsApp açılamadı");
}

TEST_F(QuotePreviewScreenTest, TheTrashQuestionNamesTheRetentionAndAMissingQuotationSaysSo) {
  // The retention period stored in the trash settings is the "30 gün" the dialog is expected to
  // name.
  db().doc("businesses/" + kBusiness + "/settings/trash").set({{"retentionDays", 30}});
  const QString id = addQuote();
  auto* screen = open(id);
  needButton(screen, "deleteQuote")->click();
  OverlayDialog* dialog = topDialogOf(&host);
  ASSERT_NE(dialog, nullptr);
  QStringList texts;
  for (QLabel* l : dialog->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("Bu teklif çöp kutusuna taşınsın mı? 30 gün içinde geri getirebilirsin."))
      << texts.join(" | ").toStdString();
  ASSERT_TRUE(clickTopDialogAction(&host, "İptal"));
  drainEvents();
  EXPECT_FALSE(repository().fetchQuote(id)->isTrashed());
  // Cancelling neither trashes the quotation nor closes the page; pops counts nav.pop calls.
  EXPECT_EQ(pops, 0);

  needButton(screen, "deleteQuote")->click();
  ASSERT_TRUE(clickTopDialogAction(&host, "Taşı"));
  // Confirming "Taşı" trashes the quotation and pops the page once.
  ASSERT_TRUE(waitUntil([&] { return pops == 1; }));
  EXPECT_TRUE(repository().fetchQuote(id)->isTrashed());

  // An unreadable retention moves nothing.
  db().doc("businesses/" + kBusiness + "/settings/trash").set({{"retentionDays", "otuz"}});
  const QString other = addQuote();
  auto* second = open(other);
  needButton(second, "deleteQuote")->click();
  drainEvents();
  EXPECT_EQ(topDialogOf(&host), nullptr);
  EXPECT_FALSE(repository().fetchQuote(other)->isTrashed());

  // Removing the document while the screen is open must switch it to "missing".
  quotes().doc(other).remove();
  ASSERT_TRUE(waitUntil([&] { return second->bodyState() == "missing"; }));
  // An id containing path characters also ends in "missing".
  auto* bad = open("../x");
  EXPECT_EQ(bad->bodyState(), "missing");
}

}  // namespace
}  // namespace zentrova::testing
