#pragma once

#include <QString>

#include "platform/auth/auth_service.h"

namespace zentrova {

// The application's way to the account service. Every operation passes the service's result
// or AuthException through unchanged; callers trim the e-mail address, passwords go as typed.
class AuthRepository {
 public:
  explicit AuthRepository(auth::AuthService& service) : service_(service) {}

  auth::UserCredential signInWithEmail(const QString& email, const QString& password);
  // Creates the account, which is then signed in.
  auth::UserCredential signUpWithEmail(const QString& email, const QString& password);
  // The same two with the password work off the GUI thread; `done` hears the outcome on a
  // later turn unless `context` is gone (see AuthService).
  void signInWithEmail(const QString& email, const QString& password, QObject* context,
                       auth::AuthService::CredentialDone done);
  void signUpWithEmail(const QString& email, const QString& password, QObject* context,
                       auth::AuthService::CredentialDone done);
  // Always fails here: this installation sends no e-mail (the message says what to do).
  void sendPasswordResetEmail(const QString& email);
  // Always fails here: there is no phone verification.
  auth::UserCredential verifyOtp(const QString& smsCode, const QString& verificationId);
  void signOut();
  // The current user (or none) on a later event-loop turn, then every sign-in and sign-out.
  auth::AuthStateSubscription authStateChanges(auth::AuthStateCallback onChange);

  auth::AuthService& service() { return service_; }

 private:
  auth::AuthService& service_;
};

// The Turkish text every sign-in screen shows for an authentication failure.
QString authErrorMessage(const auth::AuthException& error);

}  // namespace zentrova
