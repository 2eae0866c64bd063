/*
 * Builds the splash page: the logo and a progress ring stacked in the centre, with equal stretches
 * above and below keeping them vertically centred at any window height.
 */
#include "features/splash/presentation/splash_screen.h"

#include <QVBoxLayout>

#include "core/kit/app_logo.h"
#include "core/kit/circular_progress_indicator.h"

namespace zentrova {

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("splashScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  layout->addWidget(new AppLogo(88, this), 0, Qt::AlignHCenter);
  layout->addSpacing(24);
  layout->addWidget(new CircularProgressIndicator(36, 4, this), 0, Qt::AlignHCenter);
  layout->addStretch(1);
}

}  // namespace zentrova
