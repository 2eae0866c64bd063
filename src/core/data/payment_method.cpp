/*
 * Maps payment methods to their stored names and labels, and stored names back to methods.
 * paymentMethodFromStorage compares the text with storageName of each entry in kPaymentMethods, so
 * parsing follows whatever names storageName gives.
 */
#include "core/data/payment_method.h"

namespace zentrova {

QString storageName(PaymentMethod method) {
  switch (method) {
    case PaymentMethod::cash: return QStringLiteral("cash");
    case PaymentMethod::card: return QStringLiteral("card");
    case PaymentMethod::transfer: return QStringLiteral("transfer");
    case PaymentMethod::check: return QStringLiteral("check");
  }
  // Reached only when the enum holds a value outside its four named enumerators; like the parser,
  // it falls back to cash.
  return QStringLiteral("cash");
}

QString label(PaymentMethod method) {
  switch (method) {
    case PaymentMethod::cash: return QStringLiteral("Nakit");
    case PaymentMethod::card: return QStringLiteral("Kart");
    case PaymentMethod::transfer: return QStringLiteral("Havale/EFT");
    case PaymentMethod::check: return QStringLiteral("Çek");
  }
  return QStringLiteral("Nakit");
}

PaymentMethod paymentMethodFromStorage(const QString& stored) {
  for (const PaymentMethod method : kPaymentMethods)
    if (stored == storageName(method)) return method;
  return PaymentMethod::cash;
}

}  // namespace zentrova
