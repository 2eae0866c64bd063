#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <functional>

namespace zentrova {

// A delegate that paints buttons into its rows: a left click on one runs it, hovering it shows
// its tooltip. Subclasses say where the buttons of a row are.
class RowButtonsDelegate : public QStyledItemDelegate {
 public:
  struct Button {
    QRect rect;
    QString tip;                                // none: no tooltip
    std::function<void(const QPoint& at)> run;  // `at`: the button's bottom-left on screen
  };

  using QStyledItemDelegate::QStyledItemDelegate;

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

 protected:
  // The buttons of `index` painted in `rect`.
  virtual QList<Button> buttons(const QRect& rect, const QModelIndex& index) const = 0;
  // A left click in the row but on none of its buttons; true when it is taken.
  virtual bool clickedElsewhere(const QRect& rect, const QPoint& pos, const QModelIndex& index);
};

}  // namespace zentrova
