#pragma once

#include <QWidget>
#include <memory>

#include "features/settings/data/import_rows.h"
#include "features/settings/presentation/data_transfer_widgets.h"

class QFrame;
class QLabel;
class QListView;
class QPushButton;

namespace zentrova {

class ImportPreviewModel;
struct StoredRecords;

// "Veri Aktarımı": shares the empty templates, reads a filled-in workbook off the GUI thread,
// previews its rows and adds them as new customers or products in batches. The import goes
// on after the screen is left; its result is then not shown.
class DataImportScreen : public TransferPage {
 public:
  explicit DataImportScreen(const DataTransferServices& services, QWidget* parent = nullptr);
  ~DataImportScreen() override;

  ImportKind kind() const { return kind_; }
  void setKind(ImportKind kind);
  void downloadTemplate();
  void pickAndParse();
  // Reads the workbook at `path` (what pickAndParse does after the dialog).
  void parseFile(const QString& path);
  void confirmImport();
  // Runs the import without asking (what "İçe Aktar" in the dialog does).
  void startImport();

  int rowCount() const;
  // The rows the store takes: what the button and the confirmation count.
  int validCount() const;
  QString fileLine() const;
  // What the last import did, row by row where a row was not taken; stays until dismissed, and
  // shows under its own kind only, named in the box's caption.
  QString resultMessage() const;
  ImportKind resultKind() const { return resultKind_; }
  bool resultShown() const;
  void dismissResult();
  QPushButton* importButton() const { return import_; }

 private:
  void resetParsed();
  void refresh();
  void readRows(const QString& path, ImportKind kind, std::shared_ptr<const StoredRecords> stored);

  DataTransferServices services_;
  ImportKind kind_ = ImportKind::customer;
  QString fileName_;
  std::shared_ptr<const ImportRows> rows_;
  QString result_;
  ImportKind resultKind_ = ImportKind::customer;

  QPushButton* customerTab_;
  QPushButton* productTab_;
  QLabel* info_;
  QFrame* resultBox_;
  QLabel* resultLabel_;
  QLabel* resultCaption_;
  QLabel* fileLine_;
  QListView* preview_;
  ImportPreviewModel* model_;
  QPushButton* import_;
};

}  // namespace zentrova
