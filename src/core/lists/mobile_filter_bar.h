#pragma once

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLineEdit;
class QAction;
class QVariantAnimation;
class QLabel;

namespace zentrova {

class FlowLayout;
class KitButton;

// The narrow layout's bar above a list: the "Filtrele" pill, a search toggle and, while open,
// the search field. It keeps no filter state: the screen tells it what to show through the
// setters and hears every intent through the operations.
class MobileFilterSearchBar : public QWidget {
 public:
  static constexpr int kSearchAnimationMs = 200;

  struct Operations {
    std::function<void()> onFilterTap;
    std::function<void()> onSearchToggle;
    std::function<void(const QString&)> onQueryChanged;
  };

  MobileFilterSearchBar(bool filterActive, bool searchOpen, const QString& query, const QString& hint,
                        Operations operations, QWidget* parent = nullptr);

  void setFilterActive(bool active);
  // Opens or folds the search field (animated); opening gives it the keyboard focus.
  void setSearchOpen(bool open);
  // The screen's query. A query that differs from the field's text replaces it, caret at the
  // end; an equal one leaves the field and its caret alone.
  void setQuery(const QString& query);

  bool filterActive() const { return filterActive_; }
  bool searchOpen() const { return searchOpen_; }
  QString query() const { return query_; }
  // The search button is tinted while the trimmed query is not empty.
  bool searchHighlighted() const { return !query_.trimmed().isEmpty(); }

  QAbstractButton* filterPill() const;
  QAbstractButton* searchButton() const;
  QLineEdit* searchField() const { return field_; }
  // The field's clear control; visible while the field has text.
  QAction* clearAction() const { return clear_; }
  QWidget* searchArea() const { return fieldBox_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  class Pill;
  class RoundButton;
  void restyleField();
  void animateField(bool open);

  bool filterActive_;
  bool searchOpen_;
  QString query_;
  Operations ops_;
  Pill* pill_;
  RoundButton* search_;
  QWidget* fieldBox_;
  QLineEdit* field_;
  QAction* clear_;
  QVariantAnimation* animation_ = nullptr;
};

// The wide layout's filter button beside a screen's search field, with the number of active
// filters as a badge.
class FilterButton : public QAbstractButton {
 public:
  FilterButton(int activeCount, std::function<void()> onTap, QWidget* parent = nullptr);

  void setActiveCount(int count);
  int activeCount() const { return count_; }
  bool hasBadge() const { return count_ > 0; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int count_;
  std::function<void()> onTap_;
};

// One active filter: what it shows and how to drop it.
struct ActiveFilterChip {
  QString label;
  std::function<void()> onRemove;
};

// The active filters as removable chips, and "Tüm filtreleri temizle". Hidden, taking no
// space, while there are none.
class ActiveFilterChipsRow : public QWidget {
 public:
  ActiveFilterChipsRow(QList<ActiveFilterChip> chips, std::function<void()> onClearAll, QWidget* parent = nullptr);

  void setChips(QList<ActiveFilterChip> chips);
  int chipCount() const { return static_cast<int>(chips_.size()); }
  QStringList chipLabels() const;
  // The delete icon of each chip, in order.
  QList<QAbstractButton*> removeButtons() const;
  QAbstractButton* clearAllLink() const { return clearAll_; }

 private:
  class Chip;
  class Link;

  QWidget* chipArea_;
  FlowLayout* flow_;
  QList<Chip*> chips_;
  QAbstractButton* clearAll_;
  std::function<void()> onClearAll_;
};

}  // namespace zentrova
