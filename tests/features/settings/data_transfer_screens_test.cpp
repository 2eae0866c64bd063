#include <QAbstractButton>
#include <QFile>
#include <QMap>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "features/customers/statement_screen_fixture.h"
#include "features/settings/data/backup_workbooks.h"
#include "features/settings/presentation/data_backup_screen.h"
#include "features/settings/presentation/data_import_screen.h"
#include "platform/xlsx/xlsx_reader.h"
#include "recording_services.h"

using namespace zentrova;
using namespace zentrova::testing;

namespace {

class DataTransferScreensTest : public StatementScreenFixture {
 protected:
  void SetUp() override {
    StatementScreenFixture::SetUp();
    providers->add<SaleProviders>(
        [](const FeatureScope& s) { return std::make_unique<SaleProviders>(s.database, s.businessId); });
  }
  DataTransferServices transfer(QString picked = {}) {
    return DataTransferServices{*app, *providers, messengerKey, [picked](QWidget*) { return picked; }};
  }
  RecordingShareService& shared() { return dynamic_cast<RecordingShareService&>(app->shareService()); }
  // Saves the workbook as `name` in the test's folder and reads it into a new import screen.
  DataImportScreen* readWorkbook(xlsx::XlsxWriter& w, const QString& name, ImportKind kind, int rows) {
    const QString path = dir.file(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(w.save());
    f.close();
    auto* screen = show(new DataImportScreen(transfer(path)));
    screen->setKind(kind);
    screen->pickAndParse();
    EXPECT_TRUE(waitUntil([&] { return screen->rowCount() == rows && !screen->isBusy(); }));
    return screen;
  }
  // Asks for the import's confirmation and gives the dialog's text, once it shows.
  QString confirmation(DataImportScreen* screen) {
    screen->confirmImport();
    const auto asked = [&] {
      for (const QLabel* label : screen->window()->findChildren<QLabel*>())
        if (label->text().contains(" olarak eklenecek.")) return label->text();
      return QString();
    };
    EXPECT_TRUE(waitUntil([&] { return !asked().isEmpty(); }));
    return asked();
  }
  void putEntry(const QString& customerId, double amount) {
    entries(customerId).add({{"type", "debt"}, {"amount", amount}, {"date", docstore::Timestamp{clock->nowMicros()}},
                             {"customerName", customerId}, {"uid", kBusiness}});
  }
};

}  // namespace

TEST_F(DataTransferScreensTest, FullBackupIsNamedByTheClockAndHoldsEverySheet) {
  putCustomer("a", "Ali", 10);
  putProduct("p", "Çay", 5, 3);
  putEntry("a", 10);
  clock->set(QDateTime(QDate(2026, 3, 3), QTime(14, 5)));
  auto* screen = show(new DataBackupScreen(transfer()));
  screen->exportExcel();
  EXPECT_TRUE(screen->isBusy());
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  ASSERT_EQ(shared().files.size(), 1);
  EXPECT_EQ(shared().fileNames[0], "veresiye_yedek_20260303_1405.xlsx");
  const xlsx::XlsxWorkbook book = xlsx::readXlsx(shared().files[0]);
  ASSERT_EQ(book.sheets.size(), 4u);
  EXPECT_EQ(book.sheets[0].rows.size(), 2u);
  EXPECT_EQ(book.sheets[1].rows.size(), 2u);
  EXPECT_EQ(book.sheets[2].rows.size(), 2u);

  screen->exportPdf();
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  ASSERT_EQ(shared().files.size(), 2);
  EXPECT_EQ(shared().fileNames[1], "veresiye_yedek_20260303_1405.pdf");
  EXPECT_TRUE(shared().files[1].startsWith("%PDF"));
}

TEST_F(DataTransferScreensTest, ChosenCustomersLimitTheDetailedExportAndNoneDisablesIt) {
  putCustomer("a", "Ali", 10);
  putCustomer("b", "Berk", 0);
  putCustomer("c", "Cem", 5);
  putEntry("a", 10);
  putEntry("c", 5);
  auto* screen = show(new DataBackupScreen(transfer()));
  screen->setMode(DataBackupScreen::ContentMode::detailedCustomer);
  screen->setScope(DataBackupScreen::Scope::selected);
  EXPECT_FALSE(screen->excelButton()->isEnabled());
  EXPECT_FALSE(screen->pdfButton()->isEnabled());
  screen->setMode(DataBackupScreen::ContentMode::fullBackup);
  EXPECT_TRUE(screen->excelButton()->isEnabled());
  screen->setMode(DataBackupScreen::ContentMode::detailedCustomer);

  Customer a, b, gone;
  a.id = "a";
  b.id = "b";
  gone.id = "trashed-later";
  screen->setChosen({a, b, gone});
  EXPECT_TRUE(screen->excelButton()->isEnabled());
  screen->exportExcel();
  ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
  ASSERT_EQ(shared().files.size(), 1);
  EXPECT_TRUE(shared().fileNames[0].startsWith("musteri_detay_"));
  const xlsx::XlsxWorkbook book = xlsx::readXlsx(shared().files[0]);
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].rows.size(), 3u);  // Ali and Berk
  EXPECT_EQ(book.sheets[1].rows.size(), 2u);  // Ali's one entry
}

