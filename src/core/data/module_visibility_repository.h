#pragma once

#include <QSet>
#include <QString>
#include <vector>

#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// A module of the owner shell that the owner may switch off.
struct OptionalModule {
  QString key;    // stored in `disabledModules`
  QString label;  // its name on the modules screen
};

// The seven optional modules in the order the modules screen lists them.
const std::vector<OptionalModule>& optionalModules();

// `disabledModules` of businesses/{id}/settings/business.
class ModuleVisibilityRepository {
 public:
  // `businessId` may be "anonymous": reads then give the empty set, writes are refused.
  ModuleVisibilityRepository(docstore::Database& db, QString businessId);

  // The stored keys, each element in its text form; empty when missing or not an array.
  static QSet<QString> disabledModulesFrom(const docstore::DocumentSnapshot& settings);

  state::LivePtr<state::AsyncValue<QSet<QString>>> watchDisabledModules() const;
  // Array-union (disable) or array-remove (enable) of the one key, merged without reading,
  // so two devices switching different modules at once both take effect.
  void setModuleEnabled(const QString& moduleKey, bool enabled) const;

 private:
  docstore::Database& db_;
  QString businessId_;
};

}  // namespace zentrova
