#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace zentrova {

inline const QString kAppLogoResource = QStringLiteral(":/images/logo.svg");

// The logo drawn sharp at `size` logical pixels for the given device pixel ratio.
QPixmap appLogoPixmap(int size, qreal devicePixelRatio = 1.0);
// The window icon, in the usual sizes.
QIcon appIcon();

// The logo as a fixed-size widget; it follows the screen's pixel ratio.
class AppLogo : public QWidget {
 public:
  explicit AppLogo(int size, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zentrova
