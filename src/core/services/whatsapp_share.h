#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "core/data/settings/bank_account.h"
#include "platform/config/app_config.h"
#include "platform/launcher/launcher.h"
#include "platform/share/share_service.h"

namespace zentrova {

// Shown by the calling screen, when it is still open, for a failed launch.
inline const QString kWhatsappLaunchFailedMessage = QStringLiteral("WhatsApp açılamadı");
inline const QString kPhoneCallFailedMessage = QStringLiteral("Arama başlatılamadı");
// Shown after a text was put on the clipboard in place of a share sheet.
inline const QString kTextCopiedMessage = QStringLiteral("Mesaj panoya kopyalandı");

enum class LaunchResult { nothingToOpen, opened, failed };

// Digits for a WhatsApp chat: "90" and the ten digits of a Turkish number, or the digits as
// they stand; none for fewer than ten digits or no text.
std::optional<QString> normalizePhoneForWhatsApp(const std::optional<QString>& phone);

// "Ödeme için:", then the bank name, the holder and "IBAN: …", each only when not empty;
// empty when all three are.
QString bankInfoBlock(const BankInfo& bank);

// Replaces {musteri_adi}, {tutar} (currency form), {banka_bilgisi}, {banka_adi},
// {hesap_sahibi} and {iban}, in that order, every occurrence; other braces stay as typed.
QString renderMessageTemplate(const QString& templateText, const std::optional<BankInfo>& bank,
                              const QString& customerName, double amount);

// The rendered and trimmed message; a missing or blank template uses the default reminder.
QString reminderMessage(const std::optional<QString>& templateText, const std::optional<BankInfo>& bank,
                        const QString& customerName, double amount);

// <base>/<number>?text=<message>, or <base>/?text=<message> when the phone does not
// normalise (the user picks the chat). The message is percent-encoded as one component.
QUrl whatsappChatUrl(const QString& baseUrl, const std::optional<QString>& phone, const QString& message);

// Opens the chat with the reminder. Never throws; `failed` when nothing opened.
LaunchResult shareDebtViaWhatsApp(Launcher& launcher, const AppConfig& config, const std::optional<BankInfo>& bank,
                                  const QString& customerName, const std::optional<QString>& phone,
                                  const std::optional<QString>& templateText, double amount);

// Opens a chat with `message` (with `phone` when it normalises, else the user picks the
// chat). Never throws; `failed` when nothing opened.
LaunchResult openWhatsappMessage(Launcher& launcher, const AppConfig& config, const std::optional<QString>& phone,
                                 const QString& message);

// Hands the reminder to the share service as plain text (the clipboard on a desktop).
ShareOutcome shareDebtGeneric(ShareService& share, const std::optional<BankInfo>& bank, const QString& customerName,
                              const std::optional<QString>& templateText, double amount);

// "tel:" with the digits and "+" of `phone`; nothing to open when none are left.
LaunchResult launchPhoneCall(Launcher& launcher, const AppConfig& config, const std::optional<QString>& phone);

}  // namespace zentrova
