#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "platform/docstore/snapshot.h"

namespace zentrova {

// The business's own details, from businesses/{id}/settings/business. Read by the settings
// screens, the PDFs and the shell.
struct BusinessProfile {
  QString businessName;
  QString businessAddress;
  QString businessPhone;
  QString businessEmail;
  std::optional<QString> logoUrl;
  QString ownerName;
  QString taxId;
  QString taxOffice;
  QString businessType;
  QString businessActivity;
  bool taxVerified = false;
  std::optional<QDateTime> taxVerifiedAt;  // local time
  QString city;
  QString district;
  QString addressLine;
  bool showLogoOnQuotes = true;
  bool showLogoOnReceipts = true;
  bool showBusinessInfoOnPdf = true;

  bool hasLogo() const { return logoUrl && !logoUrl->isEmpty(); }

  // Address line, district and city, those not blank, joined as they stand with ", ".
  static QString composeAddress(const QString& addressLine, const QString& city, const QString& district);

  // A missing document gives the fallbacks; a key of another type throws RecordFormatError.
  static BusinessProfile fromDocument(const docstore::DocumentSnapshot& settings);

  friend bool operator==(const BusinessProfile&, const BusinessProfile&) = default;
};

}  // namespace zentrova
