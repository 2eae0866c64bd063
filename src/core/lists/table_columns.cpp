#include "core/lists/table_columns.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <QHash>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

// A fill column never goes below this, whatever else must give way.
constexpr int kFillFloor = 64;
// Room between a content column's widest text and the next column, so figures do not run
// into each other.
constexpr int kColumnGap = 12;

int headerWidth(const QTableView* table, int column) {
  const QHeaderView* header = table->horizontalHeader();
  const QAbstractItemModel* model = table->model();
  if (!model || header->isHidden()) return 0;
  const QString text = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  if (text.isEmpty()) return 0;
  QFont font = header->font();
  if (const QVariant f = model->headerData(column, Qt::Horizontal, Qt::FontRole); f.canConvert<QFont>())
    font = f.value<QFont>();
  font.setBold(true);  // measured as the widest the style may draw it
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  return QFontMetrics(font).horizontalAdvance(text) + 2 * margin + 12;
}

// A text's width as the sum of its glyphs' advances: no shaping or kerning, so close enough to
// tell the widest few texts of a column from the rest, and cheap enough for every row.
class GlyphWidths {
 public:
  explicit GlyphWidths(const QFont& font) : metrics_(font) { latin_.fill(-1); }

  int of(const QString& text) {
    int sum = 0;
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u < latin_.size()) {
        int& w = latin_[u];
        if (w < 0) w = metrics_.horizontalAdvance(c);
        sum += w;
      } else {
        auto it = other_.constFind(u);
        if (it == other_.constEnd()) it = other_.insert(u, metrics_.horizontalAdvance(c));
        sum += *it;
      }
    }
    return sum;
  }

 private:
  QFontMetrics metrics_;
  std::array<int, 0x180> latin_;  // Latin-1 and Latin Extended-A: every Turkish letter
  QHash<char16_t, int> other_;
};

}  // namespace

TableColumns::TableColumns(QTableView* table, std::vector<TableColumn> columns)
    : QObject(table), table_(table), columns_(std::move(columns)), weighed_(columns_.size(), 0),
      laidOut_(columns_.size(), -1) {
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setStretchLastSection(false);
  table->viewport()->installEventFilter(this);
  table->installEventFilter(this);
  watchModel();
  schedule();
}

void TableColumns::watchModel() {
  QAbstractItemModel* model = table_ ? table_->model() : nullptr;
  if (model == model_) return;
  if (model_) model_->disconnect(this);
  model_ = model;
  if (!model) return;
  rowsChanged();
  const auto later = [this] { rowsChanged(); };
  connect(model, &QAbstractItemModel::modelReset, this, later);
  connect(model, &QAbstractItemModel::layoutChanged, this, later);
  connect(model, &QAbstractItemModel::rowsInserted, this, later);
  connect(model, &QAbstractItemModel::rowsRemoved, this, later);
  connect(model, &QAbstractItemModel::dataChanged, this, later);
  connect(model, &QAbstractItemModel::headerDataChanged, this, [this] { remeasure(); });
}

void TableColumns::remeasure() {
  laidOut_.assign(columns_.size(), -1);
  schedule();
}

void TableColumns::rowsChanged() {
  laidOut_.assign(columns_.size(), -1);
  weighed_.assign(columns_.size(), 0);
  weighedTo_ = kMeasuredRows;
  schedule();
}

bool TableColumns::measuredAll() const {
  return !table_ || !table_->model() || weighedTo_ >= table_->model()->rowCount(table_->rootIndex());
}

int TableColumns::slotOf(int column) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].column == column) return static_cast<int>(i);
  return -1;
}

