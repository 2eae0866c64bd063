#pragma once

#include <QString>
#include <stdexcept>

namespace zentrova::docstore {

// The one failure type of the store. `code` is one of "not-found", "invalid-argument",
// "aborted", "permission-denied", "unavailable", "failed-precondition", "data-loss".
class DatabaseException : public std::runtime_error {
 public:
  DatabaseException(QString code, QString message)
      : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()),
        code_(std::move(code)),
        message_(std::move(message)) {}

  const QString& code() const { return code_; }
  const QString& message() const { return message_; }

 private:
  QString code_;
  QString message_;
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
