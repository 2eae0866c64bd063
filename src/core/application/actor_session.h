#pragma once

#include <QString>
#include <optional>

#include "platform/docstore/docstore.h"

namespace zentrova {

// Who is posting, as the entry sheets know it.
struct ActorSession {
  // Present while a staff member is signed in on this device: the saved profile's name.
  std::optional<QString> staffProfileName;
  std::optional<QString> businessId;
  std::optional<QString> uid;  // the signed-in account

  friend bool operator==(const ActorSession&, const ActorSession&) = default;
};

// The name to store as an entry's `createdByName`: the staff profile's name, or else the
// signed-in member's `name` from businesses/{businessId}/members/{uid}. None when unknown or
// empty. Never fails: a failed read (a bad id included) gives none.
std::optional<QString> resolveActorName(docstore::Database& db, const ActorSession& session);

}  // namespace zentrova
