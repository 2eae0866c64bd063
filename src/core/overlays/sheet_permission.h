#pragma once

#include <QString>

class QWidget;

namespace zentrova {

// The permission key a sheet's work needs beyond the section it was opened in (a collection
// needs "payments" though it is taken on a customer's statement). A staff member without it,
// or who loses it while the sheet is open, sees the sheet closed with a message (the shell
// does that), so nothing is saved under a permission the owner took away.
void setSheetPermission(QWidget* content, const QString& key);
// The key set on `route` (a sheet) or on a widget inside it; empty: none needed.
QString sheetPermission(const QWidget* route);

}  // namespace zentrova
