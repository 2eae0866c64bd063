#include "features/quotes/presentation/widgets/quote_state_pages.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/widgets/list_screen_parts.h"
#include "core/widgets/tile_list_view.h"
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

TileListView* QuoteStatePages::addList(const QString& objectName) {
  auto* list = new TileListView(this, objectName);
  addWidget(list);
  return list;
}

}  // namespace zentrova
