/*
 * Tests the settings repositories (business profile, bank accounts, VAT rate presets, trash
 * retention) against the document store that BusinessFixture provides. Each test builds a
 * repository for one business, then writes through it or writes raw documents under that business.
 * It reads results back with fetch calls or with a live value polled through waitUntil. A live
 * value is loading, holds data or holds an error, so the tests check that wrongly typed stored
 * keys end in the error state. They also check that writes to the shared settings document leave
 * keys they do not name in place.
 */
#include <gtest/gtest.h>

#include "core/business_fixture.h"
#include "core/data/business_scope.h"
#include "core/data/record_error.h"
#include "core/data/settings/bank_account_repository.h"
#include "core/data/settings/business_profile_repository.h"
#include "core/data/settings/trash_settings_repository.h"
#include "core/data/settings/vat_rate_preset.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::BusinessFixture;
using zentrova::testing::waitUntil;

namespace {

// Fixture that adds the business id, a handle to the business's settings document and two helpers
// for reading results.
class SettingsRecordsTest : public BusinessFixture {
 protected:
  // Business id passed to every repository here; settings() spells the same id in its path, so the
  // two must change together.
  static constexpr auto kBusiness = "123456";
  DocumentReference settings() { return db().doc("businesses/123456/settings/business"); }
  // Waits until the live value stops loading and records a failure if it then holds no data. It
  // returns the value, or a default-constructed T when there is none, so a failed read yields T{}
  // instead of throwing.
  template <typename T>
  T firstValue(const state::LivePtr<state::AsyncValue<T>>& live) {
    // The wait is only expected, not asserted, so on a timeout the test goes on with whatever
    // state the live value is in.
    EXPECT_TRUE(waitUntil([&] { return !live->get().isLoading(); }));
    EXPECT_TRUE(live->get().hasData()) << live->get().error().toStdString();
    return live->get().hasValue() ? live->get().value() : T{};
  }
  // Bank names of the accounts flagged default, in list order; comparing with a one-element list
  // checks that exactly one account is the default.
  QStringList defaults(const BankAccountList& accounts) {
    QStringList marked;
    for (const auto& a : accounts)
      if (a.isDefault) marked << a.bankName;
    return marked;
  }
};

// With no settings document, the watched profile equals a default BusinessProfile, and the three
// display flags are expected to be on by default.
TEST_F(SettingsRecordsTest, AProfileWithoutADocumentHasTheFallbacks) {
  const BusinessProfile p = firstValue(BusinessProfileRepository(db(), kBusiness).watchProfile());
  EXPECT_EQ(p, BusinessProfile{});
  EXPECT_FALSE(p.hasLogo());
  EXPECT_FALSE(p.logoUrl.has_value());
  EXPECT_TRUE(p.showLogoOnQuotes && p.showLogoOnReceipts && p.showBusinessInfoOnPdf);
}

// Blank and whitespace-only parts are dropped and the rest are joined with ", " in the order line,
// district, city. For example, line L, city C and district D give "L, D, C", and all-blank parts
// give an empty string.
TEST_F(SettingsRecordsTest, ComposeAddressKeepsTheNonBlankPartsInOrder) {
  const struct {
    const char *line, *city, *district, *expected;
  } cases[] = {{"Atatürk Cd. 5", "İzmir", "  ", "Atatürk Cd. 5, İzmir"},
               {"Atatürk Cd. 5", "İzmir", "Konak", "Atatürk Cd. 5, Konak, İzmir"},
               {" ", "", "  ", ""},
               {"", "Ankara", "Çankaya", "Çankaya, Ankara"}};
  // fromUtf8 is needed because the literals contain non-ASCII letters.
  for (const auto& c : cases)
    EXPECT_EQ(BusinessProfile::composeAddress(QString::fromUtf8(c.line), QString::fromUtf8(c.city),
                                              QString::fromUtf8(c.district)),
              QString::fromUtf8(c.expected));
}

// Seeds a key that no profile write names, so the last check can show that every profile write
// merges into the document instead of replacing it.
TEST_F(SettingsRecordsTest, ProfileWritesMergeTheirOwnKeys) {
  settings().set({{"defaultVatRate", 10.0}, {"businessName", "Eski"}});
  BusinessProfileRepository repo(db(), kBusiness);
  const auto live = repo.watchProfile();
  repo.updateFields({{"businessName", "Yeni Dükkan"}, {"showLogoOnReceipts", false}});
  repo.setAddressParts("Moda Cd. 1", "İstanbul", "Kadıköy");
  repo.verifyTaxId();
  EXPECT_TRUE(settings().get().getTimestamp("taxVerifiedAt").has_value());
  repo.setTaxId("1234567890");

  // setTaxId is the last write, so the wait keys on the new tax id.
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData() && live->get().value().taxId == "1234567890"; }));
  const BusinessProfile p = live->get().value();
  EXPECT_EQ(p.businessName, "Yeni Dükkan");
  EXPECT_FALSE(p.showLogoOnReceipts);
  // setAddressParts stores the composed address, and it also stores the city on its own.
  EXPECT_EQ(p.businessAddress, "Moda Cd. 1, Kadıköy, İstanbul");
  EXPECT_EQ(p.city, "İstanbul");
  EXPECT_FALSE(p.taxVerified);
  EXPECT_FALSE(p.taxVerifiedAt.has_value());
  EXPECT_FALSE(settings().get().contains("taxVerifiedAt"));
  EXPECT_EQ(settings().get().getDouble("defaultVatRate"), 10.0) << "other repositories' keys stay";
}

