// The file behind the store: what opens, what is refused, what survives, what is reported lost.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "docstore_fixture.h"
#include "platform/docstore/codec.h"
#include "platform/sqlite/sqlite_db.h"

namespace zentrova::docstore::testing {
namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The DatabaseException that opening `dir` throws; code "<none>" when it opens.
DatabaseException openFailure(const QString& dir) {
  try {
    auto db = Database::openEmbedded(dir, std::make_shared<ManualClock>());
  } catch (const DatabaseException& e) {
    return e;
  }
  return DatabaseException(QStringLiteral("<none>"), {});
}

// Texts bound to one statement keep their own values, however short or long, ASCII or not,
// in whatever order they are bound and when bound again after a reset.
TEST(SqliteStatementTest, TextsBoundTogetherKeepTheirOwnValues) {
  QTemporaryDir dir;
  sqlite::Database db(dir.filePath("t.db"));
  auto st = db.prepare("SELECT ?1, ?2, ?3, ?4");
  const QList<QStringList> rounds{
      {"products", "businesses/482913/products", "p00000", "Müşteri Ödemesi"},
      {"", "ş", "a much longer text than a short string holds inline", "x"},
  };
  for (const QStringList& texts : rounds) {
    for (const int order : {0, 1}) {
      for (int i = 0; i < 4; ++i) {
        const int at = order == 0 ? i : 3 - i;
        st->bind(at + 1, texts[at]);
      }
      ASSERT_TRUE(st->step());
      for (int i = 0; i < 4; ++i) EXPECT_EQ(st->columnText(i), texts[i]) << i;
      st->reset();
    }
  }
}

TEST(StorageOpenTest, AFileThatIsNotOursFailsAtOpenNamingItAndIsLeftUnchanged) {
  QByteArray garbage;
  for (int i = 0; i < 8192; ++i) garbage.append(static_cast<char>((i * 7919) % 251));
  QByteArray fakeHeader = QByteArray("SQLite format 3", 16) + garbage;
  // A SQLite database of some other program.
  QByteArray foreign;
  {
    zentrova::testing::TempDir tmp;
    {
      sqlite::Database other(tmp.file("other.db"));
      other.exec("PRAGMA journal_mode=DELETE; CREATE TABLE docs(x); INSERT INTO docs VALUES(1);");
    }
    foreign = readFile(tmp.file("other.db"));
    ASSERT_FALSE(foreign.isEmpty());
  }
  const std::pair<const char*, QByteArray> cases[] = {
      {"text", QByteArray("not a database\n")},
      {"8 KiB of noise", garbage},
      {"a SQLite header over noise", fakeHeader},
      {"another program's SQLite file", foreign},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    zentrova::testing::TempDir dir;
    const QString file = dir.file(Database::embeddedFileName());
    writeFile(file, bytes);
    const DatabaseException e = openFailure(dir.path());
    EXPECT_EQ(e.code(), ErrorCode::Unavailable);
    EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
    EXPECT_EQ(readFile(file), bytes);
    // The failed open holds nothing: once the file is gone the store opens.
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_EQ(openFailure(dir.path()).code(), "<none>");
  }
}

TEST(StorageOpenTest, OneOpenPerDirectoryAtATime) {
  zentrova::testing::TempDir dir;
  auto clock = std::make_shared<ManualClock>();
  auto first = Database::openEmbedded(dir.path(), clock);
  first->doc("c/1").set(MapValue{{"n", 1}});
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DatabaseException e = openFailure(dir.path());
    EXPECT_EQ(e.code(), ErrorCode::Unavailable);
    EXPECT_TRUE(e.message().contains("başka bir Zentrova penceresinde açık")) << e.message().toStdString();
  }
  // The refused opens did not disturb the first one.
  first->doc("c/1").update(MapValue{{"n", 2}});
  first.reset();
  auto second = Database::openEmbedded(dir.path(), clock);
  EXPECT_EQ(second->doc("c/1").get().getInt("n"), 2);
}

// The child half of ALockLeftByACrashedProcessIsTakenOver: opens the store, writes, and dies
// without closing anything.
TEST(StorageOpenTest, DISABLED_OpenWriteAndDie) {
  const QString dir = qEnvironmentVariable("ZENTROVA_TEST_STORE_DIR");
  ASSERT_FALSE(dir.isEmpty());
  auto db = Database::openEmbedded(dir, std::make_shared<ManualClock>());
  db->doc("c/1").set(MapValue{{"n", 1}});
  std::_Exit(3);
}

