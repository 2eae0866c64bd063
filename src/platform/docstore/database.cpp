/*
 * Connects a storage backend to a listener hub and turns every reference, query, batch and
 * transaction call into one of a few Database methods. Writes become Write records that
 * commitWrites or commitTransaction pass to the backend, and any changes the commit yields go to
 * the hub so listeners learn of them. Backend events are routed the same way: changed rows go to
 * the hub, and a reconnect or reset makes the hub read every listener again. A transaction keeps
 * the version and existence of each document it read so the backend can check them at commit, and
 * commitTransaction returns false when that check fails so the transaction can be run again.
 */
#include "platform/docstore/database.h"

#include <QDir>
#include <QRandomGenerator>

#include "platform/docstore/listener_hub.h"
#include "platform/docstore/postgres_backend.h"
#include "platform/docstore/sqlite_backend.h"

namespace zentrova::docstore {

// Builds a 20-character id, each character picked by the system generator from the 62 letters and
// digits; bounded(62) yields 0 to 61, which are exactly the alphabet's indices, so the literal's
// terminating zero is never chosen.
QString generateDocumentId() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QString id(20, Qt::Uninitialized);
  auto* rng = QRandomGenerator::system();
  for (auto& c : id) c = QLatin1Char(kAlphabet[rng->bounded(62)]);
  return id;
}

