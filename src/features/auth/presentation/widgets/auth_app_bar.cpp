/*
 * Builds a fixed 64-pixel title bar with a back button, shown only when a callback was given,
 * followed by a title label that takes the rest of the width. The back arrow is painted in the
 * window-text colour, so it is redrawn on every palette change to follow the theme.
 */
#include "features/auth/presentation/widgets/auth_app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "features/auth/presentation/widgets/auth_icons.h"

namespace zentrova {

AuthAppBar::AuthAppBar(const QString& title, std::function<void()> onBack, QWidget* parent) : QWidget(parent) {
  setFixedHeight(64);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 16, 8);
  layout->setSpacing(8);

  back_ = new QToolButton(this);
  back_->setAutoRaise(true);
  back_->setIconSize(QSize(24, 24));
  back_->setFixedSize(44, 44);
  back_->setCursor(Qt::PointingHandCursor);
  back_->setToolTip(QStringLiteral("Geri"));
  back_->setAccessibleName(QStringLiteral("Geri"));
  // An empty std::function converts to false, so with no callback the button stays hidden.
  back_->setVisible(static_cast<bool>(onBack));
  QObject::connect(back_, &QToolButton::clicked, this, [onBack = std::move(onBack)] {
    if (onBack) onBack();
  });
  layout->addWidget(back_);
  // Keeps the title off the left edge when there is no back button; isHidden already reflects the
  // explicit hide above, even before the bar is shown.
  if (back_->isHidden()) layout->addSpacing(8);

  title_ = new QLabel(title, this);
  QFont font = title_->font();
  font.setPixelSize(20);
  font.setWeight(QFont::DemiBold);
  title_->setFont(font);
  // Stretch factor 1 lets the title absorb all remaining width.
  layout->addWidget(title_, 1);
  refreshIcon();
}

void AuthAppBar::setTitle(const QString& title) { title_->setText(title); }
QString AuthAppBar::title() const { return title_->text(); }

void AuthAppBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) refreshIcon();
}

void AuthAppBar::refreshIcon() {
  back_->setIcon(authIconSet(AuthIcon::ArrowBack, palette().color(QPalette::WindowText), 24));
}

}  // namespace zentrova
