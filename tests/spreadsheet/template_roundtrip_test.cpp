// The import templates filled in by LibreOffice Calc as a user types, saved as .xlsx and read by
// the import: every digit of every phone and barcode arrives, and every text as it was typed.
#include <gtest/gtest.h>

#include <QFile>

#include "features/settings/data/backup_workbooks.h"
#include "features/settings/data/import_rows.h"
#include "office_harness.h"
#include "test_support.h"

using namespace zentrova;
using zentrova::testing::Office;
using zentrova::testing::office;

namespace {

struct Typed {
  QString cell;
  QString text;
};

// Writes one job of the fill script: the workbook to start from (empty for a new one), where to
// save it, and what to type where.
QString job(const zentrova::testing::TempDir& dir, const QString& name, const QString& source, const QList<Typed>& typed) {
  QFile f(dir.file(name + ".job"));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  QString text = source + "\n" + dir.file(name + ".xlsx") + "\n";
  for (const Typed& t : typed) text += t.cell + "\t" + t.text + "\n";
  f.write(text.toUtf8());
  return f.fileName();
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SpreadsheetRoundTrip, TemplatesFilledInLibreOfficeKeepEveryDigitOfPhonesAndBarcodes) {
  QString why;
  const std::optional<Office> calc = office(&why);
  if (!calc) GTEST_SKIP() << "LibreOffice Calc with its Python bindings is needed: " << why.toStdString();

  const zentrova::testing::TempDir dir;
  const QString customerTemplate = dir.file("musteri_sablonu.xlsx");
  const QString productTemplate = dir.file("urun_sablonu.xlsx");
  for (const auto& [path, bytes] : {std::pair{customerTemplate, buildCustomerImportTemplate()},
                                    std::pair{productTemplate, buildProductImportTemplate()}}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  struct CustomerCase {
    QString name, phone, note;
  };
  const QList<CustomerCase> customers{
      {"Şükrü Öztürk", "05321234567", "İlk müşteri"},
      {"Ayşe Çelik", "02121234567", ""},
      {"Ğ Iİıi", "+905551112233", "not"},
      {"Boşluklu", "0532 123 45 67", ""},
      {"Kısa", "0012", ""},
      // Every text column is text: a note or a name that looks like a number or a date stays as typed.
      {"0012", "05321234567", "1.250"},
      {"Mart 2026", "05321234567", "12.03"},
  };
  struct ProductCase {
    QString name, price, stock, unit, category, barcode;
    double priceValue, stockValue;
  };
  const QList<ProductCase> products{
      {"Çay", "12,5", "3", "paket", "İçecek", "0012345678905", 12.5, 3},
      {"Şeker", "40", "2,5", "kg", "", "8690000000001", 40, 2.5},
      {"Kibrit", "1", "100", "", "", "00000123", 1, 100},
      {"Sakız", "", "", "", "", "012345678905", 0, 0},
      {"1.250", "5", "1", "12.03", "3/4", "8690000000002", 5, 1},
  };

  QList<Typed> typedCustomers, typedProducts, typedElsewhere;
  for (int i = 0; i < customers.size(); ++i) {
    const QString row = QString::number(i + 2);
    typedCustomers << Typed{"A" + row, customers[i].name} << Typed{"B" + row, customers[i].phone};
    if (!customers[i].note.isEmpty()) typedCustomers << Typed{"C" + row, customers[i].note};
  }
  for (int i = 0; i < products.size(); ++i) {
    const QString row = QString::number(i + 2);
    const ProductCase& p = products[i];
    typedProducts << Typed{"A" + row, p.name} << Typed{"F" + row, p.barcode};
    for (const auto& [column, text] : {std::pair{"B", p.price}, {"C", p.stock}, {"D", p.unit}, {"E", p.category}})
      if (!text.isEmpty()) typedProducts << Typed{column + row, text};
  }
  // A sheet made elsewhere, in a new workbook whose columns are "General".
  typedElsewhere << Typed{"A1", "Ad"} << Typed{"B1", "Telefon"} << Typed{"A2", "Yeni"} << Typed{"B2", "05321234567"}
                 << Typed{"A3", "Sabit"} << Typed{"B3", "02121234567"};

  const QStringList jobs{job(dir, "musteriler", customerTemplate, typedCustomers),
                         job(dir, "urunler", productTemplate, typedProducts),
                         job(dir, "baska", QString(), typedElsewhere)};
  // One office for every workbook.
  QString log;
  ASSERT_TRUE(zentrova::testing::runOfficeJobs(
      *calc, ZENTROVA_FILL_SCRIPT, dir.path(), jobs,
      {dir.file("musteriler.xlsx"), dir.file("urunler.xlsx"), dir.file("baska.xlsx")}, &log))
      << log.toStdString();

  const ImportRows readCustomers = parseImportWorkbook(readFile(dir.file("musteriler.xlsx")), ImportKind::customer);
  ASSERT_EQ(readCustomers.customers.size(), static_cast<size_t>(customers.size()));
  for (int i = 0; i < customers.size(); ++i) {
    const CustomerImportRow& r = readCustomers.customers[static_cast<size_t>(i)];
    EXPECT_EQ(r.name, customers[i].name);
    EXPECT_EQ(r.phone.value_or(""), customers[i].phone) << customers[i].name.toStdString();
    EXPECT_EQ(r.note.value_or(""), customers[i].note);
    EXPECT_FALSE(r.phoneUnchecked);
  }

  const ImportRows readProducts = parseImportWorkbook(readFile(dir.file("urunler.xlsx")), ImportKind::product);
  ASSERT_EQ(readProducts.products.size(), static_cast<size_t>(products.size()));
  for (int i = 0; i < products.size(); ++i) {
    const ProductImportRow& r = readProducts.products[static_cast<size_t>(i)];
    const ProductCase& p = products[i];
    EXPECT_EQ(r.name, p.name);
    EXPECT_EQ(r.barcode.value_or(""), p.barcode) << p.name.toStdString();
    EXPECT_FALSE(r.barcodeUnchecked);
    EXPECT_EQ(r.price, p.priceValue) << p.name.toStdString();
    EXPECT_EQ(r.stock, p.stockValue) << p.name.toStdString();
    EXPECT_EQ(r.unit, p.unit.isEmpty() ? QStringLiteral("adet") : p.unit);
    EXPECT_EQ(r.category.value_or(""), p.category);
  }

  // Where the spreadsheet made numbers of them, a mobile number gets its 0 back; another is
  // kept as it came and flagged.
  const ImportRows elsewhere = parseImportWorkbook(readFile(dir.file("baska.xlsx")), ImportKind::customer);
  ASSERT_EQ(elsewhere.customers.size(), 2u);
  EXPECT_EQ(elsewhere.customers[0].phone, QStringLiteral("05321234567"));
  EXPECT_FALSE(elsewhere.customers[0].phoneUnchecked);
  EXPECT_EQ(elsewhere.customers[1].phone, QStringLiteral("2121234567"));
  EXPECT_TRUE(elsewhere.customers[1].phoneUnchecked);
  EXPECT_EQ(elsewhere.uncheckedPhones(), 1);
}
