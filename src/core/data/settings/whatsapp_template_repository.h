#pragma once

#include <QString>
#include <optional>

#include "core/data/settings/whatsapp_template.h"
#include "core/data/business_scope.h"
#include "platform/docstore/docstore.h"
#include "platform/state/async_value.h"
#include "platform/state/live.h"

namespace zentrova {

// Among the `tahsilat` templates, in list order: the first default and active one, else the
// first active one, else none (callers then use defaultReminderTemplate()).
std::optional<WhatsappTemplate> resolveEffectiveTemplate(const WhatsappTemplateList& templates);

// The four texts a template is written with.
struct WhatsappTemplateFields {
  WhatsappTemplateCategory category = WhatsappTemplateCategory::diger;
  QString content;
  QString description;
  QString name;
};

// businesses/{id}/whatsappTemplates.
class WhatsappTemplateRepository : public BusinessCollectionRepository {
 public:
  WhatsappTemplateRepository(docstore::Database& db, QString businessId);

  // Sorted by name (plain comparison of the texts), then by id.
  state::LivePtr<state::AsyncValue<WhatsappTemplateList>> watchTemplates() const;
  // Once per business (the marker in settings/business): the six default templates in one
  // batch when the collection is empty, and the marker either way; templates the owner
  // removed later are never made again. Whether it wrote templates.
  bool seedDefaultsIfEmpty() const;
  // Whether the business was given its templates once (seedDefaultsIfEmpty has nothing to do).
  static bool defaultsSeeded(const docstore::DocumentSnapshot& businessSettings);
  // The six default templates of a business being made, and the marker, into `batch`.
  static void addDefaults(docstore::WriteBatch& batch, const docstore::DocumentReference& business);
  QString addTemplate(const WhatsappTemplateFields& fields) const;
  // The four texts and updatedAt; "not-found" when the template is gone.
  void updateTemplate(const QString& templateId, const WhatsappTemplateFields& fields) const;
  void setActive(const QString& templateId, bool active) const;
  void deleteTemplate(const QString& templateId) const;
  // In one batch: the chosen template default and active, the category's other defaults
  // cleared; other categories untouched.
  void setDefaultForCategory(const QString& templateId, WhatsappTemplateCategory category) const;
  void incrementUsage(const QString& templateId) const;
  // resolveEffectiveTemplate over the stored `tahsilat` templates.
  std::optional<WhatsappTemplate> fetchEffectiveTemplate() const;
};

}  // namespace zentrova