TEST_F(DataTransferScreensTest, ImportReadsPreviewsAndAddsEveryRow) {
  xlsx::XlsxWriter w;
  w.addSheet("Müşteriler");
  w.writeHeaderRow({"Ad", "Telefon", "Not"});
  for (int i = 1; i <= 300; ++i) w.writeText(i, 0, QStringLiteral("Müşteri %1").arg(i));
  const QString path = dir.file("liste.xlsx");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(w.save());
  f.close();
  auto* screen = show(new DataImportScreen(transfer(path)));
  screen->pickAndParse();
  ASSERT_TRUE(waitUntil([&] { return screen->rowCount() == 300 && !screen->isBusy(); }));
  EXPECT_EQ(screen->fileLine(), "liste.xlsx — 300 satır bulundu (300 geçerli)");
  EXPECT_EQ(screen->importButton()->text(), "300 Kaydı İçe Aktar");
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  EXPECT_EQ(screen->resultMessage(), "300 kayıt başarıyla eklendi.");
  EXPECT_EQ(screen->rowCount(), 0);
  EXPECT_EQ(db().collection(business() + "/customers").get().size(), 300u);
}

// Values no form would take, in a workbook: the import writes the rows within bounds, counts
// the others, and skips a barcode that is already there.
TEST_F(DataTransferScreensTest, ImportedProductsOutsideTheBoundsAreCountedNotWritten) {
  xlsx::XlsxWriter w;
  w.addSheet("Ürünler");
  w.writeHeaderRow({"Ad", "Fiyat", "Stok", "Birim", "Kategori", "Barkod"});
  struct Row {
    const char* name;
    double price, stock;
    const char* barcode;
  };
  const std::vector<Row> rows{
      {"Eksi Fiyat", -50, 1, ""},        {"Eksi Stok", 1, -3, ""},     {"Dev Stok", 1, 1e300, ""},
      {"Dev Fiyat", 1e13, 1, ""},        {"Çay", 12.5, 10, "8690000000012"},
      {"Çay Yine", 13, 1, "8690000000012"}, {"Sabun", 20, 3, ""},
  };
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    w.writeText(i + 1, 0, QString::fromUtf8(rows[i].name));
    w.writeNumber(i + 1, 1, rows[i].price);
    w.writeNumber(i + 1, 2, rows[i].stock);
    if (*rows[i].barcode) w.writeText(i + 1, 5, QString::fromUtf8(rows[i].barcode));
  }
  // Prices typed as text: a number reads as a form reads it, words are taken as 0 and told of.
  w.writeText(8, 0, QStringLiteral("Simit"));
  w.writeText(8, 1, QStringLiteral("₺12,50"));
  w.writeText(9, 0, QStringLiteral("Poğaça"));
  w.writeText(9, 1, QStringLiteral("on iki lira"));
  auto* screen = readWorkbook(w, "urunler.xlsx", ImportKind::product, 9);
  ASSERT_EQ(screen->rowCount(), 9);
  // The preview counts as valid only what will be added: not a barcode met in an earlier row.
  EXPECT_EQ(screen->fileLine(), "urunler.xlsx — 9 satır bulundu (4 geçerli)");
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  // The four rows out of bounds were shown refused and are not tried; none failed. Each row not
  // taken is named, and so is the one whose price was taken as 0.
  EXPECT_EQ(screen->resultMessage(),
            "4 kayıt başarıyla eklendi.\n"
            "Alınmayanlar: Satır 2 (Eksi Fiyat): Geçersiz fiyat; Satır 3 (Eksi Stok): Geçersiz stok; Satır 4 (Dev Stok): "
            "Geçersiz stok; Satır 5 (Dev Fiyat): Geçersiz fiyat.\n"
            "Atlananlar — barkod dosyada daha önce geçiyor: satır 7.\n"
            "Fiyatı okunamadığı için 0 alınanlar, kontrol edin: Satır 10 (Poğaça).");
  QStringList names;
  QMap<QString, double> prices;
  for (const auto& d : db().collection(business() + "/products").get()) {
    const Product p = Product::fromDocument(d);
    names << p.name;
    prices[p.name] = p.price;
    EXPECT_TRUE(p.price >= 0 && p.price <= 1e12 && p.stock >= 0 && p.stock <= 1e12) << p.name.toStdString();
  }
  names.sort();
  EXPECT_EQ(names, (QStringList{"Poğaça", "Sabun", "Simit", "Çay"}));
  EXPECT_EQ(prices.value("Simit"), 12.5);
  EXPECT_EQ(prices.value("Poğaça"), 0.0);
}

