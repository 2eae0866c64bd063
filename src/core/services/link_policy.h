#pragma once

#include <QUrl>

#include "platform/config/app_config.h"

namespace zentrova {

// Whether a link may be handed to another application: https/http at the configured WhatsApp
// or map host, or a "tel:" number of digits and "+". Everything else (other hosts, schemes,
// local files) is refused: nothing that came from a record can open a program or a file.
bool isAllowedExternalLink(const QUrl& url, const AppConfig& config);

}  // namespace zentrova
