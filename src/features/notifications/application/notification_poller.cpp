/*
 * Polls one business's notifications on a timer and shows the new ones as desktop pop-ups, and
 * keeps such a poller alive only while it is wanted. NotificationPoller::start() loads or seeds
 * the per-business watermark in preferences; each tick() reads the documents created after it and
 * before server now, then moves it to the newest createdAt. NotificationPollerLifecycle counts
 * holders through acquire(). On a change of the holders, the enabled switch, the categories or the
 * business, it drops the poller and builds a new one that resumes from the stored watermark.
 */
#include "features/notifications/application/notification_poller.h"

#include "core/data/business_scope.h"
#include "core/services/privacy_mode.h"

namespace zentrova {

NotificationPoller::NotificationPoller(NotificationPollerDeps deps, QString businessId, QStringList categories,
                                       QObject* parent)
    : QObject(parent), deps_(std::move(deps)), businessId_(std::move(businessId)), categories_(std::move(categories)) {
  timer_.setInterval(kIntervalMs);
  // The timer only drives tick(); nothing polls until start() starts it.
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

QString NotificationPoller::watermarkKey(const QString& businessId) {
  return QStringLiteral("notif_poll_last_checked_") + businessId;
}

void NotificationPoller::start() {
  // No known business, no watermark key: nothing may be read or stored under "anonymous".
  if (!isKnownBusinessId(businessId_)) return;
  const QString key = watermarkKey(businessId_);
  // A stored watermark is resumed. Otherwise server now is taken in milliseconds, e.g. 1,234,567
  // µs becomes 1234, and saved so later starts resume there instead of showing older
  // notifications.
  if (deps_.preferences->contains(key)) {
    watermarkMs_ = deps_.preferences->getInt(key, 0);
  } else {
    watermarkMs_ = deps_.database->serverNow().micros / 1000;
    (void)deps_.preferences->setInt(key, watermarkMs_);
  }
  timer_.start();
}

void NotificationPoller::stop() { timer_.stop(); }

int NotificationPoller::tick() {
  // busy_ keeps a poll from starting while another runs; such a call shows nothing and returns 0.
  if (busy_ || !isKnownBusinessId(businessId_)) return 0;
  busy_ = true;
  int shown = 0;
  try {
    using namespace docstore;
    // Up to the present millisecond, not into it: one committed later in this same
    // millisecond is taken by the next poll instead of falling under the watermark.
    const QuerySnapshot found = businessDocument(*deps_.database, businessId_)
                                    .collection(QStringLiteral("notifications"))
                                    .where(QStringLiteral("createdAt"), FilterOp::Greater, Timestamp{watermarkMs_ * 1000})
                                    .where(QStringLiteral("createdAt"), FilterOp::Less, deps_.database->serverNow())
                                    .orderBy(QStringLiteral("createdAt"))
                                    .get();
    // An empty result leaves the watermark where it was.
    if (found.size() > 0) {
      // Without a hideAmounts callback the body is masked.
      const bool hide = deps_.hideAmounts ? deps_.hideAmounts() : true;
      const bool quiet = isWithinQuietHours(*deps_.preferences, *deps_.clock);
      for (const DocumentSnapshot& doc : found) {
        // In quiet hours every document is skipped, yet the watermark below still moves past them.
        if (quiet) continue;
        const Value* type = doc.get(QStringLiteral("type"));
        // Only a string type outside the enabled categories is skipped; a missing or non-string
        // type still shows.
        if (type && type->isString() && !categories_.contains(type->toString())) continue;
        const Value* titleValue = doc.get(QStringLiteral("title"));
        const Value* bodyValue = doc.get(QStringLiteral("body"));
        const QString title = titleValue && titleValue->isString() ? titleValue->toString().trimmed() : QString();
        const QString body = bodyValue && bodyValue->isString() ? bodyValue->toString().trimmed() : QString();
        if (title.isEmpty()) continue;
        if (deps_.notifier) deps_.notifier->show(title, maskNotificationBody(body, hide));
        ++shown;
      }
      // The query sorts by createdAt ascending, so the last document holds the newest time.
      const Value* newest = found[found.size() - 1].get(QStringLiteral("createdAt"));
      if (newest && newest->isTimestamp()) {
        const std::int64_t micros = newest->toTimestamp().micros;
        // Division rounds down for negative times too: -1500 µs gives (-2499)/1000 = -2 ms, while
        // 1500 µs gives 1 ms. A newest document without a timestamp leaves the watermark
        // unchanged.
        watermarkMs_ = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
        (void)deps_.preferences->setInt(watermarkKey(businessId_), watermarkMs_);
      }
      if (shown > 0 && deps_.chime) deps_.chime();
    }
  } catch (...) {
    // A failed poll shows nothing and tries again at the next interval.
  }
  busy_ = false;
  return shown;
}

NotificationPollerLifecycle::NotificationPollerLifecycle(NotificationPollerDeps deps,
                                                         DeviceNotificationSettings& settings,
                                                         state::LivePtr<std::optional<QString>> businessUid)
    : deps_(std::move(deps)), settings_(settings), businessUid_(std::move(businessUid)) {
  // Each subscription calls reconcile(), so a change of the switch, the categories or the business
  // rebuilds the poller.
  subscriptions_.push_back(settings_.deviceNotificationsEnabledProvider().state()->subscribe([this](const bool&) { reconcile(); }));
  subscriptions_.push_back(
      settings_.deviceNotificationCategoriesProvider().state()->subscribe([this](const QStringList&) { reconcile(); }));
  subscriptions_.push_back(businessUid_->subscribe([this](const std::optional<QString>&) { reconcile(); }));
}

NotificationPollerLifecycle::~NotificationPollerLifecycle() = default;

state::Subscription NotificationPollerLifecycle::acquire() {
  // holders_ is shared so the release callback can tell through its weak pointer whether the
  // lifecycle still exists; a release after destruction does nothing.
  ++*holders_;
  reconcile();
  std::weak_ptr<int> weak = holders_;
  return state::Subscription([this, weak] {
    if (auto h = weak.lock()) {
      --*h;
      reconcile();
    }
  });
}

void NotificationPollerLifecycle::reconcile() {
  const std::optional<QString> id = businessUid_->get();
  // A poller is due only with at least one holder, notifications switched on, and a present, known
  // business id.
  const bool due = *holders_ > 0 && settings_.deviceNotificationsEnabledProvider().state()->get() && id &&
                   isKnownBusinessId(*id);
  // Any change replaces the poller; the new one goes on from the stored watermark.
  if (poller_) poller_->stop();
  poller_.reset();
  if (!due) return;
  // The categories are copied into the poller at creation, which is why a change to them must
  // replace it.
  poller_ = std::make_unique<NotificationPoller>(deps_, *id, settings_.deviceNotificationCategoriesProvider().state()->get());
  poller_->start();
}

}  // namespace zentrova