TEST(StorageOpenTest, ALockLeftByACrashedProcessIsTakenOver) {
  zentrova::testing::TempDir dir;
  QProcess child;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ZENTROVA_TEST_STORE_DIR"), dir.path());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=StorageOpenTest.DISABLED_OpenWriteAndDie")});
  ASSERT_TRUE(child.waitForFinished(30000));
  ASSERT_EQ(child.exitCode(), 3) << child.readAll().toStdString();
  // What it committed is there, and its lock does not keep the store shut.
  auto db = Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  EXPECT_EQ(db->doc("c/1").get().getInt("n"), 1);
}

TEST(StorageOpenTest, AnEmptyOrUnreadableLockFileIsTakenOver) {
  // What a power cut soon after start leaves: the lock file, without a readable owner.
  for (const QByteArray& contents : {QByteArray(), QByteArray("\xff\xfe garbage\n\n\n"), QByteArray("not-a-pid\n")}) {
    zentrova::testing::TempDir dir;
    writeFile(dir.file(Database::embeddedFileName() + ".lock"), contents);
    EXPECT_EQ(openFailure(dir.path()).code(), "<none>") << contents.toStdString();
  }
  // A lock held by a live store is still refused, saying why and what to do, with no path in
  // the words (the user would see none of them otherwise).
  zentrova::testing::TempDir dir;
  auto first = Database::openEmbedded(dir.path(), std::make_shared<ManualClock>());
  const DatabaseException e = openFailure(dir.path());
  EXPECT_EQ(e.code(), ErrorCode::Unavailable);
  EXPECT_EQ(e.message(), "Veritabanı başka bir Zentrova penceresinde açık. O pencereyi kapatıp tekrar deneyin.");
  // Closing lets the next one in; the lock file stays where it is.
  first.reset();
  EXPECT_EQ(openFailure(dir.path()).code(), "<none>");
  EXPECT_TRUE(QFileInfo::exists(dir.file(Database::embeddedFileName() + ".lock")));
}

TEST(StorageOpenTest, AFolderThatCannotBeWrittenIsNamedWithoutItsPath) {
  // What cannot be made stands in for what may not be written (a test run as root writes
  // anywhere): a folder where the lock file goes, a file where a folder goes.
  zentrova::testing::TempDir parent;
  const QString shop = parent.file("Dükkan");
  ASSERT_TRUE(QDir().mkpath(QDir(shop).filePath(Database::embeddedFileName() + ".lock")));
  EXPECT_EQ(openFailure(shop).message(),
            "Veri klasörüne (Dükkan) yazılamıyor. Klasöre yazma izni olduğunu denetleyip tekrar deneyin.");
  writeFile(parent.file("dosya"), "x");
  EXPECT_EQ(openFailure(parent.file("dosya/Yeni")).message(),
            "Veri klasörü (Yeni) oluşturulamadı. Bulunduğu yere yazma izni olduğunu denetleyip tekrar deneyin.");
}

TEST(StorageOpenTest, ProcessesStartingAtTheSameInstantOpenTheStoreOnce) {
  constexpr int kRounds = 10;
  constexpr int kProcesses = 16;
  // Reads `child` until a line starts with `marker`; the line's rest.
  auto waitForLine = [](QProcess& child, QByteArray& seen, const QByteArray& marker) -> std::optional<QByteArray> {
    for (;;) {
      const qsizetype at = seen.startsWith(marker) ? 0 : seen.indexOf("\n" + marker);
      if (at >= 0) {
        const qsizetype from = at + (at == 0 && seen.startsWith(marker) ? 0 : 1) + marker.size();
        const qsizetype end = seen.indexOf('\n', from);
        if (end >= 0) return seen.mid(from, end - from);
      }
      if (!child.waitForReadyRead(60000)) return std::nullopt;
      seen += child.readAll();
    }
  };
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // A fresh folder each round: the folder, the file and its lock are all made in the race.
    zentrova::testing::TempDir parent;
    // The gate: held here until every process waits at it, then let go for all at once.
    const QByteArray gatePath = QFile::encodeName(parent.file("gate"));
    const int gate = ::open(gatePath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(gate, 0);
    ASSERT_EQ(::flock(gate, LOCK_EX), 0);
    std::vector<std::unique_ptr<QProcess>> children;
    std::vector<QByteArray> seen(kProcesses);
    for (int i = 0; i < kProcesses; ++i) {
      auto child = std::make_unique<QProcess>();
      child->setStandardErrorFile(QProcess::nullDevice());
      child->start(QStringLiteral(ZENTROVA_STORE_OPEN_RACE), {parent.file("store"), QString::fromUtf8(gatePath)});
      ASSERT_TRUE(child->waitForStarted(30000));
      children.push_back(std::move(child));
    }
    for (int i = 0; i < kProcesses; ++i) ASSERT_TRUE(waitForLine(*children[i], seen[i], "READY")) << seen[i].toStdString();
    ::close(gate);
    int opened = 0;
    for (int i = 0; i < kProcesses; ++i) {
      const auto result = waitForLine(*children[i], seen[i], "RESULT ");
      ASSERT_TRUE(result) << seen[i].toStdString();
      if (*result == "opened") ++opened;
      else
        EXPECT_EQ(QString::fromUtf8(*result),
                  "refused: Veritabanı başka bir Zentrova penceresinde açık. O pencereyi kapatıp tekrar deneyin.");
    }
    EXPECT_EQ(opened, 1);
    for (auto& child : children) child->closeWriteChannel();
    for (auto& child : children) {
      ASSERT_TRUE(child->waitForFinished(30000));
      EXPECT_EQ(child->exitCode(), 0);
    }
  }
}

