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
#include <QHelpEvent>
#include <QToolTip>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>
#include <numeric>

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

QFont headerFont(const QTableView* table, int column) {
  QFont font = table->horizontalHeader()->font();
  if (const QVariant f = table->model()->headerData(column, Qt::Horizontal, Qt::FontRole); f.canConvert<QFont>())
    font = f.value<QFont>();
  font.setBold(true);  // measured as the widest the style may draw it
  return font;
}

QString headerText(const QTableView* table, int column) {
  const QHeaderView* header = table->horizontalHeader();
  const QAbstractItemModel* model = table->model();
  if (!model || header->isHidden()) return {};
  return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int headerPadding(const QTableView* table) {
  const QHeaderView* header = table->horizontalHeader();
  return 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 12;
}

int headerWidth(const QTableView* table, int column) {
  const QString text = headerText(table, column);
  if (text.isEmpty()) return 0;
  return QFontMetrics(headerFont(table, column)).horizontalAdvance(text) + headerPadding(table);
}

// The width of the header of `column` on two lines, broken at the space that makes its wider
// line the narrowest; its one-line width when it has no space.
int twoLineHeaderWidth(const QTableView* table, int column) {
  const QString text = headerText(table, column);
  if (text.isEmpty()) return 0;
  const QFontMetrics metrics(headerFont(table, column));
  int best = metrics.horizontalAdvance(text);
  for (int at = text.indexOf(QLatin1Char(' ')); at > 0; at = text.indexOf(QLatin1Char(' '), at + 1))
    best = std::min(best, std::max(metrics.horizontalAdvance(text.left(at)), metrics.horizontalAdvance(text.mid(at + 1))));
  return best + headerPadding(table);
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
      laidOut_(columns_.size(), -1), widestSeen_(columns_.size(), 0) {
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setStretchLastSection(false);
  table->horizontalHeader()->setTextElideMode(Qt::ElideNone);
  table->viewport()->installEventFilter(this);
  table->installEventFilter(this);
  // A view scrolls a clicked cell into view; a table whose columns fit has nowhere to go.
  connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (!table_) return;
    if (value != 0 && table_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
      table_->horizontalScrollBar()->setValue(0);
    // A press on a cell (a row's ⋮ half out of view) does not move a table that scrolls sideways
    // either: the row stays where it was pressed, and its menu opens there.
    else if (pressedAt_ >= 0 && value != pressedAt_)
      table_->horizontalScrollBar()->setValue(pressedAt_);
  });
  watchModel();
  schedule();
}

void TableColumns::setLeastModel(QAbstractItemModel* all) {
  if (leastModel_) leastModel_->disconnect(this);
  leastModel_ = all;
  leastSeen_.assign(columns_.size(), 0);
  if (!all) return;
  // Once a turn however many changes come: each weighing reads every row.
  const auto again = [this] {
    if (leastPending_) return;
    leastPending_ = true;
    QTimer::singleShot(0, this, [this] {
      leastPending_ = false;
      weighLeastModel();
    });
  };
  connect(all, &QAbstractItemModel::modelReset, this, again);
  connect(all, &QAbstractItemModel::layoutChanged, this, again);
  connect(all, &QAbstractItemModel::rowsInserted, this, again);
  connect(all, &QAbstractItemModel::rowsRemoved, this, again);
  connect(all, &QAbstractItemModel::dataChanged, this, again);
  weighLeastModel();
}

void TableColumns::weighLeastModel() {
  if (!table_ || !leastModel_) return;
  // Glyph by glyph over every row, the few widest of each column laid out as the table draws them.
  const int rows = leastModel_->rowCount();
  bool wider = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const TableColumn& c = columns_[i];
    if (c.fit != TableColumn::Fit::Content) continue;
    const QStyleOptionViewItem option = cellOption(c.column);
    GlyphWidths widths(option.font);
    std::array<std::pair<int, int>, kWeighedLaidOut> heaviest;
    heaviest.fill({-1, -1});
    for (int row = 0; row < rows; ++row) {
      const int estimate = widths.of(leastModel_->index(row, c.column).data(Qt::DisplayRole).toString());
      if (estimate <= heaviest.back().first) continue;
      auto at = std::find_if(heaviest.begin(), heaviest.end(), [&](const auto& h) { return estimate > h.first; });
      std::move_backward(at, heaviest.end() - 1, heaviest.end());
      *at = {estimate, row};
    }
    int widest = 0;
    for (const auto& [estimate, row] : heaviest) {
      if (row < 0) continue;
      const QModelIndex index = leastModel_->index(row, c.column);
      if (QAbstractItemDelegate* delegate = table_->itemDelegateForIndex(index))
        widest = std::max(widest, delegate->sizeHint(option, index).width());
    }
    if (widest > leastSeen_[i]) wider = true;
    leastSeen_[i] = std::max(leastSeen_[i], widest);
  }
  if (wider) schedule();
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
  widestSeen_.assign(columns_.size(), 0);
  leastSeen_.assign(columns_.size(), 0);
  weighLeastModel();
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
  if (!table_ || !table_->model() || !table_->isVisible()) return;
  const QAbstractItemModel* model = table_->model();
  const QModelIndex root = table_->rootIndex();
  const int rows = model->rowCount(root);
  if (weighedTo_ >= rows) return;
  const int end = std::min(rows, weighedTo_ + kWeighedPerTurn);
  bool wider = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const TableColumn& c = columns_[i];
    if (c.fit != TableColumn::Fit::Content) continue;  // names and notes follow the rows on the page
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
    if (weighed_[i] > before && weighed_[i] + gap_ > shown) wider = true;
  }
  weighedTo_ = end;
  if (wider) fit();
  weighLater();
}

