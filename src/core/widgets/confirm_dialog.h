#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace zentrova {

// A modal question titled `title` with "İptal" and a confirming button (filled in
// `confirmColor`, the theme's primary when invalid). True only when the user confirms;
// Escape and closing the window answer no.
bool confirmDialog(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel,
                   const QColor& confirmColor = QColor());

}  // namespace zentrova
