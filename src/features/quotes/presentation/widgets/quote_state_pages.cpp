#include "features/quotes/presentation/widgets/quote_state_pages.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "core/widgets/list_screen_parts.h"
#include "core/widgets/kit_style.h"

namespace zentrova {

QuoteStatePages::QuoteStatePages(const QString& messageName, QWidget* parent) : QStackedWidget(parent) {
  message_ = addLoadingAndErrorPages(this);
  message_->setObjectName(messageName);
}

void QuoteStatePages::showMessage(const QString& text) {
  message_->setText(text);
  setCurrentWidget(message_);
}

QString QuoteStatePages::shown() const {
  if (currentIndex() == 0) return QStringLiteral("loading");
  if (currentWidget() == message_) return QStringLiteral("message");
  return QStringLiteral("page");
}

QWidget* QuoteStatePages::addEmptyState(Glyph glyph, const QString& title, const QString& hintText, QLabel** hint) {
  auto* page = new QWidget(this);
  auto* c = new QVBoxLayout(page);
  c->addStretch(1);
  auto* icon = new QLabel(page);
  icon->setPixmap(glyphIcon(glyph, QColor(0x9E, 0x9E, 0x9E)).pixmap(72, 72));
  icon->setAlignment(Qt::AlignCenter);
  c->addWidget(icon);
  auto* heading = new QLabel(title, page);
  heading->setAlignment(Qt::AlignCenter);
  heading->setFont(kit::fontPx(font(), 17, QFont::DemiBold));
  c->addWidget(heading);
  auto* below = new QLabel(hintText, page);
  below->setAlignment(Qt::AlignCenter);
  below->setWordWrap(true);
  below->setForegroundRole(QPalette::PlaceholderText);
  c->addWidget(below);
  c->addStretch(1);
  if (hint) *hint = below;
  addWidget(page);
  return page;
}

QListView* QuoteStatePages::addList(const QString& objectName) {
  auto* list = new QListView(this);
  list->setObjectName(objectName);
  list->setFrameShape(QFrame::NoFrame);
  list->setUniformItemSizes(true);
  list->setMouseTracking(true);
  list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  addWidget(list);
  return list;
}

}  // namespace zentrova
