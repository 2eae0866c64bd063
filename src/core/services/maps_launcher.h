#pragma once

#include <QString>
#include <QUrl>

#include "platform/config/app_config.h"
#include "platform/launcher/launcher.h"

namespace zentrova {

// Shown by the calling screen, when it is still open, for a failed launch.
inline const QString kMapsLaunchFailedMessage = QStringLiteral("Harita açılamadı");

enum class MapsLaunchResult { nothingToOpen, opened, failed };

// "https://<host>/maps/search/?api=1&query=<address>", the trimmed address percent-encoded as
// one component with blanks as "+". Invalid (empty) URL for a blank address.
QUrl mapsSearchUrl(const QString& host, const QString& address);

// Opens the web map search for `address` at the configured host. A blank address opens
// nothing. Never throws: a launcher that fails or throws gives `failed`.
MapsLaunchResult launchMapsSearch(Launcher& launcher, const AppConfig& config,
                                  const QString& address);

}  // namespace zentrova
