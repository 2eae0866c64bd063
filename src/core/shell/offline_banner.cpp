/*
 * A red label shown while `online` is false. Its text follows `problem` and goes back to the plain
 * offline message whenever the problem is empty.
 */
#include "core/shell/offline_banner.h"

namespace zentrova::shell {

QString OfflineBanner::message() {
  return QStringLiteral("Çevrimdışı: sunucuya bağlanılamıyor. Kayıtlar görüntülenebilir, değişiklikler kaydedilemez.");
}

OfflineBanner::OfflineBanner(state::LivePtr<bool> online, QWidget* parent, state::LivePtr<QString> problem)
    : QLabel(message(), parent) {
  setObjectName(QStringLiteral("offlineBanner"));
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setStyleSheet(QStringLiteral("QLabel#offlineBanner { background: #B3261E; color: #FFFFFF; padding: 6px 12px; }"));
  setVisible(online && !online->get());
  if (online)
    subscription_ = online->subscribe([this](const bool& isOnline) { setVisible(!isOnline); });
  if (problem)
    problemSubscription_ = problem->subscribe([this](const QString& why) { setText(why.isEmpty() ? message() : why); });
}

}  // namespace zentrova::shell