// Each map gives one profile key the wrong type: a number for a string, a string for a bool or a
// timestamp, a bool for a URL. fromDocument must throw RecordFormatError for each one.
TEST_F(SettingsRecordsTest, WronglyTypedKeysFailTheReadNotTheProcess) {
  for (const MapValue& bad : {MapValue{{"businessName", 5}}, MapValue{{"showLogoOnQuotes", "evet"}},
                              MapValue{{"logoUrl", true}}, MapValue{{"taxVerifiedAt", "dün"}}}) {
    settings().set(bad);
    EXPECT_THROW(BusinessProfile::fromDocument(settings().get()), RecordFormatError) ;
  }
  // The document still holds the last bad map; the live profile stops loading in the error state
  // instead of letting the exception escape.
  const auto live = BusinessProfileRepository(db(), kBusiness).watchProfile();
  ASSERT_TRUE(waitUntil([&] { return !live->get().isLoading(); }));
  EXPECT_TRUE(live->get().hasError());

  // A numeric iban in one account document turns the whole watched account list into an error.
  db().doc("businesses/123456/bankAccounts/a").set({{"iban", 12}});
  const auto accounts = BankAccountRepository(db(), kBusiness).watchAccounts();
  ASSERT_TRUE(waitUntil([&] { return !accounts->get().isLoading(); }));
  EXPECT_TRUE(accounts->get().hasError());
}

// The request goes to a top-level collection, keyed by business id rather than stored under the
// business. reason is stored as an explicit null and createdAt as a timestamp.
TEST_F(SettingsRecordsTest, AccountDeletionRequestIsRecordedAsPending) {
  BusinessProfileRepository(db(), kBusiness).requestAccountDeletion("Dükkan", "uid-1");
  const auto docs = db().collection("account_deletion_requests").get();
  ASSERT_EQ(docs.size(), 1u);
  const DocumentSnapshot& d = docs[0];
  EXPECT_EQ(d.getString("businessId"), kBusiness);
  EXPECT_EQ(d.getString("requestedByUid"), "uid-1");
  EXPECT_EQ(d.getString("status"), "pending");
  EXPECT_TRUE(d.get("reason")->isNull());
  EXPECT_TRUE(d.getTimestamp("createdAt").has_value());
}

// kAnonymousBusinessId means no business: reads give the fallbacks (default profile, 7 retention
// days), every write throws DatabaseException, and the final check shows no businesses document
// was created.
TEST_F(SettingsRecordsTest, WithoutABusinessReadsAreEmptyAndWritesRefused) {
  BusinessProfileRepository profile(db(), kAnonymousBusinessId);
  BankAccountRepository banks(db(), kAnonymousBusinessId);
  VatRatePresetRepository presets(db(), kAnonymousBusinessId);
  TrashSettingsRepository trash(db(), kAnonymousBusinessId);
  EXPECT_EQ(profile.fetchProfile(), BusinessProfile{});
  EXPECT_EQ(trash.getRetentionDays(), 7);
  EXPECT_THROW(profile.updateFields({{"businessName", "x"}}), DatabaseException);
  EXPECT_THROW(banks.addAccount({}), DatabaseException);
  EXPECT_THROW(presets.addPreset("KDV", 20), DatabaseException);
  EXPECT_THROW(trash.setRetentionDays(3), DatabaseException);
  EXPECT_TRUE(db().collection("businesses").get().empty());
}

