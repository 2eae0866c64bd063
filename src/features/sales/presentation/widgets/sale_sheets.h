#pragma once

#include <functional>

#include "features/sales/data/models/sale.h"

class QWidget;

namespace zentrova {

class ModalSheet;
class OverlayDialog;
struct SalesScreenServices;

// "Satış Ekle": a cart filled from the product picker and the continuous scanner, the payment
// method and a note. A save with lines closes the sheet at once and stores the sale in the
// background under "Satış kaydedilemedi"; a second save of the same sheet writes nothing.
ModalSheet* showAddSaleSheet(QWidget* context, const SalesScreenServices& services);

// "İade Al": how much of each line still returnable comes back, and a reason. Saved in the
// background under "İade kaydedilemedi", once per sheet.
ModalSheet* showRefundSaleSheet(QWidget* context, const SalesScreenServices& services, const Sale& sale);

// Asks "Satışı İptal Et" and, on yes, cancels the sale in the background: "Satış iptal
// edildi" once the cancellation is stored, "Satış iptal edilemedi: …" when it fails.
OverlayDialog* cancelSaleWithConfirmation(QWidget* context, const SalesScreenServices& services, const QString& saleId);

}  // namespace zentrova
