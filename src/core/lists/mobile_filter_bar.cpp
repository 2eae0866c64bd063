/*
 * Builds the filter and search controls that sit above a list: a narrow-layout bar with a filter
 * pill, a round search toggle and a search field that folds in and out; a wide-layout filter
 * button with a count badge; and a row of removable filter chips with a clear-all link. None of
 * these widgets change on their own when clicked. Each click, edit or removal is forwarded to a
 * callback, and the screen pushes new state back through the setters. The pill and the search
 * button read the bar's state at paint time, so each setter that changes what they show calls
 * update() on them.
 */
#include "core/lists/mobile_filter_bar.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/kit/flow_layout.h"
#include "core/kit/icons.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"

namespace zentrova {

namespace {

// The three colours a bar control paints with: the background, the outline, and the content colour
// used for the glyphs, the text, the hover overlay and the focus ring.
struct Tint {
  QColor fill;
  QColor border;
  QColor content;
};

// Blue while something is filtered or searched, grey otherwise.
Tint tintFor(const QWidget* w, bool active) {
  const kit::KitColors c = kit::colorsOf(w);
  // In the active state, fill and border are the filter blue at 8% and 30% alpha. The content
  // colour takes the light blue on dark themes and the dark blue on light ones.
  if (active)
    return {kit::withAlpha(kit::kFilterBlue, 0.08), kit::withAlpha(kit::kFilterBlue, 0.30),
            QColor::fromRgba(c.dark ? kit::kFilterBlueLight : kit::kFilterBlueDark)};
  return {c.neutralFill, c.neutralBorder, c.neutralText};
}

// Formats a colour for a style sheet, with alpha written as QColor's 0–255 integer.
QString css(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// MobileFilterSearchBar

class MobileFilterSearchBar::Pill : public QAbstractButton {
 public:
  // Keeps the bar so that paintEvent can read filterActive_ directly. WA_Hover makes hovering
  // repaint the pill, so underMouse() can show its overlay.
  explicit Pill(MobileFilterSearchBar* bar) : QAbstractButton(bar), bar_(bar) {
    setText(QStringLiteral("Filtrele"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
  }
  // Mirrors paintEvent's left-to-right layout: 12 pad, 18 glyph, 6 gap, text, 6 gap, 6 dot, 4 gap,
  // 18 chevron, 10 pad. The dot's slot is always counted, so the pill keeps its width when the
  // filter toggles. For example, text 50 px wide gives 130.
  QSize sizeHint() const override {
    const QFontMetrics fm(kit::fontPx(font(), 13, 600));
    return {12 + 18 + 6 + fm.horizontalAdvance(text()) + 6 + 6 + 4 + 18 + 10, 38};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tint t = tintFor(this, bar_->filterActive_);
    // Insets by half a pixel so a 1 px stroke falls on pixel centres inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 20, 20);
    p.fillPath(shape, t.fill);
    // Hover overlay is the content colour at 6% alpha, 10% while pressed, drawn over the fill and
    // under the outline.
    if (underMouse() || isDown()) p.fillPath(shape, kit::withAlpha(t.content, isDown() ? 0.10 : 0.06));
    // With focus, the border becomes a 2 px ring in the content colour.
    p.setPen(QPen(hasFocus() ? t.content : t.border, hasFocus() ? 2 : 1));
    p.drawPath(shape);
    int x = 12;
    paintGlyph(p, Glyph::FilterList, QRectF(x, (height() - 18) / 2.0, 18, 18), t.content);
    x += 18 + 6;
    const QFont f = kit::fontPx(font(), 13, 600);
    p.setFont(f);
    p.setPen(t.content);
    const int textW = QFontMetrics(f).horizontalAdvance(text());
    // The text box gets 2 px of slack over the measured advance.
    p.drawText(QRect(x, 0, textW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += textW + 6;
    // The dot is drawn only while a filter is active, but x advances past its slot either way, so
    // the chevron never moves.
    if (bar_->filterActive_) {
      p.setPen(Qt::NoPen);
      p.setBrush(t.content);
      p.drawEllipse(QRectF(x, height() / 2.0 - 3, 6, 6));
    }
    x += 6 + 4;
    paintGlyph(p, Glyph::ExpandMore, QRectF(x, (height() - 18) / 2.0, 18, 18), t.content);
  }

 private:
  MobileFilterSearchBar* bar_;
};

class MobileFilterSearchBar::RoundButton : public QAbstractButton {
 public:
  explicit RoundButton(MobileFilterSearchBar* bar) : QAbstractButton(bar), bar_(bar) {
    setToolTip(QStringLiteral("Ara"));
    setAccessibleName(QStringLiteral("Ara"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(38, 38);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tint follows searchHighlighted() (a non-blank trimmed query), not whether the field is
    // open; setQuery repaints this button.
    const Tint t = tintFor(this, bar_->searchHighlighted());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(t.fill);
    p.setPen(QPen(hasFocus() ? t.content : t.border, hasFocus() ? 2 : 1));
    p.drawEllipse(r);
    if (underMouse() || isDown()) {
      p.setPen(Qt::NoPen);
      p.setBrush(kit::withAlpha(t.content, isDown() ? 0.10 : 0.06));
      p.drawEllipse(r);
    }
    paintGlyph(p, Glyph::Search, QRectF((width() - 18) / 2.0, (height() - 18) / 2.0, 18, 18), t.content);
  }

 private:
  MobileFilterSearchBar* bar_;
};

// Lays out a column holding a row (pill, search toggle, stretch) and, below it, the field box. The
// initial open state, query and hint come from the arguments.
MobileFilterSearchBar::MobileFilterSearchBar(bool filterActive, bool searchOpen, const QString& query,
                                             const QString& hint, Operations operations, QWidget* parent)
    : QWidget(parent), filterActive_(filterActive), searchOpen_(searchOpen), query_(query), ops_(std::move(operations)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  pill_ = new Pill(this);
  search_ = new RoundButton(this);
  row->addWidget(pill_);
  row->addWidget(search_);
  row->addStretch(1);
  column->addLayout(row);
  // Clicks change nothing locally. The screen must answer, for example by calling setSearchOpen or
  // setFilterActive, before the bar reacts.
  QObject::connect(pill_, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(ops_.onFilterTap, "filter pill"); });
  QObject::connect(search_, &QAbstractButton::clicked, this,
                   [this] { kit::invokeSafely(ops_.onSearchToggle, "search toggle"); });

  // The field sits in its own box with an 8 px top margin, so the animated maximum height folds
  // the gap away together with the field.
  fieldBox_ = new QWidget(this);
  auto* boxLayout = new QVBoxLayout(fieldBox_);
  boxLayout->setContentsMargins(0, 8, 0, 0);
  field_ = new QLineEdit(query, fieldBox_);
  field_->setPlaceholderText(hint);
  field_->addAction(glyphIcon(Glyph::Search), QLineEdit::LeadingPosition);
  // The trailing clear action is kept so restyleField can recolour it and the slots can toggle it.
  clear_ = field_->addAction(glyphIcon(Glyph::Close), QLineEdit::TrailingPosition);
  clear_->setToolTip(QStringLiteral("Temizle"));
  clear_->setVisible(!query.isEmpty());
  boxLayout->addWidget(field_);
  column->addWidget(fieldBox_);

  // textChanged also fires for setText and clear(), so the clear action tracks every change.
  // textEdited fires only for user typing, so a query set by the screen is not reported back to
  // it.
  QObject::connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
  QObject::connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (ops_.onQueryChanged) kit::invokeSafely([&] { ops_.onQueryChanged(text); }, "search query");
  });
  // clear() emits textChanged but not textEdited, so the empty query is reported here explicitly.
  QObject::connect(clear_, &QAction::triggered, this, [this] {
    field_->clear();
    if (ops_.onQueryChanged) kit::invokeSafely([&] { ops_.onQueryChanged(QString()); }, "search clear");
  });

  // Starting closed collapses and hides the box at once, with no animation.
  if (!searchOpen_) {
    fieldBox_->setMaximumHeight(0);
    fieldBox_->hide();
  }
  // Applies the palette-based style sheet and icon colours for the first time.
  restyleField();
}

QAbstractButton* MobileFilterSearchBar::filterPill() const { return pill_; }
QAbstractButton* MobileFilterSearchBar::searchButton() const { return search_; }

void MobileFilterSearchBar::setFilterActive(bool active) {
  filterActive_ = active;
  pill_->update();
}

void MobileFilterSearchBar::setSearchOpen(bool open) {
  // Repeating the current state returns early, so it never restarts or reverses the animation.
  if (searchOpen_ == open) return;
  searchOpen_ = open;
  animateField(open);
  // Focus is requested at once, while the box is still growing from its start height.
  if (open) field_->setFocus(Qt::OtherFocusReason);
}

void MobileFilterSearchBar::setQuery(const QString& query) {
  // query_ is stored even when it matches the field, which is what happens when the screen echoes
  // back the user's own typing.
  query_ = query;
  search_->update();
  if (field_->text() != query) {
    field_->setText(query);
    // setText emits textChanged but not textEdited, so this cannot loop back into onQueryChanged.
    field_->setCursorPosition(static_cast<int>(query.size()));
  }
}

// Animates the field box's maximum height from its current height towards either its size hint or
// 0.
void MobileFilterSearchBar::animateField(bool open) {
  // A running animation is dropped first. The new one starts from the height the old one reached,
  // so reversing mid-way continues without a jump.
  if (animation_) {
    animation_->stop();
    animation_->deleteLater();
    animation_ = nullptr;
  }
  // full is the box's preferred height, which includes the 8 px top margin.
  const int full = fieldBox_->sizeHint().height();
  // A visible box starts from its present height, capped at full; a hidden one starts from 0. For
  // example, folding at 20 of 44 px animates 20→0 over the full kSearchAnimationMs.
  const int from = fieldBox_->isVisible() ? std::min(fieldBox_->height(), full) : 0;
  // The cap is set before show() so a hidden box does not appear at full height for a frame.
  fieldBox_->setMaximumHeight(from);
  fieldBox_->show();
  auto* anim = new QVariantAnimation(this);
  animation_ = anim;
  anim->setDuration(kSearchAnimationMs);
  anim->setEasingCurve(kit::easeInOut());
  anim->setStartValue(from);
  anim->setEndValue(open ? full : 0);
  QObject::connect(anim, &QVariantAnimation::valueChanged, this,
                   [this](const QVariant& v) { fieldBox_->setMaximumHeight(v.toInt()); });
  QObject::connect(anim, &QVariantAnimation::finished, this, [this, anim, open] {
    // animation_ is cleared only if it still points at this animation; a newer one may already
    // have replaced it.
    if (animation_ == anim) animation_ = nullptr;
    anim->deleteLater();
    // When opened, the cap is lifted to QWIDGETSIZE_MAX so the box can follow later size changes.
    // When folded, it stays capped at 0 and hidden, taking no space in the layout.
    if (open) {
      fieldBox_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
      fieldBox_->setMaximumHeight(0);
      fieldBox_->hide();
    }
  });
  anim->start();
}

void MobileFilterSearchBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The style sheet holds colours captured when it was built, so a palette change has to rebuild
  // it.
  if (event->type() == QEvent::PaletteChange) restyleField();
}

// On focus, the border grows by 1 px and the padding shrinks by 1 px (7→6, 8→7), so the text does
// not shift.
void MobileFilterSearchBar::restyleField() {
  const kit::KitColors c = kit::colorsOf(this);
  const QColor primary = QColor::fromRgba(c.scheme->primary);
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                       "border-radius: 12px; padding: 7px 8px; font-size: 14px; }"
                                       "QLineEdit:focus { border: 2px solid %4; padding: 6px 7px; }")
                            .arg(css(c.surface), css(c.strongText), css(QColor::fromRgba(c.scheme->outline)), css(primary)));
  const QList<QAction*> actions = field_->actions();
  // The first action is the leading search icon, added before the clear action in the constructor;
  // both are recoloured to the current neutral text colour.
  if (!actions.isEmpty()) actions.front()->setIcon(glyphIcon(Glyph::Search, c.neutralText));
  clear_->setIcon(glyphIcon(Glyph::Close, c.neutralText));
}

// ---------------------------------------------------------------------------------------------
// FilterButton

FilterButton::FilterButton(int activeCount, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), count_(activeCount), onTap_(std::move(onTap)) {
  setText(QStringLiteral("Filtrele"));
  setAccessibleName(text());
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The button only forwards taps; the badge count changes only through setActiveCount.
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(onTap_, "filter button"); });
}

// updateGeometry is needed because the width from sizeHint grows when a badge appears or widens.
void FilterButton::setActiveCount(int count) {
  count_ = count;
  updateGeometry();
  update();
}

namespace {
// Badge width is the digits' advance plus 12, but never below 20, which with radius 10 makes a
// circle. For example, "3" at about 7 px gives 20, and "128" at about 21 px gives 33.
int badgeWidth(const QFont& base, int count) {
  const QFontMetrics fm(kit::fontPx(base, 11, 700));
  return std::max(20, fm.horizontalAdvance(QString::number(count)) + 12);
}
}  // namespace

QSize FilterButton::sizeHint() const {
  const QFontMetrics fm(kit::fontPx(font(), 14, 600));
  // 14 pad, 18 glyph, 8 gap, text, 14 pad. A count above zero adds an 8 px gap and the badge, so
  // zero or a negative count shows no badge.
  int w = 14 + 18 + 8 + fm.horizontalAdvance(text()) + 14;
  if (count_ > 0) w += 8 + badgeWidth(font(), count_);
  return {w, 44};
}

void FilterButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  const bool active = count_ > 0;
  const QColor primary = QColor::fromRgba(c.scheme->primary);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(r, 8, 8);
  // There is no resting fill, only a hover or press overlay, tinted with the primary colour while
  // any filter is active.
  if (underMouse() || isDown()) p.fillPath(shape, kit::withAlpha(active ? primary : c.strongText, isDown() ? 0.10 : 0.05));
  p.setPen(QPen(active ? primary : c.neutralBorder, hasFocus() ? 2 : 1));
  p.drawPath(shape);
  const QColor content = active ? primary : c.neutralText;
  paintGlyph(p, Glyph::Tune, QRectF(14, (height() - 18) / 2.0, 18, 18), content);
  const QFont f = kit::fontPx(font(), 14, 600);
  p.setFont(f);
  p.setPen(active ? primary : c.strongText);
  const int textX = 14 + 18 + 8;
  const int textW = QFontMetrics(f).horizontalAdvance(text());
  p.drawText(QRect(textX, 0, textW + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  if (active) {
    const int bw = badgeWidth(font(), count_);
    // The badge starts 8 px after the text and is 20 px tall, centred vertically.
    const QRectF badge(textX + textW + 8, (height() - 20) / 2.0, bw, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawRoundedRect(badge, 10, 10);
    p.setPen(QColor::fromRgba(c.scheme->onPrimary));
    p.setFont(kit::fontPx(font(), 11, 700));
    p.drawText(badge, Qt::AlignCenter, QString::number(count_));
  }
}

// ---------------------------------------------------------------------------------------------
// ActiveFilterChipsRow

class ActiveFilterChipsRow::Chip : public QWidget {
 public:
  // Copies the label and the remove callback. The remove button is positioned in resizeEvent
  // rather than by a layout.
  Chip(const ActiveFilterChip& chip, QWidget* parent) : QWidget(parent), label_(chip.label), onRemove_(chip.onRemove) {
    remove_ = new KitIconButton(Glyph::Cancel, QStringLiteral("Kaldır"), true, this);
    remove_->setFixedSize(24, 24);
    remove_->setIconPixelSize(16);
    remove_->setAccessibleName(QStringLiteral("Kaldır: ") + label_);
    // The removal callback may lead the screen to call setChips, which replaces this very chip
    // while its click is still running.
    remove_->setOnClick([this] { kit::invokeSafely(onRemove_, "filter chip remove"); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QString label() const { return label_; }
  QAbstractButton* removeButton() const { return remove_; }
  QSize sizeHint() const override {
    const QFontMetrics fm(kit::fontPx(font(), 12, 500));
    // 12 pad, label, 4 gap, 24 button, 4 pad; the height is fixed at 32.
    return {12 + fm.horizontalAdvance(label_) + 4 + 24 + 4, 32};
  }

 protected:
  // Pins the button 4 px from the right edge and centres it vertically.
  void resizeEvent(QResizeEvent*) override { remove_->move(width() - 4 - 24, (height() - 24) / 2); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const kit::KitColors c = kit::colorsOf(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(kit::withAlpha(c.scheme->secondaryContainer, c.dark ? 0.6 : 0.7));
    p.setPen(QPen(c.neutralBorder, 1));
    p.drawRoundedRect(r, 8, 8);
    p.setFont(kit::fontPx(font(), 12, 500));
    p.setPen(QColor::fromRgba(c.scheme->onSecondaryContainer));
    // The text area ends at width − 28, the button's left edge.
    p.drawText(QRect(12, 0, width() - 12 - 28, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
  }

 private:
  QString label_;
  std::function<void()> onRemove_;
  KitIconButton* remove_;
};

class ActiveFilterChipsRow::Link : public QAbstractButton {
 public:
  explicit Link(QWidget* parent) : QAbstractButton(parent) {
    setText(QStringLiteral("Tüm filtreleri temizle"));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
  }
  QSize sizeHint() const override {
    const QFontMetrics fm(linkFont());
    // The extra 4 px matches the 2 px insets on each side used in paintEvent.
    return {fm.horizontalAdvance(text()) + 4, 32};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const kit::KitColors c = kit::colorsOf(this);
    QColor color = QColor::fromRgba(c.scheme->primary);
    // The colour darkens while the link is pressed.
    if (isDown()) color = color.darker(115);
    p.setFont(linkFont());
    p.setPen(color);
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
      p.setPen(QPen(color, 1, Qt::DotLine));
      // Focus is shown as a dotted box around the text line instead of a filled ring.
      p.drawRect(rect().adjusted(0, 4, -1, -5));
    }
  }

 private:
  QFont linkFont() const {
    QFont f = kit::fontPx(font(), 12.5, 600);
    f.setUnderline(true);
    return f;
  }
};

ActiveFilterChipsRow::ActiveFilterChipsRow(QList<ActiveFilterChip> chips, std::function<void()> onClearAll,
                                           QWidget* parent)
    : QWidget(parent), onClearAll_(std::move(onClearAll)) {
  // The chip area stretches while the link keeps its natural width to the right, 12 px away.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  chipArea_ = new QWidget(this);
  flow_ = new FlowLayout(chipArea_, 8, 8);
  QSizePolicy areaPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Height-for-width lets the chip area grow taller when its chips wrap onto more lines.
  areaPolicy.setHeightForWidth(true);
  chipArea_->setSizePolicy(areaPolicy);
  row->addWidget(chipArea_, 1);
  row->addSpacing(12);
  clearAll_ = new Link(this);
  row->addWidget(clearAll_, 0, Qt::AlignVCenter);
  QObject::connect(clearAll_, &QAbstractButton::clicked, this,
                   [this] { kit::invokeSafely(onClearAll_, "clear all filters"); });
  setChips(std::move(chips));
}

// Chips are rebuilt from scratch on each call, in list order.
void ActiveFilterChipsRow::setChips(QList<ActiveFilterChip> chips) {
  // A chip's own remove button may be what led here: old chips go on the next turn.
  for (Chip* old : chips_) {
    flow_->removeWidget(old);
    // Hiding at once removes the old chip from view before its deferred deletion.
    old->hide();
    old->deleteLater();
  }
  chips_.clear();
  for (const ActiveFilterChip& chip : chips) {
    auto* w = new Chip(chip, chipArea_);
    flow_->addWidget(w);
    chips_.push_back(w);
  }
  // An empty list hides the whole row, link included, so it takes no space.
  setVisible(!chips_.isEmpty());
  updateGeometry();
}

QStringList ActiveFilterChipsRow::chipLabels() const {
  QStringList labels;
  for (const Chip* chip : chips_) labels.push_back(chip->label());
  return labels;
}

QList<QAbstractButton*> ActiveFilterChipsRow::removeButtons() const {
  QList<QAbstractButton*> buttons;
  for (const Chip* chip : chips_) buttons.push_back(chip->removeButton());
  return buttons;
}

}  // namespace zentrova
