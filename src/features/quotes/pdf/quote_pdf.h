#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <QString>
#include <functional>

#include "core/data/settings/business_profile.h"
#include "features/quotes/data/models/quotation.h"
#include "core/services/logo_source.h"

class QObject;

namespace zentrova {
namespace http {
class Client;
}

struct QuotePdfResult {
  QByteArray pdf;
  QString error;  // Turkish, for the user; empty when the PDF was built

  bool ok() const { return error.isEmpty(); }
};

// The logo the quotation's PDF shows: loaded only when the quotation shows it and the profile
// has one, and only from `sources`; none when it cannot be had. `done` runs once on the GUI
// thread, never inside the call, unless `context` is destroyed first.
void loadQuoteLogo(const BusinessProfile& profile, const Quotation& quote, const LogoSources& sources,
                   http::Client& client, QObject* context, std::function<void(std::optional<QImage>)> done);

// Builds the quotation's PDF: loads the logo first (only when the quotation shows it and the
// profile has one, and only from `sources`; a logo that cannot be had is left out without a
// word), then renders on a worker thread. `done` runs once on the GUI thread, never inside
// the call, unless `context` is destroyed first. Call from the GUI thread.
void buildQuotePdf(const BusinessProfile& profile, const Quotation& quote, const LogoSources& sources,
                   http::Client& client, QObject* context, std::function<void(const QuotePdfResult&)> done);

}  // namespace zentrova