// Walks the one-default rule through adding, setDefault, deletion and update.
TEST_F(SettingsRecordsTest, BankAccountsKeepOneDefault) {
  BankAccountRepository repo(db(), kBusiness);
  // In the account tuple, the third field is the bank name and the last is the IBAN.
  const QString garanti = repo.addAccount({"Ali", "", "Garanti", "", "", "TR01"});
  const QString akbank = repo.addAccount({"Ali", "", "Akbank", "", "", "TR02"});
  const QString ziraat = repo.addAccount({"Ali", "", "Ziraat", "", "", "TR03"});
  // Only the first account added to an empty collection becomes the default; later adds leave it
  // alone.
  EXPECT_EQ(defaults(repo.fetchAccounts()), QStringList{"Garanti"}) << "the first added is the default";
  // fetchAccounts sorts by bank name, so the second account added comes first.
  EXPECT_EQ(repo.fetchAccounts().front().bankName, "Akbank") << "sorted by bank name";

  repo.setDefault(ziraat);
  EXPECT_EQ(defaults(repo.fetchAccounts()), QStringList{"Ziraat"});
  // Choosing the current default again keeps exactly one default.
  repo.setDefault(ziraat);
  EXPECT_EQ(defaults(repo.fetchAccounts()), QStringList{"Ziraat"});
  // An unknown id fails the batch, and the previous default is still the only one flagged.
  EXPECT_THROW(repo.setDefault("yok"), DatabaseException);
  EXPECT_EQ(defaults(repo.fetchAccounts()), QStringList{"Ziraat"}) << "a failed batch changes nothing";

  repo.deleteAccount(akbank);  // not the default
  EXPECT_EQ(defaults(repo.fetchAccounts()), QStringList{"Ziraat"});
  // Deleting the default promotes a remaining account; here only one is left, so it takes over.
  repo.deleteAccount(ziraat);  // the default: the other one takes over
  EXPECT_EQ(defaults(repo.fetchAccounts()), QStringList{"Garanti"});
  repo.deleteAccount(garanti);
  EXPECT_TRUE(repo.fetchAccounts().empty());

  // Delete the default of three: exactly one of the other two becomes the default.
  repo.addAccount({"A", "", "B1", "", "", ""});
  repo.addAccount({"A", "", "B2", "", "", ""});
  repo.addAccount({"A", "", "B3", "", "", ""});
  // front() is B1 in name order, which is also the first added and so the default; only the count
  // of defaults after the promotion is checked.
  repo.deleteAccount(repo.fetchAccounts().front().id);
  EXPECT_EQ(defaults(repo.fetchAccounts()).size(), 1);

  // back() is B3. The update rewrites all of its fields, and toBankInfo takes the bank name, the
  // holder and the IBAN from them.
  repo.updateAccount(repo.fetchAccounts().back().id, {"Veli", "123", "B3", "0042", "Merkez", "TR99"});
  const BankAccount updated = repo.fetchAccounts().back();
  EXPECT_EQ(updated.toBankInfo(), (BankInfo{"B3", "Veli", "TR99"}));
  EXPECT_EQ(updated.branchName, "Merkez");
  // Updating a missing id throws instead of creating an account.
  EXPECT_THROW(repo.updateAccount("yok", {}), DatabaseException);
}

// An empty list gives nullptr. With none flagged, the first in list order wins, which is "A" after
// sortedByBankName. A flagged account wins even when it is not first.
TEST_F(SettingsRecordsTest, ResolveDefaultBankAccount) {
  EXPECT_EQ(resolveDefaultBankAccount({}), nullptr);
  BankAccountList none(2);
  none[0].id = "1";
  none[0].bankName = "Z";
  none[1].id = "2";
  none[1].bankName = "A";
  none = sortedByBankName(none);
  EXPECT_EQ(resolveDefaultBankAccount(none)->bankName, "A");
  BankAccountList marked = none;
  marked[1].isDefault = true;
  EXPECT_EQ(resolveDefaultBankAccount(marked)->bankName, "Z");
}

