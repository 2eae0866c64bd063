/*
 * Builds the backup export page, where three radio choices pick what to export, a scope card
 * (hidden for the full backup) picks all or only chosen customers, and Excel and PDF buttons start
 * the export. The page's state is held in mode_, scope_ and chosen_. Every setter writes that
 * state and then calls refresh, which recomputes visibility, labels and whether export is allowed.
 * An export runs through run and then loadData, which reads the needed live lists one after
 * another on the GUI thread; the file is then built off the GUI thread with progress posted back,
 * and the bytes go to the share service. A failed list read, font load, build or save goes through
 * one fail callback that shows a snackbar and clears the busy state.
 */
#include "features/settings/presentation/data_backup_screen.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

#include "core/application/app_context.h"
#include "core/text/formatters.h"
#include "core/application/feature_providers.h"
#include "core/application/settings_providers.h"
#include "core/text/csv_writer.h"
#include "core/text/file_names.h"
#include "core/services/logo_image_loader.h"
#include "core/services/off_thread.h"
#include "features/customers/application/customer_providers.h"
#include "features/customers/presentation/widgets/customer_picker_sheet.h"
#include "features/products/application/product_providers.h"
#include "features/sales/application/sale_providers.h"
#include "features/settings/data/backup_pdfs.h"
#include "features/settings/data/backup_workbooks.h"
#include "platform/docstore/user_text.h"
#include "platform/share/share_service.h"
#include "platform/state/first_value.h"
#include "platform/xlsx/xlsx_writer.h"
#include "features/settings/presentation/settings_look.h"

