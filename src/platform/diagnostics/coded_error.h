#pragma once

#include <QString>
#include <stdexcept>

namespace zentrova {

// A failure with a text code (for the program and the log) and a Turkish message (for the user).
// The store and the account service each throw their own kind of it; code that only reports
// the message takes either as this.
class CodedError : public std::runtime_error {
 public:
  CodedError(QString code, QString message)
      : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()),
        code_(std::move(code)),
        message_(std::move(message)) {}

  const QString& code() const { return code_; }
  const QString& message() const { return message_; }

 private:
  QString code_;
  QString message_;
};

}  // namespace zentrova