// migrateLegacyIfEmpty copies an iban from the settings document into a new default account only
// while the accounts collection is empty, and it returns whether it created one.
TEST_F(SettingsRecordsTest, LegacyBankKeysMigrateOnce) {
  BankAccountRepository repo(db(), kBusiness);
  EXPECT_FALSE(repo.migrateLegacyIfEmpty()) << "nothing to migrate";
  settings().set({{"iban", "TR330006100519786457841326"}});
  EXPECT_TRUE(repo.migrateLegacyIfEmpty());
  // The second call finds the account made by the first, so it returns false and no duplicate
  // appears.
  EXPECT_FALSE(repo.migrateLegacyIfEmpty());
  const BankAccountList accounts = repo.fetchAccounts();
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].iban, "TR330006100519786457841326");
  EXPECT_EQ(accounts[0].bankName, "");
  EXPECT_TRUE(accounts[0].isDefault);
  EXPECT_TRUE(settings().get().contains("iban")) << "the legacy keys stay";
}

TEST_F(SettingsRecordsTest, VatPresetsReadFormatAndOrder) {
  const struct {
    double rate;
    const char* text;
  } rates[] = {{20.0, "20"}, {8.0, "8"}, {7.5, "7,5"}, {0.25, "0,25"}, {1.5, "1,5"}, {0.0, "0"}};
  for (const auto& r : rates) EXPECT_EQ(VatRatePreset::formatRate(r.rate), r.text);

  VatRatePresetRepository repo(db(), kBusiness);
  const auto live = repo.watchPresets();
  // Raw presets with createdAt 1 and 2: one stores an integer rate and one has no rate at all.
  db().doc("businesses/123456/vatRatePresets/old").set({{"name", "Eski"}, {"rate", 18}, {"createdAt", Timestamp{1}}});
  db().doc("businesses/123456/vatRatePresets/bare").set({{"name", "Boş"}, {"createdAt", Timestamp{2}}});
  // Advancing the clock gives addPreset a createdAt later than both raw documents, so the new
  // preset sorts last.
  clock->advanceSecs(5);
  repo.addPreset("Genel", 20.0);
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData() && live->get().value().size() == 3; }));
  const VatRatePresetList list = live->get().value();
  // The list is ordered by createdAt. The integer 18 reads as 18.0, and the preset without a rate
  // reads as 0.
  EXPECT_EQ(list[0].rate, 18.0);
  EXPECT_EQ(VatRatePreset::formatRate(list[0].rate), "18");
  EXPECT_EQ(list[1].rate, 0.0);
  EXPECT_EQ(list[2].name, "Genel") << "a new preset comes last";
  EXPECT_TRUE(list[2].active);

  // After the rename and the deletion of the oldest preset, two remain and the renamed one is
  // still last.
  repo.updatePreset(list[2].id, "İndirimli", 10);
  repo.deletePreset(list[0].id);
  ASSERT_TRUE(waitUntil([&] { return live->get().value().size() == 2; }));
  EXPECT_EQ(live->get().value()[1].name, "İndirimli");
  EXPECT_THROW(repo.updatePreset("yok", "x", 1), DatabaseException);
}

// Retention falls back to 7 when the document is missing.
TEST_F(SettingsRecordsTest, TrashRetentionReadsAndRefusesStrayValuesForPurging) {
  TrashSettingsRepository repo(db(), kBusiness);
  const auto live = repo.watchRetentionDays();
  EXPECT_EQ(repo.getRetentionDays(), 7);
  EXPECT_EQ(firstValue(live), 7);

  const auto trash = db().doc("businesses/123456/settings/trash");
  const struct {
    Value stored;
    std::int64_t days;
  } cases[] = {{Value(30.0), 30}, {Value(14.7), 14}, {Value(3), 3}, {Value(), 7}};
  for (const auto& c : cases) {
    trash.set({{"retentionDays", c.stored}});
    EXPECT_EQ(repo.getRetentionDays(), c.days);
  }
  // A string is the wrong type: the direct read throws and the live value moves to its error
  // state.
  trash.set({{"retentionDays", "30"}});
  EXPECT_THROW(repo.getRetentionDays(), RecordFormatError);
  ASSERT_TRUE(waitUntil([&] { return live->get().hasError(); }));

  // A write through the repository brings the live value back to data.
  repo.setRetentionDays(14);
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData() && live->get().value() == 14; }));

  // purgeDays passes positive counts through and gives nullopt for zero or negative ones, so such
  // values produce no purge age.
  EXPECT_EQ(TrashSettingsRepository::purgeDays(14), 14);
  EXPECT_EQ(TrashSettingsRepository::purgeDays(1), 1);
  EXPECT_EQ(TrashSettingsRepository::purgeDays(0), std::nullopt);
  EXPECT_EQ(TrashSettingsRepository::purgeDays(-5), std::nullopt);
}

}  // namespace
