// Batches and transactions: all or nothing, reads before writes, re-runs on conflict.
#include <functional>
#include <stdexcept>

#include "docstore_fixture.h"

namespace zentrova::docstore::testing {
namespace {

class AtomicWriteTest : public StoreTest {
 protected:
  // The fixture seeds one document, acc/existing with n = 1. expectUntouched checks for exactly
  // that state: one id in the collection and the seeded value.
  void SetUp() override {
    StoreTest::SetUp();
    db->doc("acc/existing").set(MapValue{{"n", 1}});
  }
  // The store's state, from memory and from the file.
  void expectUntouched() {
    // Pass 0 checks the live store, then reopens. Pass 1 checks what was persisted, so a rejected
    // write that reached only memory or only the file fails the test either way.
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass ? "after reopen" : "in memory");
      EXPECT_EQ(idsOf(db->collection("acc").get()), std::vector<std::string>{"existing"});
      EXPECT_EQ(dump(db->doc("acc/existing").get()), "{n: 1}");
      if (pass == 0) reopen();
    }
  }
};

TEST_P(AtomicWriteTest, AFailingUpdateInABatchWritesNothing) {
  auto batch = db->batch();
  // Four valid writes come before the last update: a new document, an increment, a remove and a
  // re-set of acc/existing. The last update targets a missing document, so commit must report
  // not-found and none of the first four may be applied.
  batch.set(db->doc("acc/new"), MapValue{{"n", 2}})
      .update(db->doc("acc/existing"), MapValue{{"n", FieldValue::increment(5)}})
      .remove(db->doc("acc/existing"))
      .set(db->doc("acc/existing"), MapValue{{"n", 9}})
      .update(db->doc("acc/missing"), MapValue{{"n", 3}});
  EXPECT_EQ(errorCode([&] { batch.commit(); }), "not-found");
  expectUntouched();
}

TEST_P(AtomicWriteTest, ABatchAppliesItsWritesInOrder) {
  // Later writes in a batch build on earlier ones to the same document. The update after the set
  // turns n = 2 into 3, and its dotted key m.k creates the nested map. The increment on
  // acc/existing is then discarded by the remove that follows it.
  db->batch()
      .set(db->doc("acc/new"), MapValue{{"n", 2}})
      .update(db->doc("acc/new"), MapValue{{"n", FieldValue::increment(1)}, {"m.k", true}})
      .update(db->doc("acc/existing"), MapValue{{"n", FieldValue::increment(0.5)}})
      .remove(db->doc("acc/existing"))
      .commit();
  reopen();
  EXPECT_EQ(dump(db->doc("acc/new").get()), "{m: {k: true}, n: 3}");
  EXPECT_FALSE(db->doc("acc/existing").get().exists());
}

TEST_P(AtomicWriteTest, ABatchCommitsOnce) {
  auto batch = db->batch();
  batch.set(db->doc("acc/new"), MapValue{{"n", 2}});
  batch.commit();
  EXPECT_NE(errorCode([&] { batch.commit(); }), "<none>");
}

TEST_P(AtomicWriteTest, FailedTransactionsWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(Transaction&)> body;
    std::string code;
  };
  // Each body queues writes and then hits one fault: an update of a missing document, a get issued
  // after a write, or a deleteField sentinel in a plain set. The second case shows that reads must
  // come before writes. In every case none of the queued writes may land.
  const Case cases[] = {
      {"update of a missing document",
       [&](Transaction& tx) {
         (void)tx.get(db->doc("acc/existing"));
         tx.set(db->doc("acc/new"), MapValue{{"n", 2}});
         tx.update(db->doc("acc/existing"), MapValue{{"n", 2}});
         tx.update(db->doc("acc/missing"), MapValue{{"n", 2}});
       },
       "not-found"},
      {"a read after a write",
       [&](Transaction& tx) {
         tx.set(db->doc("acc/new"), MapValue{{"n", 2}});
         (void)tx.get(db->doc("acc/existing"));
       },
       "invalid-argument"},
      {"an invalid write",
       [&](Transaction& tx) {
         tx.set(db->doc("acc/new"), MapValue{{"n", 2}});
         tx.set(db->doc("acc/existing"), MapValue{{"n", FieldValue::deleteField()}});
       },
       "invalid-argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorCode([&] { db->runTransaction(c.body); }), c.code);
    expectUntouched();
  }
}

TEST_P(AtomicWriteTest, AnExceptionInTheBodyPropagatesAndWritesNothing) {
  int runs = 0;
  // The body throws its own exception. runTransaction must rethrow it as a std::runtime_error, run
  // the body only once, and discard the queued set and update.
  EXPECT_THROW(db->runTransaction([&](Transaction& tx) {
    ++runs;
    tx.set(db->doc("acc/new"), MapValue{{"n", 2}});
    tx.update(db->doc("acc/existing"), MapValue{{"n", 2}});
    throw std::runtime_error("body failed");
  }),
               std::runtime_error);
  EXPECT_EQ(runs, 1);
  expectUntouched();
}

class TransactionRetryTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // counter is the document every retry test reads and writes. SetUp resets it to n = 0 so the
    // expected final values start from a known base.
    counter = db->doc("c/counter");
    counter.set(MapValue{{"n", 0}});
  }
  // Adds one to the counter from what the body read.
  void incrementByRead() {
    // The new n is computed from the snapshot read inside the body. The final value therefore
    // shows whether a rerun saw the fresh data, and "run" records which attempt wrote it.
    db->runTransaction([&](Transaction& tx) {
      ++runs;
      const auto snap = tx.get(counter);
      tx.set(counter, MapValue{{"n", snap.getInt("n") + 1}, {"run", runs}});
    });
  }
  DocumentReference counter;
  int runs = 0;
  // hookAttempts collects the attempt numbers passed to the commit hook, numbered from 1.
  std::vector<int> hookAttempts;
};

TEST_P(TransactionRetryTest, AConflictingWriteReRunsTheBodyWithTheFreshValue) {
  // The hook runs just before each commit attempt. On attempt 1 it overwrites the counter the body
  // has already read, so that commit conflicts. Attempt 2 reads 10 and writes 11 with run 2.
  db->setBeforeTransactionCommitHook([&](int attempt) {
    hookAttempts.push_back(attempt);
    if (attempt == 1) counter.set(MapValue{{"n", 10}});
  });
  incrementByRead();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(hookAttempts, (std::vector<int>{1, 2}));
  reopen();
  EXPECT_EQ(dump(db->doc("c/counter").get()), "{n: 11, run: 2}");
}

TEST_P(TransactionRetryTest, OnlyAChangeToWhatWasReadForcesARerun) {
  struct Case {
    const char* name;
    std::function<void()> interfere;
    int runs;
  };
  // A rerun is forced by any change to a document the body read, including c/absent, which was
  // read while missing. Deleting and recreating with equal data counts as a change, and so does a
  // merge that adds an unrelated field. A write to an unrelated document leaves attempt 1 valid.
  const Case cases[] = {
      {"another document",
       [&] {
         db->doc("c/other").set(MapValue{{"n", 1}});
       },
       1},
      {"a read missing document created",
       [&] {
         db->doc("c/absent").set(MapValue{{"n", 1}});
       },
       2},
      {"the read document deleted and recreated with the same data",
       [&] {
         counter.remove();
         counter.set(MapValue{{"n", 0}});
       },
       2},
      {"the read document merged",
       [&] {
         counter.set(MapValue{{"x", 1}}, SetOptions::Merge());
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case resets counter to 0 and deletes c/absent, so the previous case's interference does
    // not carry over. Every case ends with n = 1 because the interference never changes n.
    counter.set(MapValue{{"n", 0}});
    db->doc("c/absent").remove();
    int count = 0;
    // The hook captures this iteration's c and replaces the hook set by the previous case.
    db->setBeforeTransactionCommitHook([&](int attempt) {
      if (attempt == 1) c.interfere();
    });
    db->runTransaction([&](Transaction& tx) {
      ++count;
      const auto snap = tx.get(counter);
      (void)tx.get(db->doc("c/absent"));
      tx.update(counter, MapValue{{"n", snap.getInt("n") + 1}});
    });
    EXPECT_EQ(count, c.runs);
    EXPECT_EQ(counter.get().getInt("n"), 1);
  }
}

TEST_P(TransactionRetryTest, FiveConflictingAttemptsAbort) {
  // This hook changes the counter before every attempt, so no attempt can commit. The hook log
  // shows five attempts, and the call then fails with aborted. n = 105 is the interfering write
  // made on attempt 5.
  db->setBeforeTransactionCommitHook([&](int attempt) {
    hookAttempts.push_back(attempt);
    counter.set(MapValue{{"n", 100 + attempt}});
  });
  EXPECT_EQ(errorCode([&] { incrementByRead(); }), "aborted");
  EXPECT_EQ(runs, Database::kMaxTransactionAttempts);
  EXPECT_EQ(hookAttempts, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(dump(counter.get()), "{n: 105}");
}

TEST_P(TransactionRetryTest, ReturnsTheBodysResultOfTheCommittedAttempt) {
  // The hook spoils attempts 1 and 2. Attempt 3 reads n = 2 without interference, so
  // runTransaction returns that attempt's 2 and the increment leaves 3.
  db->setBeforeTransactionCommitHook([&](int attempt) {
    if (attempt < 3) counter.set(MapValue{{"n", attempt}});
  });
  const auto seen = db->runTransaction([&](Transaction& tx) {
    const auto n = tx.get(counter).getInt("n");
    tx.update(counter, MapValue{{"n", FieldValue::increment(1)}});
    return n;
  });
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(counter.get().getInt("n"), 3);
}

ZENTROVA_ON_BOTH_BACKENDS(AtomicWriteTest);
ZENTROVA_ON_BOTH_BACKENDS(TransactionRetryTest);

}  // namespace
}  // namespace zentrova::docstore::testing
