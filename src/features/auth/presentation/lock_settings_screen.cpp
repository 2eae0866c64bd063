/*
 * Gives the owner's lock settings screens (the PIN and privacy mode) a shared frame. A subclass
 * calls buildFrame once, fills the returned column with its cards, and sets loading_ before
 * calling showLoadingOrContent. It also implements applyLayout, which resizeEvent re-runs on every
 * resize, usually with columnAtLeast to pick a layout for the current width.
 */
#include "features/auth/presentation/lock_settings_screen.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/kit/circular_progress_indicator.h"
#include "features/auth/presentation/widgets/auth_app_bar.h"

namespace zentrova {

LockSettingsScreen::LockSettingsScreen(OwnerLockScreenServices services, const QString& objectName,
                                       QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  setObjectName(objectName);
  setAutoFillBackground(true);
}

// Must run before showLoadingOrContent, because that method dereferences loadingView_ and
// content_, which are null until here.
QVBoxLayout* LockSettingsScreen::buildFrame(const QString& title, int maxContentWidth) {
  maxContentWidth_ = maxContentWidth;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  appBar_ = new AuthAppBar(title, services_.pop, this);
  root->addWidget(appBar_);

  loadingView_ = new QWidget(this);
  auto* loadingLayout = new QVBoxLayout(loadingView_);
  loadingLayout->addWidget(new CircularProgressIndicator(36, 4, loadingView_), 0, Qt::AlignCenter);
  root->addWidget(loadingView_, 1);

  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  content_ = scroll;
  root->addWidget(scroll, 1);
  auto* page = new QWidget(scroll);
  scroll->setWidget(page);
  auto* pageRow = new QHBoxLayout(page);
  pageRow->setContentsMargins(20, 12, 20, 32);
  auto* columnWidget = new QWidget(page);
  columnWidget->setMaximumWidth(maxContentWidth);
  // The side stretches take no space until the column reaches maxContentWidth; after that they
  // share the extra width, which centres the column.
  pageRow->addStretch(0);
  pageRow->addWidget(columnWidget, 1);
  pageRow->addStretch(0);
  auto* column = new QVBoxLayout(columnWidget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  return column;
}

void LockSettingsScreen::showLoadingOrContent() {
  // Exactly one of the spinner and the scroll area is visible, chosen by loading_.
  loadingView_->setVisible(loading_);
  content_->setVisible(!loading_);
}

bool LockSettingsScreen::columnAtLeast(int width) const {
  // The window width is capped at the column's maximum plus the page's 20 px side margins, and
  // those 40 px are then subtracted. For example, with width 500 and maximum 600 this gives
  // min(500, 640) - 40 = 460, so columnAtLeast(480) is false.
  return std::min(this->width(), maxContentWidth_ + 40) - 40 >= width;
}

void LockSettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyLayout();
}

}  // namespace zentrova
