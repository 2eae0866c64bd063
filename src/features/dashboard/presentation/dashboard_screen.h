#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/kit/window_width.h"
#include "features/dashboard/presentation/dashboard_header.h"
#include "features/dashboard/presentation/dashboard_sheets.h"
#include "features/dashboard/presentation/quick_actions.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

class QScrollArea;
class QVBoxLayout;

namespace zentrova {

class AppBar;
class ReflowGrid;
class UnreadableNotice;

// One figure of the stat grid: icon, title, value, trend or subtitle, sparkline; opens its sheet.
class StatCard : public ClickableRow {
 public:
  StatCard(AnyIcon icon, const QColor& accent, const QString& title, QWidget* parent = nullptr);
  // A trend shows an arrow and "%12.5 <label>"; without one the subtitle shows.
  void setValues(const QString& value, const std::optional<MonthlyTrend>& trend, const QString& trendLabel,
                 const QString& subtitle, const QList<double>& series);
  // Until the records its figure sums have arrived: a placeholder, never a figure of 0.
  void setPending();
  bool isPending() const { return pending_; }
  QString title() const { return title_->text(); }
  QString valueText() const { return pending_ ? QString() : value_->text(); }
  QString trendText() const { return trend_->text(); }
  std::optional<DashIcon> trendIcon() const { return trendIcon_; }
  QColor trendColor() const { return trendColor_; }
  // The colour the trend's text is drawn in.
  QColor trendTextColor() const { return trend_->palette().color(trend_->foregroundRole()); }
  MiniSparkline* sparkline() const { return sparkline_; }
  // The width that shows the title and the value whole.
  int neededWidth() const;

 private:
  QLabel* title_;
  QLabel* value_;
  IconBadge* arrow_;
  QLabel* trend_;
  MiniSparkline* sparkline_;
  std::optional<DashIcon> trendIcon_;
  QColor trendColor_;
  bool pending_ = false;
};

// "/home": the owner's figures of the day and the month, quick actions, the newest entries and
// the seven-day collections, each hiding with its module and masking its amounts.
class DashboardScreen : public QWidget {
 public:
  static constexpr int kWideMinWidth = kWideWindowFrom;
  explicit DashboardScreen(DashboardServices services, QWidget* parent = nullptr);
  ~DashboardScreen() override;

  bool isWide() const { return wide_; }
  // The narrow layout's bar; none while wide.
  AppBar* appBar() const { return appBar_; }
  DashboardHeader* header() const { return loading_ ? nullptr : header_; }
  std::vector<StatCard*> statCards() const;
  StatCard* statCard(const QString& title) const;
  // The summary's rows: label and value, in order.
  std::vector<std::pair<QString, QString>> summaryRows() const;
  CollectionsChart* chart() const { return loading_ ? nullptr : chart_; }
  QString chartTotal() const;
  QuickActionsGrid* quickActions() const { return loading_ ? nullptr : quickActions_; }
  // The recent entries shown (ids, newest first) and their amount texts.
  QStringList recentEntryIds() const;
  QStringList recentAmounts() const;
  // The body's centred message while loading or after a failure; empty when the figures show.
  QString bodyMessage() const;
  // Whether the recent entries, the summary and the chart stand in one row (wide, and room
  // for each) or one under another.
  bool lowerSectionIsRow() const;
  bool isLoading() const { return loading_ != nullptr; }
  // The stat grid's columns now: four wide and two narrow at most, fewer when the cards
  // would not show their titles and values whole.
  int statColumns() const;
  const SharedDashboardServices& services() const { return services_; }
  // Opens the entry detail of a recent entry (by its position).
  void openRecent(int index);
  // Rebuilds at once what a data change would rebuild on the next turn.
  void refreshNow();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class BodyState { Loading, Error, Data };
  void rebuild();
  // Builds the body's next part; false once it is whole.
  bool buildBodyStep();
  void scheduleBodyStep();
  void scheduleRefresh();
  void refresh();
  QWidget* buildStatGrid(QWidget* parent);
  QWidget* buildRecent(QWidget* parent);
  QWidget* buildSummary(QWidget* parent);
  QWidget* buildChart(QWidget* parent);
  void refreshRecent();
  void scheduleLower();
  void refreshLower();  // the chart and the recent rows
  QSet<QString> disabled() const;

  SharedDashboardServices services_;
  QVBoxLayout* layout_;
  AppBar* appBar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
  int bodyStep_ = 0;
  int buildGeneration_ = 0;
  DashboardHeader* header_ = nullptr;
  UnreadableNotice* notice_ = nullptr;
  QuickActionsGrid* quickActions_ = nullptr;
  ReflowGrid* statGrid_ = nullptr;
  QWidget* lower_ = nullptr;
  bool lowerQueued_ = false;
  CollectionsChart* chart_ = nullptr;
  QLabel* chartTotal_ = nullptr;
  QLabel* message_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* recentBox_ = nullptr;
  std::vector<std::pair<QString, QLabel*>> summary_;
  std::vector<StatCard*> cards_;
  QList<LedgerTransaction> recent_;
  QStringList recentAmounts_;
  bool wide_ = true;
  bool built_ = false;
  bool refreshQueued_ = false;
  bool rebuildQueued_ = false;
  std::optional<BodyState> builtState_;
  QSet<QString> builtDisabled_;
  std::vector<state::Subscription> subscriptions_;
};

}  // namespace zentrova
