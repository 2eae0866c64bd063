/*
 * Console helpers for the server tools. print writes UTF-8 lines, formatTime shows timestamps in
 * local time, and readNewPassword reads a password twice with echo off on a terminal, or once from
 * piped input. readHidden saves the terminal state into a shared global before turning echo off.
 * Its signal handlers restore that state if the prompt is interrupted.
 */
#include "tools/tool_console.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>

namespace zentrova::tools {

namespace {

// Echo must come back even when the operator interrupts the prompt.
termios savedTerminal;
// Nonzero only while echo may be off, so the handler restores the saved settings only when
// readHidden changed them.
volatile std::sig_atomic_t echoOff = 0;

// Restores echo, resets the handler to the default and re-raises the signal, so the process still
// ends by the original signal.
extern "C" void restoreTerminalAndDie(int sig) {
  if (echoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

std::optional<std::string> readLine() {
  std::string line;
  // A last line without a newline still counts; only end of input with nothing read yields
  // nullopt.
  if (!std::getline(std::cin, line) && line.empty()) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> readHidden(const char* prompt) {
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  // When stdin is not a terminal, tcgetattr fails and the line is read with echo left unchanged.
  const bool canHide = tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
  if (canHide) {
    termios hidden = savedTerminal;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::signal(SIGINT, restoreTerminalAndDie);
    std::signal(SIGTERM, restoreTerminalAndDie);
    std::signal(SIGHUP, restoreTerminalAndDie);
    // echoOff is set before echo is turned off, so a signal arriving in between still restores the
    // terminal.
    echoOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
  }
  auto line = readLine();
  if (canHide) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    echoOff = 0;
  }
  // Supplies the newline that the hidden input did not echo.
  std::fputc('\n', stderr);
  return line;
}

}  // namespace

void print(FILE* to, const QString& text) {
  std::fputs(text.toUtf8().constData(), to);
  std::fputc('\n', to);
}

std::optional<QString> readNewPassword(const QString& unread, const QString& different) {
  const auto refuse = [](const QString& why) {
    print(stderr, QStringLiteral("Hata: ") + why);
    return std::nullopt;
  };
  if (isatty(STDIN_FILENO)) {
    auto first = readHidden("Yeni şifre: ");
    if (!first) {
      return refuse(unread);
    }
    auto second = readHidden("Yeni şifre (tekrar): ");
    if (!second || *second != *first) {
      return refuse(different);
    }
    return QString::fromStdString(*first);
  }
  // Piped input is read once, with no confirmation.
  auto line = readLine();
  if (!line) {
    return refuse(QStringLiteral("Standart girdiden şifre okunamadı."));
  }
  return QString::fromStdString(*line);
}

QString formatTime(const QDateTime& utc) {
  // Invalid timestamps print as a dash.
  return utc.isValid() ? utc.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QStringLiteral("-");
}

}  // namespace zentrova::tools
