/*
 * Keeps the list of modules that can be switched off and the set of disabled ones in the settings
 * document. On read, disabledModulesFrom turns the disabledModules array into a set of texts. On
 * write, one key is added or dropped with an array union or an array removal under a merge, so no
 * read is needed first.
 */
#include "core/data/module_visibility_repository.h"

#include "core/data/business_scope.h"
#include "core/data/default_vat_repository.h"
#include "platform/state/live_docstore.h"

namespace zentrova {

using docstore::Value;

const std::vector<OptionalModule>& optionalModules() {
  // A function-local static is built once, on the first call, with thread-safe initialisation
  // since C++11; later calls return the same vector.
  static const std::vector<OptionalModule> modules{
      {QStringLiteral("veresiye"), QStringLiteral("Veresiyeler")},
      {QStringLiteral("urunler"), QStringLiteral("Ürünler")},
      {QStringLiteral("satis"), QStringLiteral("Satışlar")},
      {QStringLiteral("tahsilat"), QStringLiteral("Tahsilatlar")},
      {QStringLiteral("raporlar"), QStringLiteral("Raporlar")},
      {QStringLiteral("teklifler"), QStringLiteral("Teklifler")},
      {QStringLiteral("gider"), QStringLiteral("Giderler")},
  };
  return modules;
}

namespace {
// Gives every element a text, so an array holding numbers or booleans still yields keys. For
// example, integer 3 becomes "3" and true becomes "true", and neither matches any of the listed
// module keys.
QString textForm(const Value& v) {
  switch (v.type()) {
    case Value::Type::String:
      return v.stringRef();
    case Value::Type::Integer:
      return QString::number(v.toInteger());
    case Value::Type::Double:
      return QString::number(v.toDouble());
    case Value::Type::Boolean:
      return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Type::Null:
      return QStringLiteral("null");
    default:
      return v.debugString();
  }
}
}  // namespace

ModuleVisibilityRepository::ModuleVisibilityRepository(docstore::Database& db, QString businessId)
    : db_(db), businessId_(std::move(businessId)) {}

QSet<QString> ModuleVisibilityRepository::disabledModulesFrom(const docstore::DocumentSnapshot& settings) {
  QSet<QString> keys;
  const Value* stored = settings.get(QStringLiteral("disabledModules"));
  if (!stored || !stored->isArray()) return keys;
  // Duplicates in the stored array collapse into one entry in the set.
  for (const Value& element : stored->toArray()) keys.insert(textForm(element));
  return keys;
}

state::LivePtr<state::AsyncValue<QSet<QString>>> ModuleVisibilityRepository::watchDisabledModules() const {
  return state::liveDocument<QSet<QString>>(businessSettingsDocument(db_, businessId_),
                                            &ModuleVisibilityRepository::disabledModulesFrom);
}

void ModuleVisibilityRepository::setModuleEnabled(const QString& moduleKey, bool enabled) const {
  requireBusinessForWrite(businessId_);
  // The key is wrapped in a one-element array because both arrayUnion and arrayRemove are given
  // arrays.
  const docstore::ArrayValue key{Value(moduleKey)};
  businessSettingsDocument(db_, businessId_)
      .set(docstore::MapValue{{QStringLiteral("disabledModules"), enabled ? docstore::FieldValue::arrayRemove(key)
                                                                          : docstore::FieldValue::arrayUnion(key)}},
           docstore::SetOptions::Merge());
}

}  // namespace zentrova
