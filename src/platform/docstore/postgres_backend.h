#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/docstore/backend.h"
#include "platform/docstore/background_loads.h"
#include "platform/docstore/doc_table.h"
#include "platform/docstore/error.h"
#include "platform/docstore/query_candidates.h"
#include "platform/docstore/unsettled_commit.h"

struct pg_conn;
struct pg_result;
class QObject;
class QSocketNotifier;
class QTimer;

namespace zentrova::docstore {

template <typename Target>
class RowDecoder;

// Where the shared store lives and how to reach it.
struct ServerOptions {
  // A libpq connection string ("host=… dbname=… user=…"). It must not carry the password.
  QString conninfo;
  // A file whose first line is the password; empty: libpq's own sources (PGPASSWORD,
  // PGPASSFILE, ~/.pgpass).
  QString passwordFile;
  // A server that is not on this computer is reached only with "sslmode=verify-full"
  // (PGSSLMODE and the like are not consulted); true lets the connection string's own
  // sslmode through (the configuration's "allowUnverifiedConnection").
  bool allowUnverifiedConnection = false;
  // Waits between reconnection attempts: doubling from the first to the last.
  int reconnectFirstMs = 500;
  int reconnectMaxMs = 15000;
  // Where a commit whose answer was lost is kept until the device learns what became of it
  // (the device's data directory); empty: in memory only, gone when the application closes.
  QString stateDirectory = {};
  // The first connection is made on a worker, so opening the store waits for no server: the
  // store counts as online until that attempt fails (an application's start; tools and tests
  // connect at once and learn at once that they cannot).
  bool connectInBackground = false;
  // How often a connected device looks for commits it was not told of (the server tells only
  // while its notification queue has room); 0: never.
  int lookEveryMs = 10000;
};

// A signed-in account's login: when `user` is set it replaces the connection string's user,
// and `password` replaces the password file. Kept in memory only.
struct ServerLogin {
  QString user;
  QByteArray password;
};

// Whether a connection string's connections are encrypted: its "sslmode" (the environment's
// PGSSLMODE is never used). Required: "require" and the "verify-…" modes, which refuse a
// server without TLS, and no sslmode at all for a server on another computer (verify-full
// then); Off: "disable"; otherwise only when the server offers TLS.
enum class ServerTls { Required, IfServerOffers, Off };
ServerTls serverTlsOf(const QString& conninfo);

// Why a connection attempt failed, in Turkish, for the person at the screen: libpq's own
// (English) text for the causes a shop meets (no TLS on the server, a certificate that does
// not check out, a refused password, a server out of reach), and the technical text after a
// Turkish sentence otherwise.
QString connectionFailureText(const pg_conn* conn);

// Whether a connection attempt was refused for the number of connections (too_many_connections):
// its login's own limit, or the server's. Never a wrong password: not a failed sign-in.
enum class ConnectionCount { None, Login, Server };
ConnectionCount refusedForConnectionCount(const pg_conn* conn);
// What an account's sign-in says when its login's connections are all in use.
const QString& tooManyConnectionsText();

// Who a connection is for. The application's (a device's, a signed-in account's) pins every
// session setting the application depends on, whatever defaults the login gave itself on the
// server (ALTER ROLE … SET): the administration's keeps the administrator's own.
enum class ConnectionUse { Application, Administration };

// A blocking connection with these options, for one-off work (accounts, administration); the
// caller checks PQstatus and finishes it. Throws unavailable when the options cannot be used,
// or when an application connection could not be set up (in Turkish, naming the repair).
pg_conn* connectToServer(const ServerOptions& options, const ServerLogin& login = {},
                         ConnectionUse use = ConnectionUse::Application);

// The shared backend: documents on a PostgreSQL server, several devices at once.
//
// Every commit takes the one row of `docstore_head` for update (through the server's
// docstore_commit_begin, which also stamps the time), so commits are serialised and
// numbered without gaps; each document row carries the number of the commit that last wrote
// it (a deletion leaves a row without data), and that number is its version. A device keeps
// the highest number it has applied: everything after it is one indexed range read, so a
// device that missed notifications (or was offline) catches up exactly, and each change is
// applied once. NOTIFY only wakes the others; its payload is the commit number.
//
// A listener's first load runs on a thread of its own over a connection of its own (as the
// same login); what the feed brings meanwhile for the collection being loaded is kept and
// applied over the load when it is filed, so nothing committed in between is missed.
class PostgresBackend final : public Backend, public BackgroundLoads, public CandidateSource {
 public:
  // Connects; throws unavailable (in Turkish, naming the problem) when the server cannot be
  // reached or holds no store.
  explicit PostgresBackend(ServerOptions options);
  ~PostgresBackend() override;
  PostgresBackend(const PostgresBackend&) = delete;
  PostgresBackend& operator=(const PostgresBackend&) = delete;

