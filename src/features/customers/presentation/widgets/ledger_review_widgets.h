#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>

#include "core/pdf/receipt_pdf_builder.h"
#include "core/utils/payment_method.h"
#include "core/widgets/icons.h"
#include "features/customers/data/models/ledger_transaction.h"
#include "features/customers/presentation/customer_screen_services.h"

class QLabel;
class QVBoxLayout;

namespace zentrova {

class KitButton;

// Pieces shared by the collections screen, the credit feed and the trash screens.

// The chart colour of a method: green, blue, purple, amber.
QColor methodColor(PaymentMethod method);

// A card of a statistics row: an icon badge and the title, the value, a grey caption.
class LedgerStatCard : public QFrame {
 public:
  LedgerStatCard(const QString& title, Glyph glyph, const QColor& color, QWidget* parent = nullptr);
  void setValue(const QString& value, const QString& caption);
  QString value() const;
  QString caption() const;

 private:
  QLabel* value_;
  QLabel* caption_;
};

// A card of a side panel: a bold title with an optional link at its end, then `column`.
class SideCard : public QFrame {
 public:
  explicit SideCard(const QString& title, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }
  // Shows the link with `text` (hidden when empty).
  void setLink(const QString& text, std::function<void()> onTap);
  KitButton* link() const { return link_; }
  // Removes everything below the header.
  void clear();

 private:
  QVBoxLayout* column_;
  KitButton* link_;
};

// A ring of coloured sections (a pie chart with a hole) with two lines in the hole: a small
// grey title and a bold value. Changes animate over 150 ms.
class RingChart : public QWidget {
 public:
  // `size`: the square; `thickness` of the ring around a hole of radius `hole`.
  RingChart(int size, int thickness, int hole, QWidget* parent = nullptr);
  struct Section {
    double value;
    QColor color;
  };
  void setSections(const QList<Section>& sections);
  void setCentre(const QString& title, const QString& value);
  int sectionCount() const;
  QString centreValue() const;

 private:
  class View;
  View* view_;
  QLabel* title_;
  QLabel* value_;
};

// A small legend line: a dot, the label (elided), the value.
QWidget* legendLine(const QColor& dot, const QString& label, const QString& value, QWidget* parent,
                    const QColor& valueColor = QColor());

// Whether a staff member is signed in on this device.
bool staffOnDevice(const CustomerScreenServices& services);
// Pushes the statement of `customerId` on the router (the staff path on a staff device); an
// empty id does nothing.
void openStatement(const CustomerScreenServices& services, const QString& customerId);
// The customer picker, then, while `from` is still shown, the add-entry sheet of `type`.
void addEntryThroughPicker(QWidget* from, const CustomerScreenServices& services, TransactionType type);

// The receipt of one entry: "Veresiye Fişi" / "Tahsilat Fişi" with its amount label.
ReceiptData receiptOf(const LedgerTransaction& entry, const QString& customerName);
// Waits for the business profile, then prints (`print`) or saves (otherwise) the receipt.
// `done` hears whether it failed and why, only while `from` lives (a cancel is no failure).
void deliverReceipt(QWidget* from, const CustomerScreenServices& services, const ReceiptData& data, bool print,
                    std::function<void(bool failed, const QString& error)> done);

// A centred grey text of an empty list.
QLabel* emptyListLabel(QWidget* parent);

}  // namespace zentrova
