#include "core/services/maps_launcher.h"

namespace zentrova {

QUrl mapsSearchUrl(const QString& host, const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return {};
  // Only RFC 3986 unreserved characters stay as they are, so "&", "#" and "+" in an address
  // cannot end the parameter; a blank becomes "+" as in a submitted form.
  QByteArray query = QUrl::toPercentEncoding(trimmed);
  query.replace("%20", "+");

  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(host, QUrl::StrictMode);
  // A host QUrl refuses is dropped silently, leaving "https:///…".
  if (url.host().isEmpty()) return {};
  url.setPath(QStringLiteral("/maps/search/"));
  url.setQuery(QStringLiteral("api=1&query=") + QString::fromLatin1(query), QUrl::StrictMode);
  return url.isValid() ? url : QUrl();
}

MapsLaunchResult launchMapsSearch(Launcher& launcher, const AppConfig& config,
                                  const QString& address) {
  try {
    if (address.trimmed().isEmpty()) return MapsLaunchResult::nothingToOpen;
    const QUrl url = mapsSearchUrl(config.mapSearchHost, address);
    if (url.isEmpty()) return MapsLaunchResult::failed;
    return launcher.openUrl(url) ? MapsLaunchResult::opened : MapsLaunchResult::failed;
  } catch (...) {
    // The caller only reports that the map did not open.
    return MapsLaunchResult::failed;
  }
}

}  // namespace zentrova
