/*
 * Answers whether a staff member is signed in, which path set the quotation screens use, and sends
 * snack bars only while a messenger is showing.
 */
#include "features/quotes/presentation/quote_screen_services.h"

#include "core/application/session_context.h"

namespace zentrova {

bool QuoteScreenServices::staffSignedIn() const {
  return session && session->activeStaffProfile()->get().has_value();
}

QuotePaths QuoteScreenServices::paths() const {
  return QuotePaths{staffSignedIn()};
}

void QuoteScreenServices::showSnackBar(const QString& text) const {
  if (Messenger* m = messenger.currentState()) m->showSnackBar(text);
}

}  // namespace zentrova