namespace zentrova {

namespace {

// Time limit in milliseconds (10 s) handed to the logo image loader when a PDF export fetches the
// business logo.
constexpr int kBackupLogoTimeoutMs = 10'000;

// Callers add their rows through f->layout(), which is this vertical layout with 12 px side and 8
// px top/bottom margins.
QFrame* card(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setProperty("card", true);
  auto* l = new QVBoxLayout(f);
  l->setContentsMargins(12, 8, 12, 8);
  return f;
}

// A subtitle goes on a second line of the same label, so the minimum height grows from 36 to 48 to
// fit it.
QRadioButton* radioRow(const QString& title, const QString& subtitle, QWidget* parent) {
  auto* r = new QRadioButton(subtitle.isEmpty() ? title : title + QStringLiteral("\n") + subtitle, parent);
  r->setMinimumHeight(subtitle.isEmpty() ? 36 : 48);
  return r;
}

// A worker's outcome. The finishing callback in run treats a non-empty error or empty bytes as a
// failure.
struct BuildResult {
  QByteArray bytes;
  QString error;
};

}  // namespace

// A snapshot of the lists for one export. Lists the mode does not need stay default-empty, and
// profile and logo are filled only when loadData is called with withProfile (PDF exports).
struct DataBackupScreen::Data {
  CustomerList customers;
  LedgerTransactionList transactions;
  ProductList products;
  SaleList sales;
  BusinessProfile profile;
  QByteArray logo;
};

DataBackupScreen::DataBackupScreen(const DataTransferServices& services, QWidget* parent)
    : TransferPage(QStringLiteral("Veri Yedekleme"), parent), services_(services) {
  QVBoxLayout* layout = contentLayout();
  QWidget* body = content();
  layout->addWidget(transferInfoBox(
      QStringLiteral("İçerik ve kapsamı aşağıdan seç, sonra Excel veya PDF olarak dışa aktar/paylaş."), body));

  layout->addWidget(transferHeading(QStringLiteral("İçerik"), body));
  QFrame* modes = card(body);
  auto* modeGroup = new QButtonGroup(this);
  // The index i of each entry is cast to ContentMode, so this order must match the enum:
  // fullBackup, customerList, detailedCustomer.
  const std::vector<std::pair<QString, QString>> modeTexts{
      {QStringLiteral("Tüm Veri"), QStringLiteral("Müşteriler, hareketler, ürünler ve satışlar (mevcut yedek)")},
      {QStringLiteral("Sadece Müşteri Listesi"), QStringLiteral("İsim, telefon, not, bakiye")},
      {QStringLiteral("Detaylı Müşteri Dökümü"),
       QStringLiteral("Her müşterinin tüm hareketleri; ürün adı, tarih, fiyat, adet ile")}};
  for (int i = 0; i < 3; ++i) {
    QRadioButton* r = radioRow(modeTexts[static_cast<size_t>(i)].first, modeTexts[static_cast<size_t>(i)].second, modes);
    modeGroup->addButton(r, i);
    modes->layout()->addWidget(r);
    modeButtons_ << r;
    // toggled fires for the button turning off as well as on; only the one turning on sets the
    // mode.
    connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) setMode(static_cast<ContentMode>(i));
    });
  }
  // This emits toggled and so calls setMode(fullBackup) while hint_ is still null, which makes
  // that refresh return at once.
  modeButtons_[0]->setChecked(true);
  layout->addWidget(modes);

  scopeSection_ = new QWidget(body);
  auto* scopeLayout = new QVBoxLayout(scopeSection_);
  scopeLayout->setContentsMargins(0, 0, 0, 0);
  scopeLayout->addWidget(transferHeading(QStringLiteral("Kapsam"), scopeSection_));
  QFrame* scopes = card(scopeSection_);
  // A separate group keeps the scope choice exclusive on its own, apart from the mode group.
  auto* scopeGroup = new QButtonGroup(this);
  scopeAll_ = radioRow(QStringLiteral("Tüm Müşteriler"), {}, scopes);
  scopeSelected_ = radioRow(QStringLiteral("Seçili Müşteriler"), {}, scopes);
  scopeGroup->addButton(scopeAll_);
  scopeGroup->addButton(scopeSelected_);
  scopeAll_->setChecked(true);
  selectedSubtitle_ = new QLabel(scopes);
  selectedSubtitle_->setStyleSheet(QStringLiteral("color: #757575; margin-left: 26px;"));
  pickButton_ = new QPushButton(scopes);
  pickButton_->setProperty("variant", QStringLiteral("tonal"));
  pickButton_->setMinimumHeight(40);
  pickButton_->setIcon(glyphIcon(Glyph::Groups, &theme::ColorScheme::onSecondaryContainer));
  pickButton_->setIconSize(QSize(18, 18));
  scopes->layout()->addWidget(scopeAll_);
  scopes->layout()->addWidget(scopeSelected_);
  scopes->layout()->addWidget(selectedSubtitle_);
  scopes->layout()->addWidget(pickButton_);
  scopeLayout->addWidget(scopes);
  layout->addWidget(scopeSection_);
  // Only scopeSelected_ is connected. Because the group is exclusive, its toggled also fires with
  // false when "Tüm Müşteriler" is picked, which covers both scopes.
  connect(scopeSelected_, &QRadioButton::toggled, this, [this](bool on) { setScope(on ? Scope::selected : Scope::all); });
  connect(pickButton_, &QPushButton::clicked, this, [this] { pickCustomers(); });

  auto* buttons = new QHBoxLayout;
  excel_ = transferFilledButton(QStringLiteral("Excel"), body);
  pdf_ = transferFilledButton(QStringLiteral("PDF"), body);
  setTransferButtonGlyph(excel_, Glyph::GridOn);
  setTransferButtonGlyph(pdf_, Glyph::PictureAsPdf);
  buttons->addWidget(excel_, 1);
  buttons->addWidget(pdf_, 1);
  layout->addLayout(buttons);
  connect(excel_, &QPushButton::clicked, this, [this] { exportExcel(); });
  connect(pdf_, &QPushButton::clicked, this, [this] { exportPdf(); });

  hint_ = new QLabel(QStringLiteral("Dışa aktarmadan önce en az bir müşteri seç."), body);
  hint_->setStyleSheet(QStringLiteral("color: #D32F2F;"));
  layout->addWidget(hint_);
  layout->addStretch(1);
  // hint_ now exists, so this first real refresh brings every widget in line with the initial
  // state.
  refresh();
}