  DocumentSnapshot getDocument(const ResourcePath& path) override;
  std::vector<DocumentSnapshot> runQuery(const QuerySpec& query) override;
  std::optional<std::vector<DocumentChange>> commit(const std::vector<Write>& writes,
                                                   const std::vector<ReadVersion>& reads,
                                                   std::int64_t commitMicros) override;
  void abandonTransaction() override;
  void setEvents(BackendEvents events) override;
  bool prepareQuery(const QuerySpec& query, std::function<void()> ready) override;
  bool prepareDocument(const ResourcePath& path, std::function<void()> ready) override;
  std::optional<std::vector<DocTable::Frozen>> candidatesInMemory(const QuerySpec& query) override;
  bool isOnline() const override { return conn_ != nullptr || connectingFirst_; }
  QString connectionProblem() const override { return connectionProblem_; }
  QString takeCommitNotice() override;
  std::optional<std::int64_t> serverNowMicros() const override;
  // Connects again as `user` (empty: the configured login), forgetting everything cached:
  // what one login may read is not what another may. Offline (and retrying) when the server
  // refuses; listeners read again either way.
  void switchLogin(const QString& user, const QByteArray& password) override;
  // Where the server stood when a connection was set up: its clock (and a steady clock since),
  // the last commit and the store's identity. Read where the connection is made, so adopting
  // it waits for no round trip; a head read early only makes the first catch-up read more.
  struct SessionStart {
    std::int64_t serverMicros = 0;
    QElapsedTimer since;
    std::uint64_t head = 0;
    QString identity;
  };
  // A connection made ahead of switchLogin as the login it then takes, set up and ready.
  struct PreparedLogin {
    std::mutex mutex;
    QString user;
    QByteArray password;
    pg_conn* conn = nullptr;
    SessionStart start;
    ~PreparedLogin();
  };
  std::shared_ptr<PreparedLogin> preparedLogin() const { return prepared_; }
  // Connects as that login into `slot` for the next switchLogin, on any thread (a sign-in's
  // worker), so that the switch itself waits for nothing. Failures are left to switchLogin.
  static void prepareLogin(const ServerOptions& options, PreparedLogin& slot, const QString& user,
                           const QByteArray& password);

  // For tests: runs inside commit(), after the rows were read under the business's turn and
  // before the commit's number is taken (where another login's commit can come in between).
  void setBeforeNumberHook(std::function<void()> hook) { beforeNumberHook_ = std::move(hook); }

  // Creates the store's tables in an empty database. Returns false when the store is already
  // there; throws unavailable when the database cannot be reached or holds other tables.
  // A store made by an older version is brought up to date (and false returned).
  static bool initializeSchema(const ServerOptions& options);

  // The quoted name of the schema the store's tables are in (the connection's current one).
  static QByteArray storeSchema(pg_conn* conn);

  // After a backup was restored into the store's tables in place: every device drops its
  // cache and reads again. (A dump restored into a new database is noticed without this.)
  static void markRestored(const ServerOptions& options);

  // Why setting up or updating the store gave up: a connection's open transaction holds its
  // tables (waiting would have queued every device behind the change).
  static QString heldTablesText();

