#include "features/settings/presentation/data_import_screen.h"

#include <QAbstractListModel>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/text/formatters.h"
#include "core/application/feature_providers.h"
#include "core/services/off_thread.h"
#include "core/text/quantity_format.h"
#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "core/overlays/popups.h"
#include "features/customers/application/customer_providers.h"
#include "features/products/application/product_providers.h"
#include "features/settings/data/backup_workbooks.h"
#include "platform/docstore/user_text.h"
#include "platform/memory/freed_memory.h"
#include "platform/share/share_service.h"
#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/xlsx_writer.h"
#include "features/settings/presentation/settings_look.h"

namespace zentrova {

namespace {


QString infoText(ImportKind kind) {
  return kind == ImportKind::customer
             ? QStringLiteral("Şablonu indirip Ad, Telefon, Not sütunlarını doldurun. Sadece Ad zorunludur.")
             : QStringLiteral("Şablonu indirip Ad, Fiyat, Stok, Birim, Kategori, Barkod sütunlarını doldurun. Sadece Ad zorunludur.");
}

// One line of at most kPreviewLineLength characters: a cell's line breaks become spaces and a
// huge cell does not hold up the view's text layout.
constexpr qsizetype kPreviewLineLength = 200;
QString previewLine(const QString& text) {
  QString line = text.left(kPreviewLineLength + 1);
  for (QChar& c : line)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
  if (line.size() > kPreviewLineLength) {
    line.truncate(kPreviewLineLength - 1);
    if (line.back().isHighSurrogate()) line.chop(1);
    line += u'…';
  }
  return line;
}
QString twoLines(const QString& title, const QString& subtitle) {
  return previewLine(title) + QStringLiteral("\n") + previewLine(subtitle);
}

QString uncheckedText(const ImportRows& rows, ImportKind kind) {
  QString out;
  const int n = kind == ImportKind::customer ? rows.uncheckedPhones() : rows.uncheckedBarcodes();
  if (n > 0)
    out = QStringLiteral(" %1 %2 hücrede sayı olarak kayıtlıydı; olduğu gibi alındı, kontrol edin.")
              .arg(Formatters::count(n))
              .arg(kind == ImportKind::customer ? QStringLiteral("telefon numarası") : QStringLiteral("barkod"));
  // A price in words is taken as 0, as the template asks; the owner is told which to look at.
  if (const int unread = kind == ImportKind::product ? rows.unreadPrices() : 0; unread > 0)
    out += QStringLiteral(" %1 fiyat sayı olarak okunamadı; 0 alındı, kontrol edin.").arg(Formatters::count(unread));
  return out;
}

struct ParseResult {
  std::shared_ptr<const ImportRows> rows;
  QString error;
};

// The rows named in a result, at most this many: the rest are counted.
constexpr int kNamedFailures = 10;

// "Satır 4 (Zeytin): Geçersiz fiyat".
QString rowReason(int sheetRow, const QString& name, const QString& reason) {
  return QStringLiteral("Satır %1 (%2): %3").arg(sheetRow).arg(previewLine(name), reason);
}

// The sentence after an import that names the rows the store did not take and why.
QString failedRowsText(const std::vector<QString>& named, int failed) {
  if (named.empty()) return {};
  QString out = QStringLiteral(" Eklenemeyenler: ");
  const int shown = std::min<int>(kNamedFailures, static_cast<int>(named.size()));
  for (int i = 0; i < shown; ++i) out += (i ? QStringLiteral("; ") : QString()) + named[static_cast<size_t>(i)];
  if (failed > shown) out += QStringLiteral(" ve %1 satır daha").arg(Formatters::count(failed - shown));
  return out + QStringLiteral(".");
}

// Writes the rows in batches of kBulkAddBatchSize, one per event-loop turn, so the window
// stays responsive; lives on its own until the last batch, whatever happens to the screen.
class ImportJob : public QObject {
 public:
  using Progress = std::function<void(double)>;
  using Done = std::function<void(const BulkAddResult& total)>;

  ImportJob(std::function<BulkAddResult(qsizetype from, qsizetype count)> write, qsizetype rows, Progress progress,
            Done done)
      : QObject(QCoreApplication::instance()),
        write_(std::move(write)),
        rows_(rows),
        progress_(std::move(progress)),
        done_(std::move(done)) {
    QTimer::singleShot(0, this, [this] { step(); });
  }

