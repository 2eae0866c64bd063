/*
 * Takes pictures of the backup and import screens, keeps some exported files, and runs three
 * imports through one workbook path. A RecordingShareService stands in for sharing so that
 * exported files can be read back. The import screen's picker always returns the same path, which
 * the test rewrites before each parse. The walk goes through full exports, then a detailed export
 * of two chosen customers, then a 10,000-row customer import, a semicolon text file, and a product
 * sheet with rows that should be refused.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPixmap>

#include "app/application.h"
#include "app/tallora_app.h"
#include "app_test_options.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/window/detail_pane.h"
#include "features/settings/presentation/data_backup_screen.h"
#include "features/settings/presentation/data_import_screen.h"
#include "platform/xlsx/xlsx_writer.h"
#include "recording_services.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The acceptance pictures of the backup and import screens, taken on a copy of a seeded data
// directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=DataTransferScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class DataTransferScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(DataTransferScreenshots, BackupAndImport) {
  const auto [width, height, dark] = GetParam();
  // The recording service is placed in the options so that each exported file and its name can be
  // read after the export.
  auto share = std::make_shared<RecordingShareService>();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark, [&](AppContext::Options& o) { o.share = share; }), QString());
  Application* app = &walk.app();
  const Shots& shots = walk.shots();
  const TempDir& dir = walk.dir();
  app->router().go("/settings");
  drainEvents();
  // Busy pictures pass a shorter settle so that the export is still running when the picture is
  // taken.
  auto snap = [&](const QString& name, int settleMs = 600) { walk.snap(name, settleMs); };
  MessengerKey key;
  key.attach(&app->window().messenger());
  const QString workbook = dir.file("musteriler.xlsx");
  // The last member is the file picker; it ignores its widget and always returns the workbook
  // path.
  DataTransferServices services{app->context(), app->providers(), key, [workbook](QWidget*) { return workbook; }};

  openDetailScreen(app->router().currentPage(), [services] { return new DataBackupScreen(services); });
  DataBackupScreen* backup = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (backup = findIn<DataBackupScreen>(&app->window())); }));
  snap("1-backup");
  backup->exportExcel();
  // 150 ms is meant to catch the busy state before the Excel export ends.
  snap("2-backup-excel-busy", 150);
  ASSERT_TRUE(waitUntil([&] { return !backup->isBusy(); }, 30000));
  // Exported files are kept only in the 1280 light run; this first keep also checks that something
  // was shared.
  if (!share->files.isEmpty() && width == 1280 && !dark) shots.keepFile(share->fileNames.last(), share->files.last());
  backup->exportPdf();
  snap("3-backup-pdf-busy", 300);
  // The full PDF export gets up to 120 s.
  ASSERT_TRUE(waitUntil([&] { return !backup->isBusy(); }, 120000));
  if (width == 1280 && !dark) shots.keepFile(share->fileNames.last(), share->files.last());

  // Detailed customer mode with the selected scope, pictured before anyone is chosen.
  backup->setMode(DataBackupScreen::ContentMode::detailedCustomer);
  backup->setScope(DataBackupScreen::Scope::selected);
  snap("4-detailed-none-chosen");
  backup->pickCustomers();
  ModalSheet* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    sheet = dynamic_cast<ModalSheet*>(OverlayRoute::topOf(backup));
    return sheet && !sheet->isAnimating();
  }));
  auto* list = need<QListView>(sheet);
  ASSERT_TRUE(list);
  // Waits for at least three rows, because rows 0 and 2 are ticked next.
  ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() > 2; }));
  // Ticks are set on the model through the check-state role; then "Onayla" is clicked and the wait
  // expects exactly two chosen customers.
  list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
  list->model()->setData(list->model()->index(2, 0), Qt::Checked, Qt::CheckStateRole);
  snap("5-customer-picker");
  for (auto* b : sheet->findChildren<QAbstractButton*>())
    if (b->text() == "Onayla") b->click();
  ASSERT_TRUE(waitUntil([&] { return backup->chosen().size() == 2; }));
  snap("6-two-chosen");
  backup->exportExcel();
  ASSERT_TRUE(waitUntil([&] { return !backup->isBusy(); }, 30000));
  if (width == 1280 && !dark) shots.keepFile(share->fileNames.last(), share->files.last());
  backup->exportPdf();
  ASSERT_TRUE(waitUntil([&] { return !backup->isBusy(); }, 30000));
  if (width == 1280 && !dark) shots.keepFile(share->fileNames.last(), share->files.last());

  // A filled-in template of 10,000 rows.
  {
    xlsx::XlsxWriter w;
    w.addSheet("Müşteriler");
    w.writeHeaderRow({"Ad", "Telefon", "Not"});
    // Data rows 1 to 10,000 sit under header row 0. The phone is "0555" plus i padded to 7 digits,
    // e.g. i = 42 gives "05550000042", and every third row gets a note.
    for (int i = 1; i <= 10'000; ++i) {
      w.writeText(i, 0, QStringLiteral("İçe Aktarılan %1").arg(i));
      w.writeText(i, 1, QStringLiteral("0555%1").arg(i, 7, 10, QLatin1Char('0')));
      if (i % 3 == 0) w.writeText(i, 2, QStringLiteral("toptancı"));
    }
    // Written to the path that the import picker returns.
    QFile f(workbook);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(w.save());
  }
  openDetailScreen(app->router().currentPage(), [services] { return new DataImportScreen(services); });
  DataImportScreen* import = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (import = findIn<DataImportScreen>(&app->window())); }));
  snap("7-import");
  import->pickAndParse();
  // Waits until parsing has produced rows and the screen is idle.
  ASSERT_TRUE(waitUntil([&] { return import->rowCount() > 0 && !import->isBusy(); }));
  snap("8-import-preview");
  import->startImport();
  snap("9-import-busy", 200);
  // The import is done when a result message appears, within 60 s.
  ASSERT_TRUE(waitUntil([&] { return !import->resultMessage().isEmpty(); }, 60000));
  snap("10-import-done");

  {
    QFile f(workbook);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The same .xlsx path is overwritten with semicolon-separated text, which is then parsed
    // again.
    f.write("Ad;Telefon\nAli;555\n");
  }
  import->pickAndParse();
  ASSERT_TRUE(waitUntil([&] { return !import->isBusy(); }));
  snap("11-import-renamed-text", 300);

  // Products, two of them with prices no form takes: marked with the reason, not counted.
  {
    xlsx::XlsxWriter w;
    w.addSheet("Ürünler");
    w.writeHeaderRow({"Ad", "Fiyat", "Stok", "Birim", "Kategori", "Barkod"});
    // Rows 1 to 5 get these names and prices, stock 3 and one category; rows 6 to 10 are written
    // by hand below.
    const std::vector<std::pair<QString, double>> rows{
        {"Zeytin Büyük Boy", 120}, {"Eksi Fiyatlı Peynir", -5}, {"Tulum Peyniri", 250.5}, {"Dev Fiyat", 1e300},
        {"Susamlı Simit", 15}};
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      w.writeText(i + 1, 0, rows[static_cast<size_t>(i)].first);
      w.writeNumber(i + 1, 1, rows[static_cast<size_t>(i)].second);
      w.writeNumber(i + 1, 2, 3);
      w.writeText(i + 1, 4, QStringLiteral("Şarküteri"));
    }
    // A barcode met twice, a price in words and one past the kuruş: skipped, taken as 0, rounded.
    w.writeText(6, 0, QStringLiteral("Kola 1 L"));
    w.writeNumber(6, 1, 30);
    w.writeText(6, 5, QStringLiteral("8690000000029"));
    w.writeText(7, 0, QStringLiteral("Kola 1 L Kampanya"));
    w.writeNumber(7, 1, 28);
    w.writeText(7, 5, QStringLiteral("8690000000029"));
    w.writeText(8, 0, QStringLiteral("Poğaça"));
    w.writeText(8, 1, QStringLiteral("on iki lira"));
    w.writeText(9, 0, QStringLiteral("Kaşar Peyniri"));
    w.writeNumber(9, 1, 327.273);
    // A product without a barcode listed again: added once.
    w.writeText(10, 0, QStringLiteral("Susamlı Simit"));
    w.writeNumber(10, 1, 15);
    w.writeText(10, 4, QStringLiteral("Şarküteri"));
    QFile f(workbook);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(w.save());
  }
  import->setKind(ImportKind::product);
  import->pickAndParse();
  // Expects all ten data rows in the preview, including the ones that should be refused.
  ASSERT_TRUE(waitUntil([&] { return import->rowCount() == 10 && !import->isBusy(); }));
  snap("12-import-refused-rows");
  import->confirmImport();
  snap("13-import-confirm-valid-count");
  QAbstractButton* go = nullptr;
  // The loop does not break, so the last visible "İçe Aktar" button found is the one clicked.
  ASSERT_TRUE(waitUntil([&] {
    for (auto* b : app->window().findChildren<QAbstractButton*>())
      if (b->text() == "İçe Aktar" && b->isVisible()) go = b;
    return go != nullptr;
  }));
  go->click();
  ASSERT_TRUE(waitUntil([&] { return !import->resultMessage().isEmpty(); }, 60000));
  snap("14-import-refused-done");
}

// Seven runs across a range of widths; only the 1280 by 800 size also runs in dark.
INSTANTIATE_TEST_SUITE_P(Sizes, DataTransferScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(1366, 768, false), std::make_tuple(1024, 768, false),
                                           std::make_tuple(900, 700, false), std::make_tuple(600, 900, false),
                                           std::make_tuple(420, 800, false)));

}  // namespace
}  // namespace zentrova::testing
