// Notifications on a business with 100,000 notification documents: from the commit of a new
// one to the unread count, a poll that finds three new ones, opening the panel, and the cold
// first snapshot of the newest 50.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "bench_support.h"
#include "core/overlays/modal_sheet.h"
#include "features/notifications/application/notification_poller.h"
#include "features/notifications/application/notification_providers.h"
#include "features/notifications/presentation/notification_panel.h"
#include "platform/docstore/docstore.h"

using namespace zentrova;
using namespace zentrova::bench;
using namespace zentrova::docstore;

namespace {

constexpr int kNotifications = 100'000;
constexpr std::int64_t kYearMicros = 365LL * 86'400'000'000LL;

const char* const kTypes[] = {"sale", "payment", "debt", "lowStock", "newCustomer", "product", "report"};

// A year of notifications, all read but the newest 20; built once per process.
class Fixture {
 public:
  static Fixture& get() {
    static Fixture f;
    return f;
  }
  QString dir() const { return dir_; }

 private:
  Fixture() {
    dir_ = qEnvironmentVariable("ZENTROVA_BENCH_NOTIFICATION_STORE", tmp_.path());
    if (QFile::exists(QDir(dir_).filePath(Database::embeddedFileName()))) return;
    QDir().mkpath(dir_);
    std::fprintf(stderr, "building %d notifications…\n", kNotifications);
    QElapsedTimer t;
    t.start();
    auto db = Database::openEmbedded(dir_, benchClock());
    const CollectionReference feed = db->collection(businessPath() + QStringLiteral("/notifications"));
    std::mt19937 rng(27);
    const std::int64_t now = benchClock()->nowMicros();
    WriteBatch batch = db->batch();
    for (int i = 0; i < kNotifications; ++i) {
      const QString type = QString::fromLatin1(kTypes[rng() % std::size(kTypes)]);
      // Whole milliseconds, as the store's server times are.
      const std::int64_t at = (now - kYearMicros + static_cast<std::int64_t>(i) * (kYearMicros / kNotifications)) / 1000 * 1000;
      batch.set(feed.doc(), MapValue{{"type", type}, {"title", QStringLiteral("Yeni Satış")},
                                     {"body", QStringLiteral("₺%1,00 tutarında satış yapıldı").arg(rng() % 5000)},
                                     {"read", i < kNotifications - 20}, {"createdAt", Timestamp{at}},
                                     {"relatedId", QStringLiteral("s%1").arg(i)}});
      if (batch.size() >= 2000) {
        batch.commit();
        batch = db->batch();
      }
    }
    batch.commit();
    std::fprintf(stderr, "built in %lld ms\n", static_cast<long long>(t.elapsed()));
  }
  QTemporaryDir tmp_;
  QString dir_;
};

// The bench clock moved past the newest notification in the store (a kept store has those of
// earlier runs), so a new one is the newest.
void clockPastNewest(Database& db) {
  const QuerySnapshot newest = db.collection(businessPath() + QStringLiteral("/notifications"))
                                   .orderBy(QStringLiteral("createdAt"), true)
                                   .limit(1)
                                   .get();
  if (newest.size() == 0) return;
  const std::int64_t at = newest[0].get(QStringLiteral("createdAt"))->toTimestamp().micros;
  if (at >= benchClock()->nowMicros()) benchClock()->setMicros(at + 1000);
}

void drain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

MapValue fresh(const QString& title) {
  return MapValue{{"type", "sale"}, {"title", title}, {"body", QStringLiteral("₺1.250,00 tutarında satış yapıldı")},
                  {"read", false}, {"createdAt", FieldValue::serverTimestamp()}};
}

class RecordingNotifier final : public DesktopNotifier {
 public:
  void show(const QString&, const QString&) override { ++shown; }
  QString backend() const override { return QStringLiteral("recording"); }
  int shown = 0;
};

// From opening the store to the first list of the newest 50 delivered.
void BM_ColdFirstSnapshot(benchmark::State& state) {
  const QString dir = Fixture::get().dir();
  for (auto _ : state) {
    auto db = Database::openEmbedded(dir, benchClock());
    NotificationProviders providers(*db, kBusiness, benchClock());
    auto list = providers.notificationsStreamProvider();
    while (!list->get().hasValue()) QCoreApplication::processEvents();
    benchmark::DoNotOptimize(list->get().value().size());
    state.PauseTiming();
    drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdFirstSnapshot)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// From the commit of one new notification to the unread count the bell shows.
void BM_CommitToUnreadCount(benchmark::State& state) {
  auto db = Database::openEmbedded(Fixture::get().dir(), benchClock());
  NotificationProviders providers(*db, kBusiness, benchClock());
  auto list = providers.notificationsStreamProvider();
  auto unread = providers.unreadNotificationCountProvider();
  clockPastNewest(*db);
  while (!list->get().hasValue()) QCoreApplication::processEvents();
  drain();
  const CollectionReference feed = db->collection(businessPath() + QStringLiteral("/notifications"));
  const NotificationRepository& repo = providers.notificationRepositoryProvider();
  // From no unread one among the newest 50, so that a new one always counts.
  QStringList unreadIds;
  for (const AppNotification& n : list->get().value())
    if (!n.read) unreadIds << n.id;
  repo.markAllAsRead(unreadIds);
  while (unread->get() != 0) QCoreApplication::processEvents();
  QElapsedTimer t;
  for (auto _ : state) {
    benchClock()->advanceMs(5);
    const int before = unread->get();
    t.start();
    const DocumentReference added = feed.add(fresh(QStringLiteral("Yeni Satış")));
    while (unread->get() == before) QCoreApplication::processEvents();
    state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
    // Read again, so the next one counts up from the same number.
    repo.markAsRead(added.id());
    while (unread->get() != before) QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_CommitToUnreadCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3)->ReportAggregatesOnly(true);

// One poll (the timer's work) that finds three new notifications among 100,000 and shows them.
void BM_PollFindsThree(benchmark::State& state) {
  QTemporaryDir prefsDir;
  Preferences prefs(prefsDir.filePath(QStringLiteral("preferences.ini")));
  auto db = Database::openEmbedded(Fixture::get().dir(), benchClock());
  RecordingNotifier notifier;
  NotificationPollerDeps deps{db.get(), &prefs, benchClock(), &notifier, [] { return false; }, {}};
  clockPastNewest(*db);
  NotificationPoller poller(deps, kBusiness, notificationCategoryKeys());
  poller.start();
  const CollectionReference feed = db->collection(businessPath() + QStringLiteral("/notifications"));
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 3; ++i) {
      benchClock()->advanceMs(1);
      feed.add(fresh(QStringLiteral("Yeni Satış %1").arg(i)));
    }
    benchClock()->advanceMs(1);
    state.ResumeTiming();
    if (poller.tick() != 3) {
      state.SkipWithError("the poll did not find three");
      break;
    }
  }
}
BENCHMARK(BM_PollFindsThree)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3)->ReportAggregatesOnly(true);

// The bell pressed: the panel built over a shown 1280 × 800 window, laid out and painted with
// its tiles.
void BM_OpenPanel(benchmark::State& state) {
  auto db = Database::openEmbedded(Fixture::get().dir(), benchClock());
  NotificationProviders providers(*db, kBusiness, benchClock());
  auto list = providers.notificationsStreamProvider();
  while (!list->get().hasValue()) QCoreApplication::processEvents();
  QMainWindow window;
  window.setCentralWidget(new QWidget);
  window.resize(1280, 800);
  window.show();
  drain();
  NotificationPanelServices s;
  s.notifications = list;
  s.overdueCount = state::Live<int>::create(12);
  s.amountsMasked = state::Live<bool>::create(false);
  for (auto _ : state) {
    ModalSheet* panel = showNotificationPanel(window.centralWidget(), s);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());
    state.PauseTiming();
    panel->dismissNow();
    drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenPanel)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