 private:
  void step() {
    const qsizetype n = std::min<qsizetype>(kBulkAddBatchSize, rows_ - next_);
    if (n > 0) {
      try {
        const BulkAddResult r = write_(next_, n);
        total_.added += r.added;
        total_.failed += r.failed;
        total_.skipped += r.skipped;
        for (const BulkAddFailure& f : r.failures) total_.failures.push_back({next_ + f.row, f.reason});
      } catch (...) {
        total_.failed += static_cast<int>(n);
        const QString reason = bulkAddReason(std::current_exception());
        for (qsizetype i = 0; i < n; ++i) total_.failures.push_back({next_ + i, reason});
      }
      next_ += n;
      if (progress_) progress_(static_cast<double>(next_) / static_cast<double>(std::max<qsizetype>(rows_, 1)));
    }
    if (next_ >= rows_) {
      if (done_) done_(total_);
      deleteLater();
      return;
    }
    QTimer::singleShot(0, this, [this] { step(); });
  }

  std::function<BulkAddResult(qsizetype, qsizetype)> write_;
  qsizetype rows_;
  qsizetype next_ = 0;
  BulkAddResult total_;
  Progress progress_;
  Done done_;
};

}  // namespace

// One preview row per parsed row: the name and a grey subtitle; a row the store would refuse
// says why instead, under a red mark.
class ImportPreviewModel final : public QAbstractListModel {
 public:
  explicit ImportPreviewModel(const QWidget* view) : view_(view) {}
  void set(std::shared_ptr<const ImportRows> rows, ImportKind kind) {
    beginResetModel();
    rows_ = std::move(rows);
    kind_ = kind;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid() || !rows_) return 0;
    return static_cast<int>(kind_ == ImportKind::customer ? rows_->customers.size() : rows_->products.size());
  }
  // Every row is two lines (the subtitle may be empty), so the view can size them all alike.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || !rows_) return {};
    const auto i = static_cast<size_t>(index.row());
    const std::optional<QString>& refusal =
        kind_ == ImportKind::customer ? rows_->customers[i].refusal : rows_->products[i].refusal;
    if (role == Qt::DecorationRole) {
      // A row to be added is ticked, a green that holds 3:1 on the light and the dark ground.
      if (refusal) return glyphIcon(Glyph::Cancel, QColor::fromRgb(kit::schemeOf(view_).error));
      return glyphIcon(Glyph::CheckCircle, QColor(0x43, 0xA0, 0x47));
    }
    if (role != Qt::DisplayRole) return {};
    if (refusal) {
      const int sheetRow = kind_ == ImportKind::customer ? rows_->customers[i].sheetRow : rows_->products[i].sheetRow;
      const QString& name = kind_ == ImportKind::customer ? rows_->customers[i].name : rows_->products[i].name;
      return twoLines(name, QStringLiteral("Eklenmeyecek — satır %1: %2").arg(sheetRow).arg(*refusal));
    }
    if (kind_ == ImportKind::customer) {
      const CustomerImportRow& r = rows_->customers[i];
      QStringList sub;
      if (r.phone && !r.phone->isEmpty()) sub << *r.phone;
      if (r.note && !r.note->isEmpty()) sub << *r.note;
      return twoLines(r.name, sub.join(QStringLiteral(" • ")));
    }
    const ProductImportRow& r = rows_->products[i];
    QString sub = Formatters::currency(r.price) + QStringLiteral(" • ") + formatQuantity(r.stock) + QStringLiteral(" ") + r.unit;
    if (r.category) sub += QStringLiteral(" • ") + *r.category;
    return twoLines(r.name, sub);
  }

 private:
  const QWidget* view_;
  std::shared_ptr<const ImportRows> rows_;
  ImportKind kind_ = ImportKind::customer;
};

