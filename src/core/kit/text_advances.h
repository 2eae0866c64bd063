#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

namespace zentrova::kit {

// The advances of texts in one font, each text shaped once: a table's sizing asks for the same
// names and amounts at every search and page, and shaping a text is most of what a cell's
// width costs. Another font starts afresh.
class TextAdvances {
 public:
  int of(const QFont& font, const QString& text);

 private:
  // Past this many texts it starts afresh: a shop's names and amounts fit several times over.
  static constexpr qsizetype kMostKept = 16384;
  QFont font_;
  QFontMetrics metrics_{QFont()};
  QHash<QString, int> widths_;
  bool measured_ = false;
};

}  // namespace zentrova::kit