TEST(StorageOpenTest, TheFileAndTheDirectoryItCreatesAreOwnerOnly) {
  zentrova::testing::TempDir parent;
  const QString dir = parent.file("a/b");
  {
    auto db = Database::openEmbedded(dir, std::make_shared<ManualClock>());
    db->doc("c/1").set(MapValue{{"n", 1}});
    const auto ownerOnlyDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                              QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFileInfo(parent.file("a")).permissions(), ownerOnlyDir);
    EXPECT_EQ(QFileInfo(dir).permissions(), ownerOnlyDir);
    const QString file = QDir(dir).filePath(Database::embeddedFileName());
    for (const QString& f : {file, file + "-wal", file + "-shm"}) {
      ASSERT_TRUE(QFileInfo::exists(f)) << f.toStdString();
      EXPECT_EQ(QFileInfo(f).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
          << f.toStdString();
    }
  }
}

TEST(StorageOpenTest, AWriteBlockedByAnotherProgramGivesUpWithinASecondNamingTheFile) {
  zentrova::testing::TempDir dir;
  const QString file = dir.file("x.db");
  sqlite::Database ours(file);
  ours.exec("CREATE TABLE t(a)");
  sqlite::Database other(file);
  other.exec("BEGIN IMMEDIATE");
  QElapsedTimer timer;
  timer.start();
  try {
    sqlite::WriteTransaction tx(ours);
    ADD_FAILURE() << "the write lock was taken twice";
  } catch (const sqlite::SqliteError& e) {
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
  }
  other.exec("ROLLBACK");
}

TEST_P(StoreTest, DataSurvivesCloseAndReopen) {
  for (int i = 0; i < 50; ++i) {
    const QString id = QString::number(i);
    db->doc("shops/s" + QString::number(i % 3) + "/sales/" + id).set(MapValue{{"i", i}, {"t", Timestamp{i}}});
  }
  db->doc("shops/s1/sales/7").remove();
  db->doc("shops/s2/sales/8").update(MapValue{{"i", FieldValue::increment(0.5)}});
  db->runTransaction([&](Transaction& tx) {
    const auto snap = tx.get(db->doc("shops/s0/sales/0"));
    tx.set(db->doc("shops/s0/sales/0"), MapValue{{"i", snap.getInt("i") + 100}}, SetOptions::Merge());
  });
  const auto before = pathsOf(db->collectionGroup("sales").orderBy("i").get());
  reopen();
  EXPECT_EQ(pathsOf(db->collectionGroup("sales").orderBy("i").get()), before);
  EXPECT_EQ(before.size(), 49u);
  EXPECT_FALSE(db->doc("shops/s1/sales/7").get().exists());
  EXPECT_EQ(dump(db->doc("shops/s2/sales/8").get().value("i")), "8.5");
  EXPECT_EQ(dump(db->doc("shops/s0/sales/0").get()), "{i: 100, t: " + dump(Value(Timestamp{0})) + "}");
}

