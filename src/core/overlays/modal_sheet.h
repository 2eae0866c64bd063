#pragma once

#include <QMargins>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "core/overlays/overlay_route.h"

class QScrollArea;
class QVBoxLayout;

namespace zentrova {

// A sheet's content in three parts: a top (the header and what belongs with it) and a foot
// (the actions) that stay in place, and a middle between them that scrolls when the window is
// too short for it all. A sheet with this content does not scroll as a whole.
class SheetBody : public QWidget {
 public:
  explicit SheetBody(int spacing = 14, QWidget* parent = nullptr);

  QVBoxLayout* top() const { return top_; }
  QVBoxLayout* middle() const { return middle_; }
  QVBoxLayout* foot() const { return foot_; }
  QScrollArea* middleScroll() const { return scroll_; }
  // The foot's last control (the save button) in window coordinates, where a message must not
  // lie; empty without a foot.
  QRect footAction() const;
  // The height that shows everything at `width` without scrolling.
  int naturalHeight(int width) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void syncParts() const;
  // Shows what was put into the parts and brings their heights up to date before measuring.
  void settle() const;

  QVBoxLayout* top_;
  QVBoxLayout* middle_;
  QVBoxLayout* foot_;
  QWidget* topBox_;
  QWidget* middleBox_;
  QWidget* footBox_;
  QScrollArea* scroll_;
};

struct SheetOptions {
  // A tap on the barrier, Escape and a downward swipe close the sheet without a result.
  bool dismissible = true;
  // The small grip at the top that shows the sheet can be swiped away.
  bool dragHandle = true;
  // Space around the content inside the sheet.
  QMargins padding{24, 4, 24, 24};
  // Wider windows centre the sheet at this width.
  int maxWidth = 640;
  // A sheet of a set share of the window's height (0.7: 70 %) instead of its content's
  // height, which its grip drags between the two bounds; dragged below the lower one it
  // closes like any sheet. 0: the content decides.
  qreal heightFraction = 0;
  qreal minHeightFraction = 0;
  qreal maxHeightFraction = 0;
  // Whether opening puts the keyboard in the first field. Off: the sheet holds the keyboard
  // itself (Esc closes it, Tab enters the first field), as a record opened to be looked over.
  bool focusFirstField = true;
  // A form that takes typed work (an add or edit sheet): Esc asks before it throws away what
  // was typed or chosen in it; untouched, it closes at once. Its other closing ways do not ask.
  bool askBeforeDiscard = false;
};

// A modal bottom sheet: it rises from the bottom edge of its window over a dimming barrier,
// grows with its content up to nearly the window's height and scrolls beyond that (only its
// middle, for a SheetBody).
class ModalSheet : public OverlayRoute {
 public:
  static constexpr int kEnterMs = 450;
  static constexpr int kExitMs = 380;
  static constexpr qreal kBarrierOpacity = 0.54;

  // Takes ownership of `content`.
  ModalSheet(QWidget* window, QWidget* content, const SheetOptions& options = {});

  // Opens the sheet; unless its content focused a field of its own or its options say not to,
  // its first text field (or, without one, its first control below the header) takes the keyboard.
  void open();
  QWidget* content() const { return content_; }
  QWidget* surface() const;
  // What a message over the sheet keeps clear of, in window coordinates: the save button at
  // the foot of a SheetBody; empty for other content.
  QRect keptClearOfMessages() const;
  // The share of the window's height a sheet of a set height has now; 0 for other sheets.
  qreal currentHeightFraction() const { return fraction_; }
  // A drag of the grip by `dy` pixels (down is positive), as the mouse makes it; tests call it.
  void dragGrip(int dy, qreal velocity = 0);

 protected:
  // Above the narrow shell's bottom bar (sheetBottomInset), which stays usable.
  QRect area() const override;
  void layoutSurface(qreal progress) override;
  QRect surfaceRect() const override;
  void paintBelowSurface(QPainter& painter) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Never the header's close button: a space there would close the sheet.
  bool focusSkips(const QWidget* w) const override;
  bool asksBeforeEscape() const override;

 private:
  class Surface;
  void dragBy(int dy);
  void endDrag(int dy, qreal velocity);

  SheetOptions options_;
  Surface* surface_;
  QScrollArea* scroll_ = nullptr;
  QWidget* body_;
  SheetBody* parts_ = nullptr;
  QWidget* content_;
  int sheetHeight_ = 0;
  int dragStartHeight_ = 0;
  qreal fraction_ = 0;
  bool dragging_ = false;
};

using SheetBuilder = std::function<QWidget*()>;
using SheetCallback = std::function<void(const QVariant&)>;

// Opens a tracked modal sheet from `parent` (over `parent`'s window) with the content that
// `build` makes; `onClosed` hears the result (invalid: none) however the sheet closes.
// Throws, leaving nothing open and nothing counted, when `parent` is null or `build` throws
// or makes nothing.
ModalSheet* openSheet(QWidget* parent, const SheetBuilder& build, SheetCallback onClosed = {},
                      const SheetOptions& options = {});
// The same with ready content (owned by the sheet, deleted when opening fails).
ModalSheet* openSheet(QWidget* parent, QWidget* content, SheetCallback onClosed = {},
                      const SheetOptions& options = {});

}  // namespace zentrova
