/*
 * Renders the application's SVG logo from its resource in three ways: as a pixmap sized in device
 * pixels, as a window icon holding several sizes, or painted straight into a fixed-square widget.
 * Each entry calls ensureAppResources before opening the renderer.
 */
#include "core/kit/app_logo.h"

#include <QPainter>
#include <QSvgRenderer>

#include "core/services/app_resources.h"

namespace zentrova {

namespace {

void renderLogo(QPainter& painter, const QRectF& bounds) {
  ensureAppResources();
  QSvgRenderer renderer(kAppLogoResource);
  renderer.render(&painter, bounds);
}

QPixmap logoPixmap(QSvgRenderer& renderer, int device) {
  QPixmap pixmap(device, device);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, device, device));
  return pixmap;
}

}  // namespace

QPixmap appLogoPixmap(int size, qreal devicePixelRatio) {
  ensureAppResources();
  QSvgRenderer renderer(kAppLogoResource);
  // The size is logical: 32 at ratio 1.5 makes a 48 px pixmap, and a result below 1 is raised to 1
  // so the pixmap is never empty.
  QPixmap pixmap = logoPixmap(renderer, qMax(1, qRound(size * devicePixelRatio)));
  // With the ratio set back, the 48 device pixels draw as 32 logical ones, sharp on that screen.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon appIcon() {
  ensureAppResources();
  QSvgRenderer renderer(kAppLogoResource);  // read once for every size
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(logoPixmap(renderer, size));
  return icon;
}

AppLogo::AppLogo(int size, QWidget* parent) : QWidget(parent) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
}

void AppLogo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  renderLogo(painter, QRectF(rect()));
}

}  // namespace zentrova
