#include <QFile>
#include <QMap>
#include <QLabel>
#include <QListView>
#include <QPushButton>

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
  // The preview counts as valid only what the store will take (a known barcode is valid: skipped).
  EXPECT_EQ(screen->fileLine(), "urunler.xlsx — 9 satır bulundu (5 geçerli)");
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  // The four rows out of bounds were shown refused and are not tried; none failed.
  EXPECT_EQ(screen->resultMessage(), "4 kayıt başarıyla eklendi. 1 ürün zaten kayıtlı, atlandı. 4 geçersiz satır "
                                     "alınmadı. 1 fiyat sayı olarak okunamadı; 0 alındı, kontrol edin.");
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
  const QAbstractItemModel* preview = screen->findChild<QListView*>()->model();
  ASSERT_EQ(preview->rowCount(), 5);
  for (int i = 0; i < 5; ++i) {
    const QString shown = preview->index(i, 0).data().toString();
    SCOPED_TRACE(shown.toStdString());
    const bool refused = i == 1 || i == 3;
    EXPECT_EQ(shown.contains("Eklenmeyecek — satır " + QString::number(i + 2) + ": Geçersiz fiyat"), refused);
  }
  screen->confirmImport();
  // The dialog's text, among the window's labels.
  const auto asked = [&] {
    for (const QLabel* label : screen->window()->findChildren<QLabel*>())
      if (label->text().contains(" olarak eklenecek.")) return label->text();
    return QString();
  };
  ASSERT_TRUE(waitUntil([&] { return !asked().isEmpty(); }));
  EXPECT_TRUE(asked().startsWith("3 kayıt ürün olarak eklenecek.")) << asked().toStdString();
  screen->startImport();
  ASSERT_TRUE(waitUntil([&] { return !screen->resultMessage().isEmpty(); }, 20000));
  EXPECT_EQ(screen->resultMessage(), "3 kayıt başarıyla eklendi. 2 geçersiz satır alınmadı.");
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
            "0 kayıt eklendi, 2 kayıt eklenemedi. Eklenemeyenler: Satır 2 (Ali): disk dolu; Satır 4 (Ayşe): disk dolu.");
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
