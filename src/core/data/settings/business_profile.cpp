/*
 * Reads the business profile from the settings document and composes its one-line address.
 * fromDocument reads each key through the record helpers, with a fallback for a missing key.
 * composeAddress is the join the repository writes to businessAddress.
 */
#include "core/data/settings/business_profile.h"

#include <QStringList>

#include "core/data/record_error.h"
#include "core/data/settings/settings_reads.h"

namespace zentrova {

QString BusinessProfile::composeAddress(const QString& addressLine, const QString& city, const QString& district) {
  QStringList parts;
  // Parts are joined as address line, district, city, although the parameters run line, city,
  // district. Blankness is tested on the trimmed text, but the parts are joined untrimmed: " Main
  // St ", "Ankara" and "" give " Main St , Ankara".
  for (const QString* part : {&addressLine, &district, &city})
    if (!part->trimmed().isEmpty()) parts << *part;
  return parts.join(QStringLiteral(", "));
}

BusinessProfile BusinessProfile::fromDocument(const docstore::DocumentSnapshot& settings) {
  const auto text = [&](const char* key) { return record::string(settings, QLatin1String(key)); };
  const auto flag = [&](const char* key, bool fallback) { return record::boolean(settings, QLatin1String(key), fallback); };
  BusinessProfile p;
  p.businessName = text("businessName");
  p.businessAddress = text("businessAddress");
  p.businessPhone = text("businessPhone");
  p.businessEmail = text("businessEmail");
  // logoUrl is set only when record::field finds the key as a string; otherwise it stays nullopt,
  // which hasLogo reads as no logo.
  if (record::field(settings, QStringLiteral("logoUrl"), docstore::Value::Type::String))
    p.logoUrl = text("logoUrl");
  p.ownerName = text("ownerName");
  p.taxId = text("taxId");
  p.taxOffice = text("taxOffice");
  p.businessType = text("businessType");
  p.businessActivity = text("businessActivity");
  p.taxVerified = flag("taxVerified", false);
  p.taxVerifiedAt = settingsread::dateTime(settings, QStringLiteral("taxVerifiedAt"));
  p.city = text("city");
  p.district = text("district");
  p.addressLine = text("addressLine");
  p.showLogoOnQuotes = flag("showLogoOnQuotes", true);
  p.showLogoOnReceipts = flag("showLogoOnReceipts", true);
  p.showBusinessInfoOnPdf = flag("showBusinessInfoOnPdf", true);
  return p;
}

}  // namespace zentrova
