#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

#include "platform/docstore/backend.h"
#include "platform/docstore/write.h"

namespace zentrova::docstore {

// A commit sent to the server whose answer never came: its id, its writes and the versions
// they were made from. It is kept in a file until the device learns what became of it, so
// closing the application before the server is back loses nothing.
struct UnsettledCommit {
  QByteArray id;
  std::vector<Write> writes;
  std::vector<ReadVersion> reads;
};

// Where one login's unsettled commit to one server is kept in `dir`; empty when `dir` is.
// The name is a digest: neither the server's address nor the login shows in it.
QString unsettledCommitFile(const QString& dir, const QString& conninfo, const QString& user);

// Writes it atomically, readable by the owner only. Returns false (and warns) when the file
// cannot be written; the commit is then known in memory only.
bool saveUnsettledCommit(const QString& file, const UnsettledCommit& commit);
// Nothing when there is no file or it cannot be read (a damaged file is set aside).
std::optional<UnsettledCommit> loadUnsettledCommit(const QString& file);
void removeUnsettledCommit(const QString& file);

}  // namespace zentrova::docstore
