#pragma once

#include <QString>
#include <stdexcept>

namespace zentrova {

// A refusal of a change because of the state of what it changes (a cancelled sale returned, a
// quotation converted twice). Carries a Turkish message; its text form, which snack bars show,
// is "Bad state: " followed by the message. Raised inside a transaction it writes nothing.
class StateError : public std::logic_error {
 public:
  explicit StateError(const QString& message)
      : std::logic_error((QStringLiteral("Bad state: ") + message).toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

}  // namespace zentrova
