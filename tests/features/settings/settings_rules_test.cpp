/*
 * Table-driven tests for the settings feature's pure rules, plus the repositories' guards against
 * bad values. The first group feeds literal texts, profiles, counters and images to free parsing,
 * formatting and geometry functions and compares each result with the expected one. Each row's
 * text goes into the assertion message, so a failing row names itself. The fixture group opens an
 * embedded document database on a temporary directory with a manual clock. It checks that refused
 * values throw DatabaseException before anything is written, and that a migrated bank account
 * stays deleted.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "core/data/default_vat_repository.h"
#include "core/data/invoice_numbering_repository.h"
#include "core/data/settings/bank_account_repository.h"
#include "core/data/settings/business_profile_repository.h"
#include "core/data/settings/trash_settings_repository.h"
#include "features/customers/data/customer_repository.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/logo_crop_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/tax_settings_screen.h"
#include "features/settings/presentation/trash_retention_screen.h"
#include "features/settings/presentation/whatsapp_settings_screen.h"
#include "core/text/text_fold.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// The table fixes the start rules. Surrounding spaces are ignored. An empty text means start 1 at
// width 4, and the width is the typed length when that is over four, so "000007" stores 7 at width
// 6 while "12" stores 12 at width 4. The start must lie in 1 to 999,999,999 and the text may be at
// most 12 characters long. Signs, hex, inner spaces, letters and non-ASCII digits are refused.
TEST(SettingsRulesTest, StartTextToStoredStartAndWidth) {
  const struct {
    const char* text;
    // The expected (start, width) pair, or nullopt when the text must be refused.
    std::optional<std::pair<std::int64_t, std::int64_t>> stored;
  } rows[] = {
      {"", std::pair<std::int64_t, std::int64_t>{1, 4}},       {"0001", std::pair<std::int64_t, std::int64_t>{1, 4}},
      {"00001", std::pair<std::int64_t, std::int64_t>{1, 5}},  {"12", std::pair<std::int64_t, std::int64_t>{12, 4}},
      {" 0007 ", std::pair<std::int64_t, std::int64_t>{7, 4}}, {"000007", std::pair<std::int64_t, std::int64_t>{7, 6}},
      {"999999999", std::pair<std::int64_t, std::int64_t>{999'999'999, 9}},
      {"000999999999", std::pair<std::int64_t, std::int64_t>{999'999'999, 12}},
      {"1000000000", std::nullopt}, {"0000000000001", std::nullopt},  // 13 characters
      {"-5", std::nullopt},         {"0", std::nullopt},        {"0000", std::nullopt}, {"0x1F", std::nullopt},
      {"12a", std::nullopt},        {"+7", std::nullopt},       {"1 2", std::nullopt},  {"١٢", std::nullopt},
  };
  for (const auto& row : rows) {
    const auto parsed = parseNumberingStart(QString::fromUtf8(row.text));
    // ASSERT rather than EXPECT: row.stored is dereferenced below only once both sides agree that
    // a value exists.
    ASSERT_EQ(parsed.has_value(), row.stored.has_value()) << row.text;
    if (parsed) {
      EXPECT_EQ(parsed->start, row.stored->first) << row.text;
      EXPECT_EQ(parsed->width, row.stored->second) << row.text;
    }
  }
}

// A rate takes a comma as the decimal mark and must be finite and within 0 to 100 inclusive. So
// "1e400", which overflows, is refused like "nan", "inf", "-1", "101", hex and a leading percent
// sign. Retention days take 1 to 365 after trimming. They refuse a sign, a decimal point and
// leading zeros, so "0010" fails although "10" passes.
TEST(SettingsRulesTest, RatesAndDays) {
  const struct {
    const char* text;
    std::optional<double> rate;
  } rates[] = {{"8,5", 8.5},          {"20", 20.0},         {"0", 0.0},           {"100", 100.0},
               {" 18 ", 18.0},        {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e400", std::nullopt},
               {"", std::nullopt},    {"101", std::nullopt}, {"-1", std::nullopt},  {"0x10", std::nullopt},
               {"%20", std::nullopt}};
  // The expected values are exact doubles, so an optional<double> compares directly with no
  // tolerance.
  for (const auto& row : rates) EXPECT_EQ(parseRateInput(QString::fromUtf8(row.text)), row.rate) << row.text;
  // The percent sign comes first, a fractional rate uses a comma, and a whole rate prints with no
  // decimals: 8.5 gives "%8,5" and 20 gives "%20".
  EXPECT_EQ(formatRatePercent(8.5), "%8,5");
  EXPECT_EQ(formatRatePercent(20), "%20");

  const struct {
    const char* text;
    std::optional<std::int64_t> days;
  } days[] = {{"10", 10},          {"1", 1},            {"365", 365},        {" 30 ", 30},         {"0", std::nullopt},
              {"366", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt}, {"+10", std::nullopt},
              {"10.0", std::nullopt}, {"-3", std::nullopt}, {"0010", std::nullopt}};
  for (const auto& row : days) EXPECT_EQ(parseRetentionDaysInput(QString::fromUtf8(row.text)), row.days) << row.text;
}

TEST(SettingsRulesTest, HeaderCardAndPreviewTexts) {
  BusinessProfile p;
  // A default profile that has loaded gives the placeholder name and an empty subtitle, yet stays
  // tappable because the data is there.
  auto card = SettingsHeaderCardData::from(state::AsyncValue<BusinessProfile>::data(p));
  EXPECT_EQ(card.name, "İşletmem");
  EXPECT_EQ(card.subtitle, "");
  EXPECT_TRUE(card.tappable);
  p.businessName = "Yılmaz Hırdavat";
  p.businessAddress = "Atatürk Cad. 5, Ankara";
  card = SettingsHeaderCardData::from(state::AsyncValue<BusinessProfile>::data(p));
  // Address and phone are joined by " • " only when both are present. An address alone stands
  // without a separator.
  EXPECT_EQ(card.subtitle, "Atatürk Cad. 5, Ankara") << "no bullet without a phone";
  p.businessPhone = "0555 111 22 33";
  // A null logo string yields no logoUrl at all, not an empty one.
  p.logoUrl = QString();
  card = SettingsHeaderCardData::from(state::AsyncValue<BusinessProfile>::data(p));
  EXPECT_EQ(card.subtitle, "Atatürk Cad. 5, Ankara • 0555 111 22 33");
  EXPECT_FALSE(card.logoUrl.has_value()) << "an empty logo address shows the storefront";
  // An address typed on two lines is one line on the card, not two cut by its height.
  p.businessAddress = "Atatürk Cad. 5 \r\n\nKat 2, Ankara\n";
  card = SettingsHeaderCardData::from(state::AsyncValue<BusinessProfile>::data(p));
  EXPECT_EQ(card.subtitle, "Atatürk Cad. 5, Kat 2, Ankara • 0555 111 22 33");
  // Both loading and failure fall back to the placeholder name, and neither is tappable.
  for (const auto& value : {state::AsyncValue<BusinessProfile>::loading(), state::AsyncValue<BusinessProfile>::failure("x")}) {
    const auto placeholder = SettingsHeaderCardData::from(value);
    EXPECT_EQ(placeholder.name, "İşletmem");
    EXPECT_FALSE(placeholder.tappable);
  }

  BusinessProfile q;
  // An empty name previews as the caption "İşletme Adı". A set name is upper-cased with Turkish
  // casing, where i becomes İ and ı becomes I.
  EXPECT_EQ(profilePreviewName(q), "İşletme Adı");
  q.businessName = "istanbul kırtasiye";
  EXPECT_EQ(profilePreviewName(q), "İSTANBUL KIRTASİYE") << "upper case the Turkish way";
  q.taxOffice = "Kadıköy";
  // The tax line puts the office before "V.D." and then the id after a space. Without an office,
  // only the id is shown.
  EXPECT_EQ(profilePreviewTaxLine(q), "Kadıköy V.D.");
  q.taxId = "1234567890";
  EXPECT_EQ(profilePreviewTaxLine(q), "Kadıköy V.D. 1234567890");
  q.taxOffice.clear();
  EXPECT_EQ(profilePreviewTaxLine(q), "1234567890");

  // A default config has no series and samples the yearly form "TKF-<year>-" with five digits. A
  // series is followed directly by the start, padded to the default width of 4, so "A" with 7
  // gives "A0007".
  InvoiceNumberingConfig cfg;
  EXPECT_EQ(nextNumberSample(cfg, 2026), "TKF-2026-00001");
  cfg.invoiceSeries = "A";
  cfg.invoiceStartNumber = 7;
  EXPECT_EQ(nextNumberSample(cfg, 2026), "A0007");

  // With the counters as they stand: a begun series goes on, a damaged one falls back.
  const struct {
    const char* series;
    docstore::MapValue counters;
    const char* expected;
  } cases[] = {
      {"A", {{"custom", 12}}, "A0013"},
      {"A", {{"y2026", 4}}, "A0007"},
      {"", {{"custom", 12}, {"y2026", 4}}, "TKF-2026-00005"},
      {"", {{"y2025", 9}}, "TKF-2026-00001"},
      {"A", {{"custom", "bozuk"}}, "A0007"},
  };
  for (const auto& c : cases) {
    cfg.invoiceSeries = QString::fromUtf8(c.series);
    EXPECT_EQ(nextNumberSample(cfg, 2026, c.counters), QString::fromUtf8(c.expected)) << c.series;
    // customSeriesBegun depends only on whether a "custom" key exists. The "bozuk" row counts as
    // begun even though its number falls back to the start.
    EXPECT_EQ(customSeriesBegun(c.counters), c.counters.find("custom") != nullptr) << c.series;
  }
}

// With a nullopt category every template is searched. The query is folded with foldForSearch and
// matched against name and description, so upper- and lower-case Turkish forms find the same two
// templates. A category both narrows the list and keeps the query in force.
TEST(SettingsRulesTest, TemplateFilterAndPlaceholderInsertion) {
  WhatsappTemplateList list;
  auto add = [&](const char* name, const char* description, WhatsappTemplateCategory c) {
    WhatsappTemplate t;
    t.name = QString::fromUtf8(name);
    t.description = QString::fromUtf8(description);
    t.category = c;
    list.push_back(t);
  };
  add("Tahsilat Hatırlatma", "Vadesi geçen", WhatsappTemplateCategory::tahsilat);
  add("Vade Hatırlatma (3 Gün Kaldı)", "", WhatsappTemplateCategory::vadeHatirlatma);
  add("Genel Bilgilendirme", "Duyuru", WhatsappTemplateCategory::diger);
  auto names = [](const WhatsappTemplateList& l) {
    QStringList n;
    for (const auto& t : l) n << t.name;
    return n;
  };
  EXPECT_EQ(names(filterTemplates(list, std::nullopt, foldForSearch("Hatırlatma"))).size(), 2);
  EXPECT_EQ(names(filterTemplates(list, std::nullopt, foldForSearch("HATIRLATMA"))).size(), 2) << "Turkish folding";
  EXPECT_TRUE(filterTemplates(list, std::nullopt, "merhaba").empty());
  EXPECT_EQ(names(filterTemplates(list, WhatsappTemplateCategory::diger, "duyuru")), QStringList{"Genel Bilgilendirme"});
  EXPECT_TRUE(filterTemplates(list, WhatsappTemplateCategory::diger, "tahsilat").empty());

  // start and end of -1 mean no selection, so the placeholder is appended. A range is replaced, an
  // empty range inserts, positions past the end clamp to the length, and a reversed range is taken
  // as its ordered form. The cursor lands after the inserted text: "Merhaba " is 8 characters plus
  // 7 for "{tutar}", giving 15.
  const struct {
    const char* text;
    int start, end;
    const char* out;
    int cursor;
  } rows[] = {{"Merhaba ", -1, -1, "Merhaba {tutar}", 15},  {"abcdef", 1, 4, "a{tutar}ef", 8},
              {"abc", 1, 1, "a{tutar}bc", 8},               {"abc", 50, 70, "abc{tutar}", 10},
              {"abc", 2, 1, "a{tutar}c", 8}};
  for (const auto& r : rows) {
    const auto [text, cursor] = insertPlaceholder(QString::fromUtf8(r.text), r.start, r.end, "{tutar}");
    EXPECT_EQ(text, QString::fromUtf8(r.out)) << r.text;
    EXPECT_EQ(cursor, r.cursor) << r.text;
  }
}

// The numbers follow a 300-pixel frame. Pan is clamped per axis to ±150·(zoom − 1): 0 at zoom 1,
// 300 at zoom 3 and 150 at zoom 2, so (500, −20) becomes (300, −20).
TEST(SettingsRulesTest, CropPanZoomAndRender) {
  using namespace logocrop;
  EXPECT_EQ(clampPan(1.0, {40, -30}), QPointF(0, 0));
  EXPECT_EQ(clampPan(3.0, {500, -20}), QPointF(300, -20));
  EXPECT_EQ(clampPan(2.0, {400, -400}), QPointF(150, -150));
  // The picture is scaled to cover the frame and centred. For 1600×400 the height becomes 300 and
  // the width 1200, so left = −(1200 − 300) / 2 = −450. A tall picture mirrors this on the other
  // axis.
  const QRectF wide = pictureRect(QSizeF(1600, 400), 1.0, {});
  EXPECT_DOUBLE_EQ(wide.height(), 300);
  EXPECT_DOUBLE_EQ(wide.width(), 1200);
  EXPECT_DOUBLE_EQ(wide.left(), -450);
  const QRectF tall = pictureRect(QSizeF(400, 1600), 1.0, {});
  EXPECT_DOUBLE_EQ(tall.width(), 300);
  EXPECT_DOUBLE_EQ(tall.top(), -450);

  QImage picture(800, 800, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The source has device pixel ratio 2, yet the rendered frame must come out 300×300 at ratio 1,
  // showing the picture's colour at its centre.
  picture.setDevicePixelRatio(2.0);
  const QImage out = renderFrame(picture, 2.0, {150, 150});
  EXPECT_EQ(out.size(), QSize(300, 300));
  EXPECT_EQ(out.devicePixelRatio(), 1.0);
  EXPECT_EQ(QColor(out.pixel(150, 150)), QColor(Qt::red));

  // Bytes that are not an image give a null QImage. A 3000×1000 picture is scaled to width 2000
  // with its aspect kept: 1000·2000/3000 ≈ 666.7, hence 667 ± 1.
  EXPECT_TRUE(decodePickedImage("not an image").isNull());
  QImage big(3000, 1000, QImage::Format_RGB32);
  big.fill(Qt::blue);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  big.save(&buffer, "PNG");
  const QImage scaled = decodePickedImage(png);
  EXPECT_EQ(scaled.width(), 2000);
  EXPECT_NEAR(scaled.height(), 667, 1);
}

// Each test gets a fresh directory and database. Members initialise in declaration order, so dir
// and clock must stay above db, whose initializer uses both.
class SettingsDataRulesTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));
  std::unique_ptr<docstore::Database> db = docstore::Database::openEmbedded(dir.path(), clock);
};

TEST_F(SettingsDataRulesTest, OutOfRangeValuesAreRefusedAndWriteNothing) {
  // Padding must lie in 4 to 12 and the start in 1 to 999,999,999. Each pair below breaks one
  // bound, and all throw DatabaseException.
  const InvoiceNumberingRepository numbering(*db, "123456");
  for (const auto& [padding, start] : std::vector<std::pair<std::int64_t, std::int64_t>>{
           {4, 0}, {4, -5}, {4, 1'000'000'000}, {3, 1}, {13, 1}}) {
    EXPECT_THROW(numbering.setConfig(padding, "A", start), docstore::DatabaseException) << padding << "/" << start;
  }
  // The settings document does not exist, which shows that each refusal happened before any write.
  EXPECT_FALSE(db->doc("businesses/123456/settings/business").get().exists());
  // Both upper bounds together (width 12, start 999,999,999) are accepted and stored.
  numbering.setConfig(12, "A", 999'999'999);
  EXPECT_EQ(db->doc("businesses/123456/settings/business").get().getInt("invoiceStartNumber"), 999'999'999);

  const TrashSettingsRepository trash(*db, "123456");
  // Retention days outside 1 to 365 throw, and again no trash document is created.
  for (std::int64_t days : {0, -1, 366, 100'000}) EXPECT_THROW(trash.setRetentionDays(days), docstore::DatabaseException);
  EXPECT_FALSE(db->doc("businesses/123456/settings/trash").get().exists());
  trash.setRetentionDays(365);
  EXPECT_EQ(trash.getRetentionDays(), 365);
  // purgeDays returns the days only inside the valid range, and nullopt for 366 or 0.
  // trashPurgeLimit follows the same rule against the clock.
  EXPECT_EQ(TrashSettingsRepository::purgeDays(365), 365);
  EXPECT_EQ(TrashSettingsRepository::purgeDays(366), std::nullopt);
  EXPECT_EQ(TrashSettingsRepository::purgeDays(0), std::nullopt);
  EXPECT_FALSE(trashPurgeLimit(*clock, 366).has_value());
  EXPECT_TRUE(trashPurgeLimit(*clock, 365).has_value());

  // Without a known business nothing is written, the deletion request included.
  EXPECT_THROW(BusinessProfileRepository(*db, "anonymous").requestAccountDeletion("X", "u1"), docstore::DatabaseException);
  EXPECT_THROW(TrashSettingsRepository(*db, "anonymous").setRetentionDays(10), docstore::DatabaseException);
  EXPECT_THROW(InvoiceNumberingRepository(*db, "anonymous").setConfig(4, "A", 1), docstore::DatabaseException);
  EXPECT_TRUE(db->collection("account_deletion_requests").get().empty());
}

TEST_F(SettingsDataRulesTest, ACarriedOverBankAccountStaysDeleted) {
  // Legacy bank keys on the settings document are migrated into one account, which becomes the
  // default.
  db->doc("businesses/123456/settings/business").set({{"bankName", "Ziraat"}, {"accountHolder", "Ayşe"}, {"iban", "TR01"}});
  const BankAccountRepository bank(*db, "123456");
  EXPECT_TRUE(bank.migrateLegacyIfEmpty());
  auto accounts = bank.fetchAccounts();
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_TRUE(accounts[0].isDefault);
  EXPECT_EQ(accounts[0].bankName, "Ziraat");
  bank.deleteAccount(accounts[0].id);
  // After the migrated account is deleted, a second migration returns false and adds nothing. The
  // migration leaves a mark that outlives the account.
  EXPECT_FALSE(bank.migrateLegacyIfEmpty()) << "the next visit brings nothing back";
  EXPECT_TRUE(bank.fetchAccounts().empty());

  // A business that already has accounts is marked too: emptying it later brings nothing back.
  db->doc("businesses/654321/settings/business").set({{"bankName", "Vakıf"}});
  const BankAccountRepository other(*db, "654321");
  // The aggregate's third field is the bank name. The other fields are left empty.
  const QString id = other.addAccount({{}, {}, "Garanti", {}, {}, {}});
  EXPECT_FALSE(other.migrateLegacyIfEmpty());
  other.deleteAccount(id);
  EXPECT_FALSE(other.migrateLegacyIfEmpty());
  EXPECT_TRUE(other.fetchAccounts().empty());

  // No legacy keys: nothing, and no refusal.
  const BankAccountRepository empty(*db, "111111");
  EXPECT_FALSE(empty.migrateLegacyIfEmpty());
}

}  // namespace
}  // namespace zentrova::testing
