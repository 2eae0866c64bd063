#pragma once

#include <QAbstractButton>
#include <optional>

#include "core/kit/icons.h"

namespace zentrova {

// One half of a two-part choice ("Sadece Tutar" | "Ürünlerle Ekle", "₺" | "%"): a checkable
// pill half, filled while checked, with a check mark in place of its glyph.
class SegmentButton : public QAbstractButton {
 public:
  SegmentButton(std::optional<Glyph> glyph, const QString& text, bool left, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {180, 44}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<Glyph> glyph_;
  bool left_;
};

}  // namespace zentrova
