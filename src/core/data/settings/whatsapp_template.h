#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/docstore/snapshot.h"

namespace zentrova {

enum class WhatsappTemplateCategory { tahsilat, vadeHatirlatma, hosGeldiniz, siparisTeslimat, diger };

inline constexpr std::array<WhatsappTemplateCategory, 5> kWhatsappTemplateCategories = {
    WhatsappTemplateCategory::tahsilat, WhatsappTemplateCategory::vadeHatirlatma,
    WhatsappTemplateCategory::hosGeldiniz, WhatsappTemplateCategory::siparisTeslimat,
    WhatsappTemplateCategory::diger};

QString storageName(WhatsappTemplateCategory category);
QString label(WhatsappTemplateCategory category);

struct WhatsappTemplateCategoryX {
  // The category whose name equals the text exactly; anything else gives `diger`.
  static WhatsappTemplateCategory fromStorage(const std::optional<QString>& stored);
};

// businesses/{id}/whatsappTemplates/{id}: a message text with placeholders.
struct WhatsappTemplate {
  QString id;
  QString name;
  QString description;
  WhatsappTemplateCategory category = WhatsappTemplateCategory::diger;
  QString content;
  bool active = true;
  bool isDefault = false;
  std::int64_t usageCount = 0;
  std::optional<QDateTime> updatedAt;

  // A field of another type throws RecordFormatError.
  static WhatsappTemplate fromDocument(const docstore::DocumentSnapshot& doc);

  friend bool operator==(const WhatsappTemplate&, const WhatsappTemplate&) = default;
};

using WhatsappTemplateList = std::vector<WhatsappTemplate>;

// The reminder text used wherever a template is missing or blank.
QString defaultReminderTemplate();

}  // namespace zentrova