// Five products, two of them with prices no form takes: the preview marks those two with the
// forms' reason, the button and the confirmation count the three others, and the import adds
// the three and names none as failed.
TEST_F(DataTransferScreensTest, RefusedRowsAreMarkedWithTheirReasonAndOnlyValidOnesAreCountedAndAdded) {
  xlsx::XlsxWriter w;
  w.addSheet("Ürünler");
  w.writeHeaderRow({"Ad", "Fiyat", "Stok", "Birim", "Kategori", "Barkod"});
  const std::vector<std::pair<QString, double>> rows{
      {"Zeytin", 120}, {"Eksi Fiyat", -5}, {"Peynir", 250.5}, {"Dev Fiyat", 1e300}, {"Simit", 15}};
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    w.writeText(i + 1, 0, rows[static_cast<size_t>(i)].first);
    w.writeNumber(i + 1, 1, rows[static_cast<size_t>(i)].second);
    w.writeNumber(i + 1, 2, 1);
  }
  auto* screen = readWorkbook(w, "urunler.xlsx", ImportKind::product, 5);
  ASSERT_EQ(screen->rowCount(), 5);
  EXPECT_EQ(screen->fileLine(), "urunler.xlsx — 5 satır bulundu (3 geçerli)");
  EXPECT_EQ(screen->importButton()->text(), "3 Kaydı İçe Aktar");
  const QAbstractItemModel* preview = need<QListView>(screen)->model();
  ASSERT_EQ(preview->rowCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const QString shown = preview->index(i, 0).data().toString();
    SCOPED_TRACE(shown.toStdString());
    const bool refused = i == 1 || i == 3;
    EXPECT_EQ(shown.contains("Eklenmeyecek — satır " + QString::number(i + 2) + ": Geçersiz fiyat"), refused);
  }
  const QString asked = confirmation(screen);
  EXPECT_TRUE(asked.startsWith("3 kayıt ürün olarak eklenecek.")) << asked.toStdString();
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  EXPECT_EQ(screen->resultMessage(),
            "3 kayıt başarıyla eklendi.\nAlınmayanlar: Satır 3 (Eksi Fiyat): Geçersiz fiyat; Satır 5 (Dev Fiyat): Geçersiz fiyat.");
  QStringList names;
  for (const auto& d : db().collection(business() + "/products").get()) names << Product::fromDocument(d).name;
  names.sort();
  EXPECT_EQ(names, (QStringList{"Peynir", "Simit", "Zeytin"}));
}

