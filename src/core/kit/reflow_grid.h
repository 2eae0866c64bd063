#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QBoxLayout;
class QGridLayout;

namespace zentrova {

// Tiles in a grid whose column count follows its width: the most columns (from `maxColumns`,
// halving down to one) in which every tile gets the width it needs, so a narrow window
// stacks the tiles instead of cutting them. A tile's need is `need(tile)`, or its size hint.
class ReflowGrid : public QWidget {
 public:
  ReflowGrid(int maxColumns, int spacing, QWidget* parent = nullptr,
             std::function<int(const QWidget*)> need = {});

  void addTile(QWidget* tile);
  const std::vector<QWidget*>& tiles() const { return tiles_; }
  int columns() const { return columns_; }
  // The column count for a width of `width` pixels.
  int columnsFor(int width) const;
  // Lays the tiles out again for the current width (after their texts changed).
  void reflow();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place(int columns);

  QGridLayout* grid_;
  int maxColumns_;
  int spacing_;
  int columns_;
  std::function<int(const QWidget*)> need_;
  std::vector<QWidget*> tiles_;
};

// Makes `box` (a layout inside `host`) a row while `fitsInRow(host's width)` holds and a column
// otherwise. The host takes a least width of one pixel, so a row's least width never holds
// the page wider than its window and the switch back to a column can happen.
class BoxDirectionByWidth : public QObject {
 public:
  BoxDirectionByWidth(QWidget* host, QBoxLayout* box, std::function<bool(int)> fitsInRow);

  void update();
  // The least width of `box` as a row: its widgets' least widths and the spacing between them.
  static int leastRowWidth(const QBoxLayout* box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* host_;
  QBoxLayout* box_;
  std::function<bool(int)> fitsInRow_;
};

}  // namespace zentrova
