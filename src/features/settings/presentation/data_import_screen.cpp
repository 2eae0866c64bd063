#include "features/settings/presentation/data_import_screen.h"

#include <QAbstractListModel>
#include <algorithm>
#include <type_traits>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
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
#include "platform/state/first_value.h"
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

struct ParseResult {
  std::shared_ptr<const ImportRows> rows;
  QString error;
};

// The rows named in a result, at most this many of each kind: the rest are counted.
constexpr int kNamedRows = 10;
// Runs of row numbers shown in a result, at most this many.
constexpr int kRowRuns = 30;

// "Satır 4 (Zeytin): Geçersiz fiyat", or without a reason "Satır 4 (Zeytin)".
QString rowReason(int sheetRow, const QString& name, const QString& reason = {}) {
  const QString row = QStringLiteral("Satır %1 (%2)").arg(sheetRow).arg(previewLine(name));
  return reason.isEmpty() ? row : row + QStringLiteral(": ") + reason;
}

// "Eklenemeyenler: Satır 2 (Ali): disk dolu; Satır 4 (Ayşe): disk dolu ve 3 satır daha."
QString namedRows(const QString& title, const QStringList& named) {
  if (named.isEmpty()) return {};
  QString out = title + QStringLiteral(": ") + named.mid(0, kNamedRows).join(QStringLiteral("; "));
  if (named.size() > kNamedRows) out += QStringLiteral(" ve %1 satır daha").arg(Formatters::count(named.size() - kNamedRows));
  return out + QStringLiteral(".");
}

// "satır 2–23, 25, 30": sheet rows in order, each run of neighbours as a range.
QString rowRuns(std::vector<int> rows) {
  std::sort(rows.begin(), rows.end());
  QStringList runs;
  int left = 0;
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    if (runs.size() < kRowRuns)
      runs << (i == j ? QString::number(rows[i]) : QStringLiteral("%1–%2").arg(rows[i]).arg(rows[j]));
    else
      left += static_cast<int>(j - i + 1);
    i = j + 1;
  }
  QString out = QStringLiteral("satır ") + runs.join(QStringLiteral(", "));
  if (left > 0) out += QStringLiteral(" ve %1 satır daha").arg(Formatters::count(left));
  return out;
}

// A price as the cell gave it, the Turkish way with every decimal ("327,273").
QString typedPrice(double value) { return formatBoundForEditing(value); }

// What the owner should look at in a row the import takes; empty when nothing.
QString rowWarning(const ProductImportRow& r) {
  QStringList out;
  if (r.priceUnread)
    out << QStringLiteral("fiyat okunamadı, 0 alınacak");
  else if (r.priceRead)
    out << QStringLiteral("fiyat %1 yerine %2 alınacak").arg(typedPrice(*r.priceRead), Formatters::currency(r.price));
  if (r.barcodeUnchecked) out << QStringLiteral("barkod sayı olarak kayıtlıydı, olduğu gibi alınacak");
  return out.join(QStringLiteral("; "));
}
QString rowWarning(const CustomerImportRow& r) {
  return r.phoneUnchecked ? QStringLiteral("telefon sayı olarak kayıtlıydı, olduğu gibi alınacak") : QString();
}