// Rows the store takes at reading but fails to write are named after the import, with why.
TEST_F(DataTransferScreensTest, RowsThatFailToBeWrittenAreNamedWithTheReason) {
  xlsx::XlsxWriter w;
  w.addSheet("Müşteriler");
  w.writeHeaderRow({"Ad", "Telefon", "Not"});
  w.writeText(1, 0, "Ali");
  w.writeText(3, 0, "Ayşe");
  auto* screen = readWorkbook(w, "liste.xlsx", ImportKind::customer, 2);
  ASSERT_EQ(screen->rowCount(), 2);
  db().setBeforeTransactionCommitHook([](int) { throw std::runtime_error("disk dolu"); });
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  db().setBeforeTransactionCommitHook({});
  EXPECT_EQ(screen->resultMessage(),
            "0 kayıt eklendi, 2 kayıt eklenemedi.\nEklenemeyenler: Satır 2 (Ali): disk dolu; Satır 4 (Ayşe): disk dolu.");
}

// A barcode the shop has, one repeated in the file, a price in words and one past the kuruş: the
// preview gives each row its fate, counts only the rows to be added, and the result names every
// row not taken and the price taken as 0; it stays, through a change of kind, until closed.
TEST_F(DataTransferScreensTest, ThePreviewShowsEachRowsFateAndTheResultNamesTheRowsNotTaken) {
  productRef("stored").set(docstore::MapValue{{"name", "Çay"}, {"price", 40.0}, {"stock", 3.0}, {"isService", false},
                                              {"unit", "adet"}, {"barcode", "8690000000012"}});
  xlsx::XlsxWriter w;
  w.addSheet("Ürünler");
  w.writeHeaderRow({"Ad", "Fiyat", "Stok", "Birim", "Kategori", "Barkod"});
  w.writeText(1, 0, "Çay Paketi");
  w.writeNumber(1, 1, 42);
  w.writeText(1, 5, "8690000000012");
  w.writeText(2, 0, "Kola");
  w.writeNumber(2, 1, 30);
  w.writeText(2, 5, "8690000000029");
  w.writeText(3, 0, "Kola Yine");
  w.writeNumber(3, 1, 31);
  w.writeText(3, 5, "8690000000029");
  w.writeText(4, 0, "Poğaça");
  w.writeText(4, 1, "on iki lira");
  w.writeText(5, 0, "Zeytin");
  w.writeNumber(5, 1, 327.273);
  w.writeText(6, 0, "Eksi");
  w.writeNumber(6, 1, -5);
  auto* screen = readWorkbook(w, "urunler.xlsx", ImportKind::product, 6);
  ASSERT_EQ(screen->rowCount(), 6);
  EXPECT_EQ(screen->fileLine(), "urunler.xlsx — 6 satır bulundu (3 geçerli)");
  EXPECT_EQ(screen->importButton()->text(), "3 Kaydı İçe Aktar");
  const QAbstractItemModel* preview = need<QListView>(screen)->model();
  ASSERT_EQ(preview->rowCount(), 6);
  const QStringList fates{
      "Satır 2: zaten kayıtlı, atlanacak",
      "₺30,00",
      "Satır 4: barkod dosyada daha önce geçiyor, atlanacak",
      "⚠ fiyat okunamadı, 0 alınacak — ₺0,00",
      "⚠ fiyat 327,273 yerine ₺327,27 alınacak — ₺327,27",
      "Eklenmeyecek — satır 7: Geçersiz fiyat",
  };
  for (int i = 0; i < 6; ++i) {
    const QString shown = preview->index(i, 0).data().toString();
    EXPECT_TRUE(shown.section(u'\n', 1).startsWith(fates[i])) << shown.toStdString();
  }
  const QString asked = confirmation(screen);
  EXPECT_TRUE(asked.startsWith("3 kayıt ürün olarak eklenecek.")) << asked.toStdString();
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  const QString result =
      "3 kayıt başarıyla eklendi.\n"
      "Alınmayanlar: Satır 7 (Eksi): Geçersiz fiyat.\n"
      "Atlananlar — zaten kayıtlı: satır 2; barkod dosyada daha önce geçiyor: satır 4.\n"
      "Fiyatı okunamadığı için 0 alınanlar, kontrol edin: Satır 5 (Poğaça).";
  EXPECT_EQ(screen->resultMessage(), result);
  QMap<QString, double> prices;
  for (const auto& d : db().collection(business() + "/products").get())
    prices[Product::fromDocument(d).name] = Product::fromDocument(d).price;
  EXPECT_EQ(prices, (QMap<QString, double>{{"Çay", 40}, {"Kola", 30}, {"Poğaça", 0}, {"Zeytin", 327.27}}));

  // The owner reads it on the page under the kind it was about, named above it, and it stays
  // until closed; under the other kind it does not show, as it would pass for that kind's.
  auto* shown = need<QLabel>(screen, "importResultText");
  auto* caption = need<QLabel>(screen, "importResultKind");
  ASSERT_TRUE(shown && caption);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->text(), result);
  EXPECT_TRUE(caption->isVisible());
  EXPECT_EQ(caption->text(), "Son içe aktarım: Ürünler");
  screen->setKind(ImportKind::customer);
  EXPECT_FALSE(shown->isVisible()) << "the products' result stood under Müşteri";
  EXPECT_EQ(screen->resultMessage(), result);
  screen->setKind(ImportKind::product);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(caption->text(), "Son içe aktarım: Ürünler");
  auto* close = need<QAbstractButton>(screen, "dismissImportResult");
  ASSERT_TRUE(close);
  close->click();
  EXPECT_TRUE(screen->resultMessage().isEmpty());
  EXPECT_FALSE(shown->isVisible());
}