// Writes to documents this process never read: a set over one that is there replaces it, a
// new one is added, and one set and then deleted in the same commit is gone.
TEST_F(EmbeddedStoreTest, WritesOfDocumentsNeverReadLandWhetherTheyWereThereOrNot) {
  db->doc("c/a").set(MapValue{{"n", 1}, {"old", true}});
  db->doc("c/b").set(MapValue{{"n", 2}});
  reopen();
  WriteBatch batch = db->batch();
  batch.set(db->doc("c/a"), MapValue{{"n", 10}});
  batch.set(db->doc("c/fresh"), MapValue{{"n", 3}});
  batch.set(db->doc("c/b"), MapValue{{"n", 4}});
  batch.remove(db->doc("c/b"));
  batch.set(db->doc("c/gone"), MapValue{{"n", 5}});
  batch.remove(db->doc("c/gone"));
  batch.commit();
  // Read in this process before the reopen, then again from the file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(idsOf(db->collection("c").get()), (std::vector<std::string>{"a", "fresh"}));
    EXPECT_EQ(dump(db->doc("c/a").get()), "{n: 10}");
    EXPECT_EQ(db->doc("c/fresh").get().getInt("n"), 3);
    EXPECT_FALSE(db->doc("c/b").get().exists());
    reopen();
  }
  // A transaction's new entry beside its reads, as a posting writes it.
  db->runTransaction([&](Transaction& tx) {
    const auto a = tx.get(db->doc("c/a"));
    tx.set(db->collection("c").doc("posted"), MapValue{{"n", a.getInt("n") + 1}});
    tx.update(db->doc("c/a"), MapValue{{"n", 20}});
  });
  reopen();
  EXPECT_EQ(db->doc("c/posted").get().getInt("n"), 11);
  EXPECT_EQ(db->doc("c/a").get().getInt("n"), 20);
}

TEST_F(EmbeddedStoreTest, ACorruptDocumentReadsAsDataLoss) {
  db->doc("c/good").set(MapValue{{"n", 1}});
  db->doc("c/bad").set(MapValue{{"n", 2}, {"s", "text"}});
  db->doc("g/1/c/x").set(MapValue{{"n", 3}});
  const QByteArray valid = encodeDocument(MapValue{{"n", 2}, {"s", "text"}});
  const std::pair<const char*, QByteArray> blobs[] = {
      {"empty", QByteArray()},
      {"unknown format", QByteArray(1, '\x7f') + valid.mid(1)},
      {"truncated", valid.left(valid.size() - 1)},
      {"trailing bytes", valid + QByteArray(1, '\0')},
      {"huge length", valid.left(2) + QByteArray::fromHex("ffffffffffffffff7f")},
      {"unknown tag", valid.left(4) + QByteArray(1, '\x42')},
      {"keys out of order", encodeDocument(MapValue{{"a", 1}, {"b", 2}}).replace('a', 'c')},
  };
  const QString file = dir.file(Database::embeddedFileName());
  int round = 0;
  for (const auto& [name, blob] : blobs) {
    SCOPED_TRACE(name);
    db.reset();
    {
      sqlite::Database raw(file);
      // Found by its contents, which no other document shares.
      auto st = raw.prepare("UPDATE docs SET data=?1 WHERE data=?2");
      st->bindBlob(1, blob).bindBlob(2, valid).run();
      EXPECT_EQ(sqlite3_changes(raw.handle()), 1);
    }
    open();
    EXPECT_EQ(db->doc("c/good").get().getInt("n"), 1);
    try {
      (void)db->doc("c/bad").get();
      ADD_FAILURE() << "read a corrupt document";
    } catch (const DatabaseException& e) {
      EXPECT_EQ(e.code(), ErrorCode::DataLoss);
      EXPECT_TRUE(e.message().contains("c/bad")) << e.message().toStdString();
    }
    EXPECT_EQ(errorCode([&] { (void)db->collection("c").get(); }), "data-loss");
    EXPECT_EQ(errorCode([&] { (void)db->collectionGroup("c").get(); }), "data-loss");
    EXPECT_EQ(errorCode([&] { db->doc("c/bad").set(MapValue{{"n", 5}}, SetOptions::Merge()); }), "data-loss");
    // A listener hears of it through its error callback.
    std::string listenerError;
    auto reg = db->doc("c/bad").addSnapshotListener(
        [](const DocumentSnapshot&) { ADD_FAILURE(); },
        [&](const DatabaseException& e) { listenerError = e.code().toStdString(); });
    ASSERT_TRUE(zentrova::testing::waitUntil([&] { return !listenerError.empty(); }));
    EXPECT_EQ(listenerError, "data-loss");
    reg.remove();
    // Deleting or replacing it outright needs no old contents: that is how it is mended.
    if (++round % 2) {
      EXPECT_EQ(errorCode([&] { db->doc("c/bad").remove(); }), "<none>");
      EXPECT_FALSE(db->doc("c/bad").get().exists());
      EXPECT_EQ(db->collection("c").get().size(), 1u);
    }
    EXPECT_EQ(errorCode([&] { db->doc("c/bad").set(MapValue{{"n", 2}, {"s", "text"}}); }), "<none>");
    EXPECT_EQ(db->doc("c/bad").get().getString("s"), "text");
    EXPECT_EQ(db->collection("c").get().size(), 2u);
  }
}