DataImportScreen::DataImportScreen(const DataTransferServices& services, QWidget* parent)
    : TransferPage(QStringLiteral("Veri Aktarımı"), parent), services_(services) {
  QVBoxLayout* layout = contentLayout();
  QWidget* body = content();

  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(0);
  customerTab_ = new QPushButton(QStringLiteral("Müşteriler"), body);
  productTab_ = new QPushButton(QStringLiteral("Ürünler"), body);
  for (QPushButton* t : {customerTab_, productTab_}) {
    t->setCheckable(true);
    t->setMinimumHeight(40);
    tabs->addWidget(t, 1);
  }
  connect(customerTab_, &QPushButton::clicked, this, [this] { setKind(ImportKind::customer); });
  connect(productTab_, &QPushButton::clicked, this, [this] { setKind(ImportKind::product); });
  layout->addLayout(tabs);

  QFrame* infoBox = transferInfoBox(infoText(kind_), body);
  info_ = infoBox->findChild<QLabel*>(QStringLiteral("infoText"));
  layout->addWidget(infoBox);

  auto* buttons = new QHBoxLayout;
  QPushButton* templ = transferOutlinedButton(QStringLiteral("Şablon İndir"), body);
  QPushButton* pick = transferFilledButton(QStringLiteral("Dosya Seç"), body);
  setTransferButtonGlyph(templ, Glyph::Download);
  setTransferButtonGlyph(pick, Glyph::Upload);
  buttons->addWidget(templ, 1);
  buttons->addWidget(pick, 1);
  layout->addLayout(buttons);
  connect(templ, &QPushButton::clicked, this, [this] { downloadTemplate(); });
  connect(pick, &QPushButton::clicked, this, [this] { pickAndParse(); });

  resultBox_ = new QFrame(body);
  resultBox_->setObjectName(QStringLiteral("importResult"));
  resultBox_->setStyleSheet(
      QStringLiteral("QFrame#importResult { background: rgba(46,125,50,0.12); border-radius: 12px; }"));
  auto* resultRow = new QHBoxLayout(resultBox_);
  resultRow->setContentsMargins(14, 12, 14, 12);
  auto* check = new QLabel(QStringLiteral("✔"), resultBox_);
  check->setStyleSheet(QStringLiteral("color: #2E7D32; font-size: 16px;"));
  resultLabel_ = new QLabel(resultBox_);
  resultLabel_->setWordWrap(true);
  resultRow->addWidget(check);
  resultRow->addWidget(resultLabel_, 1);
  layout->addWidget(resultBox_);

  fileLine_ = new QLabel(body);
  QFont f = fileLine_->font();
  f.setWeight(QFont::DemiBold);
  fileLine_->setFont(f);
  fileLine_->setWordWrap(true);
  layout->addWidget(fileLine_);
  preview_ = new QListView(body);
  model_ = new ImportPreviewModel(preview_);
  preview_->setModel(model_);
  preview_->setUniformItemSizes(true);
  preview_->setMinimumHeight(260);
  preview_->setAlternatingRowColors(true);
  layout->addWidget(preview_, 1);
  import_ = transferFilledButton(QString(), body);
  connect(import_, &QPushButton::clicked, this, [this] { confirmImport(); });
  layout->addWidget(import_);
  layout->addStretch(0);
  refresh();
}

DataImportScreen::~DataImportScreen() {
  preview_->setModel(nullptr);
  delete model_;
  // The rows were the last of the reading; what they and it took goes back to the system.
  rows_.reset();
  returnFreedMemory();
}

int DataImportScreen::rowCount() const { return rows_ ? rows_->rowCount(kind_) : 0; }

int DataImportScreen::validCount() const { return rows_ ? rows_->validCount(kind_) : 0; }

QString DataImportScreen::fileLine() const { return fileLine_->isVisible() || rows_ ? fileLine_->text() : QString(); }
QString DataImportScreen::resultMessage() const { return result_; }

void DataImportScreen::setKind(ImportKind kind) {
  if (isBusy()) return;
  kind_ = kind;
  result_.clear();
  resetParsed();
  info_->setText(infoText(kind));
  refresh();
}

void DataImportScreen::resetParsed() {
  fileName_.clear();
  const bool held = static_cast<bool>(rows_);
  model_->set(nullptr, kind_);
  rows_.reset();
  if (held) returnFreedMemory();
}