// The full backup put back into the shop it came from adds nothing: products with a barcode and
// without one (a service among them), and customers with a phone and without one, two alike
// included. A product removed since is the one row the backup adds back.
TEST_F(DataTransferScreensTest, AFullBackupPutBackIntoItsOwnShopAddsNothingTwice) {
  putCustomer("c1", "Ali", 10, "0532 111 22 33");
  putCustomer("c2", "Ali", 0);
  putCustomer("c3", "Cem", 0);
  putCustomer("c4", "Cem", 0);
  productRef("p1").set(docstore::MapValue{{"name", "Çay"}, {"price", 40.0}, {"stock", 3.0}, {"isService", false},
                                          {"unit", "adet"}, {"barcode", "8690000000012"}});
  productRef("p2").set(docstore::MapValue{{"name", "Simit"}, {"price", 15.0}, {"stock", 20.0}, {"isService", false},
                                          {"unit", "adet"}, {"category", "Fırın"}});
  putProduct("p3", "Su", 5, 100);
  putProduct("p4", "Su", 5, 40);
  productRef("p5").set(docstore::MapValue{{"name", "Montaj"}, {"price", 250.0}, {"stock", 0.0}, {"isService", true},
                                          {"unit", "saat"}});
  putProduct("p6", "Peynir", 250.5, 2);
  auto* backup = show(new DataBackupScreen(transfer()));
  backup->exportExcel();
  ASSERT_TRUE(waitUntil([&] { return !backup->isBusy(); }));
  ASSERT_EQ(shared().files.size(), 1);
  const QString path = dir.file(shared().fileNames[0]);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(shared().files[0]);
  }
  // A sale since the backup changed a stock: still the same goods.
  productRef("p3").update(docstore::MapValue{{"stock", 99.0}});

  auto* screen = show(new DataImportScreen(transfer(path)));
  screen->pickAndParse();
  ASSERT_TRUE(waitUntil([&] { return screen->rowCount() == 4 && !screen->isBusy(); }));
  EXPECT_EQ(screen->fileLine(), shared().fileNames[0] + " — 4 satır bulundu (0 geçerli)");
  EXPECT_FALSE(screen->importButton()->isEnabled());
  const QAbstractItemModel* preview = need<QListView>(screen)->model();
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(preview->index(i, 0).data().toString().endsWith("zaten kayıtlı, atlanacak"))
        << preview->index(i, 0).data().toString().toStdString();

  productRef("p6").remove();
  // The preview matches against the shop's live list: once it has heard of the removal.
  const auto products = providers->get<ProductProviders>().productsStreamProvider();
  ASSERT_TRUE(waitUntil([&] { return products->get().hasValue() && products->get().value().size() == 5; }));
  screen->setKind(ImportKind::product);
  screen->pickAndParse();
  ASSERT_TRUE(waitUntil([&] { return screen->rowCount() == 6 && !screen->isBusy(); }));
  EXPECT_EQ(screen->fileLine(), shared().fileNames[0] + " — 6 satır bulundu (1 geçerli)");
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  // Rows by name: Çay, Montaj, Peynir, Simit, Su, Su.
  EXPECT_EQ(screen->resultMessage(), "1 kayıt başarıyla eklendi.\nAtlananlar — zaten kayıtlı: satır 2–3, 5–7.");
  EXPECT_EQ(db().collection(business() + "/products").get().size(), 6u);
  EXPECT_EQ(db().collection(business() + "/customers").get().size(), 4u);
}

