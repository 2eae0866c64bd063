/*
 * Builds one QuoteScreenServices bundle, and the create, list and preview routes each capture a
 * copy of it. Navigation goes through the router slot and does nothing when no router is set,
 * except that pushPage deletes the page instead.
 */
#include "app/quote_setup.h"

#include "features/quotes/presentation/create_quote_screen.h"
#include "features/quotes/presentation/quote_preview_screen.h"
#include "features/quotes/presentation/quotes_list_screen.h"

namespace zentrova {

void installQuotes(router::AppScreens& screens, AppContext& context, SessionContext& session,
                   FeatureProviders& providers, const MessengerKey& messenger,
                   const std::shared_ptr<QPointer<router::Router>>& routerSlot, const OwnerLockServices& ownerLock) {
  using router::RouteMatch;
  using router::Screen;
  QuoteScreenServices services;
  services.app = &context;
  services.session = &session;
  services.providers = &providers;
  services.messenger = messenger;
  services.ownerLock = ownerLock;
  services.nav.push = [routerSlot](const QString& location) {
    if (*routerSlot) (*routerSlot)->push(location);
  };
  services.nav.pushPage = [routerSlot](QWidget* page) {
    if (*routerSlot)
      (*routerSlot)->pushPage(page);
    else
      delete page;
  };
  // Going back uses the router's goBack rather than pop.
  services.nav.pop = [routerSlot] {
    if (*routerSlot) (*routerSlot)->goBack();
  };
  screens.pages[Screen::CreateQuote] = [services](const RouteMatch& m) {
    // An empty or missing id gives std::nullopt, which is passed to the editor. Any other id is
    // passed on as given.
    const QString id = m.param(QStringLiteral("id"));
    return new CreateQuoteScreen(services, id.isEmpty() ? std::nullopt : std::optional<QString>(id));
  };
  screens.pages[Screen::QuotesList] = [services](const RouteMatch&) { return new QuotesListScreen(services); };
  // The preview passes on the id as given, even when it is empty.
  screens.pages[Screen::QuotePreview] = [services](const RouteMatch& m) {
    return new QuotePreviewScreen(services, m.param(QStringLiteral("id")));
  };
}

}  // namespace zentrova
