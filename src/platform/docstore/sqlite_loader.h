#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <optional>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/docstore/doc_table.h"

namespace zentrova::docstore {

// Reads whole collections (or collection groups) of the embedded store on threads of its
// own, each load over a connection of its own, so the GUI thread never waits for a first load.
// A few loads run at once: the first screen needs several lists, and the small ones should
// not wait behind the entries. WAL lets
// it read while the GUI thread's connection writes; what it read is filed on the GUI thread,
// where the cache (which every write of the process updates) wins over it.
class SqliteLoader {
 public:
  struct Job {
    QString collectionId;
    QString parent;  // empty for a collection group
    bool group = false;
  };
  struct Loaded {
    QString parent;
    DocTable docs;
  };
  struct Result {
    Job job;
    std::deque<Loaded> collections;
    bool failed = false;  // the caller reads it again itself, to report the failure
  };
  using Decode = std::function<StoredDocumentPtr(const QString& parent, QString id, const char*, std::size_t)>;

  // `done` is called on a loading thread with each result.
  SqliteLoader(QString file, Decode decode, std::function<void(std::shared_ptr<Result>)> done);
  // Stops a load under way and waits for the thread.
  ~SqliteLoader();
  SqliteLoader(const SqliteLoader&) = delete;
  SqliteLoader& operator=(const SqliteLoader&) = delete;

  void start(Job job);
  // Takes back a job not begun yet (its caller read it itself); false once a thread has it.
  bool withdraw(const Job& job);

 private:
  void run();
  std::shared_ptr<Result> load(const Job& job);
  // Waits while loads of `collectionId` are held (see LoadHold); throws Stopped once stopping.
  void waitWhileHeld(const QString& collectionId);

  QString file_;
  Decode decode_;
  std::function<void(std::shared_ptr<Result>)> done_;
  std::mutex mutex_;
  std::deque<Job> jobs_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace zentrova::docstore
