/*
 * Builds a centred error page with a title, a wrapped plain-text message and a button that calls
 * goHome.
 */
#include "core/router/error_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentrova::router {

QWidget* buildErrorPage(const QString& title, const QString& message, std::function<void()> goHome) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("routerErrorPage"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(12);
  // One part of stretch above and two below place the block above the vertical centre.
  layout->addStretch(1);

  auto* heading = new QLabel(title, page);
  heading->setAlignment(Qt::AlignCenter);
  heading->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700;"));
  layout->addWidget(heading);

  auto* body = new QLabel(message, page);
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  // The message is shown as plain text, so markup in it appears literally.
  body->setTextFormat(Qt::PlainText);
  body->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(body);

  layout->addSpacing(12);
  auto* home = new QPushButton(QStringLiteral("Başlangıca Dön"), page);
  home->setProperty("variant", QStringLiteral("filled"));
  home->setCursor(Qt::PointingHandCursor);
  // goHome is moved into the slot and called on every click, so it must hold a callable.
  QObject::connect(home, &QPushButton::clicked, page, [goHome = std::move(goHome)] { goHome(); });
  layout->addWidget(home, 0, Qt::AlignHCenter);
  layout->addStretch(2);
  return page;
}

}  // namespace zentrova::router
