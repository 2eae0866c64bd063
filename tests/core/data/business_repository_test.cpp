/*
 * Tests BusinessRepository, which finds or creates the business an account owns. resolveBusinessId
 * looks only at the account's owner memberships. ensureBusiness either returns that business or
 * draws numbers from the injected generator until one is free in the directory, then writes the
 * root, owner member, settings, membership and directory entry. drawSequence fixes the drawn
 * numbers so collisions with existing directory entries can be staged, and the database's
 * before-commit hook lets a rival write land between a read and its commit. Each test starts from
 * the fixture's empty temporary database.
 */
#include "core/data/business_repository.h"

#include <gtest/gtest.h>

#include "core/business_fixture.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "core/data/staff_access.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::BusinessFixture;
using zentrova::testing::drawSequence;

namespace {

class BusinessRepositoryTest : public BusinessFixture {
 protected:
  // Returns the message of the DatabaseException that f throws, or an empty string if f does not
  // throw.
  QString failureOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const DatabaseException& e) {
      return e.message();
    }
    return {};
  }
  // Counts documents in the three places creation writes to (for user u1's memberships), so a
  // refused creation can be shown to have left no trace.
  int documentsWritten() {
    return int(docIds("businesses").size() + docIds("businessDirectory").size() +
               docIds("userBusinesses/u1/memberships").size());
  }
};

TEST_F(BusinessRepositoryTest, AnOwnerMembershipResolvesWithoutAnyWriteAndStaffMembershipsDoNot) {
  db().doc("userBusinesses/u1/memberships/123456").set({{"role", "owner"}});
  db().doc("userBusinesses/u1/memberships/000001").set({{"role", "staff"}});
  db().doc("userBusinesses/u2/memberships/000002").set({{"role", "staff"}});
  // The generator would yield 999999, but it is never drawn because u1 already owns 123456.
  BusinessRepository repo(db(), drawSequence({"999999"}));

  EXPECT_EQ(repo.resolveBusinessId("u1"), QString("123456"));
  // The owned number comes back and the given names are ignored; the empty collections checked
  // next show that nothing was written.
  EXPECT_EQ(repo.ensureBusiness("Yeni", QString("Ali"), "u1"), "123456");
  EXPECT_TRUE(docIds("businessDirectory").isEmpty());
  EXPECT_TRUE(docIds("businesses").isEmpty());
  // A staff account owns nothing: signing in as an owner must not open the shop it works in.
  EXPECT_EQ(repo.resolveBusinessId("u2"), std::nullopt);
  EXPECT_EQ(repo.resolveBusinessId("nobody"), std::nullopt);
}

TEST_F(BusinessRepositoryTest, CreationWritesTheFiveDocuments) {
  BusinessRepository repo(db(), drawSequence({"004517"}));
  // With no owner name given, the member's name is stored as an empty string.
  ASSERT_EQ(repo.ensureBusiness(BusinessRepository::defaultBusinessName(), std::nullopt, "u1"), "004517");
  // The fixture's ManualClock does not advance by itself, so every timestamp written during
  // creation equals this reading.
  const qint64 now = clock->nowMicros();

  const DocumentSnapshot root = db().doc("businesses/004517").get();
  // Exactly five fields: name, ownerUid, a present but null parentOrgId, status and createdAt.
  EXPECT_EQ(root.data().size(), 5u);
  EXPECT_EQ(root.getString("name"), "İşletmem");
  EXPECT_EQ(root.getString("ownerUid"), "u1");
  EXPECT_TRUE(root.contains("parentOrgId") && root.value("parentOrgId").isNull());
  EXPECT_EQ(root.getString("status"), "active");
  EXPECT_EQ(root.getTimestamp("createdAt")->micros, now);

  const DocumentSnapshot member = db().doc("businesses/004517/members/u1").get();
  EXPECT_EQ(member.getString("role"), "owner");
  EXPECT_EQ(member.getString("status"), "active");
  EXPECT_EQ(member.getString("name"), "");
  EXPECT_EQ(member.getString("authMethod"), "syntheticEmail");
  EXPECT_EQ(member.getTimestamp("joinedAt")->micros, now);
  const MapValue& permissions = member.getMap("permissions");
  // The owner's permission map has 15 entries, and every staff permission key in it is true.
  EXPECT_EQ(permissions.size(), 15u);
  for (const QString& key : staffPermissionKeys()) EXPECT_EQ(permissions.value(key), Value(true)) << key.toStdString();

  EXPECT_EQ(db().doc("businesses/004517/settings/business").get().getString("businessName"), "İşletmem");
  const DocumentSnapshot membership = db().doc("userBusinesses/u1/memberships/004517").get();
  EXPECT_EQ(membership.getString("role"), "owner");
  EXPECT_EQ(membership.getTimestamp("joinedAt")->micros, now);
  const DocumentSnapshot entry = db().doc("businessDirectory/004517").get();
  // The directory entry holds only the owner and the business name.
  EXPECT_EQ(entry.data().size(), 2u);
  EXPECT_EQ(entry.getString("ownerUid"), "u1");
  EXPECT_EQ(entry.getString("businessName"), "İşletmem");
}

