/*
 * Keeps on disk one commit whose outcome is not yet known, and reads it back. saveUnsettledCommit
 * writes its id, read versions and writes through QDataStream into a file named from a hash of the
 * connection info and user, and loadUnsettledCommit parses the same layout back. Values are
 * written recursively behind a type tag. The reader checks stream status, counts, tags and nesting
 * depth at each step and throws Corrupt, which the loader turns into setting the file aside.
 * Reader and writer must match field for field, in the same order.
 */
#include "platform/docstore/unsettled_commit.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "platform/docstore/codec.h"
#include "platform/docstore/error.h"

namespace zentrova::docstore {

namespace {

constexpr quint32 kMagic = 0x5a55434d;  // "ZUCM"
// Load compares this for equality, so a file of any other format is treated as damaged and set
// aside.
constexpr quint32 kFormat = 1;

// Thrown by the readers on any damage and caught only in loadUnsettledCommit, so it never leaves
// this file.
struct Corrupt {};

void writeValue(QDataStream& out, const Value& v);

void writeMap(QDataStream& out, const MapValue& m) {
  out << quint64(m.size());
  for (const auto& [key, value] : m) {
    out << key;
    writeValue(out, value);
  }
}

void writeArray(QDataStream& out, const ArrayValue& a) {
  out << quint64(a.size());
  for (const Value& e : a) writeValue(out, e);
}

// Writes a one-byte tag and then the payload; arrays, maps and sentinel parts recurse, so the
// stream is a pre-order walk of the value.
void writeValue(QDataStream& out, const Value& v) {
  out << quint8(v.type());
  switch (v.type()) {
    case Value::Type::Null: break;
    case Value::Type::Boolean: out << v.toBool(); break;
    case Value::Type::Integer: out << qint64(v.toInteger()); break;
    case Value::Type::Double: out << v.toDouble(); break;
    case Value::Type::Timestamp: out << qint64(v.toTimestamp().micros); break;
    case Value::Type::String: out << v.stringRef(); break;
    case Value::Type::Bytes: out << v.toBytes(); break;
    case Value::Type::Array: writeArray(out, v.toArray()); break;
    case Value::Type::Map: writeMap(out, v.toMap()); break;
    case Value::Type::Sentinel: {
      const Sentinel& s = *v.sentinel();
      // The two flags tell the reader which optional parts follow, and both sides handle the
      // elements before the operand.
      out << quint8(s.kind) << bool(s.elements) << bool(s.operand);
      if (s.elements) writeArray(out, *s.elements);
      if (s.operand) writeValue(out, *s.operand);
      break;
    }
  }
}

void check(const QDataStream& in) {
  if (in.status() != QDataStream::Ok) throw Corrupt{};
}

// For example, a count of 1000 with 10 bytes left throws Corrupt before any element is read or
// reserved.
quint64 readCount(QDataStream& in) {
  quint64 n = 0;
  in >> n;
  check(in);
  // Every element takes at least a byte: a larger count is damage, not a reason to allocate.
  if (n > quint64(in.device()->bytesAvailable())) throw Corrupt{};
  return n;
}

Value readValue(QDataStream& in, int depth);

MapValue readMap(QDataStream& in, int depth) {
  MapValue m;
  for (quint64 i = 0, n = readCount(in); i < n; ++i) {
    QString key;
    in >> key;
    check(in);
    m.set(key, readValue(in, depth + 1));
  }
  return m;
}

ArrayValue readArray(QDataStream& in, int depth) {
  ArrayValue a;
  for (quint64 i = 0, n = readCount(in); i < n; ++i) a.push_back(readValue(in, depth + 1));
  return a;
}

// Depth grows by one per nested element, entry or operand, so a file nested past kMaxNestingDepth
// throws instead of recursing without bound.
Value readValue(QDataStream& in, int depth) {
  if (depth > kMaxNestingDepth) throw Corrupt{};
  quint8 type = 0;
  in >> type;
  check(in);
  Value v;
  // An unknown tag byte reaches the default case and throws.
  switch (static_cast<Value::Type>(type)) {
    case Value::Type::Null: break;
    case Value::Type::Boolean: { bool b = false; in >> b; v = b; break; }
    case Value::Type::Integer: { qint64 i = 0; in >> i; v = i; break; }
    case Value::Type::Double: { double d = 0; in >> d; v = d; break; }
    case Value::Type::Timestamp: { qint64 t = 0; in >> t; v = Timestamp{t}; break; }
    case Value::Type::String: { QString s; in >> s; v = s; break; }
    case Value::Type::Bytes: { QByteArray b; in >> b; v = b; break; }
    case Value::Type::Array: v = readArray(in, depth); break;
    case Value::Type::Map: v = readMap(in, depth); break;
    case Value::Type::Sentinel: {
      quint8 kind = 0;
      bool hasElements = false, hasOperand = false;
      in >> kind >> hasElements >> hasOperand;
      check(in);
      // Kinds above Increment are rejected, so only kinds up to that enumerator can come out of a
      // file.
      if (kind > quint8(Sentinel::Kind::Increment)) throw Corrupt{};
      Sentinel s{static_cast<Sentinel::Kind>(kind), {}, {}};
      if (hasElements) s.elements = std::make_shared<const ArrayValue>(readArray(in, depth));
      if (hasOperand) s.operand = std::make_shared<const Value>(readValue(in, depth + 1));
      v = Value(std::move(s));
      break;
    }
    default: throw Corrupt{};
  }
  // This one status check also covers every scalar read in the switch above, since a failed read
  // leaves the stream's status set.
  check(in);
  return v;
}

}  // namespace

// An empty dir gives an empty path, which every function here treats as nothing kept. The NUL
// separator keeps "ab" plus "c" from hashing like "a" plus "bc". Only the first 16 hex characters
// of the digest name the file.
QString unsettledCommitFile(const QString& dir, const QString& conninfo, const QString& user) {
  if (dir.isEmpty()) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(conninfo.toUtf8());
  h.addData(QByteArrayView("\0", 1));
  h.addData(user.toUtf8());
  return QDir(dir).filePath(QStringLiteral("server-unsettled-%1").arg(QString::fromLatin1(h.result().toHex().left(16))));
}

// Returns false on an empty path or on any failed step, and then leaves no temporary file behind.
bool saveUnsettledCommit(const QString& file, const UnsettledCommit& commit) {
  if (file.isEmpty()) return false;
  QByteArray bytes;
  {
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kFormat << commit.id << quint64(commit.reads.size());
    for (const ReadVersion& r : commit.reads) out << r.path << quint64(r.version) << r.exists;
    out << quint64(commit.writes.size());
    for (const Write& w : commit.writes) {
      out << quint8(w.kind) << w.path.toString();
      writeMap(out, w.data);
      out << quint64(w.fields.size());
      for (const auto& [field, value] : w.fields) {
        out << field.segments();
        writeValue(out, value);
      }
    }
  }
  // A new file beside it, then renamed over it: a crash leaves the old one or the new one.
  const QString temp = file + QStringLiteral(".new");
  // A leftover temporary file from an earlier failed save would make the NewOnly open below fail,
  // so it goes first.
  QFile::remove(temp);
  QFile f(temp);
  // The file is readable by its owner only, and fsync runs before the rename so the renamed file's
  // bytes are already on disk.
  bool written = f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                 f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
  f.close();
  written = written && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) == 0;
  if (!written) {
    QFile::remove(temp);
    qWarning("docstore: the unsettled commit could not be kept in %s", qPrintable(file));
  }
  return written;
}

