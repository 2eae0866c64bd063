#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/lists/row_buttons_delegate.h"
#include "features/expenses/application/expense_filter_state.h"
#include "features/expenses/application/expense_list_logic.h"
#include "features/expenses/presentation/expense_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace zentrova {

class ActiveFilterChipsRow;
class AppBar;
class FigureCard;
class FilterButton;
class FloatingAddButton;
class ListEmptyState;
class UnreadableNotice;
class MobileFilterSearchBar;
class PageHeaderBar;

// The shown expenses as a list model: the live list and the rows its filter keeps, pointing
// into it. Amounts leave `data()` already masked while the switch is on.
class ExpenseListModel : public QAbstractListModel {
 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, AmountRole, CategoryRole };

  using QAbstractListModel::QAbstractListModel;

  void setExpenses(ExpenseList list, std::vector<const Expense*> shown);
  void setMasked(bool masked);
  const Expense* expenseAt(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  ExpenseList list_;
  std::vector<const Expense*> shown_;
  bool masked_ = false;
};

// Paints one expense card per row: the category circle, title, elided subtitle, the amount and
// the delete button ("Sil"). A click on the button asks to delete, anywhere else edits.
class ExpenseTileDelegate : public RowButtonsDelegate {
 public:
  static constexpr int kTileHeight = 72;
  static constexpr int kGap = 8;

  struct Actions {
    std::function<void(int row)> edit;
    std::function<void(int row)> remove;
  };

  ExpenseTileDelegate(QObject* parent, Actions actions) : RowButtonsDelegate(parent), actions_(std::move(actions)) {}

  // The height of a flat row.
  static constexpr int kRowHeight = 64;

  // Where a row's card and its delete button are drawn, for a row rectangle of the view.
  static QRect cardRect(const QRect& row, bool flat = false);
  static QRect deleteRect(const QRect& row, bool flat = false);

  // Wide windows draw flat rows parted by lines, as the other lists' tables; narrow ones cards.
  void setFlat(bool flat) { flat_ = flat; }
  bool flat() const { return flat_; }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  QList<Button> buttons(const QRect& rect, const QModelIndex& index) const override;
  bool clickedElsewhere(const QRect& rect, const QPoint& pos, const QModelIndex& index) override;

 private:
  Actions actions_;
  bool flat_ = false;
};

// "/expenses": the month's and all-time figures, search and filters over the live expenses,
// and their tiles. Wide from 900 pixels (page header and its own add button), narrow below
// (app bar and the compact filter bar; the shell's add button adds).
class ExpenseListScreen : public QWidget {
 public:

  explicit ExpenseListScreen(const ExpenseScreenServices& services, QWidget* parent = nullptr);
  ~ExpenseListScreen() override;

  bool isWide() const { return wide_; }
  const ExpenseFilterState& filter() const { return filter_; }
  void setFilter(const ExpenseFilterState& filter);
  QString query() const { return query_; }
  void setQuery(const QString& query);

  // What the screen shows now, for tests and screenshots.
  QListView* listView() const { return list_; }
  ExpenseListModel* model() const { return model_; }
  QString monthFigureText() const;
  QString totalFigureText() const;
  QString monthCaptionText() const;
  QString totalCaptionText() const;
  // "list", "empty", "loading" or "error".
  QString bodyState() const;
  QString emptyTitle() const;
  QString errorText() const;
  ActiveFilterChipsRow* chipsRow() const { return chips_; }

  void openFilterPanel();
  void addExpense();
  void editRow(int row);
  void askDeleteRow(int row);

 private:
  void applyLayout();
  void recompute();
  void refreshChips();

  ExpenseScreenServices services_;
  state::LivePtr<state::AsyncValue<ExpenseList>> expenses_;
  state::LivePtr<bool> masked_;
  std::vector<state::Subscription> subscriptions_;

  ExpenseFilterState filter_;
  QString query_;
  bool wide_ = true;

  AppBar* appBar_ = nullptr;
  PageHeaderBar* header_ = nullptr;
  FigureCard* monthCard_ = nullptr;
  FigureCard* totalCard_ = nullptr;
  QWidget* wideSearchRow_ = nullptr;
  QLineEdit* search_ = nullptr;
  FilterButton* filterButton_ = nullptr;
  MobileFilterSearchBar* mobileBar_ = nullptr;
  ActiveFilterChipsRow* chips_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QListView* list_ = nullptr;
  ExpenseTileDelegate* delegate_ = nullptr;
  ExpenseListModel* model_ = nullptr;
  ListEmptyState* empty_ = nullptr;
  QLabel* error_ = nullptr;
  UnreadableNotice* notice_ = nullptr;
  FloatingAddButton* addButton_ = nullptr;
};

}  // namespace zentrova