// Example: detailed mode with scope "selected" and nothing chosen gives false, which disables both
// buttons and shows the red hint. A full backup ignores scope and the chosen list entirely.
bool DataBackupScreen::canExport() const {
  return mode_ == ContentMode::fullBackup || scope_ == Scope::all || !chosen_.isEmpty();
}

void DataBackupScreen::setMode(ContentMode mode) {
  mode_ = mode;
  // Lets callers set the mode in code and still have the radio follow. The resulting toggled call
  // re-enters setMode once, finds the button checked, and stops.
  if (!modeButtons_[static_cast<int>(mode)]->isChecked()) modeButtons_[static_cast<int>(mode)]->setChecked(true);
  refresh();
}

void DataBackupScreen::setScope(Scope scope) {
  scope_ = scope;
  // Same guard as in setMode, so the radio follows a scope set in code without looping through
  // toggled.
  QRadioButton* b = scope == Scope::all ? scopeAll_ : scopeSelected_;
  if (!b->isChecked()) b->setChecked(true);
  refresh();
}

void DataBackupScreen::setChosen(QList<Customer> customers) {
  chosen_ = std::move(customers);
  refresh();
}

void DataBackupScreen::refresh() {
  if (!hint_) return;  // still being built
  // scope_ and chosen_ survive while hidden; canExport and run ignore them for a full backup.
  scopeSection_->setVisible(mode_ != ContentMode::fullBackup);
  const bool selected = scope_ == Scope::selected;
  selectedSubtitle_->setText(chosen_.isEmpty() ? QStringLiteral("Henüz müşteri seçilmedi")
                                               : Formatters::count(chosen_.size()) + QStringLiteral(" müşteri seçili"));
  pickButton_->setVisible(selected);
  pickButton_->setText(chosen_.isEmpty() ? QStringLiteral("Müşteri Seç")
                                         : QStringLiteral("Müşteri Seçimini Düzenle (") +
                                               Formatters::count(chosen_.size()) + QStringLiteral(")"));
  excel_->setEnabled(canExport());
  pdf_->setEnabled(canExport());
  hint_->setVisible(!canExport());
}

void DataBackupScreen::pickCustomers() {
  if (isBusy()) return;
  // The sheet may outlive the screen, so the callback checks self. A nullopt result (sheet closed
  // without "Onayla") leaves chosen_ as it was.
  QPointer<DataBackupScreen> self(this);
  showCustomerMultiSelectSheet(this, services_.providers.get<CustomerProviders>().customersStreamProvider(), chosen_,
                               [self](std::optional<QList<Customer>> result) {
                                 if (self && result) self->setChosen(std::move(*result));
                               });
}

void DataBackupScreen::exportExcel() {
  if (!canExport() || isBusy()) return;
  setBusy(QStringLiteral("Excel dosyası hazırlanıyor…"), 0);
  run(false);
}

void DataBackupScreen::exportPdf() {
  if (!canExport() || isBusy()) return;
  setBusy(QStringLiteral("PDF raporu hazırlanıyor…"), 0);
  run(true);
}

