/*
 * Exercises the feedback write path and the administrator inbox against a real SQLite-backed
 * store. FeedbackRepository writes a platform copy under platform_feedback and, when a business id
 * is given, a business copy under businesses/<id>/feedback. FeedbackInboxRepository reads, marks
 * and strips the platform copies, but only for the configured administrator. The fixture rebuilds
 * the application so the admin address is in its config before anyone signs in. Tests sign out
 * before each sign-in so that every repository call runs as the intended user.
 */
#include <gtest/gtest.h>

#include "core/business_fixture.h"
#include "features/settings/data/feedback_inbox_repository.h"
#include "features/settings/data/feedback_repository.h"
#include "platform/docstore/sqlite_backend.h"

using namespace zentrova;
using namespace zentrova::docstore;
using zentrova::testing::BusinessFixture;
using zentrova::testing::waitUntil;

namespace {

// The real store, with commits that fail while `failCommits` is set.
class FailingBackend final : public Backend {
 public:
  // Wraps a SqliteBackend on the given file; reads pass straight through, so only commits can be
  // made to fail.
  explicit FailingBackend(const QString& file) : inner_(file) {}
  DocumentSnapshot getDocument(const ResourcePath& path) override { return inner_.getDocument(path); }
  std::vector<DocumentSnapshot> runQuery(const QuerySpec& query) override { return inner_.runQuery(query); }
  std::optional<std::vector<DocumentChange>> commit(const std::vector<Write>& writes, const std::vector<ReadVersion>& reads,
                                                   std::int64_t at) override {
    // Throwing before delegating means a failed commit never reaches the inner store, which is
    // what lets a test check that neither copy of a batch landed.
    if (*failCommits) throw DatabaseException(ErrorCode::Unavailable, QStringLiteral("disk dolu"));
    return inner_.commit(writes, reads, at);
  }
  // Held in a shared_ptr so the test keeps a handle on the flag after the backend itself is moved
  // into the Database that then owns it.
  std::shared_ptr<bool> failCommits = std::make_shared<bool>(false);

 private:
  SqliteBackend inner_;
};

class FeedbackRepositoryTest : public BusinessFixture {
 protected:
  // Drops the fixture's default application and builds a new one on the same directory and clock,
  // so store and time carry over while the config gains an administrator address written in mixed
  // case.
  FeedbackRepositoryTest() {
    // The administrator is configured before the application starts.
    app.reset();
    AppContext::Options o = optionsFor(dir, clock);
    o.config.adminEmail = QStringLiteral("Yonetici@Ornek.com");
    app = std::make_unique<AppContext>(std::move(o));
  }

  // Built anew on each call rather than kept, so each call runs against whoever is signed in at
  // that moment.
  FeedbackRepository repo() { return FeedbackRepository(db(), auth()); }
  FeedbackInboxRepository inbox() { return FeedbackInboxRepository(db(), auth(), app->config()); }

