/*
 * Shared inputs for the quotation PDF tests: a fixed business profile, a quotation with discounted
 * lines at mixed VAT rates and every optional part set, a drawn logo image, and a helper that
 * encodes an image to bytes in a chosen format. Other test files compare printed text, totals and
 * pixel colours against exactly these values, so changing a field here changes the expectations
 * there.
 */
#pragma once

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>

#include "core/data/settings/business_profile.h"
#include "features/quotes/data/models/quotation.h"

namespace zentrova::testing {

inline BusinessProfile quoteProfile() {
  BusinessProfile p;
  p.businessName = QStringLiteral("Güneş Şarküteri");
  p.businessAddress = QStringLiteral("Atatürk Cd. 12, Çankaya, Ankara");
  p.businessPhone = QStringLiteral("0312 555 44 33");
  p.businessEmail = QStringLiteral("bilgi@gunes.example");
  return p;
}

inline QuoteItem quoteLine(const QString& name, double quantity, const QString& unit, double unitPrice,
                           double discountPercent, double vatRate) {
  // Every line is a product; the first field is left empty.
  return QuoteItem{std::nullopt, name, quantity, unit, unitPrice, QuoteItemType::product, discountPercent, vatRate};
}

// Discounted, mixed-VAT lines with every optional part given.
inline Quotation sampleQuote(QuoteTemplateStyle style = QuoteTemplateStyle::classic,
                             std::int64_t accent = Quotation::kDefaultAccentColor) {
  Quotation q;
  q.id = QStringLiteral("q1");
  q.quoteNumber = QStringLiteral("TKL-2025-0007");
  q.date = QDateTime(QDate(2025, 3, 5), QTime(10, 30));
  q.validUntil = QDateTime(QDate(2025, 3, 20), QTime(0, 0));
  q.customerName = QStringLiteral("Ayşe Yıldırım");
  q.customerPhone = QStringLiteral("0532 111 22 33");
  q.title = QStringLiteral("Mutfak dolabı yenileme");
  q.note = QStringLiteral("Fiyatlara nakliye dahil değildir. Ödeme teslimde alınır.");
  // The 12.5 % line discount, the 8.5 % rate and the 45.50 unit price feed the subtotal, VAT and
  // total worked out in the style test.
  q.items = {quoteLine(QStringLiteral("Meşe dolap kapağı"), 2.5, QStringLiteral("m²"), 1200, 12.5, 20),
             quoteLine(QStringLiteral("Montaj işçiliği"), 1, QStringLiteral("saat"), 800, 0, 8.5),
             quoteLine(QStringLiteral("Çekmece kulpu"), 12, QStringLiteral("adet"), 45.5, 0, 20)};
  // A 5 % discount over the whole subtotal, applied on top of the line discounts.
  q.discount = 5;
  q.discountType = QuoteDiscountType::percent;
  q.vatEnabled = true;
  q.showContactFooter = true;
  q.templateStyle = style;
  q.accentColor = accent;
  return q;
}

// A logo with something to see in it: a teal square with a yellow disc.
inline QImage sampleLogoImage(int side = 200) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(QColor(0x0F, 0x76, 0x6E));
  // Pixels closer to the centre than side/3 turn yellow. For side 200 the test is against
  // 200*200/9 = 4444, a radius of about 66.7 px, so the disc spans about x 34 to 166 and the
  // corners stay teal; the logo tests rely on both colours.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if ((x - side / 2) * (x - side / 2) + (y - side / 2) * (y - side / 2) < side * side / 9)
        image.setPixelColor(x, y, QColor(0xFF, 0xC1, 0x07));
  return image;
}

inline QByteArray encoded(const QImage& image, const char* format = "PNG") {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format string goes straight to QImage::save; the default gives PNG bytes.
  image.save(&buffer, format);
  return bytes;
}

}  // namespace zentrova::testing
