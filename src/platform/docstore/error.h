#pragma once

#include <QString>

#include "platform/diagnostics/coded_error.h"

namespace zentrova::docstore {

// The one failure type of the store. `code` is one of "not-found", "invalid-argument",
// "aborted", "permission-denied", "unavailable", "failed-precondition", "data-loss".
class DatabaseException : public CodedError {
 public:
  using CodedError::CodedError;
};

namespace ErrorCode {
inline const QString NotFound = QStringLiteral("not-found");
inline const QString InvalidArgument = QStringLiteral("invalid-argument");
inline const QString Aborted = QStringLiteral("aborted");
inline const QString PermissionDenied = QStringLiteral("permission-denied");
inline const QString Unavailable = QStringLiteral("unavailable");
inline const QString FailedPrecondition = QStringLiteral("failed-precondition");
inline const QString DataLoss = QStringLiteral("data-loss");
}  // namespace ErrorCode

}  // namespace zentrova::docstore