TEST_F(BusinessRepositoryTest, CreationMergesTheNameIntoExistingSettings) {
  // Settings already exist under the number that will be drawn. Creation merges businessName into
  // them instead of replacing the document, so defaultVatRate survives.
  db().doc("businesses/222222/settings/business").set({{"defaultVatRate", 10.0}});
  BusinessRepository repo(db(), drawSequence({"222222"}));
  repo.ensureBusiness("Kırtasiye", QString("Ayşe"), "u1");
  const DocumentSnapshot settings = db().doc("businesses/222222/settings/business").get();
  EXPECT_EQ(settings.getString("businessName"), "Kırtasiye");
  EXPECT_EQ(settings.getDouble("defaultVatRate"), 10.0);
  EXPECT_EQ(db().doc("businesses/222222/members/u1").get().getString("name"), "Ayşe");
}

// A new business can send its first reminder at once: the six templates come with it, once.
TEST_F(BusinessRepositoryTest, ANewBusinessHasItsMessageTemplatesFromItsFirstDay) {
  BusinessRepository repo(db(), drawSequence({"004517"}));
  repo.ensureBusiness("Kırtasiye", QString("Ayşe"), "u1");
  // Creation writes six message templates along with the business.
  EXPECT_EQ(docIds("businesses/004517/whatsappTemplates").size(), 6);
  const std::optional<WhatsappTemplate> reminder = WhatsappTemplateRepository(db(), "004517").fetchEffectiveTemplate();
  ASSERT_TRUE(reminder.has_value());
  EXPECT_EQ(reminder->name, "Tahsilat Hatırlatma");
  // The settings' own seeding finds them given and writes nothing more.
  EXPECT_FALSE(WhatsappTemplateRepository(db(), "004517").seedDefaultsIfEmpty());
  EXPECT_EQ(docIds("businesses/004517/whatsappTemplates").size(), 6);

  // A business the seed tool wrote with its templates, signed up for later, keeps its own.
  BusinessRepository seeded(db(), drawSequence({"222222"}));
  {
    // Writes the default templates for 222222 before anyone signs up for it. addDefaults only
    // queues writes in the batch, and commit applies them.
    auto batch = db().batch();
    WhatsappTemplateRepository::addDefaults(batch, db().doc("businesses/222222"));
    batch.commit();
  }
  seeded.ensureBusiness("Market", QString("Ali"), "u2");
  // Still six: creation does not add a second set where templates already exist.
  EXPECT_EQ(docIds("businesses/222222/whatsappTemplates").size(), 6);
}

