#pragma once

#include <QAbstractButton>
#include <cstdint>

#include "features/quotes/data/models/quote_item.h"
#include "features/quotes/data/models/quote_template_style.h"

class QLabel;

namespace zentrova {

// One line of the editor: kind icon, name with its discount and VAT badges, quantity × unit
// price, and the net (the gross struck through above it when discounted).
class QuoteItemTile : public QAbstractButton {
 public:
  explicit QuoteItemTile(const QuoteItem& item, QWidget* parent = nullptr);
  const QuoteItem& item() const { return item_; }
  QSize sizeHint() const override { return {360, 64}; }

  // What the tile writes: "7 adet x ₺290,91", the struck-through gross (only for a discounted
  // line) and the net. Both amounts are the quantity times the price as written.
  struct Figures {
    QString subtitle, gross, net;
  };
  Figures figures() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QuoteItem item_;
};

// A template style's card: name, description (three lines at most, the last one ending in an
// ellipsis when cut), and a check in the accent colour when chosen. Up to 210 px wide; narrower
// where a row of four needs it.
class QuoteStyleCard : public QAbstractButton {
 public:
  QuoteStyleCard(QuoteTemplateStyle style, QWidget* parent = nullptr);
  QuoteTemplateStyle style() const { return style_; }
  void setChosen(bool chosen, std::int64_t accent);
  QSize sizeHint() const override { return {210, 116}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QuoteTemplateStyle style_;
  bool chosen_ = false;
  std::int64_t accent_ = 0;
};

// A round colour swatch: a fixed colour with a white check when it is the accent, or the
// custom circle (empty with a picker icon, or filled with an accent no swatch has).
class QuoteSwatch : public QAbstractButton {
  Q_OBJECT

 public:
  // `color` none: the custom circle.
  QuoteSwatch(std::optional<std::int64_t> color, QWidget* parent = nullptr);
  void setAccent(std::int64_t accent, bool accentIsSwatch);
  bool marked() const { return marked_; }
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<std::int64_t> color_;
  std::int64_t accent_ = 0;
  bool marked_ = false;
};

// A rate or discount in a badge or label: whole numbers without decimals, else one decimal.
QString quoteBadgeNumber(double value);

}  // namespace zentrova
