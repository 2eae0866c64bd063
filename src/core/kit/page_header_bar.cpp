/*
 * Builds the wide layout's page header as one horizontal row: a stretching title and subtitle
 * column, then each action after its own spacer, then optionally the lock buttons. `actions_`
 * mirrors the order of the controls on the right. addLeadingAction relies on the row's item
 * indices (column at 0, then a spacer and widget per action) to insert before them. restyle sets
 * fonts and text colours from the theme and runs again on every palette or font change.
 */
#include "core/kit/page_header_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/kit/kit_style.h"
#include "core/kit/lock_button_slot.h"

namespace zentrova {

PageHeaderBar::PageHeaderBar(const QString& title, const QString& subtitle, const QList<QWidget*>& actions,
                             QWidget* parent, bool lockButtons)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row_ = row;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("pageHeaderTitle"));
  title_->setWordWrap(true);
  subtitle_ = new QLabel(subtitle, this);
  subtitle_->setObjectName(QStringLiteral("pageHeaderSubtitle"));
  subtitle_->setWordWrap(true);
  column->addWidget(title_);
  column->addWidget(subtitle_);
  row->addLayout(column, 1);
  row->setAlignment(column, Qt::AlignTop);

  actions_ = actions;
  // Null entries are dropped first, so the spacing and `first()` see only real widgets.
  actions_.removeAll(nullptr);
  const auto place = [this, row](const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets) {
      // The first action gets 16 px before it and the rest get 4 px each.
      row->addSpacing(w == actions_.first() ? 16 : 4);
      row->addWidget(w, 0, Qt::AlignTop);
    }
  };
  // The screen's actions join the header (and the window's Tab order) before the lock
  // buttons are made, so Tab goes through them as they stand, left to right.
  place(actions_);
  if (lockButtons) {
    const QList<QWidget*> locks = makeLockButtons(this);
    // The locks are appended to `actions_` before they are placed, so with no screen actions the
    // first lock gets the 16 px gap.
    actions_ += locks;
    place(locks);
  }
  restyle();
}

void PageHeaderBar::addLeadingAction(QWidget* action) {
  // After the title column and before the first action's spacing.
  row_->insertWidget(1, action, 0, Qt::AlignTop);
  // Inserting the widget at 1 and then the spacer at 1 leaves column, 16 px spacer, new action,
  // and the old first spacer at index 3.
  row_->insertSpacing(1, 16);
  if (!actions_.isEmpty()) {
    // The old 16 px gap before the former first action shrinks to 4 px, since that action is no
    // longer first.
    if (QLayoutItem* gap = row_->itemAt(3); gap && gap->spacerItem()) gap->spacerItem()->changeSize(4, 0);
    QWidget::setTabOrder(action, actions_.first());
  }
  actions_.prepend(action);
  row_->invalidate();
}

void PageHeaderBar::setTitle(const QString& title) { title_->setText(title); }
QString PageHeaderBar::title() const { return title_->text(); }
QString PageHeaderBar::subtitle() const { return subtitle_->text(); }

void PageHeaderBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A palette change retints the labels after a theme switch. A font change re-derives both pixel
  // sizes from the new base font.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) restyle();
}

void PageHeaderBar::restyle() {
  const kit::KitColors c = kit::colorsOf(this);
  // The title is 24 px bold and the subtitle 13 px.
  title_->setFont(kit::fontPx(font(), 24, 700));
  QPalette tp = title_->palette();
  tp.setColor(QPalette::WindowText, c.strongText);
  title_->setPalette(tp);
  subtitle_->setFont(kit::fontPx(font(), 13));
  QPalette sp = subtitle_->palette();
  sp.setColor(QPalette::WindowText, c.neutralText);
  subtitle_->setPalette(sp);
}

}  // namespace zentrova