void TableColumns::weighNext() {
  weighing_ = false;
  if (!table_ || !table_->model()) return;
  const QAbstractItemModel* model = table_->model();
  const QModelIndex root = table_->rootIndex();
  const int rows = model->rowCount(root);
  if (weighedTo_ >= rows) return;
  const int end = std::min(rows, weighedTo_ + kWeighedPerTurn);
  bool wider = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const TableColumn& c = columns_[i];
    if (c.fit != TableColumn::Fit::Content) continue;  // fill columns follow the rows on the page
    const QStyleOptionViewItem option = cellOption(c.column);
    GlyphWidths widths(option.font);
    std::array<std::pair<int, int>, kWeighedLaidOut> heaviest;  // (estimate, row), heaviest first
    heaviest.fill({-1, -1});
    for (int row = weighedTo_; row < end; ++row) {
      const int estimate = widths.of(model->index(row, c.column, root).data(Qt::DisplayRole).toString());
      if (estimate <= heaviest.back().first) continue;
      auto at = std::find_if(heaviest.begin(), heaviest.end(), [&](const auto& h) { return estimate > h.first; });
      std::move_backward(at, heaviest.end() - 1, heaviest.end());
      *at = {estimate, row};
    }
    const int before = weighed_[i];
    for (const auto& [estimate, row] : heaviest)
      if (row >= 0) weighed_[i] = std::max(weighed_[i], laidOutWidth(c.column, row, option));
    // Only a cell wider than the column's width asks for a new sizing.
    const int shown = table_->horizontalHeader()->sectionSize(c.column);
    if (weighed_[i] > before && weighed_[i] + kColumnGap > shown) wider = true;
  }
  weighedTo_ = end;
  if (wider) fit();
  weighLater();
}

void TableColumns::weighLater() {
  if (weighing_ || measuredAll()) return;
  weighing_ = true;
  QTimer::singleShot(0, this, [this] { kit::invokeSafely([this] { weighNext(); }, "table columns"); });
}

void TableColumns::schedule() {
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (!pending_) return;  // sized already since it was asked for
    fit();
  });
}

bool TableColumns::eventFilter(QObject* watched, QEvent* event) {
  if (!table_) return QObject::eventFilter(watched, event);
  if (watched == side_ && !yielding_) {
    // The screen shows or hides the panel itself: shown, it still gives way when there is no
    // room; hidden, it is not this rule's to bring back.
    if (event->type() == QEvent::ShowToParent) schedule();
    else if (event->type() == QEvent::HideToParent) sideYielded_ = false;
    return QObject::eventFilter(watched, event);
  }
  if (watched == table_->viewport() && event->type() == QEvent::Resize) {
    kit::invokeSafely([this] { fit(); }, "table columns");
  } else if (watched == table_) {
    switch (event->type()) {
      case QEvent::FontChange:
      case QEvent::StyleChange:
        remeasure();
        break;
      case QEvent::Show:
        schedule();
        break;
      default: break;
    }
  }
  return QObject::eventFilter(watched, event);
}

QStyleOptionViewItem TableColumns::cellOption(int column) const {
  QStyleOptionViewItem option;
  option.initFrom(table_);
  option.widget = table_;
  option.font = table_->font();
  option.fontMetrics = QFontMetrics(option.font);
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.decorationAlignment = Qt::AlignCenter;
  option.decorationPosition = QStyleOptionViewItem::Left;
  const int icon = table_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table_);
  option.decorationSize = table_->iconSize().isValid() ? table_->iconSize() : QSize(icon, icon);
  option.textElideMode = Qt::ElideNone;
  option.rect = QRect(0, 0, table_->horizontalHeader()->sectionSize(column), table_->verticalHeader()->defaultSectionSize());
  return option;
}

int TableColumns::laidOutWidth(int column, int row, const QStyleOptionViewItem& option) const {
  const QModelIndex index = table_->model()->index(row, column, table_->rootIndex());
  QAbstractItemDelegate* delegate = table_->itemDelegateForIndex(index);
  return delegate ? delegate->sizeHint(option, index).width() : 0;
}

int TableColumns::contentWidth(int column) const {
  if (!table_ || !table_->model()) return 0;
  const int slot = slotOf(column);
  int widest = slot >= 0 ? laidOut_[std::size_t(slot)] : -1;
  if (widest < 0) {
    widest = headerWidth(table_, column);
    const QStyleOptionViewItem option = cellOption(column);
    const int rows = std::min(table_->model()->rowCount(table_->rootIndex()), kMeasuredRows);
    for (int row = 0; row < rows; ++row) widest = std::max(widest, laidOutWidth(column, row, option));
    if (slot >= 0) laidOut_[std::size_t(slot)] = widest;
  }
  if (slot >= 0) widest = std::max(widest, weighed_[std::size_t(slot)]);
  return widest;
}

int TableColumns::leastWidth() const { return least_; }

void TableColumns::yieldSidePanel(QWidget* side, int spacing) {
  if (side_) side_->removeEventFilter(this);
  side_ = side;
  sideSpacing_ = spacing;
  sideYielded_ = false;
  if (side_) side_->installEventFilter(this);
  schedule();
}