// The result of an import the owner reads: how many were added, then each row not taken
// (refused by the checks, skipped as already there, failed to be written) with its number and
// why, and the added rows to look at again (a price taken as 0, a number that may have lost digits).
template <typename Row>
QString importResultText(const std::vector<Row>& rows, ImportKind kind, const std::vector<size_t>& tried,
                         const BulkAddResult& r) {
  QStringList out;
  out << (r.failed == 0 ? Formatters::count(r.added) + QStringLiteral(" kayıt başarıyla eklendi.")
                        : Formatters::count(r.added) + QStringLiteral(" kayıt eklendi, ") +
                              Formatters::count(r.failed) + QStringLiteral(" kayıt eklenemedi."));
  std::vector<bool> added(rows.size(), false);
  for (size_t i : tried) added[i] = true;
  QStringList failed;
  for (const BulkAddFailure& f : r.failures) {
    const size_t i = tried[static_cast<size_t>(f.row)];
    added[i] = false;
    failed << rowReason(rows[i].sheetRow, rows[i].name, f.reason);
  }
  QStringList refused;
  for (const Row& row : rows)
    if (row.refusal) refused << rowReason(row.sheetRow, row.name, *row.refusal);
  // Skipped rows are often many (a backup put back): their numbers by reason, as runs.
  QStringList reasons;
  std::vector<std::vector<int>> skipped;
  for (const BulkAddFailure& f : r.skips) {
    const size_t i = tried[static_cast<size_t>(f.row)];
    added[i] = false;
    qsizetype k = reasons.indexOf(f.reason);
    if (k < 0) {
      reasons << f.reason;
      skipped.emplace_back();
      k = reasons.size() - 1;
    }
    skipped[static_cast<size_t>(k)].push_back(rows[i].sheetRow);
  }
  QStringList zeroPrice;
  std::vector<int> unchecked;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!added[i]) continue;
    if constexpr (std::is_same_v<Row, ProductImportRow>) {
      if (rows[i].priceUnread) zeroPrice << rowReason(rows[i].sheetRow, rows[i].name);
      if (rows[i].barcodeUnchecked) unchecked.push_back(rows[i].sheetRow);
    } else {
      if (rows[i].phoneUnchecked) unchecked.push_back(rows[i].sheetRow);
    }
  }
  if (!failed.isEmpty()) out << namedRows(QStringLiteral("Eklenemeyenler"), failed);
  if (!refused.isEmpty()) out << namedRows(QStringLiteral("Alınmayanlar"), refused);
  if (!reasons.isEmpty()) {
    QStringList parts;
    for (qsizetype k = 0; k < reasons.size(); ++k)
      parts << reasons[k] + QStringLiteral(": ") + rowRuns(skipped[static_cast<size_t>(k)]);
    out << QStringLiteral("Atlananlar — ") + parts.join(QStringLiteral("; ")) + QStringLiteral(".");
  }
  if (!zeroPrice.isEmpty()) out << namedRows(QStringLiteral("Fiyatı okunamadığı için 0 alınanlar, kontrol edin"), zeroPrice);
  if (!unchecked.empty())
    out << (kind == ImportKind::customer ? QStringLiteral("Telefonu") : QStringLiteral("Barkodu")) +
               QStringLiteral(" sayı olarak kayıtlı olup olduğu gibi alınanlar, kontrol edin: ") + rowRuns(unchecked) +
               QStringLiteral(".");
  return out.join(u'\n');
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
        for (const BulkAddFailure& f : r.skips) total_.skips.push_back({next_ + f.row, f.reason});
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

