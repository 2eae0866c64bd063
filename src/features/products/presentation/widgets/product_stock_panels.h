#pragma once

#include <QFrame>
#include <QWidget>

#include "features/products/application/product_list_logic.h"

class QLabel;
class QVBoxLayout;

namespace zentrova {

class FigureCard;

// The five figure cards over the whole catalogue: products, total stock, stock value (masked
// while amounts are hidden), low and out of stock.
class ProductStatsRow : public QWidget {
 public:
  explicit ProductStatsRow(QWidget* parent = nullptr);
  void setFigures(const StockFigures& figures, bool masked);
  FigureCard* card(int index) const { return cards_[index]; }

 private:
  FigureCard* cards_[5] = {};
};

// The side panel of the wide list: the stock status ring with its legend, and the four goods
// with the lowest stock.
class ProductSidePanel : public QWidget {
 public:
  explicit ProductSidePanel(QWidget* parent = nullptr);
  void setFigures(const StockFigures& figures);
  // The legend's lines ("Stokta", "12 (%60)") and the critical lines, for tests.
  QStringList legendTexts() const;
  QStringList criticalTexts() const;

 private:
  class Ring;
  QFrame* statusCard_;
  Ring* ring_;
  QWidget* legend_;
  QLabel* noGoods_;
  QFrame* criticalCard_;
  QLabel* criticalCount_;
  QWidget* criticalList_;
  QLabel* noCritical_;
};

}  // namespace zentrova
