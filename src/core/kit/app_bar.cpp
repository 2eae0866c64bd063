/*
 * Builds the narrow layout's top bar as one horizontal row: the optional leading control, a
 * stretching plain-text title, then the screen's actions and, by default, the lock buttons after
 * them. The bar fills its own rect with the palette's window colour, and restyle sets the title's
 * 22 px font and strong text colour again on every palette or font change, so a theme or font
 * switch keeps the title matching the bar.
 */
#include "core/kit/app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/kit/lock_button_slot.h"

namespace zentrova {

AppBar::AppBar(const QString& title, QWidget* leading, const QList<QWidget*>& actions, QWidget* parent,
               bool lockButtons)
    : QWidget(parent), leading_(leading) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  // With a leading control the left margin is 4 so the control sits near the edge; a bare title
  // starts 16 in.
  row->setContentsMargins(leading ? 4 : 16, 0, 4, 0);
  row->setSpacing(0);
  if (leading_) {
    row->addWidget(leading_);
    row->addSpacing(4);
  }
  title_ = new QLabel(title, this);
  title_->setTextFormat(Qt::PlainText);
  // Stretch 1 gives the title all spare width, which pushes the actions to the right end.
  row->addWidget(title_, 1);
  actions_ = actions;
  // Null entries are dropped, so actions() returns only real widgets.
  actions_.removeAll(nullptr);
  if (lockButtons) actions_ += makeLockButtons(this);
  for (QWidget* action : actions_) row->addWidget(action);
  restyle();
}

void AppBar::setTitle(const QString& title) { title_->setText(title); }
QString AppBar::title() const { return title_->text(); }

void AppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
}

void AppBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) restyle();
}

void AppBar::restyle() {
  title_->setFont(kit::fontPx(font(), 22));
  QPalette p = title_->palette();
  p.setColor(QPalette::WindowText, kit::colorsOf(this).strongText);
  title_->setPalette(p);
}

KitIconButton* makeBackButton(std::function<void()> onBack, QWidget* parent) {
  auto* back = new KitIconButton(Glyph::ArrowBack, QStringLiteral("Geri"), false, parent);
  back->setOnClick(std::move(onBack));
  return back;
}

}  // namespace zentrova