// A load large enough to decode on several threads: its documents outlive the store in the
// result, read alike from several threads at once, and go with the result.
TEST_F(EmbeddedStoreTest, ALargeLoadOutlivesItsStoreAndReadsAlikeOnSeveralThreads) {
  constexpr int kDocs = 6000;
  WriteBatch batch = db->batch();
  for (int i = 0; i < kDocs; ++i) {
    batch.set(db->doc(QStringLiteral("g/p%1/e/d%2").arg(i % 97).arg(i)),
              MapValue{{"n", i}, {"name", QStringLiteral("kayıt %1").arg(i % 50)}, {"long", QString(40, QChar(u'a' + i % 26))},
                       {"lines", ArrayValue{MapValue{{"q", i % 7}}, MapValue{{"q", 1.5}}}}});
    if (batch.size() >= 500) {
      batch.commit();
      batch = db->batch();
    }
  }
  batch.commit();
  reopen();
  QuerySnapshot result = db->collectionGroup("e").orderBy("n").get();
  db.reset();
  ASSERT_EQ(result.size(), std::size_t(kDocs));
  const QString n = internFieldName("n"), name = internFieldName("name"), lng = internFieldName("long"),
                lines = internFieldName("lines"), q = internFieldName("q");
  auto sumOf = [&] {
    double sum = 0;
    int at = 0;
    for (const DocumentSnapshot& d : result) {
      const CompactMap m = d.fields();
      if (m.find(n).toInteger() != at++) return -1.0;
      sum += static_cast<double>(m.find(name).toString().size() + m.find(lng).toString().count(QChar(u'a' + (at - 1) % 26)));
      CompactArrayReader r(m.find(lines));
      while (!r.atEnd()) sum += r.next().toMap().find(q).toDouble();
    }
    return sum;
  };
  const double expected = sumOf();
  double expectedByHand = 0;
  for (int i = 0; i < kDocs; ++i) expectedByHand += QStringLiteral("kayıt %1").arg(i % 50).size() + 40 + i % 7 + 1.5;
  EXPECT_EQ(expected, expectedByHand);
  std::vector<double> sums(4);
  std::vector<std::thread> readers;
  for (std::size_t t = 0; t < sums.size(); ++t) readers.emplace_back([&, t] { sums[t] = sumOf(); });
  for (auto& t : readers) t.join();
  for (double s : sums) EXPECT_EQ(s, expected);
  result = QuerySnapshot();
}

// A transaction's reads share one SQLite snapshot with its writes. When another connection
// writes the file in between, that snapshot can no longer write: the commit still goes through,
// once, and the body is not run again for it.
TEST_F(EmbeddedStoreTest, ATransactionCommitsWhenTheFileChangedUnderItsReads) {
  db->doc("c/a").set(MapValue{{"n", 1}});
  reopen();  // nothing cached: the body's read goes to the file
  int runs = 0;
  db->runTransaction([&](Transaction& tx) {
    ++runs;
    const DocumentSnapshot a = tx.get(db->doc("c/a"));
    {
      sqlite::Database raw(dir.file(Database::embeddedFileName()));
      raw.exec("INSERT INTO docstore_meta(key, value) VALUES('elsewhere', 'x')");
    }
    tx.update(db->doc("c/a"), MapValue{{"n", a.getInt("n") + 1}});
    tx.set(db->doc("c/new"), MapValue{{"n", 7}});
  });
  EXPECT_EQ(runs, 1);
  reopen();
  EXPECT_EQ(db->doc("c/a").get().getInt("n"), 2);
  EXPECT_EQ(db->doc("c/new").get().getInt("n"), 7);
}

ZENTROVA_ON_BOTH_BACKENDS(StoreTest);

}  // namespace
}  // namespace zentrova::docstore::testing
