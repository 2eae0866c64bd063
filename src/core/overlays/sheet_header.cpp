/*
 * Lays out a sheet's title row: a word-wrapping title that takes the free width, the optional
 * trailing widget followed by 4 px, then the close button. restyle recomputes the title's font and
 * colour at construction, on palette or font changes, and when a colour is set.
 */
#include "core/overlays/sheet_header.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"

namespace zentrova {

SheetHeader::SheetHeader(const QString& title, QWidget* trailing, QWidget* parent, std::optional<QFont> titleFont)
    : QWidget(parent), trailing_(trailing), titleFont_(std::move(titleFont)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  title_ = new QLabel(title, this);
  title_->setWordWrap(true);
  row->addWidget(title_, 1);
  if (trailing_) {
    row->addWidget(trailing_, 0, Qt::AlignVCenter);
    row->addSpacing(4);
  }
  close_ = new KitIconButton(Glyph::Close, QStringLiteral("Kapat"), true, this);
  // Pops with no result, so the opener hears a close without an answer; outside any route the
  // click does nothing.
  close_->setOnClick([this] { OverlayRoute::popNearest(this); });
  row->addWidget(close_, 0, Qt::AlignVCenter);
  restyle();
}

QString SheetHeader::title() const { return title_->text(); }

void SheetHeader::setTitle(const QString& title) { title_->setText(title); }

void SheetHeader::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) restyle();
}

void SheetHeader::restyle() {
  // A given titleFont wins; otherwise the title is 22 px from the header's current font, which is
  // why FontChange reruns this.
  title_->setFont(titleFont_.value_or(kit::fontPx(font(), 22)));
  QPalette p = title_->palette();
  p.setColor(QPalette::WindowText, titleColor_.isValid() ? titleColor_ : kit::colorsOf(this).strongText);
  title_->setPalette(p);
}

void SheetHeader::setTitleColor(const QColor& color) {
  titleColor_ = color;
  restyle();
}

}  // namespace zentrova
