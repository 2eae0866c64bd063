/*
 * The owner PIN dialog body and three entry points that lead to it. The body holds a hidden
 * digits-only field, an error label and two actions. submit first re-reads the lockout from
 * OwnerAuthController, then checks the PIN asynchronously with a spinner over the confirm action,
 * and either pops the route with true or records a failed attempt and re-reads the lockout. While
 * a lockout runs, a one-second timer rewrites the message until the clock passes its end.
 * openOwnerPinDialog wraps the body in an OverlayDialog and turns its result into a bool, while
 * confirmWithOwnerPassword and offerToCreateOwnerPin first check whether staff are signed in and
 * whether a PIN exists.
 */
#include "core/kit/keyboard_focus.h"
#include "core/lock/owner_password_confirm_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"

namespace zentrova {

OwnerPinDialogBody::OwnerPinDialogBody(OwnerLockServices services, const QString& title, const QString& question,
                                       const QString& confirmLabel, bool danger, QWidget* parent)
    : DialogBody(title, question, parent), services_(std::move(services)), confirmLabel_(confirmLabel) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* caption = new QLabel(QStringLiteral("İşletme Şifresi"), box);
  caption->setFont(kit::fontPx(font(), 13, QFont::DemiBold));
  column->addWidget(caption);
  field_ = new QLineEdit(box);
  field_->setEchoMode(QLineEdit::Password);
  // The pattern also accepts an empty string, so submit still has to reject an empty field itself.
  field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_));
  field_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhHiddenText | Qt::ImhSensitiveData);
  field_->setAccessibleName(QStringLiteral("İşletme Şifresi"));
  caption->setBuddy(field_);
  column->addWidget(field_);
  error_ = new QLabel(box);
  error_->setWordWrap(true);
  error_->setForegroundRole(QPalette::BrightText);
  error_->setFont(kit::fontPx(font(), 12));
  error_->hide();
  column->addWidget(error_);
  addContent(box);

  cancel_ = addAction(QStringLiteral("İptal"), false);
  confirm_ = addAction(confirmLabel, !danger, danger);
  // The ring is a child of the confirm button, so while busy it is drawn in place of the button's
  // cleared label.
  ring_ = new CircularProgressIndicator(18, 2.5, confirm_);
  ring_->setColor(Qt::white);
  ring_->hide();

  cancel_->setOnClick([this] { OverlayRoute::popNearest(this, false); });
  confirm_->setOnClick([this] { submit(); });
  QObject::connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
  QObject::connect(field_, &QLineEdit::textEdited, this, [this] {
    // Typing clears the message only when no check is running and no lockout is showing, so the
    // countdown text survives edits.
    if (!busy_ && !lockedUntil_) setError({});
  });
  countdown_.setInterval(1000);
  QObject::connect(&countdown_, &QTimer::timeout, this, [this] { tickCountdown(); });
  field_->setFocus();
  // Reading the status here means a dialog opened during a running lockout starts with confirm
  // disabled and the countdown showing.
  refreshLockStatus();
}

// A hidden label still keeps its old text, so a hidden label is reported as empty.
QString OwnerPinDialogBody::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void OwnerPinDialogBody::setError(const QString& error) {
  error_->setText(error);
  error_->setVisible(!error.isEmpty());
  markFieldError(field_, !error.isEmpty());
  // Showing or hiding the label changes the body's height, so the surrounding dialog is laid out
  // again.
  if (auto* dialog = dynamic_cast<OverlayDialog*>(OverlayRoute::of(this))) dialog->relayout();
}

void OwnerPinDialogBody::refreshLockStatus() {
  // Stopping before the conditional restart also restarts the one-second interval, so every
  // refresh begins a fresh tick.
  lockedUntil_ = services_.ownerAuth->checkLockStatus();
  countdown_.stop();
  if (lockedUntil_) countdown_.start();
  showLockout();
}

void OwnerPinDialogBody::tickCountdown() {
  if (!lockedUntil_) return;
  // The clock is in microseconds and the lockout end is in milliseconds, so the end is scaled by
  // 1000. For example, an end of 5,000 ms becomes 5,000,000 µs. Only a time strictly after it ends
  // the lockout.
  if (services_.ownerAuth->clock().nowMicros() > lockedUntil_->toMSecsSinceEpoch() * 1000) {
    countdown_.stop();
    lockedUntil_.reset();
    setError({});
  }
  // This still runs after the reset, so the confirm action is enabled again once the lockout has
  // ended.
  showLockout();
}

void OwnerPinDialogBody::showLockout() {
  // The message counts down in place; the confirm action waits for the end.
  if (lockedUntil_) setError(lockoutMessage(*lockedUntil_, services_.ownerAuth->clock().nowMicros()));
  // With no lockout the message is left as it is; only the enabled state is updated.
  confirm_->setEnabled(!busy_ && !lockedUntil_);
}

