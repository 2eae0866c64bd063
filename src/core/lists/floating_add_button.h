#pragma once

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <vector>

#include "core/kit/icons.h"


namespace zentrova {

// The wide layout's add button of a list screen: an extended floating button with an icon
// and a label, floating over the screen's bottom right corner.
class FloatingAddButton : public QAbstractButton {
 public:
  static constexpr int kMargin = 16;
  // Between the pill and the page's bottom edge while it sits beside a row there.
  static constexpr int kBesideMargin = 8;

  FloatingAddButton(const QString& label, Glyph icon, std::function<void()> onTap, QWidget* parent = nullptr);

  // Floats the button over `page`: kMargin from its right edge and from its bottom (see
  // sitBeside), following its size.
  void attachTo(QWidget* page);

  // `row` (a list's pager) stands at the page's bottom edge: the button sits at its right end,
  // kBesideMargin above the page's edge, and the row gives it that room (its layout ends before
  // the button), so the list above it loses next to nothing to the button. A row too narrow to
  // give that room has the button just above it instead.
  void sitBeside(QWidget* row);
  // Whether the button sits beside the row now.
  bool sitsBeside() const { return beside_; }

  // Brings the button to the top of the page, yet under any dialog or sheet open over it, so
  // their dimming covers it too.
  void raiseOnPage();

  // The button's pill (without its shadow) in the page's coordinates.
  QRect pillGeometry() const { return pillRect().translated(pos()); }

  // Keeps what `area` (a widget of the page that the button may float over) shows clear of
  // the button: while the button shows, a band at the bottom of the area as deep as the button
  // reaches into it, and kGap more. A scroll area gives up that band of its viewport, any other
  // widget from its contents (its layout, or a stack's pages, end above the band), so no row of
  // a list is ever under the button, wherever it is scrolled. A list held by a stack is kept
  // clear by its stack.
  void keepClear(QWidget* area);
  static constexpr int kGap = 8;
  // How deep the band kept clear at the bottom of `area` is now.
  int reservedIn(const QWidget* area) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Clear {
    QPointer<QWidget> area;
    QMargins base;
    int reserved = 0;
  };
  void place();
  void reserve();
  void reserveRow();
  QRect pillRect() const;

  Glyph icon_;
  std::function<void()> onTap_;
  QPointer<QWidget> page_;
  std::vector<Clear> clear_;
  QPointer<QWidget> row_;
  QMargins rowBase_;
  int rowReserved_ = 0;
  bool beside_ = false;
};

}  // namespace zentrova
