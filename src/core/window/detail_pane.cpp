/*
 * Routes detail pages either into a side pane or onto a full-page stack. The shared
 * DetailPaneController holds the current page builder in a live value, and open and close only set
 * that value. openDetailScreen chooses by window width. DetailPane stacks pages over an empty
 * first page and records the focused widget at each push, so pop can return the keyboard there.
 * popDetailScreen and pushDetailPage use the nearest DetailPane above a widget and otherwise fall
 * back to the controller's host.
 */
#include "core/window/detail_pane.h"

#include "core/kit/keyboard_focus.h"

#include <QApplication>

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtDebug>

#include "core/kit/kit_buttons.h"

namespace zentrova {

DetailPaneController::DetailPaneController() : value_(state::Live<Value>::create(nullptr)) {}

void DetailPaneController::open(PageBuilder builder) {
  // An empty builder is stored as null, which is the same as calling close.
  value_->set(builder ? std::make_shared<const PageBuilder>(std::move(builder)) : nullptr);
}

void DetailPaneController::close() { value_->set(nullptr); }

DetailPaneController& detailPaneController() {
  // One function-local controller for the whole program, created on first use.
  static DetailPaneController controller;
  return controller;
}

void openDetailScreen(QWidget* context, const PageBuilder& builder) {
  if (!context || !builder) return;
  DetailPaneController& controller = detailPaneController();
  // At or above kPaneMinWidth, the controller receives the builder itself; below that width, the
  // page is built now and pushed as a full page.
  if (context->window()->width() >= DetailPaneController::kPaneMinWidth) {
    controller.open(builder);
    return;
  }
  if (DetailScreenHost* host = controller.host()) {
    if (QWidget* page = builder()) host->pushFullPage(page);
    return;
  }
  qWarning("openDetailScreen: no shell to show the page");
}

DetailPane::DetailPane(const PageBuilder& builder, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget(this);
  layout->addWidget(stack_);
  // The empty first page: going back to it means leaving the detail screen.
  stack_->addWidget(new QWidget(stack_));
  QWidget* page = builder ? builder() : nullptr;
  // A builder that returns null leaves only the empty page, so depth is 0.
  if (page) push(page);
}

DetailPane* DetailPane::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* pane = dynamic_cast<const DetailPane*>(w)) return const_cast<DetailPane*>(pane);
  return nullptr;
}

void DetailPane::push(QWidget* page) {
  if (!page) return;
  QWidget* focus = QApplication::focusWidget();
  // Only a focus widget inside this pane is recorded, and each push adds one entry, so openers_
  // stays in step with the pages.
  openers_.emplace_back(focus && isAncestorOf(focus) ? focus : nullptr);
  stack_->addWidget(page);
  stack_->setCurrentWidget(page);
}

void DetailPane::pop() {
  const int top = stack_->count() - 1;
  // At depth 0, with only the empty page left, there is nothing to pop.
  if (top <= 0) return;
  QWidget* leaving = stack_->widget(top);
  stack_->setCurrentIndex(top - 1);
  stack_->removeWidget(leaving);
  leaving->hide();
  // deleteLater is used because pop can run from a click on the leaving page's own back button.
  leaving->deleteLater();
  QPointer<QWidget> opener = openers_.empty() ? nullptr : openers_.back();
  if (!openers_.empty()) openers_.pop_back();
  // Popping back to the empty page closes the whole pane through the controller; otherwise the
  // keyboard returns to the widget that opened the page.
  if (top - 1 == 0) detailPaneController().close();
  else returnKeyboardTo(opener);
}

int DetailPane::depth() const { return stack_->count() - 1; }

QWidget* DetailPane::currentPage() const { return depth() > 0 ? stack_->currentWidget() : nullptr; }

void popDetailScreen(QWidget* from) {
  if (DetailPane* pane = DetailPane::of(from)) {
    pane->pop();
    return;
  }
  if (DetailScreenHost* host = detailPaneController().host()) host->popFullPage(from);
}

void pushDetailPage(QWidget* from, QWidget* page) {
  if (!page) return;
  if (DetailPane* pane = DetailPane::of(from)) {
    pane->push(page);
    return;
  }
  if (DetailScreenHost* host = detailPaneController().host()) {
    host->pushFullPage(page);
    return;
  }
  qWarning("pushDetailPage: no shell to show the page");
  // With nowhere to show it, the page is deleted here rather than left without an owner.
  delete page;
}

KitIconButton* makeDetailBackButton(QWidget* parent) {
  auto* button = new KitIconButton(Glyph::ArrowBack, QStringLiteral("Geri"), false, parent);
  button->setOnClick([button] { popDetailScreen(button); });
  return button;
}

DetailPageFrame makeDetailPageFrame(QWidget* page) {
  page->setAutoFillBackground(true);
  auto* root = new QVBoxLayout(page);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  auto* bar = new QWidget(page);
  bar->setMinimumHeight(64);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 8, 16, 8);
  barRow->setSpacing(8);
  root->addWidget(bar);
  // The caller fills barRow, and root takes the body below the bar, for example from
  // addScrollColumn.
  return {root, bar, barRow};
}

ScrollColumn addScrollColumn(QWidget* page, QVBoxLayout* root, int maxWidth, const QMargins& margins, int spacing) {
  auto* scroll = new QScrollArea(page);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inner = new QWidget(scroll);
  auto* innerRow = new QHBoxLayout(inner);
  innerRow->setContentsMargins(margins);
  auto* body = new QWidget(inner);
  // The body is capped at maxWidth, and the margins surround it inside the scrolled widget.
  body->setMaximumWidth(maxWidth);
  innerRow->addWidget(body, 1);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  scroll->setWidget(inner);
  root->addWidget(scroll, 1);
  return {scroll, body, column};
}

}  // namespace zentrova