void DataImportScreen::refresh() {
  customerTab_->setChecked(kind_ == ImportKind::customer);
  productTab_->setChecked(kind_ == ImportKind::product);
  customerTab_->setProperty("variant", kind_ == ImportKind::customer ? QStringLiteral("filled") : QStringLiteral("outlined"));
  productTab_->setProperty("variant", kind_ == ImportKind::product ? QStringLiteral("filled") : QStringLiteral("outlined"));
  setTransferButtonGlyph(customerTab_, Glyph::Groups);
  setTransferButtonGlyph(productTab_, Glyph::Inventory);
  for (QPushButton* t : {customerTab_, productTab_}) {
    t->style()->unpolish(t);
    t->style()->polish(t);
  }
  resultBox_->setVisible(!result_.isEmpty());
  resultLabel_->setText(result_);
  const bool parsed = static_cast<bool>(rows_);
  const int valid = validCount();
  fileLine_->setVisible(parsed);
  preview_->setVisible(parsed);
  import_->setVisible(parsed);
  if (parsed) {
    fileLine_->setText(fileName_ + QStringLiteral(" — ") + Formatters::count(rowCount()) +
                       QStringLiteral(" satır bulundu (") + Formatters::count(valid) + QStringLiteral(" geçerli)"));
    import_->setText(Formatters::count(valid) + QStringLiteral(" Kaydı İçe Aktar"));
  }
  import_->setEnabled(parsed && valid > 0 && !isBusy());
}

void DataImportScreen::downloadTemplate() {
  if (isBusy()) return;
  setBusy(QStringLiteral("Şablon hazırlanıyor…"));
  const bool customers = kind_ == ImportKind::customer;
  QPointer<DataImportScreen> self(this);
  auto finish = [self](ShareOutcome) {
    if (!self) return;
    self->clearBusy();
    self->refresh();
  };
  try {
    const QByteArray bytes = customers ? buildCustomerImportTemplate() : buildProductImportTemplate();
    services_.app.shareService().shareFile(
        this, bytes, customers ? QStringLiteral("musteri_sablonu.xlsx") : QStringLiteral("urun_sablonu.xlsx"),
        xlsx::kMimeType, finish);
  } catch (...) {
    // A template that cannot be made or saved shows nothing; the user may try again.
    finish(ShareOutcome::failed);
  }
}

void DataImportScreen::pickAndParse() {
  if (isBusy()) return;
  setBusy(QStringLiteral("Dosya seçiliyor…"));
  result_.clear();
  resetParsed();
  refresh();
  QPointer<DataImportScreen> self(this);
  auto chosen = [self](const QString& path) {
    if (!self) return;
    if (path.isEmpty()) {
      self->clearBusy();
      self->refresh();
      return;
    }
    self->parseFile(path);
  };
  if (services_.pickWorkbook)
    chosen(services_.pickWorkbook(this));
  else
    pickFileToOpen(this, QStringLiteral("Dosya Seç"), QStringLiteral("Excel çalışma kitabı (*.xlsx)"), chosen);
}

void DataImportScreen::parseFile(const QString& path) {
  setBusy(QStringLiteral("Dosya okunuyor…"));
  const ImportKind kind = kind_;
  const QString name = QFileInfo(path).fileName();
  QPointer<DataImportScreen> self(this);
  const MessengerKey messenger = services_.messenger;
  const QDateTime now = services_.app.clock().now();
  std::function<ParseResult()> work = [path, kind, now]() -> ParseResult {
    const auto read = [&]() -> ParseResult {
      try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {nullptr, QStringLiteral("dosya açılamadı")};
        const qint64 limit = xlsx::XlsxReadLimits{}.maxFileBytes;
        if (file.size() > limit) return {nullptr, QStringLiteral("dosya çok büyük (en çok %1 MB)").arg(limit / (1024 * 1024))};
        const QByteArray bytes = file.read(limit + 1);
        auto rows = std::make_shared<ImportRows>(parseImportWorkbook(bytes, kind));
        rows->checkRows(kind, now);
        return {std::move(rows), {}};
      } catch (const xlsx::XlsxError& e) {
        return {nullptr, e.message()};
      } catch (const std::exception& e) {
        return {nullptr, docstore::userText(e)};
      }
    };
    ParseResult result = read();
    // The file's bytes and the reading are gone; only the rows stay.
    returnFreedMemory();
    return result;
  };
  runOffGuiThread<ParseResult>(this, std::move(work), [self, name, kind, messenger](std::optional<ParseResult> r) {
    if (!self) return;
    self->clearBusy();
    if (!r || !r->rows || self->kind_ != kind) {
      if (!r || !r->rows)
        transferSnackBar(messenger, QStringLiteral("Dosya okunamadı: ") + (r ? r->error : QStringLiteral("bilinmeyen hata")));
      self->resetParsed();
      self->refresh();
      return;
    }
    self->fileName_ = name;
    self->rows_ = r->rows;
    self->model_->set(r->rows, kind);
    self->refresh();
  });
}