// One preview row per parsed row: the name and a grey subtitle, under a mark of the row's fate.
// A row the store would refuse says why, under a red mark; one the import would skip as already
// there says so, under a grey one; one taken with something to look at (a price taken as 0 or
// rounded to the kuruş, a number that may have lost digits) says what, under an amber one.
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
    return kind_ == ImportKind::customer ? data(rows_->customers[i], role) : data(rows_->products[i], role);
  }

 private:
  static QString subtitle(const CustomerImportRow& r) {
    QStringList sub;
    if (r.phone && !r.phone->isEmpty()) sub << *r.phone;
    if (r.note && !r.note->isEmpty()) sub << *r.note;
    return sub.join(QStringLiteral(" • "));
  }
  static QString subtitle(const ProductImportRow& r) {
    QString sub = Formatters::currency(r.price) + QStringLiteral(" • ") + formatQuantity(r.stock) + QStringLiteral(" ") + r.unit;
    if (r.category) sub += QStringLiteral(" • ") + *r.category;
    return sub;
  }
  template <typename Row>
  QVariant data(const Row& r, int role) const {
    const QString warning = r.refusal || r.skip ? QString() : rowWarning(r);
    if (role == Qt::DecorationRole) {
      if (r.refusal) return glyphIcon(Glyph::Cancel, QColor::fromRgb(kit::schemeOf(view_).error));
      if (r.skip) return glyphIcon(Glyph::Remove, QColor::fromRgb(kit::schemeOf(view_).outline));
      // Amber and green that hold 3:1 on the light and the dark ground.
      if (!warning.isEmpty()) return glyphIcon(Glyph::Warning, QColor(0xC7, 0x77, 0x00));
      return glyphIcon(Glyph::CheckCircle, QColor(0x43, 0xA0, 0x47));
    }
    if (role != Qt::DisplayRole) return {};
    if (r.refusal) return twoLines(r.name, QStringLiteral("Eklenmeyecek — satır %1: %2").arg(r.sheetRow).arg(*r.refusal));
    if (r.skip) return twoLines(r.name, QStringLiteral("Satır %1: %2, atlanacak").arg(r.sheetRow).arg(*r.skip));
    if (!warning.isEmpty()) return twoLines(r.name, QStringLiteral("⚠ ") + warning + QStringLiteral(" — ") + subtitle(r));
    return twoLines(r.name, subtitle(r));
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
  resultCaption_ = new QLabel(resultBox_);
  resultCaption_->setObjectName(QStringLiteral("importResultKind"));
  resultCaption_->setTextFormat(Qt::PlainText);
  resultCaption_->setFont(kit::fontPx(font(), 13, QFont::DemiBold));
  resultLabel_ = new QLabel(resultBox_);
  resultLabel_->setObjectName(QStringLiteral("importResultText"));
  resultLabel_->setWordWrap(true);
  resultLabel_->setTextFormat(Qt::PlainText);
  // The rows named can be copied into a note or a message.
  resultLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The result stays until the owner closes it or reads a new file, shown under its own kind
  // only: under the other kind it would pass for that kind's.
  auto* dismiss = new QToolButton(resultBox_);
  dismiss->setObjectName(QStringLiteral("dismissImportResult"));
  dismiss->setIcon(glyphIcon(Glyph::Close, QPalette::WindowText));
  dismiss->setToolTip(QStringLiteral("Kapat"));
  dismiss->setAccessibleName(QStringLiteral("Kapat"));
  dismiss->setAutoRaise(true);
  connect(dismiss, &QToolButton::clicked, this, [this] { dismissResult(); });
  resultRow->addWidget(check, 0, Qt::AlignTop);
  auto* resultTexts = new QVBoxLayout;
  resultTexts->setSpacing(4);
  resultTexts->addWidget(resultCaption_);
  resultTexts->addWidget(resultLabel_);
  resultRow->addLayout(resultTexts, 1);
  resultRow->addWidget(dismiss, 0, Qt::AlignTop);
  layout->addWidget(resultBox_);

  fileLine_ = new QLabel(body);
  fileLine_->setObjectName(QStringLiteral("importFileLine"));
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

bool DataImportScreen::resultShown() const { return !result_.isEmpty() && resultKind_ == kind_; }

void DataImportScreen::dismissResult() {
  result_.clear();
  refresh();
}

void DataImportScreen::setKind(ImportKind kind) {
  if (isBusy()) return;
  kind_ = kind;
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
  resultBox_->setVisible(resultShown());
  resultCaption_->setText(resultKind_ == ImportKind::customer ? QStringLiteral("Son içe aktarım: Müşteriler")
                                                              : QStringLiteral("Son içe aktarım: Ürünler"));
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

// The shop's records an import is matched against, the trash included.
struct StoredRecords {
  ProductList products, trashedProducts;
  CustomerList customers, trashedCustomers;
};

namespace {

// Hands `done` the shop's records of the kind once their lists have come, or an error.
void loadStoredRecords(ImportKind kind, FeatureProviders& providers, QObject* context,
                       std::function<void(std::optional<StoredRecords>, QString error)> done) {
  using state::AsyncValue;
  const auto both = [context, done](auto active, auto trashed, auto store) {
    using List = std::decay_t<decltype(active->get().value())>;
    state::firstValue<List>(active, context, [=](const AsyncValue<List>& a) {
      state::firstValue<List>(trashed, context, [=](const AsyncValue<List>& t) {
        if (!a.hasValue() || !t.hasValue()) {
          done(std::nullopt, a.hasError() ? a.error() : t.error());
          return;
        }
        StoredRecords records;
        store(records, a.value(), t.value());
        done(std::move(records), {});
      });
    });
  };
  if (kind == ImportKind::customer) {
    CustomerProviders& c = providers.get<CustomerProviders>();
    both(c.customersStreamProvider(), c.customerTrashStreamProvider(),
         [](StoredRecords& r, const CustomerList& active, const CustomerList& trashed) {
           r.customers = active;
           r.trashedCustomers = trashed;
         });
  } else {
    ProductProviders& p = providers.get<ProductProviders>();
    both(p.productsStreamProvider(), p.productTrashStreamProvider(),
         [](StoredRecords& r, const ProductList& active, const ProductList& trashed) {
           r.products = active;
           r.trashedProducts = trashed;
         });
  }
}

// Marks the rows the import would skip, by the same matcher the import uses.
void markStored(ImportRows& rows, ImportKind kind, const StoredRecords& stored) {
  if (kind == ImportKind::customer) {
    CustomerImportMatcher matcher;
    for (const CustomerList* list : {&stored.customers, &stored.trashedCustomers})
      for (const Customer& c : *list) matcher.addStored(c);
    rows.markSkipped(std::move(matcher));
  } else {
    ProductImportMatcher matcher;
    for (const ProductList* list : {&stored.products, &stored.trashedProducts})
      for (const Product& p : *list) matcher.addStored(p);
    rows.markSkipped(std::move(matcher));
  }
}
}  // namespace

void DataImportScreen::parseFile(const QString& path) {
  setBusy(QStringLiteral("Dosya okunuyor…"));
  const ImportKind kind = kind_;
  QPointer<DataImportScreen> self(this);
  const MessengerKey messenger = services_.messenger;
  // The rows are matched against the shop's records as the import will match them.
  loadStoredRecords(kind, services_.providers, this, [self, path, kind, messenger](std::optional<StoredRecords> stored,
                                                                                   const QString& error) {
    if (!self) return;
    if (!stored) {
      self->clearBusy();
      transferSnackBar(messenger, QStringLiteral("Dosya okunamadı: kayıtlar okunamadı (") + error + QStringLiteral(")"));
      self->resetParsed();
      self->refresh();
      return;
    }
    self->readRows(path, kind, std::make_shared<const StoredRecords>(std::move(*stored)));
  });
}

void DataImportScreen::readRows(const QString& path, ImportKind kind, std::shared_ptr<const StoredRecords> stored) {
  const QString name = QFileInfo(path).fileName();
  QPointer<DataImportScreen> self(this);
  const MessengerKey messenger = services_.messenger;
  const QDateTime now = services_.app.clock().now();
  std::function<ParseResult()> work = [path, kind, now, stored]() -> ParseResult {
    const auto read = [&]() -> ParseResult {
      try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {nullptr, QStringLiteral("dosya açılamadı")};
        const qint64 limit = xlsx::XlsxReadLimits{}.maxFileBytes;
        if (file.size() > limit) return {nullptr, QStringLiteral("dosya çok büyük (en çok %1 MB)").arg(limit / (1024 * 1024))};
        const QByteArray bytes = file.read(limit + 1);
        auto rows = std::make_shared<ImportRows>(parseImportWorkbook(bytes, kind));
        rows->checkRows(kind, now);
        markStored(*rows, kind, *stored);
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
    // A new file is read from its first row, under no result of an import before it.
    self->result_.clear();
    self->refresh();
    self->preview_->scrollToTop();
    self->revealTop(self->fileLine_);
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
  // Every row the store takes is handed over: the repository skips those already there by the
  // same matcher the preview used, read afresh, so a record added meanwhile is not added twice.
  auto tried = std::make_shared<std::vector<size_t>>();
  const auto keepTaken = [&](const auto& list) {
    for (size_t i = 0; i < list.size(); ++i)
      if (!list[i].refusal) tried->push_back(i);
  };
  if (kind_ == ImportKind::customer)
    keepTaken(rows->customers);
  else
    keepTaken(rows->products);
  QPointer<DataImportScreen> self(this);
  std::function<BulkAddResult(qsizetype, qsizetype)> write;
  std::function<void(int)> notify;  // one notification for the whole import
  if (kind_ == ImportKind::customer) {
    const CustomerRepository repo = services_.providers.get<CustomerProviders>().customerRepositoryProvider();
    notify = [repo](int added) { repo.notifyImported(added); };
    // One matcher for all batches, made when the first is written.
    auto matcher = std::make_shared<std::optional<CustomerImportMatcher>>();
    write = [repo, rows, tried, matcher](qsizetype from, qsizetype count) {
      if (!*matcher) *matcher = repo.importMatcher();
      QList<NewCustomer> batch;
      for (qsizetype i = from; i < from + count; ++i)
        batch << newCustomerFrom(rows->customers[(*tried)[static_cast<size_t>(i)]]);
      return repo.addCustomers(batch, **matcher);
    };
  } else {
    const ProductRepository repo = services_.providers.get<ProductProviders>().productRepositoryProvider();
    notify = [repo](int added) { repo.notifyImported(added); };
    auto matcher = std::make_shared<std::optional<ProductImportMatcher>>();
    write = [repo, rows, tried, matcher](qsizetype from, qsizetype count) {
      if (!*matcher) *matcher = repo.importMatcher();
      QList<NewProduct> batch;
      for (qsizetype i = from; i < from + count; ++i)
        batch << newProductFrom(rows->products[(*tried)[static_cast<size_t>(i)]]);
      return repo.addProducts(batch, **matcher);
    };
  }
  new ImportJob(
      std::move(write), static_cast<qsizetype>(tried->size()),
      [self](double f) {
        if (self) self->setProgress(f);
      },
      [self, rows, tried, notify, kind = kind_](const BulkAddResult& r) {
        notify(r.added);
        if (!self) return;
        self->clearBusy();
        self->result_ = kind == ImportKind::customer ? importResultText(rows->customers, kind, *tried, r)
                                                     : importResultText(rows->products, kind, *tried, r);
        self->resultKind_ = kind;
        self->resetParsed();
        self->refresh();
      });
}

}  // namespace zentrova
