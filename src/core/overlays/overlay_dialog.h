#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "core/overlays/overlay_route.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zentrova {

class DialogBody;
class KitButton;

// A dialog inside the window: a rounded card in the middle over a dimming barrier. A tap on
// the barrier and Esc close it without a result unless it is not dismissible.
class OverlayDialog : public OverlayRoute {
 public:
  static constexpr int kMaxWidth = 440;
  static constexpr int kEnterMs = 200;
  static constexpr int kExitMs = 150;

  // Takes ownership of `content`.
  OverlayDialog(QWidget* window, QWidget* content, bool dismissible = true);

  void open();
  // The widget that takes the keyboard when the card shows (Return presses a focused action);
  // without one, the first field does.
  void setDefaultFocus(QWidget* widget);
  // Esc asks before closing once the content holds typed work (a form); set before open().
  void setAsksBeforeDiscard(bool ask) { asksBeforeDiscard_ = ask; }
  // Fits the card to its content again after the content grew or shrank.
  void relayout();
  QWidget* content() const { return content_; }
  QWidget* card() const;

 protected:
  void layoutSurface(qreal progress) override;
  QRect surfaceRect() const override;
  void paintBelowSurface(QPainter& painter) override;
  bool asksBeforeEscape() const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Card;
  // Fits the card to its content with its top edge where it is.
  void relayoutKeepingTop();
  Card* card_;
  QScrollArea* scroll_ = nullptr;
  QWidget* content_;
  DialogBody* body_ = nullptr;
  QPointer<QWidget> defaultFocus_;
  void focusDefault();
  bool keepTop_ = false;
  bool asksBeforeDiscard_ = false;
};

// The usual content of a dialog: a title, an optional text, whatever the caller adds, and a
// row of actions at the end. Where the window is too short for it all, the title and the actions
// stay in place and only the text and what was added scroll between them.
class DialogBody : public QWidget {
 public:
  explicit DialogBody(const QString& title, const QString& text = {}, QWidget* parent = nullptr);

  // The height that shows everything at `width` without scrolling.
  int naturalHeight(int width) const;
  // Where the text and the added content scroll.
  QScrollArea* middle() const { return scroll_; }

  QLabel* titleLabel() const { return title_; }
  QLabel* textLabel() const { return text_; }
  // Adds a widget between the text and the actions.
  void addContent(QWidget* widget);
  // Adds an action at the end of the row; `danger` fills it in the error colour.
  KitButton* addAction(const QString& label, bool primary, bool danger = false);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void syncMiddle();

  QLabel* title_;
  QLabel* text_;
  QScrollArea* scroll_;
  QWidget* middle_;
  QVBoxLayout* column_;
  QHBoxLayout* actions_;
};

// Opens a dialog with a title, a text and two actions. `done(true)` for the confirming
// action; false for the other, a tap outside and Esc. Nothing opens without a window.
// Return presses the focused action: the confirming one, unless it is `danger` (it deletes,
// removes or cancels something, and is red) or `irreversible` (it cannot be undone, in the usual
// colour), when the safe one has the focus.
OverlayDialog* openChoiceDialog(QWidget* from, const QString& title, const QString& text, const QString& cancelLabel,
                                const QString& confirmLabel, bool danger, std::function<void(bool)> done,
                                bool irreversible = false);

}  // namespace zentrova
