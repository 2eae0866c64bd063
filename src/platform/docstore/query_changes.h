#pragma once

#include <vector>

#include "platform/docstore/snapshot.h"

namespace zentrova::docstore {

// A document a change listener hears of: as it is now (exists() false once deleted) and
// whether it belongs in the query's result now. The listener keeps the result itself, so it
// hears of every document changed since its last delivery, including one whose change its
// first result may already show: taking a change again must leave the result the same.
struct QueryChange {
  DocumentSnapshot doc;
  bool matches = false;
};
using QueryChanges = std::vector<QueryChange>;

}  // namespace zentrova::docstore
