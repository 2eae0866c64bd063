#include "platform/docstore/group_scan.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/docstore/background_loads.h"
#include "platform/docstore/codec.h"
#include "platform/memory/freed_memory.h"
#include "platform/sqlite/sqlite_db.h"
#include "platform/threads/worker_priority.h"

namespace zentrova::docstore {

namespace {

// Scans are few (one per figure at start-up) and each reads the file from end to end: one
// thread, and not the global pool, which paints.
QThreadPool& scanThreads() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(1);
    return p;
  }();
  return *pool;
}

// Rows copied out of SQLite's pages for a lane to visit; offsets into `bytes`, which may grow.
struct Block {
  struct Row {
    std::size_t parent, parentSize, id, idSize, data, dataSize;
    std::uint64_t place;
  };
  std::vector<char> bytes;
  std::vector<Row> rows;
};

// The reading thread fills blocks; `lanes` threads visit them. At most two blocks per lane
// wait, so a scan holds a few megabytes whatever the file's size.
class Lanes {
 public:
  using Visit = std::function<void(const StoredRow&, int)>;
  Lanes(int lanes, const Visit& visit) : visit_(visit) {
    current_ = fresh();
    try {
      for (int lane = 0; lane < lanes; ++lane) threads_.emplace_back([this, lane] { work(lane); });
    } catch (const std::system_error&) {
      // Fewer threads than asked; with none the reader visits the rows itself.
    }
  }
  ~Lanes() { stop(); }
  Lanes(const Lanes&) = delete;
  Lanes& operator=(const Lanes&) = delete;

  // False once a visit has failed: the reader stops there.
  bool add(std::string_view parent, std::string_view id, const char* bytes, std::size_t size, std::uint64_t place) {
    if (threads_.empty()) {
      visit_(StoredRow(parent, id, bytes, size, place), 0);
      return true;
    }
    Block& b = *current_;
    const std::size_t at = b.bytes.size();
    b.bytes.resize(at + parent.size() + id.size() + size);
    char* out = b.bytes.data() + at;
    if (!parent.empty()) std::memcpy(out, parent.data(), parent.size());
    if (!id.empty()) std::memcpy(out + parent.size(), id.data(), id.size());
    if (size > 0) std::memcpy(out + parent.size() + id.size(), bytes, size);
    b.rows.push_back({at, parent.size(), at + parent.size(), id.size(), at + parent.size() + id.size(), size, place});
    if (b.bytes.size() >= kBlockBytes) return submit();
    return !failed();
  }

  // Waits for every row to be visited; rethrows the first failure.
  void finish() {
    if (!threads_.empty()) submit();
    stop();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  static constexpr std::size_t kBlockBytes = 1 << 20;

  std::unique_ptr<Block> fresh() {
    auto b = std::make_unique<Block>();
    b->bytes.reserve(kBlockBytes + (64 << 10));
    b->rows.reserve(4096);
    return b;
  }

  bool failed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return failure_ != nullptr;
  }

  bool submit() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!current_->rows.empty()) {
      full_.push_back(std::move(current_));
      work_.notify_one();
    }
    room_.wait(lock, [&] { return full_.size() < 2 * threads_.size() || failure_; });
    if (!spare_.empty()) {
      current_ = std::move(spare_.back());
      spare_.pop_back();
    }
    lock.unlock();
    if (!current_) current_ = fresh();
    current_->bytes.clear();
    current_->rows.clear();
    return !failed();
  }

  void work(int lane) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return !full_.empty() || closing_; });
      if (full_.empty()) return;
      std::unique_ptr<Block> b = std::move(full_.front());
      full_.pop_front();
      room_.notify_one();
      const bool skip = failure_ != nullptr;
      lock.unlock();
      std::exception_ptr error;
      if (!skip) {
        try {
          const char* base = b->bytes.data();
          for (const Block::Row& r : b->rows)
            visit_(StoredRow(std::string_view(base + r.parent, r.parentSize), std::string_view(base + r.id, r.idSize),
                             base + r.data, r.dataSize, r.place),
                   lane);
        } catch (...) {
          error = std::current_exception();
        }
      }
      lock.lock();
      if (error && !failure_) failure_ = error;
      if (error) room_.notify_all();
      spare_.push_back(std::move(b));
    }
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  const Visit& visit_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<std::unique_ptr<Block>> full_;
  std::vector<std::unique_ptr<Block>> spare_;
  std::unique_ptr<Block> current_;
  std::exception_ptr failure_;
  bool closing_ = false;
};

}  // namespace

bool StoredRow::field(std::string_view name, Value& out) const { return storedField(bytes_, size_, name, out); }

DocumentSnapshot StoredRow::snapshot() const {
  return DocumentSnapshot(StoredDocument::fromStored(QString::fromUtf8(parent_.data(), static_cast<qsizetype>(parent_.size())),
                                                     QString::fromUtf8(id_.data(), static_cast<qsizetype>(id_.size())),
                                                     bytes_, size_, 1));
}

void scanGroupInBackground(const QString& file, const QString& collectionId, int lanes,
                           std::function<void(const StoredRow&, int lane)> visit, std::function<void()> afterLast,
                           QObject* context, std::function<void(bool ok)> done) {
  addBackgroundLoads(1);
  QPointer<QObject> receiver(context);
  scanThreads().start([file, collectionId, lanes, visit = std::move(visit), afterLast = std::move(afterLast), receiver,
                        done = std::move(done)]() mutable {
    lowerThisThreadPriority("zentrova-scan");  // the lanes inherit it
    waitForBackgroundReads();
    bool ok = true;
    try {
      sqlite::Database db(file, /*create=*/false, /*wal=*/false);
      auto stmt = db.prepare("SELECT parent, id, data FROM docs WHERE coll_id=?1");
      stmt->bind(1, collectionId);
      {
        const LoadHold reading(collectionId);
        Lanes visiting(lanes > 1 ? lanes : 0, visit);
        std::uint64_t place = 0;
        try {
          while (stmt->step()) {
            std::size_t plen = 0, ilen = 0, n = 0;
            const char* parent = stmt->columnBlob(0, plen);
            const char* id = stmt->columnBlob(1, ilen);
            const char* bytes = stmt->columnBlob(2, n);
            if (!visiting.add(std::string_view(parent, plen), std::string_view(id, ilen), bytes, n, place++)) break;
          }
        } catch (...) {
          stmt->reset();
          throw;
        }
        stmt->reset();
        visiting.finish();
      }
      if (afterLast) afterLast();
    } catch (...) {
      ok = false;
    }
    // Counted in flight until the answer has run or was dropped with the application, and
    // until what the visits kept is freed below.
    auto pending = std::shared_ptr<void>(nullptr, [](void*) { addBackgroundLoads(-1); });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, done, ok, pending] {
          if (receiver && done) done(ok);
        },
        Qt::QueuedConnection);
    // The answer first: freeing what the visits kept and giving it back to the system take
    // hundreds of milliseconds at ten years of entries, which the figures need not wait for.
    visit = nullptr;
    afterLast = nullptr;
    returnFreedMemory();
    pending.reset();
  });
}

}  // namespace zentrova::docstore
