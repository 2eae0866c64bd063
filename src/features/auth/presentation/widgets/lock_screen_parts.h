#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include "core/kit/icons.h"

class QVBoxLayout;

namespace zentrova {

class AuthTextField;

// The backdrop of the lock screen: a soft brand-tinted picture under a veil of the window
// colour (45 %).
class LockBackdrop : public QWidget {
 public:
  explicit LockBackdrop(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A round picture: the business logo when one is given, else the application logo on a
// pale disc.
class RoundLogo : public QWidget {
 public:
  explicit RoundLogo(int size, QWidget* parent = nullptr);

  // A null picture shows the application logo again.
  void setPicture(const QPixmap& picture);
  bool showsPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  QPixmap picture_;
};

enum class NoteTone { Brand, Error, Success };

// A rounded box in a tint with an icon and a text: the lockout message, the device note.
// Its colours follow the theme.
class NoteBox : public QFrame {
 public:
  NoteBox(Glyph glyph, const QString& text, NoteTone tone, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColor ink() const;
  void applyTone();

  NoteTone tone_;
  class GlyphIcon* icon_;
  QLabel* label_;
  bool applying_ = false;
};

// The colour of a tone on `widget`'s theme.
QColor toneColor(const QWidget* widget, NoteTone tone);

// A settings card: a themed rounded frame with a column layout inside.
QFrame* makeSettingsCard(QWidget* parent, QVBoxLayout** column, int spacing = 12);
// Text of the given pixel size and weight; `muted` for grey secondary text.
QLabel* makeText(const QString& text, int px, int weight, bool muted, QWidget* parent);

// A PIN field: digits only, hidden, the number keyboard.
void makePinInput(AuthTextField* field);

}  // namespace zentrova
