/*
 * Keeps one output stream and one unread count that outlive every repository swap. bind() drops
 * the old source subscription, resets the stream to loading and forwards the new repository's live
 * query into the stream. The unread count follows the stream through its own subscription, set up
 * once in the constructor before the first bind().
 */
#include "features/notifications/application/notification_providers.h"

#include "core/data/business_scope.h"

namespace zentrova {

namespace {
// An absent or unknown id becomes the empty string, which the repository takes as "no business".
QString knownOrEmpty(const std::optional<QString>& id) { return id && isKnownBusinessId(*id) ? *id : QString(); }
}  // namespace

int unreadCount(const state::AsyncValue<NotificationList>& value) {
  // Loading and failure count 0; a list of three items with one read counts 2.
  if (!value.hasValue()) return 0;
  int n = 0;
  for (const auto& item : value.value())
    if (!item.read) ++n;
  return n;
}

NotificationProviders::NotificationProviders(docstore::Database& db, const std::optional<QString>& businessId,
                                             std::shared_ptr<const Clock> clock)
    : db_(db),
      clock_(std::move(clock)),
      repository_(db, knownOrEmpty(businessId), clock_),
      stream_(state::Live<state::AsyncValue<NotificationList>>::create(state::AsyncValue<NotificationList>::loading())),
      unread_(state::Live<int>::create(0)) {
  // Weak pointers keep the callbacks from holding the Live objects alive.
  std::weak_ptr<state::Live<int>> weakUnread = unread_;
  unreadSubscription_ = stream_->subscribe([weakUnread](const state::AsyncValue<NotificationList>& v) {
    if (auto u = weakUnread.lock()) u->set(unreadCount(v));
  });
  bind();
}

void NotificationProviders::setBusinessId(const std::optional<QString>& businessId) {
  const QString next = knownOrEmpty(businessId);
  // Only a change of the effective id rebinds: an absent id and an unknown one both map to empty,
  // so switching between them does nothing.
  if (next == repository_.businessId()) return;
  repository_ = NotificationRepository(db_, next, clock_);
  bind();
}

void NotificationProviders::bind() {
  // The old subscription goes first, so the previous business's feed can no longer write into
  // stream_.
  sourceSubscription_.reset();
  source_.reset();
  // A new business starts from nothing: no list of the previous one may be counted.
  stream_->set(state::AsyncValue<NotificationList>::loading());
  if (repository_.businessId().isEmpty()) return;
  try {
    source_ = repository_.watchNotifications();
  } catch (const std::exception&) {
    stream_->set(state::AsyncValue<NotificationList>::failure(QStringLiteral("Bildirimler okunamadı")));
    return;
  }
  std::weak_ptr<state::Live<state::AsyncValue<NotificationList>>> weak = stream_;
  sourceSubscription_ = source_->subscribe([weak](const state::AsyncValue<NotificationList>& v) {
    if (auto out = weak.lock()) out->set(v);
  });
}

FcmRegistrationService& FcmRegistrationService::instance() {
  static FcmRegistrationService service;
  return service;
}

AdminFcmRegistrationService& AdminFcmRegistrationService::instance() {
  static AdminFcmRegistrationService service;
  return service;
}

}  // namespace zentrova
