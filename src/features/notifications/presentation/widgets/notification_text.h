#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace zentrova {

// A plain-text label at `px` pixels; grey ones take the placeholder colour of the theme.
QLabel* notificationText(const QString& value, QWidget* parent, qreal px = 14, int weight = QFont::Normal,
                         bool grey = false);

}  // namespace zentrova
