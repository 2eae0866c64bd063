#include "core/lists/row_keys.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

// The keyboard's place in a list whose rows show no selection: an outline around the current
// row while the list has the focus, in the palette's highlight (read when painted, so it follows
// a theme switch).
class RowMarker : public QWidget {
 public:
  explicit RowMarker(QAbstractItemView* view) : QWidget(view->viewport()), view_(view) {
    setObjectName(QStringLiteral("rowKeysMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

  void follow() {
    const QModelIndex current = view_->currentIndex();
    QAbstractItemModel* model = view_->model();
    if (!view_->hasFocus() || !current.isValid() || !model) {
      hide();
      return;
    }
    QRect row;
    for (int c = 0; c < model->columnCount(current.parent()); ++c)
      row = row.united(view_->visualRect(model->index(current.row(), c, current.parent())));
    row = row.intersected(view_->viewport()->rect());
    if (row.isEmpty()) {
      hide();
      return;
    }
    setGeometry(row);
    raise();
    show();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(view_->palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
  }

 private:
  QAbstractItemView* view_;
};

class RowKeys : public QObject {
 public:
  RowKeys(QAbstractItemView* view, RowKeyActions actions) : QObject(view), view_(view), actions_(std::move(actions)) {
    view->setTabKeyNavigation(false);
    view->setFocusPolicy(Qt::StrongFocus);
    // The outline on the current row shows where the keyboard is. The window's ring around the
    // whole list would be drawn inside its edge (a list fills its page's width), over its first
    // column and header, as if the list had slid aside: after Escape closes a row's menu, say.
    view->setProperty("ownFocusRing", true);
    view->installEventFilter(this);
    marker_ = new RowMarker(view);
    auto follow = [this] { followMarker(); };
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, marker_, follow);
    QObject::connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, marker_, follow);
    view->viewport()->installEventFilter(this);
    watchModel();
    if (actions_.menu && actions_.rightClickMenu) {
      view->setContextMenuPolicy(Qt::CustomContextMenu);
      QObject::connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = view_->indexAt(at).row();
        if (row >= 0) kit::invokeSafely([&] { actions_.menu(row, view_->viewport()->mapToGlobal(at)); }, "row menu");
      });
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_->viewport()) {
      if (event->type() == QEvent::Resize) followMarker();
      return false;
    }
    if (watched != view_) return false;
    if (event->type() == QEvent::FocusOut) followMarker();
    if (event->type() == QEvent::FocusIn) {
      watchModel();
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !view_->currentIndex().isValid())
        if (QAbstractItemModel* model = view_->model(); model && model->rowCount() > 0)
          view_->setCurrentIndex(firstCell(model));
      followMarker();
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    const int row = view_->currentIndex().row();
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
        if (actions_.menu && (key->key() == Qt::Key_Menu || mods == Qt::ShiftModifier)) {
          const QRect r = view_->visualRect(view_->currentIndex());
          return run([&] { actions_.menu(row, view_->viewport()->mapToGlobal(r.center())); });
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  void followMarker() {
    if (marker_) marker_->follow();
  }

  // The view's model and selection as they are now (a list may get its model after this).
  void watchModel() {
    QAbstractItemModel* model = view_->model();
    if (model == watched_) return;
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
    connections_.clear();
    watched_ = model;
    if (!model) return;
    // A list rebuilt under the keyboard (a tick, new data) keeps its place.
    connections_ << QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
      const QModelIndex current = view_->currentIndex();
      kept_ = current.isValid() && view_->hasFocus() ? QPoint(current.column(), current.row()) : QPoint(-1, -1);
    });
    connections_ << QObject::connect(model, &QAbstractItemModel::modelReset, this, [this] {
      QAbstractItemModel* m = view_->model();
      if (kept_.y() >= 0 && m && !view_->currentIndex().isValid() && m->rowCount() > 0)
        view_->setCurrentIndex(m->index(std::min(kept_.y(), m->rowCount() - 1), kept_.x()));
      followMarker();
    });
    connections_ << QObject::connect(model, &QAbstractItemModel::layoutChanged, marker_, [this] { followMarker(); });
    if (QItemSelectionModel* selection = view_->selectionModel())
      connections_ << QObject::connect(selection, &QItemSelectionModel::currentChanged, marker_,
                                       [this] { followMarker(); });
  }

  // The first row, in its first shown column.
  QModelIndex firstCell(QAbstractItemModel* model) const {
    if (auto* table = qobject_cast<QTableView*>(view_))
      for (int c = 0; c < model->columnCount(); ++c)
        if (!table->isColumnHidden(c)) return model->index(0, c);
    return model->index(0, 0);
  }

  QAbstractItemView* view_;
  RowKeyActions actions_;
  QPointer<RowMarker> marker_;  // the viewport's child, which may go first
  QPointer<QAbstractItemModel> watched_;
  QList<QMetaObject::Connection> connections_;
  QPoint kept_{-1, -1};  // column, row
};

}  // namespace

void installRowKeys(QAbstractItemView* view, RowKeyActions actions) {
  if (view) new RowKeys(view, std::move(actions));
}

}  // namespace zentrova