// Reads each list the mode needs as its current value, one after the other, on the GUI
// thread; the lists are immutable, so the worker may read them afterwards.
void DataBackupScreen::loadData(std::function<void(std::shared_ptr<Data>)> done, std::function<void(const QString&)> fail,
                                bool withProfile) {
  // The steps are defined in reverse so each lambda can capture the next by value. They run in
  // this order: customers, then transactions (full or detailed mode), products and sales (full
  // only), and finally the profile and logo (withProfile). Example: a customer-list Excel export
  // reads only customers and then calls done.
  auto data = std::make_shared<Data>();
  FeatureProviders& p = services_.providers;
  const bool full = mode_ == ContentMode::fullBackup;
  const bool entries = full || mode_ == ContentMode::detailedCustomer;
  auto customers = p.get<CustomerProviders>().customersStreamProvider();
  auto transactions = p.get<CustomerProviders>().allTransactionsStreamProvider();
  auto products = p.get<ProductProviders>().productsStreamProvider();
  auto sales = p.get<SaleProviders>().salesStreamProvider();
  auto profile = p.get<SettingsProviders>().businessProfileStreamProvider();
  QPointer<DataBackupScreen> self(this);

  auto step5 = [self, data, withProfile, done, fail, profile]() {
    if (!withProfile) return done(data);
    // A profile that cannot be read is not fatal; the default-constructed profile stays and no
    // logo is fetched.
    state::firstValue<BusinessProfile>(profile, self, [self, data, done](const state::AsyncValue<BusinessProfile>& v) {
      if (v.hasValue()) data->profile = v.value();
      const std::optional<QString> url = data->profile.logoUrl;
      // Without a logo URL the data is complete and the chain ends here.
      if (!url || url->isEmpty()) return done(data);
      self->services_.providers.get<SettingsProviders>().logoImageLoader().load(
          *url, self,
          [data, done](const QByteArray& bytes) {
            data->logo = bytes;
            done(data);
          },
          kBackupLogoTimeoutMs);
    });
  };
  auto step4 = [self, data, full, sales, fail, step5]() {
    if (!full) return step5();
    state::firstValue<SaleList>(sales, self, [data, fail, step5](const state::AsyncValue<SaleList>& v) {
      if (!v.hasValue()) return fail(v.error());
      data->sales = v.value();
      step5();
    });
  };
  auto step3 = [self, data, full, products, fail, step4]() {
    if (!full) return step4();
    state::firstValue<ProductList>(products, self, [data, fail, step4](const state::AsyncValue<ProductList>& v) {
      if (!v.hasValue()) return fail(v.error());
      data->products = v.value();
      step4();
    });
  };
  auto step2 = [self, data, entries, transactions, fail, step3]() {
    if (!entries) return step3();
    state::firstValue<LedgerTransactionList>(transactions, self,
                                             [data, fail, step3](const state::AsyncValue<LedgerTransactionList>& v) {
                                               if (!v.hasValue()) return fail(v.error());
                                               data->transactions = v.value();
                                               step3();
                                             });
  };
  // The chain starts here with the customer list, and any list error stops it through fail.
  state::firstValue<CustomerList>(customers, this, [data, fail, step2](const state::AsyncValue<CustomerList>& v) {
    if (!v.hasValue()) return fail(v.error());
    data->customers = v.value();
    step2();
  });
}

