#include "core/kit/text_area.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace zentrova {

TextArea::TextArea(int lines, QWidget* parent) : TextArea(QString(), lines, parent) {}

TextArea::TextArea(const QString& text, int lines, QWidget* parent)
    : QPlainTextEdit(text, parent), lines_(std::max(1, lines)), maxLines_(lines_) {
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fit();
}

void TextArea::setMaxLines(int lines) {
  const int next = std::max(lines_, lines);
  if (next == maxLines_) return;
  if (maxLines_ == lines_)
    // The size in lines, wrapped lines included: it changes with the text and with the width.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fit(); });
  maxLines_ = next;
  fit();
}

int TextArea::heightFor(int lines) const {
  // Frame and padding are the contents margins once the style has polished the field.
  const QMargins frame = contentsMargins();
  const QMargins viewport = viewportMargins();
  const int margin = int(std::ceil(document()->documentMargin()));
  return lines * fontMetrics().lineSpacing() + 2 * margin + frame.top() + frame.bottom() + viewport.top() +
         viewport.bottom() + 2;
}

bool TextArea::event(QEvent* event) {
  const bool handled = QPlainTextEdit::event(event);
  switch (event->type()) {
    case QEvent::Polish:
    case QEvent::StyleChange:
    case QEvent::FontChange:
      fit();
      break;
    default: break;
  }
  return handled;
}

void TextArea::fit() {
  int shown = lines_;
  if (maxLines_ > lines_) {
    // The plain-text layout measures its document in lines (wrapped lines included).
    const int held = int(std::ceil(document()->size().height()));
    shown = std::clamp(held, lines_, maxLines_);
  }
  const int h = heightFor(shown);
  if (h != minimumHeight() || h != maximumHeight()) setFixedHeight(h);
}

}  // namespace zentrova
