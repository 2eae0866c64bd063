#pragma once

#include <QString>
#include <optional>

#include "core/data/settings/bank_account.h"
#include "core/data/settings/whatsapp_template.h"

class QWidget;

namespace zentrova {

class AppContext;
class FeatureProviders;
class MessengerKey;
class ModalSheet;

// The template the sheet starts on: the effective collection template, else the first active.
std::optional<WhatsappTemplate> initialWhatsappTemplate(const WhatsappTemplateList& active);

// A reminder for one customer: the business's active templates, the chosen one's preview with
// the customer's data, and "WhatsApp'a Gönder", which opens the chat, counts the template's
// use and closes the sheet.
ModalSheet* showWhatsappTemplateSendSheet(QWidget* context, AppContext& app, FeatureProviders& providers,
                                          const MessengerKey& messenger, const std::optional<BankInfo>& bank,
                                          const QString& customerName, const std::optional<QString>& phone,
                                          double amount);

}  // namespace zentrova
