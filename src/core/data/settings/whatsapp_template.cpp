/*
 * Converts template categories between the enum, their stored names and their display labels, and
 * decodes template documents. fromDocument reads the stored category text and passes it to
 * fromStorage, which matches it against storageName of each enum value.
 */
#include "core/data/settings/whatsapp_template.h"

#include "core/data/record_error.h"
#include "core/data/settings/settings_reads.h"

namespace zentrova {

QString storageName(WhatsappTemplateCategory category) {
  switch (category) {
    case WhatsappTemplateCategory::tahsilat: return QStringLiteral("tahsilat");
    case WhatsappTemplateCategory::vadeHatirlatma: return QStringLiteral("vadeHatirlatma");
    case WhatsappTemplateCategory::hosGeldiniz: return QStringLiteral("hosGeldiniz");
    case WhatsappTemplateCategory::siparisTeslimat: return QStringLiteral("siparisTeslimat");
    case WhatsappTemplateCategory::diger: return QStringLiteral("diger");
  }
  // Reached only by a value outside the enumerators, which is then stored as diger.
  return QStringLiteral("diger");
}

QString label(WhatsappTemplateCategory category) {
  switch (category) {
    case WhatsappTemplateCategory::tahsilat: return QStringLiteral("Tahsilat");
    case WhatsappTemplateCategory::vadeHatirlatma: return QStringLiteral("Vade Hatırlatma");
    case WhatsappTemplateCategory::hosGeldiniz: return QStringLiteral("Hoş Geldiniz");
    case WhatsappTemplateCategory::siparisTeslimat: return QStringLiteral("Sipariş & Teslimat");
    case WhatsappTemplateCategory::diger: return QStringLiteral("Diğer");
  }
  // The same fallback as storageName: an out-of-range value shows the diger label.
  return QStringLiteral("Diğer");
}

WhatsappTemplateCategory WhatsappTemplateCategoryX::fromStorage(const std::optional<QString>& stored) {
  if (!stored) return WhatsappTemplateCategory::diger;
  // The comparison is exact and case-sensitive, so "Tahsilat" and an unknown name both fall
  // through to diger.
  for (const WhatsappTemplateCategory c : kWhatsappTemplateCategories)
    if (*stored == storageName(c)) return c;
  return WhatsappTemplateCategory::diger;
}

WhatsappTemplate WhatsappTemplate::fromDocument(const docstore::DocumentSnapshot& doc) {
  WhatsappTemplate t;
  t.id = doc.id();
  t.name = record::string(doc, QStringLiteral("name"));
  t.description = record::string(doc, QStringLiteral("description"));
  std::optional<QString> category;
  // The category text is read only when the field holds a string. Missing or null leaves it empty,
  // and fromStorage then gives diger.
  if (record::field(doc, QStringLiteral("category"), docstore::Value::Type::String))
    category = record::string(doc, QStringLiteral("category"));
  t.category = WhatsappTemplateCategoryX::fromStorage(category);
  t.content = record::string(doc, QStringLiteral("content"));
  t.active = record::boolean(doc, QStringLiteral("active"), true);
  t.isDefault = record::boolean(doc, QStringLiteral("isDefault"), false);
  // A missing usage count reads as 0, and a stored double is cut to its integer part.
  t.usageCount = settingsread::wholeNumber(doc, QStringLiteral("usageCount"), 0);
  t.updatedAt = settingsread::dateTime(doc, QStringLiteral("updatedAt"));
  return t;
}

QString defaultReminderTemplate() {
  // The same text as the first seed's content, so the fallback and a fresh business send the same
  // message.
  return QStringLiteral("Merhaba {musteri_adi},\nGüncel veresiye bakiyeniz: {tutar}.\n\n{banka_bilgisi}");
}

}  // namespace zentrova
