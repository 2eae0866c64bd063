/*
 * Tests the per-business settings repositories, which all read and write one document,
 * businesses/<id>/settings/business: default VAT rate, invoice numbering and disabled modules. It
 * also covers the staff writes, which refuse a missing business the same way the settings writes
 * do. Each watch method returns a live async value that starts out loading and then settles on
 * data or an error; firstValue waits for that first settled state. Writes merge into the document
 * so other fields survive. A write under an empty, blank or anonymous id fails before anything is
 * stored.
 */
#include <gtest/gtest.h>

#include "core/business_fixture.h"
#include "core/data/business_scope.h"
#include "core/data/default_vat_repository.h"
#include "core/data/invoice_numbering_repository.h"
#include "core/data/module_visibility_repository.h"
#include "core/data/record_error.h"
#include "core/data/staff_repository.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::BusinessFixture;
using zentrova::testing::waitUntil;

namespace {

class BusinessSettingsTest : public BusinessFixture {
 protected:
  DocumentReference settings() { return db().doc("businesses/123456/settings/business"); }
  // Replaces the whole settings document with data and reads it back, giving the static parsers a
  // real snapshot.
  DocumentSnapshot settingsWith(const MapValue& data) {
    settings().set(data);
    return settings().get();
  }
  // Waits for the live value to stop loading and returns its data. A timeout or an error state is
  // recorded as a failure, with the error text attached.
  template <typename T>
  T firstValue(const state::LivePtr<state::AsyncValue<T>>& live) {
    EXPECT_TRUE(waitUntil([&] { return !live->get().isLoading(); }));
    EXPECT_TRUE(live->get().hasData()) << live->get().error().toStdString();
    return live->get().value();
  }
};

TEST_F(BusinessSettingsTest, ABusinessWithoutSettingsStreamsTheFallbacks) {
  // The fallbacks when no settings document exists: a 20.0 VAT rate, no series with start 1 and
  // padding 4, and no disabled modules.
  EXPECT_EQ(firstValue(DefaultVatRepository(db(), "123456").watchDefaultVatRate()), 20.0);
  const InvoiceNumberingConfig config = firstValue(InvoiceNumberingRepository(db(), "123456").watchConfig());
  EXPECT_EQ(config, (InvoiceNumberingConfig{"", 1, 4}));
  EXPECT_FALSE(config.isCustom());
  EXPECT_TRUE(firstValue(ModuleVisibilityRepository(db(), "123456").watchDisabledModules()).isEmpty());
}

TEST_F(BusinessSettingsTest, DefaultVatRateReadsNumbersOnly) {
  const struct {
    Value stored;
    double expected;
  } cases[] = {{Value(18), 18.0}, {Value(8.5), 8.5}, {Value("18"), 20.0}, {Value(true), 20.0}, {Value(), 20.0}};
  for (const auto& c : cases)
    EXPECT_EQ(DefaultVatRepository::rateFrom(settingsWith({{"defaultVatRate", c.stored}})), c.expected)
        << c.stored.debugString().toStdString();

  DefaultVatRepository repo(db(), "123456");
  // Watching starts before any write, so the live value must pick up the later change.
  const auto live = repo.watchDefaultVatRate();
  // This set replaces the document with a name only. setDefaultVatRate then merges the rate in,
  // and the last check shows the name survived.
  settings().set({{"businessName", "Dükkan"}});
  repo.setDefaultVatRate(10.0);
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData() && live->get().value() == 10.0; }));
  EXPECT_EQ(settings().get().getString("businessName"), "Dükkan") << "the write merges";
}

TEST_F(BusinessSettingsTest, InvoiceNumberingReadsWithFallbacksAndRefusesWrongTypes) {
  // A fractional start number is cut to its integer part (12.9 becomes 12), and padding 6 is taken
  // as given.
  const InvoiceNumberingConfig cut =
      InvoiceNumberingConfig::fromSnapshot(settingsWith({{"invoiceStartNumber", 12.9}, {"invoiceNumberPadding", 6}}));
  EXPECT_EQ(cut, (InvoiceNumberingConfig{"", 12, 6}));
  // A series of only spaces trims to empty, so the config is not custom.
  EXPECT_FALSE(InvoiceNumberingConfig::fromSnapshot(settingsWith({{"invoiceSeries", "   "}})).isCustom());

  // Unlike the VAT rate, a field here with the wrong type is a format error rather than a
  // fallback.
  for (const MapValue& bad : {MapValue{{"invoiceStartNumber", "12"}}, MapValue{{"invoiceNumberPadding", "4"}},
                              MapValue{{"invoiceSeries", 7}}})
    EXPECT_THROW(InvoiceNumberingConfig::fromSnapshot(settingsWith(bad)), RecordFormatError);

  const auto live = InvoiceNumberingRepository(db(), "123456").watchConfig();
  // The document still holds the last bad value, invoiceSeries 7, so the stream settles into an
  // error.
  ASSERT_TRUE(waitUntil([&] { return !live->get().isLoading(); }));
  EXPECT_TRUE(live->get().hasError()) << "a wrong type makes the stream fail";

  // The arguments are padding, series and start. The series is trimmed to FTR-, and both numbers
  // are stored as integers.
  InvoiceNumberingRepository(db(), "123456").setConfig(5, "  FTR- ", 100);
  const DocumentSnapshot stored = settings().get();
  EXPECT_EQ(stored.getString("invoiceSeries"), "FTR-");
  EXPECT_EQ(stored.value("invoiceStartNumber"), Value(100));
  EXPECT_EQ(stored.value("invoiceNumberPadding"), Value(5));
  // The write replaces the bad field, so the same live value recovers from error to data.
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData(); }));
  EXPECT_EQ(live->get().value(), (InvoiceNumberingConfig{"FTR-", 100, 5}));
  EXPECT_TRUE(live->get().value().isCustom());
}