void DataBackupScreen::run(bool pdf) {
  const QString failLabel = pdf ? QStringLiteral("PDF oluşturulamadı: ") : QStringLiteral("Excel oluşturulamadı: ");
  QPointer<DataBackupScreen> self(this);
  const MessengerKey messenger = services_.messenger;
  auto fail = [self, messenger, failLabel](const QString& error) {
    transferSnackBar(messenger, failLabel + error);
    if (self) self->clearBusy();
  };
  // Mode, scope, chosen ids and time are copied at click time, so changing the screen during the
  // export does not alter this file.
  const ContentMode mode = mode_;
  const bool onlyChosen = mode != ContentMode::fullBackup && scope_ == Scope::selected;
  QSet<QString> chosenIds;
  for (const Customer& c : chosen_) chosenIds.insert(c.id);
  // The same local time names the file and goes into the PDF context as generatedAt.
  const QDateTime now = services_.app.clock().now().toLocalTime();
  const QString prefix = mode == ContentMode::fullBackup     ? QStringLiteral("veresiye_yedek")
                         : mode == ContentMode::customerList ? QStringLiteral("musteri_listesi")
                                                             : QStringLiteral("musteri_detay");
  // The name is the mode's prefix, an underscore and the timestamp of now, with the .pdf or .xlsx
  // extension, passed through safeFileName.
  const QString fileName = safeFileName(prefix + QStringLiteral("_") + csvTimestamp(now),
                                        pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx"));

  loadData(
      [self, fail, pdf, mode, onlyChosen, chosenIds, now, fileName](std::shared_ptr<Data> data) {
        // If the screen is gone nothing is built, and there is no busy state left to clear.
        if (!self) return;
        if (pdf) {
          // Fonts are registered on the GUI thread; the worker only finds them.
          try {
            pdf::Fonts::load();
          } catch (const pdf::PdfError& e) {
            return fail(e.message());
          }
        }
        // Progress from the worker reaches the bar on the GUI thread.
        auto progress = [self](double f) {
          QMetaObject::invokeMethod(
              QCoreApplication::instance(),
              [self, f] {
                if (self && self->isBusy()) self->setProgress(f);
              },
              Qt::QueuedConnection);
        };
        // The worker captures only copies and the shared data, never the screen, so it can run
        // after the screen is closed.
        std::function<BuildResult()> work = [data, pdf, mode, onlyChosen, chosenIds, now, progress]() -> BuildResult {
          try {
            CustomerList customers = data->customers;
            LedgerTransactionList entries = data->transactions;
            if (mode != ContentMode::fullBackup) {
              // Kept customers follow the live list's order, not the picking order, and chosen
              // customers no longer in the list drop out.
              if (onlyChosen) {
                QList<Customer> kept;
                for (const Customer& c : customers)
                  if (chosenIds.contains(c.id)) kept << c;
                customers = CustomerList(kept);
              }
              // Only the detailed mode keeps transactions, and only those of kept customers.
              // Example: with 2 of 50 customers chosen, just the entries whose customerId is one
              // of those 2 remain. The customer list mode gets an empty list.
              QSet<QString> ids;
              for (const Customer& c : customers) ids.insert(c.id);
              QList<LedgerTransaction> own;
              if (mode == ContentMode::detailedCustomer)
                for (const LedgerTransaction& t : entries)
                  if (ids.contains(t.customerId)) own << t;
              entries = LedgerTransactionList(own);
            }
            BackupPdfContext ctx;
            ctx.profile = data->profile;
            ctx.logoBytes = data->logo;
            ctx.generatedAt = now;
            switch (mode) {
              case ContentMode::fullBackup:
                return {pdf ? buildBackupPdf(customers, data->products, data->sales, entries, ctx, progress)
                            : buildBackupExcel(customers, data->products, data->sales, entries, progress),
                        {}};
              case ContentMode::customerList:
                return {pdf ? buildCustomerListPdf(customers, ctx, progress) : buildCustomerListExcel(customers, progress),
                        {}};
              case ContentMode::detailedCustomer:
                return {pdf ? buildDetailedCustomerPdf(customers, entries, ctx, progress)
                            : buildDetailedCustomerExcel(customers, entries, progress),
                        {}};
            }
            // An empty result is caught at the bytes check below and reported as "dosya
            // oluşturulamadı".
            return {};
          } catch (const xlsx::XlsxError& e) {
            return {{}, e.message()};
          } catch (const pdf::PdfError& e) {
            return {{}, e.message()};
          } catch (const std::exception& e) {
            return {{}, docstore::userText(e)};
          }
        };
        runOffGuiThread<BuildResult>(self, std::move(work), [self, fail, pdf, fileName](std::optional<BuildResult> r) {
          if (!self) return;
          // A missing result, an error or empty bytes all end in fail. The worker's own message is
          // used when there is one.
          if (!r || !r->error.isEmpty() || r->bytes.isEmpty())
            return fail(r && !r->error.isEmpty() ? r->error : QStringLiteral("dosya oluşturulamadı"));
          // The bar is filled before the save dialog opens.
          self->setProgress(1.0);
          self->services_.app.shareService().shareFile(
              self, r->bytes, fileName, pdf ? QStringLiteral("application/pdf") : xlsx::kMimeType,
              [self, fail](ShareOutcome outcome) {
                if (!self) return;
                // Only a failed share is reported; any other outcome just ends the busy state.
                if (outcome == ShareOutcome::failed) return fail(QStringLiteral("dosya kaydedilemedi"));
                self->clearBusy();
              });
        });
      },
      fail, pdf);
}

}  // namespace zentrova