void TableColumns::weighLater() {
  // A table out of sight (another section's page) weighs on once it shows again.
  if (weighing_ || measuredAll() || !table_ || !table_->isVisible()) return;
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
  if (watched == table_->viewport() && event->type() == QEvent::Resize) {
    kit::invokeSafely([this] { fit(); }, "table columns");
  } else if (watched == table_->viewport() && event->type() == QEvent::ToolTip) {
    if (showCutText(event)) return true;
  } else if (watched == table_->viewport() &&
             (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    // The view scrolls to the pressed cell inside the press; held until the press is done.
    pressedAt_ = table_->horizontalScrollBar()->value();
    QTimer::singleShot(0, this, [this] { pressedAt_ = -1; });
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

// A name or note cut by its column shows whole in a tooltip (a cell's own tooltip comes first).
bool TableColumns::showCutText(QEvent* event) {
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = table_->indexAt(help->pos());
  if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
  const int slot = slotOf(index.column());
  if (slot < 0 || columns_[std::size_t(slot)].fit == TableColumn::Fit::Fixed ||
      columns_[std::size_t(slot)].fit == TableColumn::Fit::Content)
    return false;
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty() || laidOutWidth(index.column(), index.row(), cellOption(index.column())) <=
                            table_->horizontalHeader()->sectionSize(index.column()))
    return false;
  QToolTip::showText(help->globalPos(), text, table_->viewport(), table_->visualRect(index));
  return true;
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
    widest = twoLineHeaderWidth(table_, column);
    const QStyleOptionViewItem option = cellOption(column);
    const int rows = std::min(table_->model()->rowCount(table_->rootIndex()), kMeasuredRows);
    for (int row = 0; row < rows; ++row) widest = std::max(widest, laidOutWidth(column, row, option));
    if (slot >= 0) laidOut_[std::size_t(slot)] = widest;
  }
  if (slot >= 0) widest = std::max(widest, weighed_[std::size_t(slot)]);
  return widest;
}

int TableColumns::leastWidth() const { return least_; }

int TableColumns::leastTableWidth(bool squeezed) const {
  const int least = squeezed ? least_ - squeezable_ : least_;
  if (!table_) return least;
  const int frame = 2 * table_->frameWidth();
  // Counted whether it shows or not: a search that leaves fewer rows does not give its room.
  const QScrollBar* bar = table_->verticalScrollBar();
  const int scrollBar = table_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                            ? 0
                            : bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
  return least + frame + scrollBar;
}

void TableColumns::fit() {
  // Measuring every column over a page of rows is costly: a screen that sizes the columns
  // right after changing its rows spares the sizing that change asked for.
  pending_ = false;
  if (!table_) return;
  // Resizing a section or the scroll bar's policy may resize the viewport (a scroll bar shows
  // or hides) and so ask for a sizing inside this one: it runs once this one is done, at the
  // viewport's new width, never with this one's widths set over it.
  if (fitting_) {
    refit_ = true;
    return;
  }
  for (int pass = 0; pass < 3; ++pass) {
    {
      const QScopedValueRollback<bool> once(fitting_, true);
      refit_ = false;
      fitOnce();
    }
    if (!refit_) break;
  }
}

void TableColumns::fitOnce() {
  watchModel();
  if (!table_->model()) return;
  QHeaderView* header = table_->horizontalHeader();
  const int available = table_->viewport()->width();

  // need: the least a column takes; natural: what shows its cells whole (a name or note up to
  // twice its least: one longer than that is cut). A content column whose title is wider than
  // its cells takes the title on two lines. Content columns take `gap` more than their cells.
  const std::size_t n = columns_.size();
  std::vector<int> need(n, 0);
  std::vector<int> natural(n, 0);
  std::vector<int> content(n, 0);
  const auto isText = [](TableColumn::Fit fit) { return fit == TableColumn::Fit::Name || fit == TableColumn::Fit::Note; };
  int contentColumns = 0;
  int least = 0;  // names and notes at their least whatever the rows, the content columns tight
  int squeezable = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const TableColumn& c = columns_[i];
    switch (c.fit) {
      case TableColumn::Fit::Fixed:
        need[i] = natural[i] = c.width;
        least += c.width;
        break;
      case TableColumn::Fit::Content:
        content[i] = contentWidth(c.column);
        widestSeen_[i] = std::max(widestSeen_[i], content[i]);
        least += std::max(widestSeen_[i], leastSeen_.empty() ? 0 : leastSeen_[i]) + kTightGap;
        ++contentColumns;
        break;
      case TableColumn::Fit::Name:
      case TableColumn::Fit::Note: {
        // A note needs only its floor: it is given room after the names, so it gives way first.
        const int offered = c.fit == TableColumn::Fit::Name ? std::max(c.width, kNameLeast) : std::max(c.width, kNoteFloor);
        const int floor = c.fit == TableColumn::Fit::Name ? offered : kNoteFloor;
        natural[i] = std::min(contentWidth(c.column) + kColumnGap, 2 * offered);
        need[i] = std::min(natural[i], floor);
        least += floor;
        if (c.fit == TableColumn::Fit::Name) squeezable += std::max(0, floor - kNameSqueezed);
        break;
      }
    }
  }
  if (least != least_ || squeezable != squeezable_) {
    least_ = least;
    squeezable_ = squeezable;
    if (onLeastChanged_) onLeastChanged_();
  }
  const auto total = [](const std::vector<int>& of) { return std::accumulate(of.begin(), of.end(), 0); };
  // Short of room, the content columns give up some of the room between them first.
  const int fixedNeed = total(need);
  const int contentNeed = total(content);
  gap_ = kColumnGap;
  if (contentColumns > 0 && fixedNeed + contentNeed + contentColumns * kColumnGap > available) {
    const int room = available - fixedNeed - contentNeed;
    gap_ = std::clamp(room >= 0 ? room / contentColumns : 0, kTightGap, kColumnGap);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (columns_[i].fit == TableColumn::Fit::Content) need[i] = natural[i] = content[i] + gap_;

  // Room left goes to the names, then the notes, up to their natural width, then evenly to
  // every column that is not fixed. Still short, the names give way down to kNameSqueezed.
  int spare = available - total(need);
  std::vector<int> width = need;
  for (std::size_t i = 0; i < n && spare < 0; ++i) {
    if (columns_[i].fit != TableColumn::Fit::Name) continue;
    const int give = std::min(-spare, std::max(0, width[i] - kNameSqueezed));
    width[i] -= give;
    spare += give;
  }
  std::vector<int> first;  // the names, and the notes that grow with them
  std::vector<int> then;   // the other notes
  std::vector<int> growers;
  for (std::size_t i = 0; i < n; ++i) {
    if (columns_[i].fit == TableColumn::Fit::Fixed) continue;
    growers.push_back(static_cast<int>(i));
    if (!isText(columns_[i].fit)) continue;
    if (columns_[i].fit == TableColumn::Fit::Name || columns_[i].withNames) first.push_back(static_cast<int>(i));
    else then.push_back(static_cast<int>(i));
  }
  // Among `group`, a pixel at a time to the narrowest, each up to its natural width: columns
  // that both want more end equally wide.
  const auto fill = [&](std::vector<int> group) {
    while (spare > 0) {
      std::erase_if(group, [&](int i) { return width[i] >= natural[i]; });
      if (group.empty()) return;
      const int narrowest = *std::min_element(group.begin(), group.end(), [&](int a, int b) { return width[a] < width[b]; });
      ++width[narrowest];
      --spare;
    }
  };
  if (spare > 0) {
    fill(first);
    fill(then);
    if (!growers.empty()) {
      const int share = spare / static_cast<int>(growers.size());
      for (int i : growers) width[i] += share;
      width[growers.front()] += spare - share * static_cast<int>(growers.size());
      spare = 0;
    }
  }

  for (std::size_t i = 0; i < n; ++i) {
    const int column = columns_[i].column;
    if (header->isSectionHidden(column)) header->setSectionHidden(column, false);
    if (header->sectionSize(column) != width[i]) header->resizeSection(column, width[i]);
  }
  wrapHeader(width);
  // Still too wide for the columns that must show: scroll sideways, never cut them.
  table_->setHorizontalScrollBarPolicy(spare < 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (spare >= 0) table_->horizontalScrollBar()->setValue(0);
  weighLater();
}

// Two lines for the header when a title is wider than its column.
void TableColumns::wrapHeader(const std::vector<int>& width) {
  QHeaderView* header = table_->horizontalHeader();
  if (header->isHidden()) return;
  // The style draws the titles with the header's alignment flags: word wrap among them.
  if (!(int(header->defaultAlignment()) & Qt::TextWordWrap))
    header->setDefaultAlignment(Qt::Alignment(int(header->defaultAlignment()) | Qt::TextWordWrap));
  int lines = 1;
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (!header->isSectionHidden(columns_[i].column) && headerWidth(table_, columns_[i].column) > width[i]) lines = 2;
  if (lines == headerLines_) return;
  headerLines_ = lines;
  if (lines == 1) {
    header->setMinimumHeight(0);
    return;
  }
  const QFontMetrics metrics(header->font());
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  header->setMinimumHeight(std::max(header->sizeHint().height(), 2 * metrics.lineSpacing() + 2 * margin + 8));
}

}  // namespace zentrova