TEST_F(BusinessSettingsTest, InvoiceNumbersArePaddedButNeverCut) {
  const struct {
    QString series;
    std::int64_t padding;
    std::int64_t number;
    QString expected;
  } cases[] = {{"FTR-", 4, 7, "FTR-0007"},
               {"FTR-", 4, 12345, "FTR-12345"},
               {"A", 0, 7, "A7"},
               {"A", -3, 7, "A7"},
               {"", 3, 42, "042"}};
  // Padding is a minimum width filled with zeros: 7 with padding 4 gives 0007, while 12345 with
  // padding 4 stays 12345. Zero or negative padding adds nothing.
  for (const auto& c : cases) EXPECT_EQ((InvoiceNumberingConfig{c.series, 1, c.padding}.format(c.number)), c.expected);
}

TEST_F(BusinessSettingsTest, DisabledModulesAreASetSwitchedWithoutReading) {
  // Array entries are gathered into a set, so duplicates collapse. A non-array field gives the
  // empty set, and non-string entries become their text form: 5 becomes "5" and true becomes
  // "true".
  EXPECT_EQ(ModuleVisibilityRepository::disabledModulesFrom(
                settingsWith({{"disabledModules", ArrayValue{"urunler", "urunler", "gider"}}})),
            (QSet<QString>{"urunler", "gider"}));
  EXPECT_TRUE(
      ModuleVisibilityRepository::disabledModulesFrom(settingsWith({{"disabledModules", "urunler"}})).isEmpty());
  EXPECT_EQ(ModuleVisibilityRepository::disabledModulesFrom(settingsWith({{"disabledModules", ArrayValue{5, true}}})),
            (QSet<QString>{"5", "true"}));

  settings().set({{"businessName", "Dükkan"}});
  ModuleVisibilityRepository repo(db(), "123456");
  // Two devices, each with its own view, switch different modules.
  ModuleVisibilityRepository other(db(), "123456");
  // Each call changes only the one module it names instead of writing back a list it read earlier.
  // Two instances writing in turn therefore keep each other's changes, and disabling a module
  // twice adds no duplicate.
  repo.setModuleEnabled("satis", false);
  other.setModuleEnabled("gider", false);
  repo.setModuleEnabled("satis", false);
  EXPECT_EQ(settings().get().getArray("disabledModules"), (ArrayValue{"satis", "gider"}));
  // Enabling a module that was never disabled leaves the array as it was.
  repo.setModuleEnabled("raporlar", true);
  EXPECT_EQ(settings().get().getArray("disabledModules"), (ArrayValue{"satis", "gider"}));
  other.setModuleEnabled("satis", true);
  EXPECT_EQ(settings().get().getArray("disabledModules"), (ArrayValue{"gider"}));
  EXPECT_EQ(settings().get().getString("businessName"), "Dükkan");
}

TEST_F(BusinessSettingsTest, NothingIsWrittenWithoutABusinessId) {
  // Staff writes take the business id per call rather than at construction, so one repository
  // serves every id below.
  StaffRepository staff(db(), auth(), "staff.test", clock);
  // The anonymous id, the empty string and a blank string all count as no business.
  for (const QString id : {"anonymous", "", "  "}) {
    const std::function<void()> writes[] = {
        [&] { DefaultVatRepository(db(), id).setDefaultVatRate(18); },
        [&] { InvoiceNumberingRepository(db(), id).setConfig(4, "F", 1); },
        [&] { ModuleVisibilityRepository(db(), id).setModuleEnabled("satis", false); },
        [&] { staff.addStaffAccount(id, "Ali", "gizli-123", {}, "555 111 2233"); },
        [&] { staff.updateStaffRole(id, {}, "u1"); },
        [&] { staff.setStaffStatus(false, id, "u1"); },
        [&] { staff.touchLastLogin(id, "u1"); },
        [&] { staff.revokeStaffAccess(id, "u1"); },
    };
    for (const auto& write : writes) {
      try {
        write();
        // Reaching this line means the call returned instead of throwing.
        ADD_FAILURE() << "a write went through for '" << id.toStdString() << "'";
      } catch (const DatabaseException& e) {
        // Every refusal uses FailedPrecondition with the shared noBusinessMessage text.
        EXPECT_EQ(e.code(), ErrorCode::FailedPrecondition);
        EXPECT_EQ(e.message(), noBusinessMessage());
      }
    }
  }
  // None of the refused writes created a document, including under the literal anonymous id.
  EXPECT_TRUE(docIds("businesses").isEmpty());
  EXPECT_TRUE(docIds("businesses/anonymous/settings").isEmpty());
  EXPECT_TRUE(docIds("businesses/anonymous/members").isEmpty());
  // Reads under "anonymous" find nothing and take the fallbacks.
  EXPECT_EQ(firstValue(DefaultVatRepository(db(), kAnonymousBusinessId).watchDefaultVatRate()), 20.0);
  // businessIdOrAnonymous maps nullopt and the empty string to the anonymous id, and passes a real
  // id through unchanged.
  EXPECT_EQ(businessIdOrAnonymous(std::nullopt), "anonymous");
  EXPECT_EQ(businessIdOrAnonymous(QString("")), "anonymous");
  EXPECT_EQ(businessIdOrAnonymous(QString("004517")), "004517");
}

}  // namespace
