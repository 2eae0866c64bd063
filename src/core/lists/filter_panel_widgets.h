#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/kit/compact_range_calendar.h"
#include "core/kit/icons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_route.h"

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

// Opens the filter panel of a list over a working copy of its filter state: the content is a
// `Content` made of `args` and the shared result, which it fills before closing with
// closeSheet(…, true). `done` hears that state, or nothing when the panel was closed otherwise.
template <typename Content, typename State, typename... Args>
RightFilterPanel* openStateFilterPanel(QWidget* context, std::function<void(std::optional<State>)> done,
                                       const char* where, Args... args);

// The frame of a filter panel: header with the title and a close button, the scrolling body,
// and the "Temizle" / "Filtrele" footer.
class FilterPanelChrome : public QWidget {
 public:
  // With no `body`, an empty column is made; fill it through bodyLayout().
  FilterPanelChrome(const QString& title, QWidget* body, int activeCount, std::function<void()> onClear,
                    std::function<void()> onApply, QWidget* parent = nullptr);

  void setActiveCount(int count);
  int activeCount() const { return activeCount_; }
  // What "Temizle" and "Uygula" do, for content made before them.
  void setOnClear(std::function<void()> onClear) { onClear_ = std::move(onClear); }
  void setOnApply(std::function<void()> onApply) { onApply_ = std::move(onApply); }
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

// A flow of chips added to `body`, under `label` when one is given.
QWidget* addFilterChipFlow(QWidget* parent, QVBoxLayout* body, const QString& label = {});
// Deletes the chips of a flow before it is filled again.
void clearFilterChips(QWidget* flow);

// The "Min ₺" and "Max ₺" fields of an amount range under `label`, named "min" + `name` and
// "max" + `name`, each with its amount echo. Every edit reports both bounds as read (none for
// an empty or unreadable field).
struct FilterBoundFields {
  QLineEdit* min = nullptr;
  QLineEdit* max = nullptr;
};
// Return in `min` moves to `max`, and in `max` to the panel's "Filtrele": a range is typed as
// two numbers, never run together in the first field.
void chainFilterBounds(QLineEdit* min, QLineEdit* max);
FilterBoundFields addFilterBoundFields(QWidget* parent, QVBoxLayout* body, const QString& label, const QString& name,
                                       std::optional<double> min, std::optional<double> max,
                                       std::function<void(std::optional<double>, std::optional<double>)> onEdit);

// The content of a list's filter panel over a working copy of its filter `State` (with a
// `Changes` and copyWith()): "Hızlı Filtreler" with the quick chips, then "Temel Filtreler"
// and whatever the panel adds to bodyLayout(). "Uygula" puts the copy in `result` and closes.
template <typename State>
class StateFilterPanel : public FilterPanelChrome {
 protected:
  using Changes = typename State::Changes;
  static inline const QColor kAccent{0x0F, 0x76, 0x6E};

  StateFilterPanel(State draft, std::shared_ptr<std::optional<State>> result, const QString& objectName)
      : FilterPanelChrome(QStringLiteral("Filtrele"), nullptr, draft.activeCount(), {}, {}), draft_(std::move(draft)) {
    setObjectName(objectName);
    bodyLayout()->addWidget(new FilterSectionLabel(QStringLiteral("Hızlı Filtreler"), this));
    quick_ = addFilterChipFlow(this, bodyLayout());
    bodyLayout()->addWidget(new FilterSectionLabel(QStringLiteral("Temel Filtreler"), this));
    setOnApply([this, result = std::move(result)] {
      *result = draft_;
      closeSheet(this, true);
    });
  }

  // Shows the copy again after a change.
  virtual void refresh() = 0;
  void change(const Changes& c) {
    draft_ = draft_.copyWith(c);
    refresh();
  }
  // A chip of a one-value field: the selected value goes back to `all`, another replaces it.
  template <typename E>
  void enumChip(QWidget* box, const QString& text, E value, E current, E all, std::optional<E> Changes::*field) {
    const bool selected = current == value;
    box->layout()->addWidget(new FilterMultiSelectChip(text, kAccent, selected, [this, value, selected, all, field] {
      Changes c;
      c.*field = selected ? all : value;
      change(c);
    }, box));
  }
  // A chip a name: the selected one clears the field, another replaces it.
  void nameChips(QWidget* box, const QStringList& names, const std::optional<QString>& current,
                 std::optional<QString> Changes::*field, bool Changes::*clear) {
    if (!box) return;
    for (const QString& name : names) {
      const bool selected = current == name;
      box->layout()->addWidget(new FilterMultiSelectChip(name, kAccent, selected, [this, name, selected, field, clear] {
        Changes c;
        if (selected) c.*clear = true;
        else c.*field = name;
        change(c);
      }, box));
    }
  }

  // The amount range of `draft_` between `min` and `max` (both none: `clear`).
  void addBoundFields(const QString& label, const QString& name, std::optional<double> lo, std::optional<double> hi,
                      std::optional<double> Changes::*min, std::optional<double> Changes::*max, bool Changes::*clear) {
    bounds_ = addFilterBoundFields(this, bodyLayout(), label, name, lo, hi,
                                   [this, min, max, clear](std::optional<double> from, std::optional<double> to) {
                                     Changes c;
                                     c.*min = from;
                                     c.*max = to;
                                     c.*clear = !from && !to;
                                     change(c);
                                   });
  }
  // "Temizle": the bound fields empty.
  void clearBoundFields() {
    for (QLineEdit* field : {bounds_.min, bounds_.max})
      if (field) field->clear();
  }

  State draft_;
  QWidget* quick_ = nullptr;
  FilterBoundFields bounds_;
};

template <typename Content, typename State, typename... Args>
RightFilterPanel* openStateFilterPanel(QWidget* context, std::function<void(std::optional<State>)> done,
                                       const char* where, Args... args) {
  auto result = std::make_shared<std::optional<State>>();
  return openRightFilterPanel(
      context, [result, args...]() -> QWidget* { return new Content(args..., result); },
      [result, done = std::move(done), where](const QVariant& closedWith) {
        if (!done) return;
        const std::optional<State> applied = closedWith.isValid() ? *result : std::nullopt;
        kit::invokeSafely([&] { done(applied); }, where);
      });
}

}  // namespace zentrova
