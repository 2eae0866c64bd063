#pragma once

#include <QList>
#include <QWidget>

#include "features/customers/data/customer_repository.h"
#include "features/settings/presentation/data_transfer_widgets.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace zentrova {

// "Veri Yedekleme": exports all data, the customer list or the chosen customers' statements
// as an Excel workbook or a PDF. Data is read once per export from the live lists; the
// workbook or PDF is built on a worker with the progress shown; the file is offered through
// the share service's save dialog.
class DataBackupScreen : public TransferPage {
 public:
  enum class ContentMode { fullBackup, customerList, detailedCustomer };
  enum class Scope { all, selected };

  explicit DataBackupScreen(const DataTransferServices& services, QWidget* parent = nullptr);

  ContentMode mode() const { return mode_; }
  Scope scope() const { return scope_; }
  const QList<Customer>& chosen() const { return chosen_; }
  bool canExport() const;

  void setMode(ContentMode mode);
  void setScope(Scope scope);
  void setChosen(QList<Customer> customers);
  void exportExcel();
  void exportPdf();
  void pickCustomers();

  QPushButton* excelButton() const { return excel_; }
  QPushButton* pdfButton() const { return pdf_; }

 private:
  struct Data;
  void loadData(std::function<void(std::shared_ptr<Data>)> done, std::function<void(const QString&)> fail,
                bool withProfile);
  void run(bool pdf);
  void refresh();

  DataTransferServices services_;
  ContentMode mode_ = ContentMode::fullBackup;
  Scope scope_ = Scope::all;
  QList<Customer> chosen_;

  QList<QRadioButton*> modeButtons_;
  QWidget* scopeSection_ = nullptr;
  QRadioButton* scopeAll_ = nullptr;
  QRadioButton* scopeSelected_ = nullptr;
  QLabel* selectedSubtitle_ = nullptr;
  QPushButton* pickButton_ = nullptr;
  QPushButton* excel_ = nullptr;
  QPushButton* pdf_ = nullptr;
  QLabel* hint_ = nullptr;
};

}  // namespace zentrova