void TableColumns::yieldSide(int tableWidth) {
  // Only while the table shows: a narrow layout hides both and decides on its own.
  if (!side_ || !table_->isVisible()) return;
  const int frame = table_->width() - table_->viewport()->width();
  // The table's width with the panel beside it.
  const int withSide = side_->isHidden() ? tableWidth - side_->width() - sideSpacing_ : tableWidth;
  const bool room = withSide - frame >= least_;
  const QScopedValueRollback<bool> ours(yielding_, true);
  if (!room && !side_->isHidden()) {
    sideYielded_ = true;
    side_->hide();
  } else if (room && side_->isHidden() && sideYielded_) {
    sideYielded_ = false;
    side_->show();
  }
}

void TableColumns::fit() {
  // Measuring every column over a page of rows is costly: a screen that sizes the columns
  // right after changing its rows spares the sizing that change asked for.
  pending_ = false;
  if (!table_) return;
  watchModel();
  if (!table_->model()) return;
  QHeaderView* header = table_->horizontalHeader();
  const int available = table_->viewport()->width();

  // need: the least a column takes before an optional column is hidden; natural: what shows
  // its cells whole (a fill column up to twice its least: a name longer than that is cut).
  const std::size_t n = columns_.size();
  std::vector<int> need(n, 0);
  std::vector<int> natural(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const TableColumn& c = columns_[i];
    switch (c.fit) {
      case TableColumn::Fit::Fixed: need[i] = natural[i] = c.width; break;
      case TableColumn::Fit::Content: need[i] = natural[i] = contentWidth(c.column) + kColumnGap; break;
      case TableColumn::Fit::Fill: {
        const int least = std::max(c.width, kFillFloor);
        natural[i] = std::min(contentWidth(c.column) + kColumnGap, 2 * least);
        need[i] = std::min(natural[i], least);
        break;
      }
    }
  }
  least_ = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (columns_[i].dropOrder == 0 || columns_[i].keptBesidePanel) least_ += need[i];
  yieldSide(table_->width());

  std::vector<bool> shown(n, true);
  auto total = [&](const std::vector<int>& of) {
    int sum = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (shown[i]) sum += of[i];
    return sum;
  };
  while (total(need) > available) {
    int drop = -1;
    for (std::size_t i = 0; i < n; ++i)
      if (shown[i] && columns_[i].dropOrder > 0 && (drop < 0 || columns_[i].dropOrder >= columns_[drop].dropOrder))
        drop = static_cast<int>(i);
    if (drop < 0) break;
    shown[drop] = false;
  }

  // Room left goes to the fill columns up to their natural width, then evenly to every
  // column that is not fixed; too little room cuts the fill columns further, last first.
  int spare = available - total(need);
  std::vector<int> width = need;
  std::vector<int> fills;
  std::vector<int> growers;
  for (std::size_t i = 0; i < n; ++i) {
    if (!shown[i] || columns_[i].fit == TableColumn::Fit::Fixed) continue;
    growers.push_back(static_cast<int>(i));
    if (columns_[i].fit == TableColumn::Fit::Fill) fills.push_back(static_cast<int>(i));
  }
  if (spare > 0) {
    for (int i : fills) {
      const int give = std::min(spare, std::max(0, natural[i] - width[i]));
      width[i] += give;
      spare -= give;
    }
    if (!growers.empty()) {
      const int share = spare / static_cast<int>(growers.size());
      for (int i : growers) width[i] += share;
      width[growers.front()] += spare - share * static_cast<int>(growers.size());
      spare = 0;
    }
  } else if (spare < 0) {
    for (auto it = fills.rbegin(); it != fills.rend() && spare < 0; ++it) {
      const int give = std::min(-spare, std::max(0, width[*it] - std::min(kFillFloor, natural[*it])));
      width[*it] -= give;
      spare += give;
    }
  }

  dropped_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const int column = columns_[i].column;
    if (!shown[i]) dropped_.push_back(column);
    if (header->isSectionHidden(column) != !shown[i]) header->setSectionHidden(column, !shown[i]);
    if (shown[i] && header->sectionSize(column) != width[i]) header->resizeSection(column, width[i]);
  }
  // Still too wide with only the columns that must show: scroll sideways, never cut them.
  table_->setHorizontalScrollBarPolicy(spare < 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  weighLater();
}

}  // namespace zentrova
