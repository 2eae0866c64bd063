/*
 * Builds the page frame that the transfer screens share, plus small factories for their styled
 * widgets. The TransferPage constructor stacks three parts: a top row with the back button and
 * title, a scroll area whose content holds a column up to 720 px wide, and a busy bar that starts
 * hidden. setBusy and clearBusy switch the content between dimmed-and-disabled and normal, and the
 * busy bar shows only while busy. The button factories tag each button with a "variant" property,
 * which setTransferButtonGlyph later reads to choose the icon colour.
 */
#include "features/settings/presentation/data_transfer_widgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/kit/kit_buttons.h"
#include "core/window/detail_pane.h"
#include "features/settings/presentation/settings_look.h"

namespace zentrova {

namespace {
using settings_look::kBrand;
}

TransferPage::TransferPage(const QString& title, QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  auto* top = new QWidget(this);
  auto* topRow = new QHBoxLayout(top);
  topRow->setContentsMargins(8, 8, 16, 8);
  topRow->addWidget(makeDetailBackButton(top));
  auto* titleLabel = new QLabel(title, top);
  QFont f = titleLabel->font();
  f.setPixelSize(20);
  f.setWeight(QFont::DemiBold);
  titleLabel->setFont(f);
  topRow->addWidget(titleLabel, 1);
  root->addWidget(top);

  auto* scroll = new QScrollArea(this);
  scroll_ = scroll;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  content_ = new QWidget(scroll);
  auto* centre = new QHBoxLayout(content_);
  centre->setContentsMargins(16, 8, 16, 24);
  // The column can widen with the page only up to 720 px, so long lines stay readable on wide
  // windows.
  auto* column = new QWidget(content_);
  column->setMaximumWidth(720);
  contentLayout_ = new QVBoxLayout(column);
  contentLayout_->setContentsMargins(0, 0, 0, 0);
  contentLayout_->setSpacing(12);
  centre->addWidget(column, 1);
  scroll->setWidget(content_);
  root->addWidget(scroll, 1);

  busyBar_ = new QFrame(this);
  busyBar_->setObjectName(QStringLiteral("transferBusyBar"));
  busyBar_->setStyleSheet(QStringLiteral("QFrame#transferBusyBar { border-top: 1px solid rgba(128,128,128,0.3); }"));
  auto* bar = new QHBoxLayout(busyBar_);
  bar->setContentsMargins(16, 10, 16, 10);
  busyLabel_ = new QLabel(busyBar_);
  progress_ = new QProgressBar(busyBar_);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(8);
  progress_->setRange(0, 1000);
  bar->addWidget(busyLabel_);
  bar->addWidget(progress_, 1);
  busyBar_->hide();
  root->addWidget(busyBar_);
}

void TransferPage::revealTop(QWidget* child) {
  // The layouts are activated first so that a child shown or resized just before this call reports
  // its current position, not a stale one.
  if (QLayout* l = content_->layout()) l->activate();
  for (QLayout* l : content_->findChildren<QLayout*>()) l->activate();
  const int top = child->mapTo(content_, QPoint(0, 0)).y();
  QScrollBar* bar = scroll_->verticalScrollBar();
  // Scrolls only when the child's top is above the visible area or its bottom would fall below it.
  // With value 100, viewport 400 and child height 50, a top of 300 stays put, while a top of 460
  // exceeds 450 and sets the value to 452, leaving 8 px of margin.
  if (top < bar->value() || top > bar->value() + scroll_->viewport()->height() - child->height())
    bar->setValue(top - 8);
}

void TransferPage::setBusy(const QString& message, double fraction) {
  busy_ = true;
  busyLabel_->setText(message.isEmpty() ? QStringLiteral("İşleniyor…") : message);
  setProgress(fraction);
  // setGraphicsEffect deletes any effect already installed, so repeated setBusy calls do not pile
  // up effects. clearBusy's nullptr removes and deletes this one.
  auto* effect = new QGraphicsOpacityEffect(content_);
  effect->setOpacity(0.5);
  content_->setGraphicsEffect(effect);
  // Only content_ is disabled. The top row and the busy bar sit outside it, so the back button
  // keeps taking clicks.
  content_->setEnabled(false);
  busyBar_->show();
}

void TransferPage::setProgress(double fraction) {
  // A range of 0 to 0 turns QProgressBar into its moving busy indicator.
  if (fraction < 0) {
    progress_->setRange(0, 0);
    return;
  }
  // The range is restored here because an earlier indeterminate call left it at 0 to 0.
  progress_->setRange(0, 1000);
  // Fractions map to per-mille steps and are truncated: 0.4237 gives 423, and 1.5 clamps to 1000.
  progress_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
}

void TransferPage::clearBusy() {
  busy_ = false;
  content_->setGraphicsEffect(nullptr);
  content_->setEnabled(true);
  busyBar_->hide();
}

QFrame* transferInfoBox(const QString& text, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("transferInfo"));
  box->setStyleSheet(QStringLiteral("QFrame#transferInfo { background: rgba(15,118,110,0.10); border-radius: 12px; }"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(14, 12, 14, 12);
  auto* icon = new QLabel(QStringLiteral("ⓘ"), box);
  icon->setStyleSheet(QStringLiteral("color: #0F766E; font-size: 18px;"));
  auto* label = new QLabel(text, box);
  label->setObjectName(QStringLiteral("infoText"));
  label->setWordWrap(true);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(label, 1);
  return box;
}

QLabel* transferHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont f = label->font();
  f.setWeight(QFont::DemiBold);
  f.setPixelSize(15);
  label->setFont(f);
  return label;
}

QPushButton* transferFilledButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", QStringLiteral("filled"));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(44);
  return b;
}

QPushButton* transferOutlinedButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", QStringLiteral("outlined"));
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(44);
  return b;
}

void setTransferButtonGlyph(QPushButton* button, Glyph glyph) {
  // A button not made by these factories has no variant, so it counts as outlined and gets
  // ButtonText.
  const bool filled = button->property("variant").toString() == QStringLiteral("filled");
  button->setIcon(glyphIcon(glyph, filled ? QPalette::HighlightedText : QPalette::ButtonText));
  button->setIconSize(QSize(18, 18));
}

void transferSnackBar(const MessengerKey& messenger, const QString& text) {
  // When the messenger has no current state, the text is dropped silently.
  if (Messenger* m = messenger.currentState()) m->showSnackBar(text);
}

}  // namespace zentrova
