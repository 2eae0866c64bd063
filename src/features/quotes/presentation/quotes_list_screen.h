#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>
#include <vector>

#include "features/quotes/presentation/quote_screen_services.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace zentrova {

class AppBar;
class FloatingAddButton;
class QuoteStatePages;
class TileListView;
class UnreadableNotice;
class KitIconButton;

// A status's colour (the 700 shade): orange, green, red.
QRgb quoteStatusColor(QuoteStatus status);

// One row of a quotation list: the record (kept alive by the list) and its total, computed
// once when the list arrives.
struct QuoteRow {
  const Quotation* quote;
  double total;
};
std::vector<QuoteRow> quoteRows(const QuotationList& quotes);

// The rows of a quotation list; amounts leave data() masked while masking is on.
class QuoteListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void setQuotes(QuotationList quotes);
  void setMasked(bool masked);
  bool masked() const { return masked_; }
  const QuoteRow* rowAt(int row) const;
  const Quotation* quoteAt(int row) const {
    const QuoteRow* r = rowAt(row);
    return r ? r->quote : nullptr;
  }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  static constexpr int kAmountRole = Qt::UserRole + 1;

 private:
  QuotationList quotes_;
  std::vector<QuoteRow> rows_;
  bool masked_ = false;
};

// A three-line entry: the status avatar, the customer, number and date, the status badge
// (and "Satışa çevrildi"), the total at the end.
class QuoteTileDelegate : public QStyledItemDelegate {
 public:
  QuoteTileDelegate(const QuoteListModel* model, QObject* parent);
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  const QuoteListModel* model_;
};

// The quotations not in the trash, newest first, each opening its preview. Wide from 900 px
// with its own add button; narrow below with the drawer's menu button (the shell's add
// button adds there).
class QuotesListScreen : public QWidget {
 public:
  explicit QuotesListScreen(QuoteScreenServices services, QWidget* parent = nullptr);
  ~QuotesListScreen() override;

  // "loading", "error", "empty" or "list".
  QString bodyState() const;
  TileListView* list() const { return list_; }
  void openTrash();

 private:
  void refresh();

  QuoteScreenServices services_;
  AppBar* bar_;
  KitIconButton* menu_;
  UnreadableNotice* notice_;
  QuoteStatePages* stack_;
  QWidget* empty_;
  TileListView* list_;
  QuoteListModel* model_;
  FloatingAddButton* add_;
  state::LivePtr<state::AsyncValue<QuotationList>> quotes_;
  state::LivePtr<bool> masked_;
  state::Subscription quotesSub_, maskedSub_;
};

}  // namespace zentrova
