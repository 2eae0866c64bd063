#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace zentrova {

namespace auth {
class AuthService;
}

// Notices a sign-in ended outside the application (the operator's reset-password or disable):
// checks the service's session whenever `window` is activated and every `intervalMs`, and
// the service signs out when it was ended, so the router leaves for the sign-in page.
class SessionWatch : public QObject {
 public:
  static constexpr int kDefaultIntervalMs = 60 * 1000;

  SessionWatch(auth::AuthService& service, QWidget* window, int intervalMs = kDefaultIntervalMs);
  ~SessionWatch() override;

  // Starts the check; the service signs out when the session had ended.
  void check();
  // From now on, checks every `intervalMs`.
  void setIntervalMs(int intervalMs) { timer_.start(intervalMs); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  auth::AuthService& service_;
  QPointer<QWidget> window_;
  QTimer timer_;
};

}  // namespace zentrova
