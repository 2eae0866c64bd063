/*
 * Measures text widths in one font through a cache of results that is emptied when the font
 * changes or the cache reaches kMostKept.
 */
#include "core/kit/text_advances.h"

namespace zentrova::kit {

int TextAdvances::of(const QFont& font, const QString& text) {
  if (!measured_ || font != font_) {
    font_ = font;
    metrics_ = QFontMetrics(font);
    widths_.clear();
    measured_ = true;
  }
  if (const auto it = widths_.constFind(text); it != widths_.cend()) return *it;
  if (widths_.size() >= kMostKept) widths_.clear();
  const int width = metrics_.horizontalAdvance(text);
  widths_.insert(text, width);
  return width;
}

}  // namespace zentrova::kit