TEST_F(BusinessRepositoryTest, TakenNumbersAreDrawnAgainUpToEightTimes) {
  const QStringList taken{"100001", "100002", "100003", "100004", "100005", "100006", "100007", "100008"};
  // Each of these numbers gets a directory entry owned by someone else, so drawing it counts as
  // taken.
  for (const QString& id : taken) db().doc("businessDirectory/" + id).set({{"ownerUid", "other"}});

  // Seven taken, the eighth free.
  BusinessRepository lastChance(db(), drawSequence(taken.mid(0, 7) << "100009"));
  // The generator yields the first seven taken numbers and then 100009, so the eighth draw is the
  // one that succeeds.
  EXPECT_EQ(lastChance.ensureBusiness("Dükkan", std::nullopt, "u1"), "100009");

  // All eight taken: the exact refusal, and nothing written.
  BusinessRepository exhausted(db(), drawSequence(QStringList(taken) << "100010"));
  const int before = documentsWritten();
  // The generator yields all eight taken numbers before the free 100010. ensureBusiness stops
  // after the eighth draw and throws this fixed message, so 100010 is never reached.
  EXPECT_EQ(failureOf([&] { exhausted.ensureBusiness("Dükkan", std::nullopt, "u2"); }),
            "İşletme kimliği oluşturulamadı, tekrar dene.");
  EXPECT_EQ(documentsWritten(), before);
  EXPECT_TRUE(docIds("userBusinesses/u2/memberships").isEmpty());
  EXPECT_FALSE(db().doc("businessDirectory/100010").get().exists()) << "a ninth number is never drawn";
  // A collision never overwrites: every pre-existing entry keeps its original owner.
  for (const QString& id : taken) EXPECT_EQ(db().doc("businessDirectory/" + id).get().getString("ownerUid"), "other");
}

TEST_F(BusinessRepositoryTest, ANumberClaimedByAnotherOwnerMeanwhileIsNotTakenTwice) {
  // Another owner writes the same number's directory entry after our read and before our commit.
  db().setBeforeTransactionCommitHook([this](int attempt) {
    if (attempt == 1) db().doc("businessDirectory/555555").set({{"ownerUid", "rival"}, {"businessName", "Rakip"}});
  });
  BusinessRepository repo(db(), drawSequence({"555555", "666666"}));
  EXPECT_EQ(repo.ensureBusiness("Benim", std::nullopt, "u1"), "666666");
  // Clears the hook so later writes commit without interference.
  db().setBeforeTransactionCommitHook({});

  EXPECT_EQ(db().doc("businessDirectory/555555").get().getString("ownerUid"), "rival");
  EXPECT_EQ(db().doc("businessDirectory/666666").get().getString("ownerUid"), "u1");
  // Nothing from the lost attempt remains: there is no root for 555555, and u1 has a single
  // membership.
  EXPECT_FALSE(db().doc("businesses/555555").get().exists());
  EXPECT_EQ(docIds("userBusinesses/u1/memberships"), QStringList{"666666"});
}

TEST_F(BusinessRepositoryTest, BusinessNameForIdReadsTheDirectory) {
  db().doc("businessDirectory/111111").set({{"ownerUid", "u"}, {"businessName", "Çiçekçi"}});
  db().doc("businessDirectory/222222").set({{"ownerUid", "u"}});
  // No generator is passed, because only directory reads are exercised here.
  BusinessRepository repo(db());
  EXPECT_EQ(repo.businessNameForId("111111"), QString("Çiçekçi"));
  // An entry without businessName gives an empty string, while a missing entry gives nullopt.
  EXPECT_EQ(repo.businessNameForId("222222"), QString(""));
  EXPECT_EQ(repo.businessNameForId("333333"), std::nullopt);
  // Renaming in the profile does not touch the directory.
  db().doc("businesses/111111/settings/business").set({{"businessName", "Yeni Ad"}}, SetOptions::Merge());
  EXPECT_EQ(repo.businessNameForId("111111"), QString("Çiçekçi"));
}

// Exercises the default generator; 200 draws check length and digit range, not distribution.
TEST_F(BusinessRepositoryTest, RandomNumbersAreSixDigits) {
  for (int i = 0; i < 200; ++i) {
    const QString id = BusinessRepository::randomBusinessId();
    ASSERT_EQ(id.size(), 6);
    for (const QChar c : id) ASSERT_TRUE(c >= u'0' && c <= u'9') << id.toStdString();
  }
}

}  // namespace
