/*
 * Tests the sharing helpers and the rules for opening external links. Phone numbers become the
 * digit form used in WhatsApp chat links, and the reminder text and bank block come from
 * templates. The results are opened through recording doubles that keep each URL or text instead
 * of launching anything. The link policy decides which URLs may open at all, and the file-name
 * helper turns user text into a portable name. The launcher's result and fail fields let a single
 * test reach both the opened and the failed outcomes.
 */
#include "core/services/whatsapp_share.h"

#include <gtest/gtest.h>

#include "core/data/settings/whatsapp_template.h"
#include "core/services/link_policy.h"
#include "core/text/file_names.h"
#include "support/recording_launcher.h"
#include "support/recording_services.h"

namespace zentrova {
namespace {

using testing::RecordingLauncher;
using testing::RecordingShareService;

// Per these cases, a leading 0 is replaced by the 90 country code and ten bare digits also gain
// 90. Numbers already starting with 90, or of eleven digits or more without a leading 0, stay as
// they are. Nine digits or no digits at all give nullopt. A leading 00 loses only one 0, so
// 00905321234567 becomes 900905321234567.
TEST(WhatsappShareTest, PhoneNormalisation) {
  const struct {
    std::optional<QString> phone;
    std::optional<QString> expected;
  } cases[] = {
      {QString("0532 123 45 67"), QString("905321234567")},
      {QString("532-123-4567"), QString("905321234567")},
      {QString("+90 532 123 45 67"), QString("905321234567")},
      {QString("90 532 123 45 67 8"), QString("9053212345678")},
      {QString("532 123 456"), std::nullopt},
      {QString("  - - "), std::nullopt},
      {std::nullopt, std::nullopt},
      {QString("15321234567"), QString("15321234567")},  // 11 digits, no leading 0
      {QString("4915112345678"), QString("4915112345678")},
      {QString("00905321234567"), QString("900905321234567")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(normalizePhoneForWhatsApp(c.phone), c.expected) << c.phone.value_or("<null>").toStdString();
}

TEST(WhatsappShareTest, RenderingWithAndWithoutABankBlock) {
  // Without bank data the default template would end in empty lines, and these are trimmed away.
  EXPECT_EQ(reminderMessage(std::nullopt, std::nullopt, "Ayşe", 1234.5),
            "Merhaba Ayşe,\nGüncel veresiye bakiyeniz: ₺1.234,50.")
      << "no bank: the trailing empty lines are trimmed";
  // A blank template falls back to the default text; the bank block lists only the filled fields,
  // with the IBAN under its label.
  EXPECT_EQ(reminderMessage(QString("   "), BankInfo{"", "", "TR12 0001"}, "Ali", 80),
            "Merhaba Ali,\nGüncel veresiye bakiyeniz: ₺80,00.\n\nÖdeme için:\nIBAN: TR12 0001");
  EXPECT_EQ(bankInfoBlock(BankInfo{"Ziraat", "Veli Kaya", "TR99"}), "Ödeme için:\nZiraat\nVeli Kaya\nIBAN: TR99");
  // An all-empty BankInfo gives no block at all, not even the heading.
  EXPECT_EQ(bankInfoBlock(BankInfo{}), "");
  // Each placeholder is replaced at every occurrence and unknown ones are left literally. A
  // negative amount puts the minus before the currency symbol, as in -₺80,00.
  EXPECT_EQ(renderMessageTemplate("{banka_adi}/{hesap_sahibi}/{iban} {tutar} {tutar} {bilinmeyen}",
                                  BankInfo{"Akbank", "Can", "TR1"}, "x", -80),
            "Akbank/Can/TR1 -₺80,00 -₺80,00 {bilinmeyen}");
  EXPECT_EQ(renderMessageTemplate("Sabit metin", std::nullopt, "x", 1), "Sabit metin");
  // Without bank info, both the whole-block and the single-field placeholders render as empty
  // strings.
  EXPECT_EQ(renderMessageTemplate("{banka_bilgisi}{iban}", std::nullopt, "x", 1), "");
}

TEST(WhatsappShareTest, ChatLinksCarryTheMessageAsOneComponent) {
  // The message is percent-encoded as one query value, so &, ?, # and the newline cannot split or
  // end the query early.
  const QUrl direct = whatsappChatUrl("https://wa.me", QString("0532 123 45 67"), "Merhaba & hoş geldin?\n#1");
  EXPECT_EQ(direct.toEncoded(),
            "https://wa.me/905321234567?text=Merhaba%20%26%20ho%C5%9F%20geldin%3F%0A%231");
  // With no digits in the phone the link has no number, which leaves the chat choice to WhatsApp.
  // The base URL's own trailing slash is not doubled.
  const QUrl chooser = whatsappChatUrl("https://wa.me/", QString(" - "), "Selam");
  EXPECT_EQ(chooser.toEncoded(), "https://wa.me/?text=Selam");

  AppConfig config;
  RecordingLauncher launcher;
  EXPECT_EQ(shareDebtViaWhatsApp(launcher, config, std::nullopt, "Ayşe", QString("5321234567"), std::nullopt, 10),
            LaunchResult::opened);
  ASSERT_EQ(launcher.opened.size(), 1);
  EXPECT_TRUE(launcher.opened[0].toString().startsWith("https://wa.me/905321234567?text=Merhaba"));
  // Either failure switch on the recording launcher must end in LaunchResult::failed, including
  // when no phone is given.
  launcher.result = false;
  EXPECT_EQ(shareDebtViaWhatsApp(launcher, config, std::nullopt, "Ayşe", std::nullopt, std::nullopt, 10),
            LaunchResult::failed);
  launcher.fail = true;
  EXPECT_EQ(shareDebtViaWhatsApp(launcher, config, std::nullopt, "Ayşe", std::nullopt, std::nullopt, 10),
            LaunchResult::failed);
}

TEST(WhatsappShareTest, PhoneCallsAndPlainTextShares) {
  AppConfig config;
  RecordingLauncher launcher;
  // A phone with no digits, or none at all, opens nothing and records no URL; a valid one becomes
  // a tel: link of + and the normalised digits.
  EXPECT_EQ(launchPhoneCall(launcher, config, QString(" - - ")), LaunchResult::nothingToOpen);
  EXPECT_EQ(launchPhoneCall(launcher, config, std::nullopt), LaunchResult::nothingToOpen);
  EXPECT_TRUE(launcher.opened.isEmpty());
  EXPECT_EQ(launchPhoneCall(launcher, config, QString("+90 (532) 123-45-67")), LaunchResult::opened);
  EXPECT_EQ(launcher.opened.last().toString(), "tel:+905321234567");

  RecordingShareService share;
  // The generic share renders the same template, trims the trailing blank lines and hands exactly
  // one text to the share service.
  EXPECT_EQ(shareDebtGeneric(share, BankInfo{"Ziraat", "", ""}, "Ali", QString("{musteri_adi}: {tutar}\n\n"), 5),
            ShareOutcome::shared);
  EXPECT_EQ(share.texts, QStringList{"Ali: ₺5,00"});
}

// A URL passes only if it matches the configured base URL's scheme and host on the default port,
// with no user info. A tel: link passes only if its body is a plain phone number. Every other
// scheme is refused.
TEST(LinkPolicyTest, OnlyConfiguredHostsAndPhoneNumbersOpen) {
  AppConfig config;
  config.whatsAppBaseUrl = "https://wa.me";
  config.mapSearchHost = "maps.example.org";
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://wa.me/905321234567?text=x", true},
      {"https://maps.example.org/maps/search/?api=1&query=x", true},
      {"tel:+905321234567", true},
      {"http://wa.me/1", false},  // another scheme than configured
      {"https://evil.example/wa.me", false},
      {"https://user@wa.me/1", false},
      {"file:///etc/passwd", false},
      {"tel:05;rm", false},
      {"javascript:alert(1)", false},
      {"https://wa.me:8443/1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAllowedExternalLink(QUrl(c.url), config), c.allowed) << c.url;
}

// Path separators and reserved characters become underscores, and leading dots are dropped. Inner
// tabs become underscores and trailing whitespace is trimmed. Reserved device names, even with an
// extension, gain a leading underscore. A name that is empty after this becomes belge, and an
// extension already present in any case is not added twice.
TEST(FileNamesTest, NamesFromUserTextAreSafe) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Satış Fişi", "Satış Fişi.pdf"},
      {"../../etc/passwd", "_.._etc_passwd.pdf"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.pdf"},
      {"Ayşe\tYılmaz\n", "Ayşe_Yılmaz.pdf"},
      {"  ...  ", "belge.pdf"},
      {"CON", "_CON.pdf"},
      {"lpt1.txt", "_lpt1.txt.pdf"},
      {"rapor.PDF", "rapor.PDF"},
      {"///", "belge.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileName(QString::fromUtf8(c.text), ".pdf"), QString::fromUtf8(c.expected)) << c.text;
  // A 300-character name is cut so that the whole result, extension included, is 124 characters
  // long.
  EXPECT_EQ(safeFileName(QString(300, 'a'), ".pdf").size(), 124);
}

}  // namespace
}  // namespace zentrova
