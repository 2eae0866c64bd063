/*
 * Finds an entry's author name. A staff profile's name decides alone; otherwise the member
 * document is read once, and missing ids, empty names or failed reads give none.
 */
#include "core/application/actor_session.h"

namespace zentrova {

std::optional<QString> resolveActorName(docstore::Database& db, const ActorSession& session) {
  if (session.staffProfileName) {
    // A present but empty staff name gives none; the member document is not read as a fallback.
    if (session.staffProfileName->isEmpty()) return std::nullopt;
    return session.staffProfileName;
  }
  if (!session.businessId || !session.uid) return std::nullopt;
  try {
    const docstore::DocumentSnapshot member = db.collection(QStringLiteral("businesses"))
                                                  .doc(*session.businessId)
                                                  .collection(QStringLiteral("members"))
                                                  .doc(*session.uid)
                                                  .get();
    const docstore::Value* name = member.data().find(QStringLiteral("name"));
    if (name && name->isString() && !name->stringRef().isEmpty()) return name->stringRef();
  } catch (...) {
    // The posting goes on without an author.
  }
  return std::nullopt;
}

}  // namespace zentrova
