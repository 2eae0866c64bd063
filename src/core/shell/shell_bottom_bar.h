#pragma once

#include <QAbstractButton>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/shell/nav_item.h"

namespace zentrova::shell {

// A slot of the bottom bar: the item's icon over its label, in the theme's primary colour
// while selected.
class BarButton : public QAbstractButton {
 public:
  BarButton(const NavItem& item, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);

  QString label() const { return item_.label; }
  bool isSelected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  NavItem item_;
  bool selected_;
  std::function<void()> onTap_;
};

// The narrow layout's bottom bar: four equal slots with a 64-pixel gap in the middle, under
// the add button, and a round notch cut around that button.
class ShellBottomBar : public QWidget {
 public:
  static constexpr int kHeight = 72;
  static constexpr int kGap = 64;
  static constexpr int kNotchMargin = 8;
  static constexpr int kAddButtonRadius = 28;
  // The add button's centre sits this far below the bar's top edge.
  static constexpr int kAddButtonDrop = 16;

  struct Slot {
    NavItem item;
    bool selected = false;
    std::function<void()> onTap;
  };
  // Slots 0 and 1 before the gap, 2 and 3 after it; an absent one stays empty.
  using Slots = std::array<std::optional<Slot>, 4>;

  explicit ShellBottomBar(QWidget* parent = nullptr);

  void setSlots(const Slots& slots);
  // In place of every slot: a centred grey note.
  void setNote(const QString& note);

  // The shown slots (left to right) and the note, if any.
  std::vector<BarButton*> buttons() const;
  // The button of slot 0–3; none where the slot is empty.
  BarButton* buttonAt(int slot) const;
  QString note() const { return note_; }
  // Whether the bar is cut round the add button; a branch without one keeps the bar whole.
  void setNotched(bool notched);
  bool isNotched() const { return notched_; }
  // The add button's centre in the bar's coordinates.
  QPoint addButtonCentre() const { return {width() / 2, kAddButtonDrop}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  std::array<BarButton*, 4> buttons_{};
  QString note_;
  bool notched_ = true;
};

}  // namespace zentrova::shell
