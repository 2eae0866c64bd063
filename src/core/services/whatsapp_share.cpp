/*
 * Builds debt reminder texts from a template and bank details, turns phone numbers into WhatsApp
 * chat links and tel: links, and hands them to a launcher or a share service. Every link must pass
 * isAllowedExternalLink before the launcher sees it. The public entry points that launch or share
 * catch every exception and turn it into `failed`, so callers only ever get a result value.
 */
#include "core/services/whatsapp_share.h"

#include <QStringList>

#include "core/data/settings/whatsapp_template.h"
#include "core/services/link_policy.h"
#include "core/text/formatters.h"

namespace zentrova {

std::optional<QString> normalizePhoneForWhatsApp(const std::optional<QString>& phone) {
  if (!phone) return std::nullopt;
  QString digits;
  for (const QChar c : *phone)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  // Only ASCII digits count, so "+90 (532) 123 45 67" becomes 905321234567 (12 digits) and passes
  // the length check.
  if (digits.size() < 10) return std::nullopt;
  // A number already carrying the country code is kept only from twelve digits up; "9012345678"
  // (ten digits) falls through and becomes "909012345678".
  if (digits.startsWith(QLatin1String("90")) && digits.size() >= 12) return digits;
  // A leading trunk zero is swapped for the country code: "05321234567" gives "905321234567".
  if (digits.startsWith(QLatin1Char('0'))) return QStringLiteral("90") + digits.mid(1);
  if (digits.size() == 10) return QStringLiteral("90") + digits;
  // Other numbers of eleven or more digits are returned unchanged.
  return digits;
}

QString bankInfoBlock(const BankInfo& bank) {
  // Returning empty here makes {banka_bilgisi} disappear from the message rather than leave a lone
  // heading.
  if (bank.bankName.isEmpty() && bank.accountHolder.isEmpty() && bank.iban.isEmpty()) return {};
  QStringList lines{QStringLiteral("Ödeme için:")};
  if (!bank.bankName.isEmpty()) lines << bank.bankName;
  if (!bank.accountHolder.isEmpty()) lines << bank.accountHolder;
  if (!bank.iban.isEmpty()) lines << QStringLiteral("IBAN: ") + bank.iban;
  return lines.join(QLatin1Char('\n'));
}

QString renderMessageTemplate(const QString& templateText, const std::optional<BankInfo>& bank,
                              const QString& customerName, double amount) {
  QString out = templateText;
  // Replacements run one after another over the text built so far, so a placeholder that appears
  // inside an inserted value is replaced by the later steps too.
  out.replace(QStringLiteral("{musteri_adi}"), customerName);
  out.replace(QStringLiteral("{tutar}"), Formatters::currency(amount));
  out.replace(QStringLiteral("{banka_bilgisi}"), bank ? bankInfoBlock(*bank) : QString());
  out.replace(QStringLiteral("{banka_adi}"), bank ? bank->bankName : QString());
  out.replace(QStringLiteral("{hesap_sahibi}"), bank ? bank->accountHolder : QString());
  out.replace(QStringLiteral("{iban}"), bank ? bank->iban : QString());
  return out;
}

QString reminderMessage(const std::optional<QString>& templateText, const std::optional<BankInfo>& bank,
                        const QString& customerName, double amount) {
  // A template of only whitespace counts as missing.
  const QString text =
      templateText && !templateText->trimmed().isEmpty() ? *templateText : defaultReminderTemplate();
  // Trimming after rendering removes blank lines left at the ends by placeholders that rendered
  // empty.
  return renderMessageTemplate(text, bank, customerName, amount).trimmed();
}

QUrl whatsappChatUrl(const QString& baseUrl, const std::optional<QString>& phone, const QString& message) {
  const std::optional<QString> number = normalizePhoneForWhatsApp(phone);
  const QByteArray encoded = QUrl::toPercentEncoding(message);
  // One trailing slash is dropped so exactly one slash separates the base from the number; with no
  // number the path ends in "/".
  const QString base = baseUrl.endsWith(QLatin1Char('/')) ? baseUrl.chopped(1) : baseUrl;
  const QString text = base + QLatin1Char('/') + number.value_or(QString()) + QStringLiteral("?text=") +
                       QString::fromLatin1(encoded);
  // The whole message was percent-encoded as one component, so '?', '&' or '#' typed in it stays
  // inside the text parameter instead of splitting the query.
  return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}

namespace {
LaunchResult open(Launcher& launcher, const AppConfig& config, const QUrl& url) {
  // The link policy is checked before the launcher; a refused link is reported as `failed`, the
  // same as a launcher that could not open it.
  if (!isAllowedExternalLink(url, config)) return LaunchResult::failed;
  return launcher.openUrl(url) ? LaunchResult::opened : LaunchResult::failed;
}
}  // namespace

LaunchResult openWhatsappMessage(Launcher& launcher, const AppConfig& config, const std::optional<QString>& phone,
                                 const QString& message) {
  try {
    return open(launcher, config, whatsappChatUrl(config.whatsAppBaseUrl, phone, message));
  } catch (...) {
    return LaunchResult::failed;
  }
}

LaunchResult shareDebtViaWhatsApp(Launcher& launcher, const AppConfig& config, const std::optional<BankInfo>& bank,
                                  const QString& customerName, const std::optional<QString>& phone,
                                  const std::optional<QString>& templateText, double amount) {
  return openWhatsappMessage(launcher, config, phone, reminderMessage(templateText, bank, customerName, amount));
}

ShareOutcome shareDebtGeneric(ShareService& share, const std::optional<BankInfo>& bank, const QString& customerName,
                              const std::optional<QString>& templateText, double amount) {
  try {
    return share.shareText(reminderMessage(templateText, bank, customerName, amount));
  } catch (...) {
    return ShareOutcome::failed;
  }
}

LaunchResult launchPhoneCall(Launcher& launcher, const AppConfig& config, const std::optional<QString>& phone) {
  // No phone, or a phone with no usable characters, gives `nothingToOpen` rather than `failed`, so
  // callers can tell a missing number from a failed launch.
  if (!phone) return LaunchResult::nothingToOpen;
  QString number;
  for (const QChar c : *phone)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+')) number += c;
  if (number.isEmpty()) return LaunchResult::nothingToOpen;
  try {
    return open(launcher, config, QUrl(QStringLiteral("tel:") + number));
  } catch (...) {
    return LaunchResult::failed;
  }
}

}  // namespace zentrova
