#pragma once

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>

#include "core/overlays/overlay_route.h"

namespace zentrova::testing {

// The first widget of type W in `root`'s tree (`root` itself included), or nullptr.
template <typename W>
W* findIn(QWidget* root) {
  if (!root) return nullptr;
  if (auto* w = dynamic_cast<W*>(root)) return w;
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child)) return w;
  return nullptr;
}

// Whether no overlay (sheet, dialog, panel) in `window` is still moving in or out.
inline bool routesAtRest(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>())
    if (auto* route = dynamic_cast<OverlayRoute*>(w); route && route->isAnimating()) return false;
  return true;
}

// The button of `root` with the object name `name` that would show with it, or nullptr.
inline QAbstractButton* visibleNamedButton(QWidget* root, const QString& name) {
  for (auto* b : root->findChildren<QAbstractButton*>())
    if (b->objectName() == name && b->isVisibleTo(root)) return b;
  return nullptr;
}

// Whether an overlay stands on top of `window` and has come to rest.
inline bool topOverlaySettled(QWidget* window) {
  OverlayRoute* top = OverlayRoute::topOf(window);
  return top && !top->isAnimating();
}

// Copies the files of the seeded data directory `seed` into `to`; returns the name of the
// first file that could not be copied, or an empty string when all were.
inline QString copySeedFiles(const QString& seed, const QString& to) {
  for (const QString& name : QDir(seed).entryList(QDir::Files))
    if (!QFile::copy(seed + "/" + name, to + "/" + name)) return name;
  return {};
}

}  // namespace zentrova::testing
