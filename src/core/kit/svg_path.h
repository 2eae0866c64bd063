#pragma once

#include <QPainterPath>
#include <string_view>

namespace zentrova {

// An outline written in the SVG path subset the glyphs use (M L H V C S A Z, absolute and
// relative), numbers read with a point whatever the locale.
QPainterPath svgPath(std::string_view data);

}  // namespace zentrova
