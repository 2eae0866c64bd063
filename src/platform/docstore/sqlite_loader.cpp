#include "platform/docstore/sqlite_loader.h"

#include <QElapsedTimer>
#include <QtDebug>
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/docstore/background_loads.h"
#include "platform/docstore/group_scan.h"
#include "platform/diagnostics/startup_trace.h"
#include "platform/docstore/row_decoder.h"
#include "platform/sqlite/sqlite_db.h"
#include "platform/threads/worker_priority.h"

namespace zentrova::docstore {

namespace {
constexpr int kThreads = 3;

// A load given up because the store is closing.
struct Stopped {};
}  // namespace

SqliteLoader::SqliteLoader(QString file, Decode decode, std::function<void(std::shared_ptr<Result>)> done)
    : file_(std::move(file)), decode_(std::move(decode)), done_(std::move(done)) {
  try {
    for (int i = 0; i < kThreads; ++i) threads_.emplace_back([this] { run(); });
  } catch (const std::system_error&) {
    // Fewer threads will do; none at all, and the caller loads for itself.
    if (threads_.empty()) throw;
  }
}

SqliteLoader::~SqliteLoader() {
  stop_.store(true, std::memory_order_release);
  wakeHoldWaiters();
  for (auto& t : threads_) t.join();
}

void SqliteLoader::start(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wakeHoldWaiters();
}

bool SqliteLoader::withdraw(const Job& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) {
    return j.group == job.group && j.collectionId == job.collectionId && j.parent == job.parent;
  });
  if (it == jobs_.end()) return false;
  jobs_.erase(it);
  return true;
}

void SqliteLoader::run() {
  // Below the GUI thread, and the decoding threads a load starts inherit it.
  lowerThisThreadPriority("zentrova-load");
  for (;;) {
    Job job;
    // The first job whose loads are not held, once no hold of every read stands.
    const bool picked = waitForUnheld(
        [&](const HeldNow& held) {
          if (held(QString())) return false;
          std::lock_guard<std::mutex> lock(mutex_);
          const auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& j) { return !held(j.collectionId); });
          if (it == jobs_.end()) return false;
          job = std::move(*it);
          jobs_.erase(it);
          return true;
        },
        &stop_);
    if (!picked) return;
    std::shared_ptr<Result> result;
    QElapsedTimer timer;
    timer.start();
    try {
      result = load(job);
      if (diagnostics::traceEnabled()) {
        const QByteArray line = QStringLiteral("background load %1 took_ms=%2")
                                    .arg(job.group ? job.collectionId : job.parent)
                                    .arg(static_cast<double>(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
                                    .toUtf8();
        diagnostics::traceMark(line.constData());
      }
    } catch (const Stopped&) {
      return;
    } catch (const std::exception& e) {
      qWarning("docstore: a background load failed, the caller reads again: %s", e.what());
      result = std::make_shared<Result>();
      result->job = job;
      result->failed = true;
    }
    done_(std::move(result));
  }
}

void SqliteLoader::waitWhileHeld(const QString& collectionId) {
  if (!waitForUnheld([&](const HeldNow& held) { return !held(collectionId); }, &stop_)) throw Stopped{};
}

std::shared_ptr<SqliteLoader::Result> SqliteLoader::load(const Job& job) {
  // A connection per load: a load is rare (once per collection), and one left open would hold
  // a read snapshot back from the checkpointer between loads.
  sqlite::Database db(file_, /*create=*/false, /*wal=*/false);
  auto result = std::make_shared<Result>();
  result->job = job;
  RowDecoder<Loaded*> rows([this](Loaded* const& c, QString id, const char* bytes, std::size_t size) {
    return decode_(c->parent, std::move(id), bytes, size);
  });
  std::vector<std::pair<Loaded*, std::size_t>> sizes;
  auto stmt = db.prepare(job.group ? "SELECT parent, id, data FROM docs WHERE coll_id=?1"
                                   : "SELECT ?2, id, data FROM docs WHERE coll_id=?1 AND parent=?2");
  stmt->bind(1, job.collectionId);
  if (!job.group) stmt->bind(2, job.parent);
  // Rows arrive grouped by collection: a table per collection, sized once from its count.
  Loaded* c = nullptr;
  std::string parent;
  std::size_t rowCount = 0;
  while (stmt->step()) {
    if (stop_.load(std::memory_order_relaxed)) throw Stopped{};
    // Held after it began (a scan that started after it): it pauses, its snapshot kept.
    if (++rowCount % 4096 == 0) waitWhileHeld(job.collectionId);
    std::size_t plen = 0, idSize = 0, n = 0;
    const char* p = stmt->columnBlob(0, plen);
    if (!c || std::string_view(p, plen) != parent) {
      parent.assign(p, plen);
      result->collections.push_back({QString::fromUtf8(p, static_cast<qsizetype>(plen)), {}});
      c = &result->collections.back();
      sizes.push_back({c, 0});
    }
    ++sizes.back().second;
    const char* id = stmt->columnBlob(1, idSize);
    const char* b = stmt->columnBlob(2, n);
    rows.add(c, std::string_view(id, idSize), b, n);
  }
  stmt->reset();
  rows.finish();
  for (const auto& [col, count] : sizes) col->docs.reserve(count);
  rows.forEach([](Loaded* col, StoredDocumentPtr&& doc) { col->docs.put(std::move(doc)); });
  if (!job.group && result->collections.empty()) result->collections.push_back({job.parent, {}});
  return result;
}

}  // namespace zentrova::docstore