// --- ListenerRegistration ---

ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& o) noexcept {
  // Without the self check, remove() would clear this registration's id and the copy would then
  // take the zero, leaving the listener registered with nothing able to remove it.
  if (this != &o) {
    remove();
    hub_ = std::move(o.hub_);
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

void ListenerRegistration::remove() {
  // An id of 0 marks an empty or moved-from registration. The hub is only locked, so once the hub
  // is gone there is nothing to unregister and the id is simply cleared.
  if (id_ == 0) return;
  if (auto hub = hub_.lock()) hub->remove(id_);
  id_ = 0;
  hub_.reset();
}

// --- DocumentReference ---

CollectionReference DocumentReference::parent() const { return CollectionReference(db_, path_.parent()); }

CollectionReference DocumentReference::collection(const QString& relative) const {
  return CollectionReference(db_, path_.child(relative));
}

DocumentSnapshot DocumentReference::get() const { return db_->getDocument(path_); }

// Each single-document call commits on its own as a list of one write; use a WriteBatch to commit
// several at once.
void DocumentReference::set(const MapValue& data, SetOptions options) const {
  db_->commitWrites({makeSet(path_, data, options.merge)});
}

void DocumentReference::update(const MapValue& fields) const { db_->commitWrites({makeUpdate(path_, fields)}); }

void DocumentReference::remove() const { db_->commitWrites({makeDelete(path_)}); }

ListenerRegistration DocumentReference::addSnapshotListener(std::function<void(const DocumentSnapshot&)> onNext,
                                                            ErrorCallback onError) const {
  return db_->listenDocument(path_, std::move(onNext), std::move(onError));
}

// --- Query ---

Query Query::where(const FieldPath& field, FilterOp op, const Value& value) const {
  // The spec is copied, so the query this is called on is unchanged and can be refined in several
  // directions.
  QuerySpec s = query_;
  s.filters.push_back({field, op, value});
  // where and limit check the new spec at once, so an invalid filter or limit throws here rather
  // than when the query runs.
  validateQuery(s);
  return Query(db_, std::move(s));
}

Query Query::orderBy(const FieldPath& field, bool descending) const {
  QuerySpec s = query_;
  s.orders.push_back({field, descending});
  return Query(db_, std::move(s));
}

Query Query::limit(int n) const {
  QuerySpec s = query_;
  s.limit = n;
  validateQuery(s);
  return Query(db_, std::move(s));
}

QuerySnapshot Query::get() const { return db_->runQuery(query_); }

ListenerRegistration Query::addSnapshotListener(std::function<void(const QuerySnapshot&)> onNext,
                                                ErrorCallback onError) const {
  return db_->listenQuery(query_, std::move(onNext), std::move(onError));
}

ListenerRegistration Query::addChangeListener(std::function<void(const QuerySnapshot&)> onResult,
                                              std::function<void(const QueryChanges&)> onChanges,
                                              ErrorCallback onError) const {
  return db_->listenChanges(query_, std::move(onResult), std::move(onChanges), std::move(onError));
}

// --- CollectionReference ---

CollectionReference::CollectionReference(Database* db, ResourcePath path) : path_(std::move(path)) {
  // A document path such as "a/b" is refused here, before the reference is given a database.
  if (!path_.isCollection())
    throw DatabaseException(ErrorCode::InvalidArgument,
                            QStringLiteral("Koleksiyon yolu bekleniyordu: \"%1\"").arg(path_.toString()));
  db_ = db;
  // A collection reference is also a query: its target is the collection's full path with no
  // filters.
  query_.target = path_.toString();
}

DocumentReference CollectionReference::parent() const { return DocumentReference(db_, path_.parent()); }

DocumentReference CollectionReference::doc(const QString& id) const {
  validateSegment(id);
  return DocumentReference(db_, path_.child(id));
}

DocumentReference CollectionReference::doc() const { return doc(generateDocumentId()); }

// The new id is chosen locally, so the returned reference is known before the write and points at
// the document it created.
DocumentReference CollectionReference::add(const MapValue& data) const {
  DocumentReference ref = doc();
  ref.set(data);
  return ref;
}

// --- WriteBatch ---

WriteBatch& WriteBatch::set(const DocumentReference& ref, const MapValue& data, SetOptions options) {
  writes_.push_back(makeSet(ref.resourcePath(), data, options.merge));
  return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& ref, const MapValue& fields) {
  writes_.push_back(makeUpdate(ref.resourcePath(), fields));
  return *this;
}

WriteBatch& WriteBatch::remove(const DocumentReference& ref) {
  writes_.push_back(makeDelete(ref.resourcePath()));
  return *this;
}

void WriteBatch::commit() {
  // committed_ is set before the backend is called, so a batch whose commit throws cannot be
  // committed again, and an empty batch is marked committed without reaching the backend.
  if (committed_)
    throw DatabaseException(ErrorCode::FailedPrecondition, QStringLiteral("Toplu yazım zaten kaydedildi"));
  committed_ = true;
  if (!writes_.empty()) db_->commitWrites(writes_);
}

// --- Transaction ---

DocumentSnapshot Transaction::get(const DocumentReference& ref) {
  // Reads must all come before writes. Each read records the path, version and existence that the
  // commit checks, so the transaction fails if any of them changed in between.
  if (!writes_.empty())
    throw DatabaseException(ErrorCode::InvalidArgument,
                            QStringLiteral("İşlem içinde tüm okumalar yazmalardan önce yapılmalı"));
  DocumentSnapshot snap = db_->getInTransaction(ref.resourcePath());
  reads_.push_back({ref.resourcePath().toString(), snap.version(), snap.exists()});
  return snap;
}

Transaction& Transaction::set(const DocumentReference& ref, const MapValue& data, SetOptions options) {
  writes_.push_back(makeSet(ref.resourcePath(), data, options.merge));
  return *this;
}

Transaction& Transaction::update(const DocumentReference& ref, const MapValue& fields) {
  writes_.push_back(makeUpdate(ref.resourcePath(), fields));
  return *this;
}

Transaction& Transaction::remove(const DocumentReference& ref) {
  writes_.push_back(makeDelete(ref.resourcePath()));
  return *this;
}

// --- Database ---

Database::Database(std::unique_ptr<Backend> backend, std::shared_ptr<const Clock> clock)
    : backend_(std::move(backend)), clock_(std::move(clock)), hub_(std::make_shared<ListenerHub>(backend_.get())) {
  // The backend dies with this handle, so it never calls these after it.
  BackendEvents events;
  // Events arriving from the backend are handed straight to the hub; this handle does no filtering
  // of its own.
  events.changed = [this](const std::vector<DocumentChange>& changes) { hub_->onChanges(changes); };
  events.connection = [this](bool online) {
    // A listener that failed while the server was away reads again.
    if (online) hub_->refreshAll();
    if (connectionListener_) connectionListener_(online);
  };
  // After a reset, every listener reads its result again rather than trying to work from changes.
  events.reset = [this] { hub_->refreshAll(); };
  backend_->setEvents(std::move(events));
}

Database::~Database() {
  // The hub is detached before the events are cleared, so listener callbacks stop first and
  // nothing the backend sends during teardown reaches a Database that is being destroyed.
  hub_->detach();
  backend_->setEvents({});
}

std::unique_ptr<Database> Database::openEmbedded(const QString& dataDir, std::shared_ptr<const Clock> clock) {
  return std::make_unique<Database>(std::make_unique<SqliteBackend>(QDir(dataDir).filePath(embeddedFileName())),
                                    std::move(clock));
}

std::unique_ptr<Database> Database::openServer(const ServerOptions& options, std::shared_ptr<const Clock> clock) {
  return std::make_unique<Database>(std::make_unique<PostgresBackend>(options), std::move(clock));
}

void Database::switchServerLogin(const QString& user, const QByteArray& password) {
  backend_->switchLogin(user, password);
}

CollectionReference Database::collection(const QString& path) { return CollectionReference(this, ResourcePath::parse(path)); }

DocumentReference Database::doc(const QString& path) {
  // Only a path that names a document is accepted; a collection path throws InvalidArgument.
  ResourcePath p = ResourcePath::parse(path);
  if (!p.isDocument())
    throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Belge yolu bekleniyordu: \"%1\"").arg(path));
  return DocumentReference(this, std::move(p));
}

