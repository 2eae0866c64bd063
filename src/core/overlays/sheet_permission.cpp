/*
 * Stores a sheet's permission key as a dynamic property and finds it on the route itself or on any
 * widget beneath it.
 */
#include "core/overlays/sheet_permission.h"

#include <QVariant>
#include <QWidget>

namespace zentrova {

namespace {
constexpr auto kProperty = "zentrovaSheetPermission";
}

void setSheetPermission(QWidget* content, const QString& key) {
  if (content) content->setProperty(kProperty, key);
}

QString sheetPermission(const QWidget* route) {
  if (!route) return {};
  if (const QVariant v = route->property(kProperty); v.isValid()) return v.toString();
  // findChildren searches recursively and the first match wins; only validity is checked, so a key
  // set to an empty string still stops the search.
  for (const QWidget* w : route->findChildren<QWidget*>())
    if (const QVariant v = w->property(kProperty); v.isValid()) return v.toString();
  return {};
}

}  // namespace zentrova