  // Checks a connection string for use in the configuration; returns the Turkish reason it
  // cannot be used, or an empty string.
  static QString conninfoProblem(const QString& conninfo);

  // Whether `e` says a commit's connection broke before the server answered: the device finds
  // out what became of it once it is back (see takeCommitNotice), so it is not to be retried.
  static bool isLostCommit(const DatabaseException& e);

 private:
  struct Collection : CachedCollection {
    // While a load is kept: how many of its rows are this collection's.
    std::size_t incoming = 0;
  };
  struct Connector;
  class Loader;
  struct LoadResult;
  // A row of the feed for a collection a load in flight is reading; applied after the load.
  struct HeardRow {
    QString collectionId, parent, id;
    std::uint64_t version = 0;
    QByteArray data;
    bool deleted = false;
  };
  using ResultPtr = std::unique_ptr<pg_result, void (*)(pg_result*)>;
  struct Statement;

  // Connection. A session is set up (settings, prepared statements, LISTEN) and the server's
  // clock and head read on any thread; adopting it then asks the server nothing.
  static SessionStart setUpSession(pg_conn* conn);
  static SessionStart readSessionStart(pg_conn* conn);
  void adopt(pg_conn* conn, const SessionStart& start);
  void goOffline();
  void closeConnection();
  void scheduleReconnect();
  void pollConnector();
  void requireOnline() const;
  [[noreturn]] void failed(const pg_result* result, const QString& what);
  ResultPtr exec(const Statement& st);
  // One try of commit(); a try whose shared rows changed before its number starts again.
  std::optional<std::vector<DocumentChange>> commitAttempt(const std::vector<Write>& writes,
                                                           const std::vector<ReadVersion>& reads, int attempt);
  std::optional<std::vector<DocumentSnapshot>> tryQuery(const QuerySpec& query);
  // Each row of the first statement's result, as it arrives; its result then holds none.
  using RowSink = std::function<void(const pg_result*, int row)>;
  // Sends the statements at once and waits for every result. A failure in the sink leaves the
  // connection as after any other pipeline and is rethrown once every result is in.
  std::vector<ResultPtr> pipeline(const std::vector<Statement>& statements, const RowSink& streamFirst = {});
  void rollbackQuietly();
  void tellOthers();
  void scheduleTell();
  void onSocketReadable();
  void drainNotifications();
  void scheduleCatchUp();

  // Cache.
  Collection& collectionFor(const QString& parentPath, const QString& collectionId);
  Collection* findCollection(const QString& parentPath);
  StoredDocumentPtr decode(const QString& parent, const QString& id, const char* bytes, std::size_t size,
                           std::uint64_t version) const;
  // Puts a row read from the server into the cache when it is newer than what is there.
  void mergeLoaded(Collection& c, const QString& id, const pg_result* r, int row, int dataCol, int versionCol);
  // A row of a large load, newer than what the cache holds; a null id is made when decoded.
  struct LoadTarget {
    Collection* c;
    std::uint64_t version;
    QString id;
    bool missing;
  };
  using LoadDecoder = RowDecoder<LoadTarget>;
  // Hands a row of a load to the decoder when it is newer than what the cache holds.
  static void noteLoaded(LoadDecoder& rows, Collection& c, const pg_result* r, int row, int idCol, int dataCol,
                         int versionCol);
  // Waits for the load's rows to be decoded and puts them into the cache. A row that does not
  // decode fails the load before any of it is kept.
  void keepLoaded(LoadDecoder& rows);
  // Applies rows of the change feed (coll_id, parent, id, data, version).
  void applyFeed(const pg_result* r, std::vector<DocumentChange>& changes);
  // One row of the feed; `data` null for a deletion.
  void applyFeedRow(const QString& collectionId, const QString& parentText, const QString& id, const char* data,
                    std::size_t size, std::uint64_t version, std::vector<DocumentChange>& changes);
  // Queues a load for `ready` (one load per key for every waiter); true when the caller is to
  // read for itself instead (offline, after a failed load, no worker).
  bool startLoad(std::shared_ptr<LoadResult> job, std::function<void()> ready);
  // Puts a load that finished on the worker into the cache and tells whoever waited for it.
  void fileLoad(LoadResult& loaded);
  // Ends the loads in flight (the cache they were for is gone); their waiters ask again.
  void dropLoads(bool dropLoader);
  // The feed after lastSeq_ and then the store's state ("since", "state").
  void appendFeed(std::vector<Statement>& statements) const;
  // Drops the whole cache (and has every listener read again) when the feed cannot bring
  // this device up to date: deletions it missed were pruned, or the store was restored.
  // Returns true when it did. `head`: the last commit, when the caller knows it.
  bool checkState(const pg_result* state, std::optional<std::uint64_t> head = std::nullopt);
  void catchUp();
  // Back online with a lost commit: finds out whether it landed and, when not, sends the same
  // writes under the same id once more. False when the connection broke again meanwhile.
  bool settleLostCommit();
  // The lost commit is kept on disk as well as here, and forgotten from both once settled.
  void keepLostCommit(UnsettledCommit lost);
  void forgetLostCommit();
  // Takes up the current login's lost commit that an earlier run left on disk.
  void loadLostCommit();
  void deliverLater();
  void deliverOutbox();