TEST_F(DataTransferScreensTest, ARenamedTextFileIsRefusedInTurkishAndNothingIsRead) {
  const QString path = dir.file("liste.xlsx");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Ad;Telefon\nAli;555\n");
  f.close();
  auto* screen = show(new DataImportScreen(transfer(path)));
  screen->pickAndParse();
  ASSERT_TRUE(waitUntil([&] { return snackBar().startsWith("Dosya okunamadı: "); }));
  EXPECT_FALSE(screen->isBusy());
  EXPECT_EQ(screen->rowCount(), 0);
  EXPECT_FALSE(screen->importButton()->isVisible());
}

// A customer, or a product without a barcode, listed again in the file is added once, and every
// row of one already in the shop is skipped, however the file writes the phone: the preview says
// why and counts only what is added. The next file's preview opens at its top, under no result
// of the import before it.
TEST_F(DataTransferScreensTest, RowsRepeatedInTheFileAreAddedOnceAndTheNextFileOpensAfresh) {
  putCustomer("c1", "Ali Veli", 0, "05321112233");
  xlsx::XlsxWriter w;
  w.addSheet("Müşteriler");
  w.writeHeaderRow({"Ad", "Telefon", "Not"});
  const QList<QStringList> rows{
      {"Ali Veli", "+90 532 111 22 33"}, {"Ali   Veli", "532 111 22 33"}, {"Ayşe", ""},
      {"Ayşe", ""},                      {"Ayşe", "0533 000 00 00"},   {"Ayşe", "90 (533) 000-0000"},
  };
  for (int i = 0; i < rows.size(); ++i) {
    w.writeText(i + 1, 0, rows[i][0]);
    if (!rows[i][1].isEmpty()) w.writeText(i + 1, 1, rows[i][1]);
  }
  auto* screen = readWorkbook(w, "musteriler.xlsx", ImportKind::customer, 6);
  EXPECT_EQ(screen->fileLine(), "musteriler.xlsx — 6 satır bulundu (2 geçerli)");
  EXPECT_EQ(screen->importButton()->text(), "2 Kaydı İçe Aktar");
  const QAbstractItemModel* preview = need<QListView>(screen)->model();
  const QStringList fates{
      "Satır 2: zaten kayıtlı, atlanacak",
      "Satır 3: zaten kayıtlı, atlanacak",
      "",
      "Satır 5: aynı ad ve telefon dosyada daha önce geçiyor, atlanacak",
      "0533 000 00 00",
      "Satır 7: aynı ad ve telefon dosyada daha önce geçiyor, atlanacak",
  };
  for (int i = 0; i < fates.size(); ++i)
    EXPECT_EQ(preview->index(i, 0).data().toString().section(u'\n', 1), fates[i]) << i;
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  EXPECT_EQ(screen->resultMessage(),
            "2 kayıt başarıyla eklendi.\nAtlananlar — zaten kayıtlı: satır 2–3; aynı ad ve telefon dosyada daha önce "
            "geçiyor: satır 5, 7.");
  QStringList stored;
  for (const auto& d : db().collection(business() + "/customers").get())
    stored << d.getString("name") + u'/' + d.getString("phone");
  stored.sort();
  EXPECT_EQ(stored, (QStringList{"Ali Veli/05321112233", "Ayşe/", "Ayşe/0533 000 00 00"}));

  // Products: a long file scrolled to its end, then another read into the same screen.
  xlsx::XlsxWriter p;
  p.addSheet("Ürünler");
  p.writeHeaderRow({"Ad", "Fiyat", "Stok", "Birim", "Kategori", "Barkod"});
  const auto productRow = [&](int row, const QString& name, const QString& unit, const QString& category) {
    p.writeText(row, 0, name);
    p.writeNumber(row, 1, 15);
    p.writeText(row, 3, unit);
    if (!category.isEmpty()) p.writeText(row, 4, category);
  };
  productRow(1, "Simit", "adet", "Fırın");
  productRow(2, "Simit", "adet", "Fırın");
  productRow(3, "Simit", "kg", "Fırın");
  productRow(4, "Simit", "adet", "");
  for (int i = 5; i <= 80; ++i) productRow(i, QStringLiteral("Ürün %1").arg(i), "adet", "");
  {
    QFile f(dir.file("musteriler.xlsx"));  // the file the screen picks
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(p.save());
  }
  auto* list = need<QListView>(screen);
  screen->setKind(ImportKind::product);
  screen->pickAndParse();
  ASSERT_TRUE(waitUntil([&] { return screen->rowCount() == 80 && !screen->isBusy(); }));
  EXPECT_TRUE(screen->resultMessage().isEmpty()) << "the customers' result is gone with a new file";
  EXPECT_FALSE(need<QLabel>(screen, "importResultText")->isVisible());
  EXPECT_EQ(screen->validCount(), 79);
  EXPECT_EQ(list->model()->index(1, 0).data().toString().section(u'\n', 1),
            "Satır 3: aynı ad, birim ve kategori dosyada daha önce geçiyor, atlanacak");
  // Scrolled to the end of the list and of the page, at a small window.
  // The window, not the screen: the host's layout gives the screen its size back at its next pass.
  screen->window()->resize(1024, 420);
  drainEvents();
  auto* page = need<QScrollArea>(screen);
  ASSERT_TRUE(page);
  // Both scroll once the resize is laid out.
  ASSERT_TRUE(waitUntil([&] {
    list->scrollToBottom();
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    return list->verticalScrollBar()->value() > 0 && page->verticalScrollBar()->value() > 0;
  })) << "list at " << list->verticalScrollBar()->value() << " of " << list->verticalScrollBar()->maximum()
      << ", page at " << page->verticalScrollBar()->value() << " of " << page->verticalScrollBar()->maximum();
  screen->pickAndParse();
  ASSERT_TRUE(waitUntil([&] { return screen->rowCount() == 80 && !screen->isBusy(); }));
  drainEvents();
  EXPECT_EQ(list->verticalScrollBar()->value(), 0) << "a new file opens at its first row";
  const auto* fileLine = need<QLabel>(screen, "importFileLine");
  ASSERT_TRUE(fileLine);
  const int top = fileLine->mapTo(page->viewport(), QPoint(0, 0)).y();
  EXPECT_GE(top, 0) << "the new file's line and first rows show";
  EXPECT_LT(top, page->viewport()->height() / 2);
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  EXPECT_EQ(db().collection(business() + "/products").get().size(), 79u);
}
