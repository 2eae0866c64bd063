/*
 * Gives item views keyboard row actions. RowKeys becomes a child and event filter of the view,
 * turning Enter, Space, Delete and the menu keys on the current row into the RowKeyActions
 * callbacks, each run through kit::invokeSafely. It also moves to the first cell when the view is
 * tabbed into, restores the current row after a model reset, and can open the row menu on
 * right-click.
 */
#include "core/widgets/row_keys.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTableView>

#include "core/widgets/kit_style.h"

namespace zentrova {

namespace {

class RowKeys : public QObject {
 public:
  // Parented to the view, so it is deleted with the view and installRowKeys needs no owner.
  RowKeys(QAbstractItemView* view, RowKeyActions actions) : QObject(view), view_(view), actions_(std::move(actions)) {
    // Tab leaves the view instead of moving between cells.
    view->setTabKeyNavigation(false);
    view->setFocusPolicy(Qt::StrongFocus);
    view->installEventFilter(this);
    // A list rebuilt under the keyboard (a tick, new data) keeps its place.
    if (QAbstractItemModel* model = view->model()) {
      QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = view_->currentIndex();
        // A row is kept only while the view has focus; otherwise (-1, -1) turns the restore step
        // into a no-op.
        kept_ = current.isValid() && view_->hasFocus() ? QPoint(current.column(), current.row()) : QPoint(-1, -1);
      });
      QObject::connect(model, &QAbstractItemModel::modelReset, this, [this] {
        QAbstractItemModel* m = view_->model();
        // Restoring is skipped when nothing was kept, when the view already has a current index,
        // or when the model is empty. The row is clamped: a kept row 9 with 4 rows left restores
        // row 3.
        if (kept_.y() < 0 || !m || view_->currentIndex().isValid() || m->rowCount() == 0) return;
        view_->setCurrentIndex(m->index(std::min(kept_.y(), m->rowCount() - 1), kept_.x()));
      });
    }
    if (actions_.menu && actions_.rightClickMenu) {
      view->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = view_->indexAt(at).row();
        // A click below the last row gives row -1 and opens nothing.
        if (row >= 0) kit::invokeSafely([&] { actions_.menu(row, view_->viewport()->mapToGlobal(at)); }, "row menu");
      });
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_) return false;
    if (event->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Only Tab and Backtab pick the first cell; a mouse click sets its own index.
      if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !view_->currentIndex().isValid())
        if (QAbstractItemModel* model = view_->model(); model && model->rowCount() > 0)
          view_->setCurrentIndex(firstCell(model));
      // Returning false lets the view still handle the focus event.
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped, so keypad Enter counts as an unmodified key.
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    const int row = view_->currentIndex().row();
    // With no current row, every key passes through to the view.
    if (row < 0) return false;
    const auto run = [&](const auto& action) {
      kit::invokeSafely([&] { action(); }, "row key");
      return true;
    };
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (actions_.open && mods == Qt::NoModifier) return run([&] { actions_.open(row); });
        break;
      case Qt::Key_Space:
        if (actions_.toggle && mods == Qt::NoModifier) return run([&] { actions_.toggle(row); });
        break;
      case Qt::Key_Delete:
        if (actions_.remove && mods == Qt::NoModifier) return run([&] { actions_.remove(row); });
        break;
      case Qt::Key_Menu:
      case Qt::Key_F10:
        // The Menu key works with any modifiers; F10 works only with Shift alone.
        if (actions_.menu && (key->key() == Qt::Key_Menu || mods == Qt::ShiftModifier)) {
          const QRect r = view_->visualRect(view_->currentIndex());
          return run([&] { actions_.menu(row, view_->viewport()->mapToGlobal(r.center())); });
        }
        break;
      default:
        break;
    }
    // Keys that have no action, or whose modifiers do not match, go on to the view.
    return false;
  }

 private:
  // The first row, in its first shown column.
  QModelIndex firstCell(QAbstractItemModel* model) const {
    // For a table, hidden columns are skipped; if every column is hidden, it falls back to column
    // 0.
    if (auto* table = qobject_cast<QTableView*>(view_))
      for (int c = 0; c < model->columnCount(); ++c)
        if (!table->isColumnHidden(c)) return model->index(0, c);
    return model->index(0, 0);
  }

  QAbstractItemView* view_;
  RowKeyActions actions_;
  QPoint kept_{-1, -1};  // column, row
};

}  // namespace

void installRowKeys(QAbstractItemView* view, RowKeyActions actions) {
  if (view) new RowKeys(view, std::move(actions));
}

}  // namespace zentrova
