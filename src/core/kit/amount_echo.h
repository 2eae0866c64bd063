#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

class QLineEdit;

namespace zentrova {

// The line under a rate field whose separators do not read one way only ("100.5").
inline const QString kPercentFormMessage = QStringLiteral("18 ya da 12,5 biçiminde yazın");

// What a typed number will be stored as, written the way the rest of the screens write it.
enum class EchoKind {
  money,     // "₺1.250,00"
  quantity,  // "1.250,5"
  percent,   // "%18"
};

// The line under a number field: while the user types, the value that will be stored
// ("1.250" in a money field shows "₺1.250,00"), the expected form in the error colour when
// the separators do not read one way only (and, for money, an exponent or more than two
// decimals), and nothing for an empty text or one with letters (the form's own check names
// that on save).
class AmountEcho : public QLabel {
  Q_OBJECT

 public:
  AmountEcho(QLineEdit* field, EchoKind kind, QWidget* parent);

  // The text shown for `typed`, and whether it is the error form.
  static QString echoText(const QString& typed, EchoKind kind, bool* isError = nullptr);

  bool isError() const { return error_; }
  // A field whose unit changes (a discount in lira or in percent).
  void setKind(EchoKind kind);

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void recolour();

  QPointer<QLineEdit> field_;
  EchoKind kind_;
  bool error_ = false;
  bool recolouring_ = false;
};

// Puts an echo right under `field`, which must already sit in a layout: the field's place in
// that layout becomes a small column of the field and its echo. The echo is named after the
// field ("<field name>Echo") so screens and tests can find it.
AmountEcho* addAmountEcho(QLineEdit* field, EchoKind kind = EchoKind::money);

}  // namespace zentrova