  ServerOptions options_;
  ServerLogin login_;
  BackendEvents events_;
  pg_conn* conn_ = nullptr;
  QObject* context_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* reconnectTimer_ = nullptr;
  std::shared_ptr<Connector> connector_;
  int reconnectDelayMs_ = 0;
  bool connectingFirst_ = false;
  QString connectionProblem_;
  bool catchUpScheduled_ = false;
  bool tellScheduled_ = false;  // commits since the others were last told
  // Looks for untold commits once the feed was last read lookEveryMs ago (steady clock).
  QTimer* lookTimer_ = nullptr;
  QElapsedTimer sinceFeedRead_;
  bool deliveryScheduled_ = false;
  // The server's time at the last exchange, and a steady clock since.
  std::int64_t serverMicros_ = 0;
  QElapsedTimer sinceServerTime_;

  QHash<QString, std::shared_ptr<Collection>> collections_;
  QHash<QString, std::vector<Collection*>> groups_;
  QSet<QString> completeGroups_;
  std::uint64_t lastSeq_ = 0;
  QString storeIdentity_;
  bool resetPending_ = false;
  std::vector<DocumentChange> outbox_;
  // Background loads: the worker, who waits for which load ("g/" group, "c/" collection),
  // what the feed said meanwhile of what they read, loads that failed (read again in place,
  // once, to report why), and the cache's generation (a dropped cache ends every load).
  std::shared_ptr<Loader> loader_;
  QHash<QString, std::vector<std::function<void()>>> waiting_;
  QHash<QString, std::vector<HeardRow>> heard_;
  QSet<QString> failedLoads_;
  // No connection adopted since the cache was last emptied (start, another login): the feed's
  // position is not known yet, so no load is filed.
  bool fresh_ = true;
  std::uint64_t generation_ = 0;
  std::shared_ptr<PreparedLogin> prepared_ = std::make_shared<PreparedLogin>();
  // A commit that found a stale read keeps its server transaction, and with it its business's
  // commit turn, for the retry: the cache is then exactly the server's, so the retry cannot
  // lose again to a device that was waiting for the turn.
  struct Held {
    std::int64_t micros = 0;
    QByteArray commitId;
  };
  std::optional<Held> held_;
  // The last commit whose connection broke before the server answered, and the file it is
  // kept in (one per login and server).
  std::optional<UnsettledCommit> lostCommit_;
  QString lostCommitFile_;
  std::function<void()> beforeNumberHook_;
  // Set by commit(): the server already had that commit id (a lost commit that landed).
  bool commitWasLanded_ = false;
  // What became of the last lost commit, for the user; taken once.
  QString commitNotice_;
};

}  // namespace zentrova::docstore
