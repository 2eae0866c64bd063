// The administrator's inbox over 5,000 feedback documents: opening it (the first list in the
// model) and a new message reaching the open list after its commit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench_support.h"
#include "features/settings/data/feedback_inbox_repository.h"
#include "features/settings/presentation/feedback_inbox_model.h"
#include "platform/auth/auth_service.h"
#include "platform/config/app_config.h"

using namespace zentrova;

namespace {

constexpr int kDocuments = 5'000;

// Members start in the order they are declared, so the temporary directory and the clock exist
// before the database and the auth service take them.
struct Store {
  QTemporaryDir dir;
  // A manual clock starting at 2026-03-01 09:00 UTC. Only this code moves it.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
  std::unique_ptr<docstore::Database> db = docstore::Database::openEmbedded(dir.path(), clock);
  auth::AuthService auth{dir.path(), auth::AuthOptions::minimalForTests(), clock};
  AppConfig config;

  Store() {
    // The configured admin address matches the user created next, and the inbox repository is
    // given both.
    config.adminEmail = QStringLiteral("yonetici@ornek.com");
    auth.createUserWithEmailAndPassword(QStringLiteral("yonetici@ornek.com"), QStringLiteral("bir-sifre"));
    // 5,000 documents in ten batches of 500, one commit per batch.
    for (int start = 0; start < kDocuments; start += 500) {
      docstore::WriteBatch batch = db->batch();
      for (int i = start; i < start + 500; ++i) {
        // Each document is stamped 60 s after the one before, so the timestamps are distinct and
        // span 5,000 minutes.
        clock->advanceSecs(60);
        batch.set(db->collection(QStringLiteral("platform_feedback")).doc(),
                  {{"message", QStringLiteral("Geri bildirim %1: satış ekranında bir şey dikkatimi çekti").arg(i)},
                   {"businessId", QStringLiteral("%1").arg(100000 + i % 300)},
                   {"businessName", QStringLiteral("Dükkan %1").arg(i % 300)},
                   {"senderUid", QStringLiteral("u%1").arg(i % 300)},
                   {"senderEmail", QStringLiteral("sahip%1@ornek.com").arg(i % 300)},
                   {"read", i % 3 == 0},
                   {"createdAt", docstore::Timestamp::fromDateTime(clock->now())}});
      }
      batch.commit();
    }
  }
  // A new repository on each call, over the store's database, auth service and config.
  FeedbackInboxRepository inbox() { return FeedbackInboxRepository(*db, auth, config); }
};

Store& store() {
  static Store s;
  return s;
}

// Runs the event loop until the predicate holds. There is no timeout, so a condition that never
// comes true hangs the run.
template <typename Done>
void pumpUntil(Done done) {
  while (!done()) QCoreApplication::processEvents();
}

void BM_OpenInbox5000(benchmark::State& state) {
  Store& s = store();
  for (auto _ : state) {
    FeedbackInboxModel model;
    // A fresh watch on each iteration, so the timing runs from the watch starting to the whole
    // list reaching the model.
    auto live = s.inbox().watchInbox();
    pumpUntil([&] { return live->get().hasData(); });
    model.setItems(live->get().value());
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_OpenInbox5000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_NewMessageReachesTheOpenList(benchmark::State& state) {
  Store& s = store();
  FeedbackInboxModel model;
  auto live = s.inbox().watchInbox();
  // The subscription lives until the function returns. Every snapshot with data replaces the
  // model's items.
  auto subscription = live->subscribe([&](const state::AsyncValue<FeedbackList>& v) {
    if (v.hasData()) model.setItems(v.value());
  });
  // Uses >= because later repetitions reuse the same static store, which already holds the
  // messages added in earlier ones.
  pumpUntil([&] { return model.rowCount() >= kDocuments; });
  for (auto _ : state) {
    const int before = model.rowCount();
    // Moves the clock the database was opened with forward by 60 s before the commit.
    s.clock->advanceSecs(60);
    s.db->collection(QStringLiteral("platform_feedback"))
        .doc()
        .set({{"message", QStringLiteral("Yeni mesaj")},
              {"senderUid", QStringLiteral("u1")},
              {"read", false},
              {"createdAt", docstore::FieldValue::serverTimestamp()}});
    // The iteration ends only once this one new message has reached the model through the
    // subscription.
    pumpUntil([&] { return model.rowCount() == before + 1; });
  }
}
BENCHMARK(BM_NewMessageReachesTheOpenList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
