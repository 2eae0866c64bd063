#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace zentrova::router {

inline const QString kNotFoundTitle = QStringLiteral("Sayfa bulunamadı");
inline const QString kCannotOpenTitle = QStringLiteral("Sayfa açılamadı");

// The router's page for a location it cannot show: a title, what went wrong, and a way back
// to the start.
QWidget* buildErrorPage(const QString& title, const QString& message, std::function<void()> goHome);

}  // namespace zentrova::router
