/*
 * Serves the administrator's view of the platform feedback collection. Each public call first gets
 * the administrator's uid or throws. watchInbox then creates an InboxLive, which listens both to
 * the collection ordered by createdAt and to the auth state. The snapshot listener maps documents
 * to FeedbackItem, reusing earlier items whose version is unchanged. The auth listener ends the
 * query and publishes the denial once another account, or none, is signed in. setRead and
 * removeImage each write one field of a single document.
 */
#include "features/settings/data/feedback_inbox_repository.h"

#include <QHash>

#include "features/settings/data/feedback_repository.h"
#include "platform/auth/auth_service.h"
#include "platform/config/app_config.h"
#include "platform/docstore/user_text.h"

namespace zentrova {

using namespace docstore;

namespace {

DatabaseException denied() {
  return DatabaseException(ErrorCode::PermissionDenied, FeedbackInboxRepository::permissionDeniedText());
}

// The inbox's live value: the query's listener and a watch on the account, ended together
// when the account that opened it leaves.
class InboxLive final : public state::Live<state::AsyncValue<FeedbackList>> {
 public:
  // The constructor is private, so creation goes through new here. start relies on
  // shared_from_this and needs the object to be owned by a shared_ptr already.
  static std::shared_ptr<InboxLive> create() { return std::shared_ptr<InboxLive>(new InboxLive()); }

  void start(const Query& query, auth::AuthService& auth, const QString& adminUid) {
    // Both listeners hold only a weak pointer, so they do not keep the value alive; once it is
    // gone, they do nothing.
    std::weak_ptr<InboxLive> weak = std::static_pointer_cast<InboxLive>(shared_from_this());
    registration_ = query.addSnapshotListener(
        [weak](const QuerySnapshot& snap) {
          auto self = weak.lock();
          if (!self) return;
          // Documents whose stored version did not change keep their mapped item.
          auto items = std::make_shared<std::vector<FeedbackItem>>();
          items->reserve(snap.docs().size());
          // Rebuilt from each snapshot, so documents no longer present drop out of the cache.
          QHash<QString, std::pair<std::uint64_t, FeedbackItem>> seen;
          seen.reserve(static_cast<qsizetype>(snap.docs().size()));
          for (const DocumentSnapshot& doc : snap.docs()) {
            const auto it = self->mapped_.constFind(doc.id());
            if (it != self->mapped_.constEnd() && it->first == doc.version())
              items->push_back(it->second);
            else
              items->push_back(FeedbackItem::fromDocument(doc));
            seen.insert(doc.id(), {doc.version(), items->back()});
          }
          self->mapped_ = std::move(seen);
          self->set(state::AsyncValue<FeedbackList>::data(std::move(items)));
        },
        [weak](const DatabaseException& e) {
          // An error keeps the last data and adds the message.
          if (auto self = weak.lock()) self->set(self->get().withError(docstore::userText(e)));
        });
    authWatch_ = auth.addStateListener([weak, adminUid](const auth::AuthState& user) {
      auto self = weak.lock();
      // A state whose uid matches the one captured at start is ignored. Signing out, or another
      // account signing in, stops the query listener and replaces the value with the denial, which
      // then stays.
      if (!self || (user && user->uid() == adminUid)) return;
      self->registration_.remove();
      self->set(state::AsyncValue<FeedbackList>::failure(denied().message()));
    });
  }

 private:
  // The value starts as loading until the first snapshot arrives.
  InboxLive() : Live(state::AsyncValue<FeedbackList>::loading()) {}
  ListenerRegistration registration_;
  auth::AuthStateSubscription authWatch_;
  QHash<QString, std::pair<std::uint64_t, FeedbackItem>> mapped_;
};

}  // namespace

FeedbackInboxRepository::FeedbackInboxRepository(Database& db, auth::AuthService& auth, const AppConfig& config)
    : db_(&db), auth_(&auth), config_(&config) {}

bool FeedbackInboxRepository::isAdministrator() const {
  const auth::AuthState& user = auth_->currentUser();
  return user && config_->isAdministrator(user->email());
}

QString FeedbackInboxRepository::requireAdministrator() const {
  if (!isAdministrator()) throw denied();
  // Reached only after isAdministrator has found a signed-in user, so currentUser holds a value
  // here.
  return auth_->currentUser()->uid();
}

state::LivePtr<state::AsyncValue<FeedbackList>> FeedbackInboxRepository::watchInbox() const {
  const QString adminUid = requireAdministrator();
  auto live = InboxLive::create();
  live->start(db_->collection(FeedbackRepository::platformCollection()).orderBy(QStringLiteral("createdAt"), true),
              *auth_, adminUid);
  return live;
}

void FeedbackInboxRepository::setRead(const QString& feedbackId, bool read) const {
  requireAdministrator();
  // Uses update, so the document's other fields are left as they are.
  db_->collection(FeedbackRepository::platformCollection()).doc(feedbackId).update(MapValue{{"read", read}});
}

void FeedbackInboxRepository::removeImage(const QString& feedbackId) const {
  requireAdministrator();
  // Deletes the field instead of clearing it, so hasImage reads false afterwards.
  db_->collection(FeedbackRepository::platformCollection())
      .doc(feedbackId)
      .update(MapValue{{"imageUrl", FieldValue::deleteField()}});
}

}  // namespace zentrova
