#pragma once

#include <QString>
#include <QWidget>

namespace zentrova::router {

// A plain page with the screen's title, standing in until the screen itself is built.
QWidget* buildPlaceholderPage(const QString& title, const QString& caption = {});

}  // namespace zentrova::router
