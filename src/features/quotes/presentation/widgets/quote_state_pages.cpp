/*
 * Builds the stacked body of a quotation screen. The constructor adds the loading and error pages
 * through a shared helper and keeps their message label; screens then add an empty state and lists
 * as further pages. shown() tells the states apart by the page index and the message widget.
 */
#include "features/quotes/presentation/widgets/quote_state_pages.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/lists/list_screen_parts.h"
#include "core/lists/tile_list_view.h"
#include "core/kit/kit_style.h"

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
  // Index 0 is the page showLoading turns to. Any current page that is neither index 0 nor the
  // message counts as "page".
  if (currentIndex() == 0) return QStringLiteral("loading");
  if (currentWidget() == message_) return QStringLiteral("message");
  return QStringLiteral("page");
}

QWidget* QuoteStatePages::addEmptyState(Glyph glyph, const QString& title, const QString& hintText, QLabel** hint) {
  auto* page = new ListEmptyState(glyph, QString(), QString(), this);
  page->setTexts(title, hintText);
  page->hint()->show();  // a screen may fill the hint later
  if (hint) *hint = page->hint();
  addWidget(page);
  return page;
}

TileListView* QuoteStatePages::addList(const QString& objectName) {
  auto* list = new TileListView(this, objectName);
  addWidget(list);
  return list;
}

}  // namespace zentrova
