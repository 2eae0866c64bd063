#pragma once

// What the command-line tools share: their exit codes, printing, and reading a new password
// from the operator.

#include <QDateTime>
#include <QString>
#include <cstdio>
#include <optional>

namespace zentrova::tools {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitUnavailable = 3;

// The text in UTF-8 and a line break.
void print(FILE* to, const QString& text);

// From a terminal: asked twice without echo. From a pipe: its first line. Never from argv,
// where other users of the machine could see it. On failure none, and stderr says why:
// `unread` when the terminal gave no first answer, `different` when the two answers differ
// (or the second was not read).
std::optional<QString> readNewPassword(const QString& unread, const QString& different);

// "dd.MM.yyyy HH:mm" in local time, "-" for none.
QString formatTime(const QDateTime& utc);

}  // namespace zentrova::tools
