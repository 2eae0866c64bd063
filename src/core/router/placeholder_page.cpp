#include "core/router/placeholder_page.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace zentrova::router {

QWidget* buildPlaceholderPage(const QString& title, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("placeholderPage"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(32, 28, 32, 32);
  layout->setSpacing(6);

  auto* heading = new QLabel(title, page);
  heading->setObjectName(QStringLiteral("pageTitle"));
  heading->setTextFormat(Qt::PlainText);
  heading->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 700;"));
  layout->addWidget(heading);
  if (!caption.isEmpty()) {
    auto* sub = new QLabel(caption, page);
    sub->setTextFormat(Qt::PlainText);
    sub->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(sub);
  }
  layout->addSpacing(20);

  auto* card = new QFrame(page);
  card->setProperty("card", true);
  card->setMinimumHeight(180);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(24, 24, 24, 24);
  auto* note = new QLabel(QStringLiteral("Bu ekran hazırlanıyor."), card);
  note->setAlignment(Qt::AlignCenter);
  note->setForegroundRole(QPalette::PlaceholderText);
  note->setStyleSheet(QStringLiteral("font-size: 15px; background: transparent; border: none;"));
  cardLayout->addWidget(note);
  layout->addWidget(card);
  layout->addStretch(1);
  return page;
}

}  // namespace zentrova::router