// A missing or unopenable file gives nullopt and is left in place; only a file that opens but
// fails to parse is moved aside.
std::optional<UnsettledCommit> loadUnsettledCommit(const QString& file) {
  if (file.isEmpty()) return std::nullopt;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  QDataStream in(&f);
  in.setVersion(QDataStream::Qt_6_0);
  try {
    quint32 magic = 0, format = 0;
    in >> magic >> format;
    if (magic != kMagic || format != kFormat) throw Corrupt{};
    UnsettledCommit c;
    in >> c.id;
    for (quint64 i = 0, n = readCount(in); i < n; ++i) {
      ReadVersion r;
      quint64 version = 0;
      in >> r.path >> version >> r.exists;
      check(in);
      r.version = version;
      c.reads.push_back(std::move(r));
    }
    for (quint64 i = 0, n = readCount(in); i < n; ++i) {
      Write w;
      quint8 kind = 0;
      QString path;
      in >> kind >> path;
      check(in);
      if (kind > quint8(Write::Kind::Delete)) throw Corrupt{};
      w.kind = static_cast<Write::Kind>(kind);
      w.path = ResourcePath::parse(path);
      // Top-level data and field values start at depth 1, the same as nested values under readMap.
      w.data = readMap(in, 1);
      for (quint64 j = 0, m = readCount(in); j < m; ++j) {
        QStringList segments;
        in >> segments;
        check(in);
        FieldPath field = FieldPath::fromSegments(segments);
        w.fields.emplace_back(std::move(field), readValue(in, 1));
      }
      c.writes.push_back(std::move(w));
    }
    check(in);
    // An empty id, no writes or trailing bytes count as damage, so a loaded commit always has an
    // id and at least one write.
    if (c.id.isEmpty() || c.writes.empty() || !in.atEnd()) throw Corrupt{};
    return c;
  } catch (const Corrupt&) {
  } catch (const DatabaseException&) {
  }
  // Kept for whoever looks into it, but never sent: its writes cannot be known.
  f.close();
  // An older damaged file is removed first so the rename can take its name, which keeps only the
  // latest one.
  const QString aside = file + QStringLiteral(".damaged");
  QFile::remove(aside);
  QFile::rename(file, aside);
  qWarning("docstore: an unreadable unsettled commit was set aside as %s", qPrintable(aside));
  return std::nullopt;
}

void removeUnsettledCommit(const QString& file) {
  if (!file.isEmpty()) QFile::remove(file);
}

}  // namespace zentrova::docstore