void OwnerPinDialogBody::setBusy(bool busy) {
  busy_ = busy;
  confirm_->setEnabled(!busy && !lockedUntil_);
  confirm_->setText(busy ? QString() : confirmLabel_);
  // The ring is centred again on each call because the button's size is known only after layout.
  ring_->move((confirm_->width() - ring_->width()) / 2, (confirm_->height() - ring_->height()) / 2);
  ring_->setVisible(busy);
}

void OwnerPinDialogBody::submit() {
  // Return and a click during a running check would otherwise start a second verification.
  if (busy_) return;
  OwnerAuthController* auth = services_.ownerAuth;
  // Re-reading first catches a lockout that began after the dialog opened, so nothing is checked
  // while one is running.
  refreshLockStatus();
  if (lockedUntil_) return;
  const QString pin = field_->text();
  if (pin.isEmpty()) {
    setError(QStringLiteral("Şifre gerekli"));
    return;
  }
  setError({});
  setBusy(true);
  auth->verifyPasswordOnly(pin, this, [this, auth](bool right) {
    setBusy(false);
    if (right) {
      // A right PIN clears the failed streak before the route pops with true, and the result
      // handler turns that into done(true).
      auth->resetFailedStreak();
      OverlayRoute::popNearest(this, true);
      return;
    }
    // Guessing here counts like guessing on the lock screen.
    auth->recordFailedAttempt();
    services_.showSnackBar(QStringLiteral("Şifre yanlış"));
    // The wrong attempt just recorded may have started a lockout, so the status is read again.
    // That disables confirm and starts the countdown.
    refreshLockStatus();
    field_->setFocus();
  });
}

OverlayDialog* openOwnerPinDialog(QWidget* from, const OwnerLockServices& services, const QString& title,
                                  const QString& question, const QString& confirmLabel, bool danger,
                                  std::function<void(bool)> done) {
  // Without a window or a controller no dialog is shown, and done hears false at once, so callers
  // always get an answer.
  if (!from || !from->window() || !services.ownerAuth) {
    if (done) done(false);
    return nullptr;
  }
  auto* body = new OwnerPinDialogBody(services, title, question, confirmLabel, danger);
  auto* dialog = new OverlayDialog(from->window(), body);
  dialog->setResultHandler([done = std::move(done)](const QVariant& result) {
    // A cancel pops with false, and any other close leaves the result invalid; both reach done as
    // false.
    if (done) done(result.isValid() && result.toBool());
  });
  dialog->open();
  // Focus is set again after open so that typing goes straight into the field.
  body->field()->setFocus(Qt::PopupFocusReason);
  return dialog;
}

void offerToCreateOwnerPin(QWidget* from, const OwnerLockServices& services, const QString& text,
                           std::function<void()> done) {
  // The PIN is the owner's: a staff session is never led to its settings.
  if (services.staffSignedIn()) {
    services.showSnackBar(QStringLiteral("İşletme Şifresi'ni yalnızca işletme sahibi oluşturabilir."));
    if (done) done();
    return;
  }
  // The guard lets the settings page be skipped if the origin widget is deleted while the choice
  // is open; done still runs.
  QPointer<QWidget> origin(from);
  openChoiceDialog(from, QStringLiteral("Önce Şifre Oluştur"), text, QStringLiteral("Vazgeç"),
                   QStringLiteral("Şifre Oluştur"), false, [origin, services, done = std::move(done)](bool create) {
                     if (create && origin && services.openOwnerPasswordScreen) {
                       // Here done waits until the settings page has closed, rather than running
                       // when the choice is made.
                       services.openOwnerPasswordScreen(origin, [done] {
                         if (done) done();
                       });
                       return;
                     }
                     if (done) done();
                   });
}

void confirmWithOwnerPassword(QWidget* context, const OwnerLockServices& services, const QString& question,
                              std::function<void(bool)> done) {
  if (!context || !services.ownerAuth) {
    if (done) done(false);
    return;
  }
  // Staff may not delete for good, even knowing the owner's PIN, nor set one.
  if (services.staffSignedIn()) {
    services.showSnackBar(QStringLiteral("Kalıcı silme işlemlerini yalnızca işletme sahibi yapabilir."));
    if (done) done(false);
    return;
  }
  // Without a PIN nothing can be confirmed: the offer ends in done(false) whichever choice is
  // made, so the action does not go ahead on this path.
  if (!services.ownerAuth->hasPassword()) {
    offerToCreateOwnerPin(context, services,
                          QStringLiteral("Kalıcı silme işlemleri için önce bir İşletme Şifresi oluşturman gerekiyor."),
                          [done] {
                            if (done) done(false);
                          });
    return;
  }
  openOwnerPinDialog(context, services, QStringLiteral("Kalıcı Olarak Sil"), question, QStringLiteral("Kalıcı Sil"),
                     true, std::move(done));
}

}  // namespace zentrova
