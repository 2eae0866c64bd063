#include "core/router/page_stack.h"


namespace zentrova {

namespace {

// What a stacked layout asks of a page (Qt's own rule): a policy that ignores a direction asks
// nothing there, one that may shrink asks the minimum hint, and a set minimum size wins.
QSize hintOf(const QWidget& page) {
  const QSizePolicy policy = page.sizePolicy();
  QSize s = page.sizeHint();
  if (policy.horizontalPolicy() == QSizePolicy::Ignored) s.setWidth(0);
  if (policy.verticalPolicy() == QSizePolicy::Ignored) s.setHeight(0);
  return s;
}

QSize minimumOf(const QWidget& page) {
  const QSizePolicy policy = page.sizePolicy();
  const QSize hint = page.sizeHint();
  const QSize minHint = page.minimumSizeHint();
  QSize s(0, 0);
  if (policy.horizontalPolicy() != QSizePolicy::Ignored)
    s.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? minHint.width()
                                                                    : qMax(hint.width(), minHint.width()));
  if (policy.verticalPolicy() != QSizePolicy::Ignored)
    s.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? minHint.height()
                                                                   : qMax(hint.height(), minHint.height()));
  s = s.boundedTo(page.maximumSize());
  if (page.minimumWidth() > 0) s.setWidth(page.minimumWidth());
  if (page.minimumHeight() > 0) s.setHeight(page.minimumHeight());
  return s.expandedTo(QSize(0, 0));
}

QSize framed(const QStackedWidget& stack, QSize size) {
  const QMargins m = stack.contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

}  // namespace

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {
  // Another page shown may want another size: the layout above asks again.
  connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize PageStack::sizeHint() const {
  const QWidget* page = currentWidget();
  if (!page) return framed(*this, QSize(0, 0));
  return framed(*this, hintOf(*page));
}

QSize PageStack::minimumSizeHint() const {
  const QWidget* page = currentWidget();
  if (!page) return framed(*this, QSize(0, 0));
  return framed(*this, minimumOf(*page));
}

bool PageStack::hasHeightForWidth() const {
  const QWidget* page = currentWidget();
  return page && page->hasHeightForWidth();
}

int PageStack::heightForWidth(int width) const {
  const QWidget* page = currentWidget();
  if (!page) return -1;
  const QMargins m = contentsMargins();
  const int h = page->heightForWidth(width - m.left() - m.right());
  return h < 0 ? -1 : h + m.top() + m.bottom();
}

}  // namespace zentrova
