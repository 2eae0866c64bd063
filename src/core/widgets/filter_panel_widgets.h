#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/widgets/compact_range_calendar.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_route.h"

class QVBoxLayout;

namespace zentrova {

class KitButton;
class KitIconButton;

// The list screens' filter panel: it slides in from the right edge over everything in the
// window, 400 pixels wide from a window width of 640 up and as wide as the window below.
class RightFilterPanel : public OverlayRoute {
 public:
  static constexpr int kPanelWidth = 400;
  static constexpr int kFullWidthBelow = 640;
  static constexpr int kTransitionMs = 250;
  static constexpr qreal kBarrierOpacity = 0.35;

  static int panelWidthFor(int windowWidth);

  // Takes ownership of `content`.
  RightFilterPanel(QWidget* window, QWidget* content);
  void open();
  QWidget* panel() const { return panel_; }
  QWidget* content() const { return content_; }

 protected:
  void layoutSurface(qreal progress) override;
  QRect surfaceRect() const override;
  void paintBelowSurface(QPainter& painter) override;

 private:
  QWidget* panel_;
  QWidget* content_;
};

using FilterPanelBuilder = std::function<QWidget*()>;

// Opens the filter panel over `context`'s window with the content `build` makes (usually a
// FilterPanelChrome); `onResult` hears what the content closes it with (closeSheet), or no
// result when it is closed by its close button, the barrier or Escape. Throws, leaving
// nothing open, when `context` is null or `build` fails.
RightFilterPanel* openRightFilterPanel(QWidget* context, const FilterPanelBuilder& build,
                                       std::function<void(const QVariant&)> onResult = {});
// The same, waiting (running the event loop) for the result.
QVariant showRightFilterPanel(QWidget* context, const FilterPanelBuilder& build);

// The frame of a filter panel: header with the title and a close button, the scrolling body,
// and the "Temizle" / "Filtrele" footer.
class FilterPanelChrome : public QWidget {
 public:
  // With no `body`, an empty column is made; fill it through bodyLayout().
  FilterPanelChrome(const QString& title, QWidget* body, int activeCount, std::function<void()> onClear,
                    std::function<void()> onApply, QWidget* parent = nullptr);

  void setActiveCount(int count);
  int activeCount() const { return activeCount_; }
  QWidget* body() const { return body_; }
  QVBoxLayout* bodyLayout() const;
  KitButton* clearButton() const { return clear_; }
  KitButton* applyButton() const { return apply_; }
  KitIconButton* closeButton() const { return close_; }

  // "Filtrele", or "Filtrele (3)" with active filters.
  static QString applyLabel(int activeCount);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void restyle();

  QLabel* title_;
  QWidget* body_;
  KitIconButton* close_;
  KitButton* clear_;
  KitButton* apply_;
  int activeCount_ = 0;
  std::function<void()> onClear_;
  std::function<void()> onApply_;
};

// The small label above a group of filter controls.
class FilterFieldLabel : public QLabel {
 public:
  explicit FilterFieldLabel(const QString& text, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void restyle();
};

// A bold heading that separates sections of a filter panel.
class FilterSectionLabel : public QLabel {
 public:
  explicit FilterSectionLabel(const QString& text, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void restyle();
};

// The painted chips share their look for hover and keyboard focus.
class FilterChipBase : public QAbstractButton {
 public:
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

 protected:
  FilterChipBase(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent);
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool keyboardFocus() const { return keyboardFocus_ && hasFocus(); }

 private:
  bool selected_;
  bool keyboardFocus_ = false;
  std::function<void()> onTap_;
};

// A chip with an icon and a label in the brand teal when selected. A tap runs the operation;
// the chip changes only through setSelected.
class FilterQuickChip : public FilterChipBase {
 public:
  FilterQuickChip(Glyph icon, const QString& label, bool selected, std::function<void()> onTap,
                  QWidget* parent = nullptr);
  FilterQuickChip(const QIcon& icon, const QString& label, bool selected, std::function<void()> onTap,
                  QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon icon_;
};

// A pill with a label alone, in its accent colour when selected.
class FilterMultiSelectChip : public FilterChipBase {
 public:
  FilterMultiSelectChip(const QString& label, const QColor& accent, bool selected, std::function<void()> onTap,
                        QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor accent_;
};

// A field that shows a date range and opens a picker: the compact calendar under the field
// from a window width of 640 up, a full-window picker below. Every change goes to the change
// operation; the field shows what setRange gives it.
class FilterDateRangeField : public QWidget {
 public:
  using OnChanged = std::function<void(std::optional<DateRange>)>;

  FilterDateRangeField(std::optional<DateRange> range, OnChanged onChanged, QWidget* parent = nullptr);
  ~FilterDateRangeField() override;

  void setRange(std::optional<DateRange> range);
  std::optional<DateRange> range() const { return range_; }
  // "Başlangıç → Bitiş", or "01.03.2025 → 31.03.2025".
  QString displayText() const;

  // What a tap on the field does.
  void openPicker();
  // The compact popup while it is open.
  QWidget* popup() const { return popup_; }
  CompactRangeCalendar* popupCalendar() const;
  // The full-window picker while it is open.
  OverlayRoute* pickerRoute() const { return picker_; }
  void closePopup();
  KitIconButton* clearButton() const { return clear_; }

  // The day the pickers take as today; tests set it.
  void setToday(const QDate& today) { today_ = today; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Popup;
  void showCompactPopup();
  void openFullPicker();
  void report(std::optional<DateRange> range);
  QDate today() const { return today_.isValid() ? today_ : QDate::currentDate(); }

  std::optional<DateRange> range_;
  OnChanged onChanged_;
  KitIconButton* clear_;
  QPointer<QWidget> popup_;
  QPointer<OverlayRoute> picker_;
  QDate today_;
  bool pressed_ = false;
};

}  // namespace zentrova
