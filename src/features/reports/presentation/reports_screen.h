#pragma once

#include <array>

#include <memory>

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/data/settings/business_profile.h"
#include "core/kit/window_width.h"
#include "core/overlays/messenger.h"
#include "features/reports/application/report_export.h"
#include "features/reports/application/report_figures.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QLabel;
class QTabWidget;
class QToolButton;
class QPushButton;
class QCheckBox;
class QVBoxLayout;
class QDialog;

namespace zentrova {

class AppBar;
class CircularProgressIndicator;
class FeatureProviders;
class PrintService;
class ShareService;

// What the reports screen reads and how it leaves: taken from the application when the screen
// is built and kept only while it stands.
struct ReportsServices {
  state::LivePtr<state::AsyncValue<LedgerTransactionList>> entries;
  state::LivePtr<state::AsyncValue<SaleList>> sales;
  state::LivePtr<state::AsyncValue<ExpenseList>> expenses;
  state::LivePtr<state::AsyncValue<ProductList>> products;
  state::LivePtr<state::AsyncValue<CustomerList>> customers;
  state::LivePtr<bool> amountsMasked;
  state::LivePtr<state::AsyncValue<BusinessProfile>> businessProfile;
  // Reads the profile once, for an export started before the stream delivered; may throw.
  std::function<BusinessProfile()> fetchProfile;
  std::function<QDateTime()> now;
  std::function<void(const QString& location)> push;
  MessengerKey messenger;
  PrintService* print = nullptr;
  ShareService* share = nullptr;
  QString fontDir;  // empty: the installed Noto Sans
};

ReportsServices reportsServicesFrom(FeatureProviders& providers, state::LivePtr<bool> amountsMasked,
                                    std::shared_ptr<const class Clock> clock);

// The hourly sales chart: 24 bars in the primary colour over the hours 0, 3, … 21.
class HourlySalesChart : public QWidget {
 public:
  HourlySalesChart(QList<int> counts, QWidget* parent = nullptr);

  // Each hour label and where it is drawn, for the current size.
  QList<QPair<QString, QRectF>> hourLabels() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF plotRect() const;
  QRectF barRect(int hour) const;

  QList<int> counts_;
  int max_ = 0;
};

// "/reports" and "/staff-reports": the period's figures against the period before, in three
// tabs, with PDF and workbook export.
class ReportsScreen : public QWidget {
 public:
  static constexpr int kWideMinWidth = kWideWindowFrom;
  explicit ReportsScreen(ReportsServices services, QWidget* parent = nullptr);
  ~ReportsScreen() override;

  // --- selection ---
  const ReportSelection& selection() const { return selection_->get(); }
  void selectPeriod(ReportPeriod period);
  void setRange(std::optional<ReportDateRange> range);
  void setCompare(bool on);
  void setRankBasis(RankBasis basis);
  // The range dialog: 1 January five years back to tomorrow.
  QDialog* pickDateRange();

  // --- exports ---
  void exportPdf();
  void exportExcel();
  bool isExporting() const { return exporting_; }

  // --- what shows ---
  bool isWide() const { return wide_; }
  AppBar* appBar() const { return appBar_; }
  // The overview's card columns at most; fewer when a card would cut its title or figure.
  int statColumns() const { return wide_ ? 4 : 2; }
  QTabWidget* tabs() const { return tabs_; }
  QToolButton* exportButton() const { return exportButton_; }
  bool chipSelected(ReportPeriod period) const;
  QString rangeButtonText() const;
  bool clearButtonShown() const;
  // The body's centred message while loading or after a failure.
  QString bodyMessage() const;
  // Value texts of the stat cards by title, the trend text ("" without one).
  QString statValue(const QString& title) const;
  QString statTrend(const QString& title) const;
  // Bar fractions of the overview's top-products card.
  QList<double> topProductFractions() const;
  QStringList visibleTexts() const;
  const std::optional<ReportFigures>& figures() const { return shownFigures_; }
  // Renders what the latest selection gives now, without waiting for the next turn.
  void refreshNow();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class BodyState { Loading, Error, Data };
  void rebuild();
  void fill();
  void scheduleFill();
  void computeNow();  // the figures, without drawing them
  void setExporting(bool on);
  QWidget* buildFilterBar(QWidget* parent);
  QWidget* buildOverview(const ReportFigures& f, bool masked);
  QWidget* buildSales(const ReportFigures& f, bool masked);
  QWidget* buildProducts(const ReportFigures& f, bool masked);
  // Draws tab `index` from the figures shown; the others wait until they are opened.
  void fillTab(int index);
  QWidget* topProductsCard(const ReportFigures& f, bool masked, QWidget* parent, bool record);
  void showError(const QString& prefix, const QString& error);
  // Adds the chart `make` builds under `parent` to `column`: at once for refreshNow, else in a
  // slot of its height drawn on a later turn.
  void addChart(QVBoxLayout* column, QWidget* parent, int height, std::function<QWidget*(QWidget*)> make);
  void drawNextChart();

  ReportsServices services_;
  state::LivePtr<ReportSelection> selection_;
  state::LivePtr<std::optional<ReportFigures>> derived_;
  // Each record's instant, kept per chunk of the live lists across period switches.
  std::shared_ptr<ReportListCache> times_ = std::make_shared<ReportListCache>();
  std::optional<ReportFigures> shownFigures_;
  QVBoxLayout* layout_;
  AppBar* appBar_ = nullptr;
  QWidget* body_ = nullptr;
  QLabel* message_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QToolButton* exportButton_ = nullptr;
  CircularProgressIndicator* exportRing_ = nullptr;  // while an export runs
  QPushButton* rangeButton_ = nullptr;
  QToolButton* clearButton_ = nullptr;
  QCheckBox* compare_ = nullptr;
  std::vector<std::pair<ReportPeriod, QPushButton*>> chips_;
  std::vector<std::pair<QString, std::pair<QLabel*, QLabel*>>> statLabels_;
  QList<double> fractions_;
  std::optional<BodyState> builtState_;
  bool wide_ = true;
  bool exporting_ = false;
  bool fillQueued_ = false;
  bool chartsNow_ = false;  // refreshNow: charts are drawn with their page
  std::vector<std::pair<QPointer<QWidget>, std::function<QWidget*(QWidget*)>>> pendingCharts_;
  std::array<bool, 3> staleTabs_{};  // drawn from older figures than those shown
  // A tab's page built and waiting for its turn to be shown (the one shown stays until then).
  std::array<QPointer<QWidget>, 3> comingPages_{};
  std::vector<state::Subscription> subscriptions_;
};

}  // namespace zentrova
