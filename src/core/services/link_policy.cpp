/*
 * Judges a link by its scheme. A tel link needs a path of digits with an optional leading plus. An
 * http(s) link needs no user info and a non-empty host, plus one of two things: the WhatsApp
 * base's exact scheme, host and port, or https at the map host with no explicit port.
 */
#include "core/services/link_policy.h"

#include <QRegularExpression>

namespace zentrova {

bool isAllowedExternalLink(const QUrl& url, const AppConfig& config) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("tel")) {
    static const QRegularExpression kNumber(QStringLiteral("^\\+?[0-9]+$"));
    return kNumber.match(url.path()).hasMatch();
  }
  if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) return false;
  if (!url.userInfo().isEmpty()) return false;
  const QString host = url.host().toLower();
  if (host.isEmpty()) return false;
  const QUrl whatsApp(config.whatsAppBaseUrl);
  if (host == whatsApp.host().toLower() && scheme == whatsApp.scheme().toLower() && url.port() == whatsApp.port())
    return true;
  return scheme == QLatin1String("https") && host == config.mapSearchHost.toLower() && url.port() == -1;
}

}  // namespace zentrova
