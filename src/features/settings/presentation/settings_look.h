#pragma once
// Colours and types the settings pages share, defined once so the pages can compile together.
#include <QColor>
#include <QString>

#include "core/kit/kit_style.h"

namespace zentrova::settings_look {
inline const QColor kBrand = QColor::fromRgb(kit::kBrandTeal);
inline const QColor kGreen(0x2E, 0x7D, 0x32);
inline const QColor kGrey(0x75, 0x75, 0x75);
}  // namespace zentrova::settings_look
