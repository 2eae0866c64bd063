#pragma once

#include <QString>
#include <algorithm>

namespace zentrova::docstore {

// The order of two texts by code point (the order of their UTF-8 bytes), read from UTF-16 in
// one pass; with `slashFirst` a "/" sorts below every other character, as path segments do.
template <bool slashFirst>
int compareCodePoints(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  const QChar* pa = a.constData();
  const QChar* pb = b.constData();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = pa[i].unicode(), y = pb[i].unicode();
    if (x == y) continue;
    if constexpr (slashFirst) {
      if (x == u'/') return -1;
      if (y == u'/') return 1;
    }
    // UTF-16 order differs from code-point order only where a surrogate meets U+E000..U+FFFF.
    const bool xs = x >= 0xD800 && x <= 0xDFFF, ys = y >= 0xD800 && y <= 0xDFFF;
    if (xs != ys) return xs ? 1 : -1;
    return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace zentrova::docstore