Query Database::collectionGroup(const QString& collectionId) {
  // A collection group is targeted by one bare collection id, which must be a single valid
  // segment, matching that id at any depth.
  validateSegment(collectionId);
  QuerySpec query;
  query.target = collectionId;
  query.collectionGroup = true;
  return Query(this, std::move(query));
}

DocumentSnapshot Database::getDocument(const ResourcePath& path) { return backend_->getDocument(path); }

DocumentSnapshot Database::getInTransaction(const ResourcePath& path) { return backend_->getInTransaction(path); }

QuerySnapshot Database::runQuery(const QuerySpec& query) {
  return QuerySnapshot(shareResult(backend_->runQuery(query)));
}

void Database::commitWrites(const std::vector<Write>& writes) {
  // A plain commit checks no reads and is stamped with the server's current time in microseconds.
  auto changes = backend_->commit(writes, {}, serverNow().micros);
  if (changes) hub_->onChanges(*changes);
}

bool Database::commitTransaction(Transaction& tx, int attempt) {
  if (beforeCommitHook_) {
    // The hook writes in between, perhaps through another handle: it must not wait for a
    // lock the backend keeps for this retry.
    backend_->abandonTransaction();
    beforeCommitHook_(attempt);
  }
  // A transaction that neither read nor wrote has nothing to check, so it only releases the
  // backend's transaction and counts as a success.
  if (tx.writes_.empty() && tx.reads_.empty()) {
    backend_->abandonTransaction();
    return true;
  }
  auto changes = backend_->commit(tx.writes_, tx.reads_, serverNow().micros);
  // No changes means a read no longer matched. Below the limit the backend transaction is left
  // open and false asks for another attempt; on the last attempt it is abandoned and Aborted is
  // thrown.
  if (!changes) {
    if (attempt >= kMaxTransactionAttempts) {
      backend_->abandonTransaction();
      throw DatabaseException(ErrorCode::Aborted,
                              QStringLiteral("İşlem %1 denemede tamamlanamadı; veriler değişmeye devam etti")
                                  .arg(kMaxTransactionAttempts));
    }
    return false;
  }
  hub_->onChanges(*changes);
  // The after-commit hook runs only once listeners have been given the committed changes.
  if (afterCommitHook_) afterCommitHook_();
  return true;
}

ListenerRegistration Database::listenDocument(const ResourcePath& path,
                                              std::function<void(const DocumentSnapshot&)> onNext,
                                              ErrorCallback onError) {
  // The registration keeps the hub and the id, so dropping or moving it unregisters this listener.
  return ListenerRegistration(hub_, hub_->addDocument(path, std::move(onNext), std::move(onError)));
}

ListenerRegistration Database::listenQuery(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onNext,
                                           ErrorCallback onError) {
  // The query is checked before the hub registers anything, so an invalid query throws and leaves
  // no listener behind.
  validateQuery(query);
  return ListenerRegistration(hub_, hub_->addQuery(query, std::move(onNext), std::move(onError)));
}

ListenerRegistration Database::listenChanges(const QuerySpec& query, std::function<void(const QuerySnapshot&)> onResult,
                                             std::function<void(const QueryChanges&)> onChanges, ErrorCallback onError) {
  validateQuery(query);
  // A limited result cannot be kept by its changes alone: a row beyond the limit may move in.
  if (query.limit >= 0)
    throw DatabaseException(ErrorCode::InvalidArgument, QStringLiteral("Değişiklik dinleyicisi sınırlı sorguda kullanılamaz"));
  return ListenerRegistration(hub_,
                              hub_->addChanges(query, std::move(onResult), std::move(onChanges), std::move(onError)));
}

}  // namespace zentrova::docstore
