#pragma once

#include <QString>
#include <functional>

#include "core/data/payment_method.h"
#include "core/kit/icons.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/customers/presentation/widgets/customer_colors.h"

class QWidget;

namespace zentrova {

class ModalSheet;
struct CustomerScreenServices;

// Records a new debt ("Borç Ekle": a plain amount or product lines, an optional due date) or
// collection ("Ödeme Al": an amount and its payment method) of one customer. On a valid save
// the sheet closes at once and the entry is posted in the background under "Kaydedilemedi",
// with the author looked up first. `onClosed` hears when the sheet has closed, however.
ModalSheet* showAddTransactionSheet(QWidget* context, const CustomerScreenServices& services,
                                    const QString& customerId, TransactionType type,
                                    std::function<void()> onClosed = {});

// Corrects one entry: its amount or its product lines (whichever it was recorded with), its
// note, and a debt's due date or a collection's payment method. Written in the background
// under "Güncellenemedi".
ModalSheet* showEditTransactionSheet(QWidget* context, const CustomerScreenServices& services,
                                     const QString& customerId, const LedgerTransaction& entry,
                                     std::function<void()> onClosed = {});

// The icon of a payment method: banknotes, a card, a bank, a receipt.
Glyph paymentGlyph(PaymentMethod method);

// The days the due-date picker offers around `now` (local): from yesterday to 730 days on.
std::pair<QDate, QDate> dueDatePickerBounds(const QDateTime& now);

}  // namespace zentrova