void DataImportScreen::confirmImport() {
  const int n = validCount();
  if (n == 0 || isBusy()) return;
  const QString text = Formatters::count(n) + QStringLiteral(" kayıt ") +
                       (kind_ == ImportKind::customer ? QStringLiteral("müşteri") : QStringLiteral("ürün")) +
                       QStringLiteral(" olarak eklenecek. Bu işlem geri alınamaz. Devam edilsin mi?");
  QPointer<DataImportScreen> self(this);
  openChoiceDialog(this, QStringLiteral("İçe Aktarımı Onayla"), text, QStringLiteral("İptal"),
                   QStringLiteral("İçe Aktar"), false, [self](bool ok) {
                     if (self && ok) self->startImport();
                   },
                   true);  // it cannot be undone: a stray Return imports nothing
}

void DataImportScreen::startImport() {
  const int n = validCount();
  if (n == 0 || isBusy()) return;
  setBusy(QStringLiteral("İçe aktarılıyor…"), 0);
  refresh();
  const std::shared_ptr<const ImportRows> rows = rows_;
  // Only the rows the store takes are written; the others were shown with their reasons.
  auto valid = std::make_shared<std::vector<size_t>>();
  valid->reserve(static_cast<size_t>(n));
  const auto keepValid = [&](const auto& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i].refusal) valid->push_back(i);
  };
  if (kind_ == ImportKind::customer)
    keepValid(rows->customers);
  else
    keepValid(rows->products);
  const int refused = rowCount() - n;
  QPointer<DataImportScreen> self(this);
  std::function<BulkAddResult(qsizetype, qsizetype)> write;
  std::function<void(int)> notify;  // one notification for the whole import
  if (kind_ == ImportKind::customer) {
    const CustomerRepository repo = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
    notify = [repo](int added) { repo.notifyImported(added); };
    write = [repo, rows, valid](qsizetype from, qsizetype count) {
      QList<NewCustomer> batch;
      for (qsizetype i = from; i < from + count; ++i)
        batch << newCustomerFrom(rows->customers[(*valid)[static_cast<size_t>(i)]]);
      return repo.addCustomers(batch);
    };
  } else {
    const ProductRepository repo = services_.providers.get<ProductProviders>().productRepositoryProvider();
    notify = [repo](int added) { repo.notifyImported(added); };
    write = [repo, rows, valid](qsizetype from, qsizetype count) {
      QList<NewProduct> batch;
      for (qsizetype i = from; i < from + count; ++i)
        batch << newProductFrom(rows->products[(*valid)[static_cast<size_t>(i)]]);
      return repo.addProducts(batch);
    };
  }
  new ImportJob(
      std::move(write), n,
      [self](double f) {
        if (self) self->setProgress(f);
      },
      [self, rows, valid, refused, notify, kind = kind_](const BulkAddResult& r) {
        notify(r.added);
        if (!self) return;
        self->clearBusy();
        std::vector<QString> named;
        for (const BulkAddFailure& f : r.failures) {
          if (named.size() >= static_cast<size_t>(kNamedFailures)) break;
          const size_t i = (*valid)[static_cast<size_t>(f.row)];
          named.push_back(kind == ImportKind::customer
                              ? rowReason(rows->customers[i].sheetRow, rows->customers[i].name, f.reason)
                              : rowReason(rows->products[i].sheetRow, rows->products[i].name, f.reason));
        }
        self->result_ = (r.failed == 0 ? Formatters::count(r.added) + QStringLiteral(" kayıt başarıyla eklendi.")
                                       : Formatters::count(r.added) + QStringLiteral(" kayıt eklendi, ") +
                                             Formatters::count(r.failed) + QStringLiteral(" kayıt eklenemedi.")) +
                        failedRowsText(named, r.failed) +
                        (r.skipped > 0 ? QStringLiteral(" %1 ürün zaten kayıtlı, atlandı.").arg(Formatters::count(r.skipped)) : QString()) +
                        (refused > 0 ? QStringLiteral(" %1 geçersiz satır alınmadı.").arg(Formatters::count(refused)) : QString()) +
                        uncheckedText(*rows, kind);
        self->resetParsed();
        self->refresh();
      });
}

}  // namespace zentrova
