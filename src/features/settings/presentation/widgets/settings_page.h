#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/kit/icons.h"

class QHBoxLayout;
class QImage;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace zentrova {

class KitIconButton;

// The frame of every settings screen: a bar with the back arrow, the title and actions, and a
// scrolling column below it; loading and failure replace the column.
class SettingsPage : public QWidget {
 public:
  explicit SettingsPage(const QString& title, QWidget* parent = nullptr);

  QHBoxLayout* barActions() const { return actions_; }
  QVBoxLayout* column() const { return column_; }
  QWidget* columnWidget() const { return columnWidget_; }
  KitIconButton* backButton() const { return back_; }
  QString title() const;
  // Replaces what the back arrow, Esc and Alt+Left do (leaving the detail screen otherwise).
  void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }
  void goBack();
  // The column's width without the page margins.
  int contentWidth() const;

  void showLoading();
  void showError(const QString& text);
  void showBody();
  bool isShowingBody() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onBack_;
  QHBoxLayout* actions_;
  QLabel* title_;
  KitIconButton* back_;
  QScrollArea* scroll_;
  QWidget* columnWidget_;
  QVBoxLayout* column_;
  QWidget* loading_;
  QLabel* stateText_;
};

// A plain text label; muted in the placeholder colour.
QLabel* settingsText(const QString& text, qreal px, int weight, bool muted, QWidget* parent);
// A flat card with a border; `layout` gets its column.
QFrame* settingsCard(QWidget* parent, QVBoxLayout** layout, int margin = 16);
// A glyph painted in `color`, else in the theme's primary colour (or its muted text colour when
// `muted`) each time it is drawn, so it follows a theme switch.
class GlyphLabel : public QWidget {
 public:
  GlyphLabel(Glyph glyph, int px, QColor color, QWidget* parent, bool muted = false);
  Glyph glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph glyph_;
  QColor color_;
  bool muted_;
};

// The card title row: an icon in the primary colour and the title.
QWidget* sectionTitle(Glyph glyph, const QString& title, QWidget* parent);
// A box tinted with the primary colour holding an info icon and the text.
QWidget* infoBox(const QString& text, QWidget* parent);
// A round logo: the image covering the circle on `ground`, else a storefront mark `markPx` wide.
void paintLogoCircle(QPainter& p, const QRectF& box, const QImage& image, const QColor& ground, const QColor& mark,
                     qreal markPx);
// A coloured rounded label ("Varsayılan", "Aktif" …).
QLabel* chipLabel(const QString& text, const QColor& color, QWidget* parent, bool filled = false);
// A one-line label that elides its text to its width.
class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  QString full_;
};

}  // namespace zentrova
