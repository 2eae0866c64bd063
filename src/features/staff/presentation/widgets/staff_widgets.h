#pragma once

#include <functional>

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>

#include "features/staff/presentation/widgets/staff_icons.h"

class QLineEdit;

namespace zentrova {

class CircularProgressIndicator;

// An icon drawn at a fixed size in a fixed colour (the palette's highlight when none).
class StaffIconView : public QWidget {
 public:
  StaffIconView(StaffIcon icon, int size, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
  void setIcon(StaffIcon icon);
  StaffIcon icon() const { return icon_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  StaffIcon icon_;
  std::optional<QColor> color_;
};

// A caption, the input, an optional note and the message of a failed check under it.
class StaffTextField : public QWidget {
 public:
  StaffTextField(const QString& label, std::optional<StaffIcon> icon = std::nullopt, const QString& note = {},
                 QWidget* parent = nullptr);

  QLineEdit* input() const { return input_; }
  QString text() const;
  void setText(const QString& text);
  // Shows the message under the field with the error outline; none clears both.
  void setError(const std::optional<QString>& error);
  QString errorText() const;
  // Dots instead of the text, with an eye button at the end that flips it.
  void makeSecret();
  bool isObscured() const;
  void setObscured(bool obscured);

 private:
  void refreshReveal();

  QLineEdit* input_;
  QLabel* note_;
  QLabel* error_;
  QAction* reveal_ = nullptr;
};

// The filled submit button: while busy it is disabled and shows a small ring instead of its text.
class StaffBusyButton : public QPushButton {
 public:
  explicit StaffBusyButton(const QString& text, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString label_;
  CircularProgressIndicator* ring_;
  bool busy_ = false;
};

// A question in a dialog of `parent`'s window with "İptal" and a confirming button in
// `confirmColor` (the theme's primary while invalid); `onConfirm` runs only for yes and only while `parent` lives. The lock and a
// sign-out close the dialog without an answer.
void confirmStaffAction(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel,
                        const QColor& confirmColor, std::function<void()> onConfirm);

// The round avatar with the first letter of the name ("?" for none).
class StaffAvatar : public QWidget {
 public:
  StaffAvatar(const QString& name, const QColor& color, int size, QWidget* parent = nullptr);
  static QString initialOf(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString initial_;
  QColor color_;
};

// "Aktif" in green or "Pasif" in grey.
class StaffStatusChip : public QLabel {
 public:
  explicit StaffStatusChip(bool active, QWidget* parent = nullptr);
};

// The top bar of a staff page: an optional leading control, the title in the theme's text colour,
// and trailing controls.
QWidget* staffTopBar(const QString& title, QWidget* leading, const QList<QWidget*>& trailing, QWidget* parent);

// A grey helper text that wraps.
QLabel* staffHint(const QString& text, QWidget* parent = nullptr);
// A heading in `px` bold.
QLabel* staffHeading(const QString& text, qreal px, QWidget* parent = nullptr);

}  // namespace zentrova