  // Signs out first so a sign-in is never layered over another session, then sends under a freshly
  // generated id with the business name fixed to "Dükkan"; the id is returned so the caller can
  // find it in the inbox order.
  QString sendAs(const QString& email, const QString& message, const std::optional<QString>& business) {
    auth().signOut();
    auth().signInWithEmailAndPassword(email, kPassword);
    const QString id = generateDocumentId();
    repo().send({message, business, QString("Dükkan")}, id);
    return id;
  }
};

// One send by a signed-in owner with a business id must produce both copies. The message is
// trimmed, so "  Çok güzel  " is stored as "Çok güzel". A default QString name is stored as a null
// field, read starts false, and there is no imageUrl field until one is attached.
TEST_F(FeedbackRepositoryTest, SendWritesBothCopiesTogetherAndSkipsWhatIsNotKnown) {
  const QString owner = signUp("sahip@ornek.com");
  EXPECT_TRUE(repo().send({"  Çok güzel  ", QString("123456"), QString()}, "f1"));
  const DocumentSnapshot platform = db().doc("platform_feedback/f1").get();
  EXPECT_EQ(platform.getString("message"), "Çok güzel");
  EXPECT_EQ(platform.getString("businessId"), "123456");
  EXPECT_TRUE(platform.get("businessName")->isNull());
  EXPECT_EQ(platform.getString("senderUid"), owner);
  EXPECT_EQ(platform.getString("senderEmail"), "sahip@ornek.com");
  // The default of true makes this pass only if read is really stored as false, not merely absent.
  EXPECT_FALSE(platform.getBool("read", true));
  EXPECT_TRUE(platform.getTimestamp("createdAt").has_value());
  EXPECT_FALSE(platform.contains("imageUrl"));
  EXPECT_EQ(db().doc("businesses/123456/feedback/f1").get().getString("message"), "Çok güzel");

  // No business: no copy under "anonymous" or anywhere else.
  EXPECT_TRUE(repo().send({"İşletmesiz", std::nullopt, std::nullopt}, "f2"));
  EXPECT_TRUE(db().doc("platform_feedback/f2").get().get("businessId")->isNull());
  EXPECT_TRUE(docIds("businesses/anonymous/feedback").isEmpty());

  // Nobody signed in: only the business copy.
  auth().signOut();
  // send returns false here even though it writes the business copy, so the result tells whether
  // the platform copy went in.
  EXPECT_FALSE(repo().send({"Oturumsuz", QString("123456"), std::nullopt}, "f3"));
  EXPECT_TRUE(db().doc("businesses/123456/feedback/f3").get().exists());
  EXPECT_FALSE(db().doc("platform_feedback/f3").get().exists());

  // Neither: refused with a reason, nothing written.
  try {
    repo().send({"Kimsesiz", std::nullopt, std::nullopt}, "f4");
    FAIL() << "sent without a business or a user";
  } catch (const DatabaseException& e) {
    EXPECT_FALSE(e.message().isEmpty());
  }
  // Only f1 and f2 reached the platform collection: f3 had no signed-in user and f4 was refused
  // outright.
  EXPECT_EQ(docIds("platform_feedback").size(), 2);
}

TEST_F(FeedbackRepositoryTest, AFailedBatchWritesNeitherCopyAndARetryMakesNoDuplicate) {
  // The failing backend gets its own Database apart from the fixture's db(), so auth comes from
  // the fixture while writes go to failing.db.
  auto backend = std::make_unique<FailingBackend>(dir.file("failing.db"));
  const auto failCommits = backend->failCommits;
  Database store(std::move(backend), clock);
  signUp("sahip@ornek.com");
  FeedbackRepository repository(store, auth());

  *failCommits = true;
  // With commits failing, send throws rather than returning false, and the checks below show that
  // neither copy was partly written.
  EXPECT_THROW(repository.send({"Merhaba", QString("123456"), std::nullopt}, "f1"), DatabaseException);
  *failCommits = false;
  EXPECT_TRUE(store.collection("platform_feedback").get().empty());
  EXPECT_TRUE(store.collection("businesses/123456/feedback").get().empty());

  // Sending the same id twice after the failure must leave one document per collection: the id
  // names the document, so a retry overwrites it instead of adding another.
  repository.send({"Merhaba", QString("123456"), std::nullopt}, "f1");
  repository.send({"Merhaba", QString("123456"), std::nullopt}, "f1");
  EXPECT_EQ(store.collection("platform_feedback").get().size(), 1u);
  EXPECT_EQ(store.collection("businesses/123456/feedback").get().size(), 1u);
}

TEST_F(FeedbackRepositoryTest, OnlyTheSenderAttachesAnImageAndOnlyOnce) {
  signUp("baska@ornek.com");
  auth().signOut();
  signUp("sahip@ornek.com");
  repo().send({"Ekranlı", std::nullopt, std::nullopt}, "f1");
  auth().signOut();
  auth().signInWithEmailAndPassword("baska@ornek.com", kPassword);
  // Another signed-in user is refused, and so is a caller who is signed out.
  EXPECT_THROW(repo().attachImage("f1", "http://x/upload-feedback/f1"), DatabaseException);
  auth().signOut();
  EXPECT_THROW(repo().attachImage("f1", "http://x/upload-feedback/f1"), DatabaseException);
  auth().signInWithEmailAndPassword("sahip@ornek.com", kPassword);
  repo().attachImage("f1", "http://x/upload-feedback/f1");
  // A second attach by the sender is refused even with a different address, and the first address
  // stays stored.
  EXPECT_THROW(repo().attachImage("f1", "http://x/upload-feedback/other"), DatabaseException);
  EXPECT_EQ(db().doc("platform_feedback/f1").get().getString("imageUrl"), "http://x/upload-feedback/f1");
}

TEST_F(FeedbackRepositoryTest, NonAdministratorsAreRefusedAtEveryCallAndNothingIsWritten) {
  signUp("yonetici@ornek.com");
  auth().signOut();
  signUp("sahip@ornek.com");
  repo().send({"Merhaba", std::nullopt, std::nullopt}, "f1");
  repo().attachImage("f1", "http://x/upload-feedback/f1");
  const auto before = db().doc("platform_feedback/f1").get();

  // watchInbox is expected to throw at the call itself, not to deliver the refusal later through
  // its live value.
  const std::vector<std::pair<const char*, std::function<void()>>> calls{
      {"watchInbox", [&] { inbox().watchInbox(); }},
      {"setRead", [&] { inbox().setRead("f1", true); }},
      {"removeImage", [&] { inbox().removeImage("f1"); }},
  };
  // The empty entry stands for signed out, since the sign-in is skipped for it; each pass runs
  // every call and expects PermissionDenied.
  for (const char* who : {"sahip@ornek.com", ""}) {
    auth().signOut();
    if (*who) auth().signInWithEmailAndPassword(who, kPassword);
    for (const auto& [name, call] : calls) {
      try {
        call();
        ADD_FAILURE() << name << " allowed for '" << who << "'";
      } catch (const DatabaseException& e) {
        EXPECT_EQ(e.code(), ErrorCode::PermissionDenied) << name;
      }
    }
  }
  const auto after = db().doc("platform_feedback/f1").get();
  EXPECT_FALSE(after.getBool("read"));
  EXPECT_EQ(after.getString("imageUrl"), "http://x/upload-feedback/f1");

  // The administrator, matched without regard to case, may.
  auth().signInWithEmailAndPassword("YONETICI@ornek.com", kPassword);
  inbox().setRead("f1", true);
  inbox().removeImage("f1");
  EXPECT_TRUE(db().doc("platform_feedback/f1").get().getBool("read"));
  EXPECT_FALSE(db().doc("platform_feedback/f1").get().contains("imageUrl"));
}

TEST_F(FeedbackRepositoryTest, InboxIsNewestFirstReadsFallbacksAndClosesWhenTheAccountLeaves) {
  signUp("yonetici@ornek.com");
  auth().signOut();
  signUp("sahip@ornek.com");
  const QString older = sendAs("sahip@ornek.com", "Eski", QString("123456"));
  // Five minutes between the two sends gives them distinct createdAt values, so newest-first is a
  // strict order.
  clock->advanceSecs(300);
  const QString newer = sendAs("sahip@ornek.com", "Yeni", std::nullopt);
  // Every field is written with the wrong type to check that each read falls back to a default
  // instead of failing the whole list.
  db().doc("platform_feedback/odd").set({{"message", 42},
                                         {"businessName", true},
                                         {"senderEmail", 3.5},
                                         {"imageUrl", 7},
                                         {"read", "evet"},
                                         {"createdAt", "dün"}});
  // With no createdAt at all this document drops out of the ordered query, leaving three items
  // rather than four.
  db().doc("platform_feedback/undated").set({{"message", "Zamansız"}});

  auth().signOut();
  auth().signInWithEmailAndPassword("yonetici@ornek.com", kPassword);
  const auto live = inbox().watchInbox();
  // The watcher delivers asynchronously, so the test polls until the first value arrives.
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData(); }));
  const FeedbackList list = live->get().value();
  ASSERT_EQ(list->size(), 3u);  // the undated one falls out of the ordered query
  // A text sorts after every time, so the wrongly typed date comes first, newest first.
  EXPECT_EQ(list->at(0).id, "odd");
  EXPECT_EQ(list->at(1).id, newer);
  EXPECT_EQ(list->at(2).id, older);
  const FeedbackItem& odd = list->at(0);
  EXPECT_EQ(odd.message, "");
  EXPECT_EQ(odd.businessLabel(), "Bilinmeyen işletme");
  EXPECT_EQ(odd.senderEmail, "");
  EXPECT_FALSE(odd.hasImage());
  EXPECT_FALSE(odd.read);
  EXPECT_EQ(odd.dateText(), "");
  EXPECT_EQ(list->at(1).businessLabel(), "Dükkan");
  // dateText formats local time as dd.MM.yyyy HH:mm; the clock has not moved since the newer send,
  // so now() equals its createdAt.
  EXPECT_EQ(list->at(1).dateText(), clock->now().toLocalTime().toString("dd.MM.yyyy HH:mm"));

  // Live: a change arrives.
  inbox().setRead(newer, true);
  // The live list changes in place after setRead; newer stays at index 1 because marking it read
  // does not change the order.
  ASSERT_TRUE(waitUntil([&] { return live->get().hasData() && live->get().value()->at(1).read; }));

  // Signing out ends it with the refusal.
  auth().signOut();
  // After sign-out the live value becomes an error with the fixed refusal text and drops its last
  // data instead of keeping stale rows.
  ASSERT_TRUE(waitUntil([&] { return live->get().hasError(); }));
  EXPECT_EQ(live->get().error(), FeedbackInboxRepository::permissionDeniedText());
  EXPECT_FALSE(live->get().hasData());
}

}  // namespace
