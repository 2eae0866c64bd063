/*
 * Checks that each payment method round-trips through its stored name and shows its Turkish label,
 * and that reading stored text matches only exact names, with anything else falling back to cash.
 */
#include "core/data/payment_method.h"

#include <gtest/gtest.h>

namespace zentrova {
namespace {

TEST(PaymentMethodTest, StoredNamesAndLabels) {
  struct Row {
    PaymentMethod method;
    const char* stored;
    const char* label;
  };
  const Row rows[] = {
      {PaymentMethod::cash, "cash", "Nakit"},
      {PaymentMethod::card, "card", "Kart"},
      {PaymentMethod::transfer, "transfer", "Havale/EFT"},
      {PaymentMethod::check, "check", "Çek"},
  };
  // There is one row per method, so a method added to kPaymentMethods without a row here fails.
  ASSERT_EQ(std::size(rows), kPaymentMethods.size());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    // Rows must follow the order of kPaymentMethods.
    EXPECT_EQ(kPaymentMethods[i], r.method);
    EXPECT_EQ(storageName(r.method), QString::fromUtf8(r.stored));
    EXPECT_EQ(label(r.method), QString::fromUtf8(r.label));
    EXPECT_EQ(paymentMethodFromStorage(QString::fromUtf8(r.stored)), r.method);
  }
}

TEST(PaymentMethodTest, AnythingButAnExactStoredNameReadsAsCash) {
  // Null and empty strings, other letter cases, padded names and the labels themselves must all
  // read as cash.
  const QString others[] = {QString(),
                            QStringLiteral(""),
                            QStringLiteral("Cash"),
                            QStringLiteral("TRANSFER"),
                            QStringLiteral(" transfer"),
                            QStringLiteral("card "),
                            QStringLiteral("Havale/EFT"),
                            QStringLiteral("Çek"),
                            QStringLiteral("cheque"),
                            QStringLiteral("credit")};
  for (const QString& text : others)
    EXPECT_EQ(paymentMethodFromStorage(text), PaymentMethod::cash) << text.toStdString();
}

}  // namespace
}  // namespace zentrova
