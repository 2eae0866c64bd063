#include "platform/docstore/group_scan.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include "platform/docstore/background_loads.h"
#include "platform/docstore/codec.h"
#include "platform/memory/freed_memory.h"
#include "platform/sqlite/sqlite_db.h"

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

}  // namespace

bool StoredRow::field(std::string_view name, Value& out) const { return storedField(bytes_, size_, name, out); }

DocumentSnapshot StoredRow::snapshot() const {
  return DocumentSnapshot(StoredDocument::fromStored(QString::fromUtf8(parent_.data(), static_cast<qsizetype>(parent_.size())),
                                                     QString::fromUtf8(id_.data(), static_cast<qsizetype>(id_.size())),
                                                     bytes_, size_, 1));
}

void scanGroupInBackground(const QString& file, const QString& collectionId,
                           std::function<void(const StoredRow&)> visit, std::function<void()> afterLast,
                           QObject* context, std::function<void(bool ok)> done) {
  addBackgroundLoads(1);
  QPointer<QObject> receiver(context);
  scanThreads().start([file, collectionId, visit = std::move(visit), afterLast = std::move(afterLast), receiver,
                        done = std::move(done)] {
    bool ok = true;
    try {
      sqlite::Database db(file, /*create=*/false, /*wal=*/false);
      auto stmt = db.prepare("SELECT parent, id, data FROM docs WHERE coll_id=?1");
      stmt->bind(1, collectionId);
      while (stmt->step()) {
        std::size_t plen = 0, ilen = 0, n = 0;
        const char* parent = stmt->columnBlob(0, plen);
        const char* id = stmt->columnBlob(1, ilen);
        const char* bytes = stmt->columnBlob(2, n);
        visit(StoredRow(std::string_view(parent, plen), std::string_view(id, ilen), bytes, n));
      }
      stmt->reset();
      if (afterLast) afterLast();
    } catch (...) {
      ok = false;
    }
    // What the visits kept and let go of stays in this thread's heap otherwise.
    returnFreedMemory();
    // Counted in flight until the answer has run or was dropped with the application.
    auto pending = std::shared_ptr<void>(nullptr, [](void*) { addBackgroundLoads(-1); });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [receiver, done, ok, pending] {
          if (receiver && done) done(ok);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace zentrova::docstore
