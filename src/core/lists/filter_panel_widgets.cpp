/*
 * Builds the right-side filter panel and its parts. These are a sliding overlay route that hosts a
 * built content widget, a chrome with title, scrolled body and clear/apply footer, field and
 * section labels, selectable chips, a date range field, and helpers that fill a body with chip
 * flows and bound fields. The date range field opens a compact calendar popup layered over the
 * window when the window is at least kFullWidthBelow wide, and a full-window picker route
 * otherwise. Either one reports through the field's onChanged callback: the chosen range, or
 * nullopt on clear. Chips, chrome buttons and the date field call owner code through
 * kit::invokeSafely. Lambdas that may outlive their widget hold QPointer guards.
 */
#include "core/lists/filter_panel_widgets.h"
#include "core/kit/keyboard_focus.h"

#include "core/overlays/date_picker.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/sheet_fields.h"

#include <QEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/kit/amount_echo.h"
#include "core/kit/flow_layout.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/text/formatters.h"
#include "core/text/number_input.h"
#include "core/text/quantity_format.h"

namespace zentrova {

namespace {

// A plain surface that keeps presses from reaching the barrier behind it.
class Surface : public QWidget {
 public:
  // A radius of 0 paints square corners, as the narrow full-page picker needs.
  explicit Surface(QWidget* parent, qreal radius = 0) : QWidget(parent), radius_(radius) {}
  void setRadius(qreal radius) {
    radius_ = radius;
    update();
  }

 protected:
  // Without autoFillBackground only the rounded shape is painted, so the corners outside it show
  // what lies behind.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kit::colorsOf(this).surface);
    p.drawRoundedRect(rect(), radius_, radius_);
  }
  // Accepted mouse events are not passed on to the parent widget, which here is the route itself.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

 private:
  qreal radius_;
};

// A scroll area that paints no background at any level, so the chrome's surface shows behind the
// body. widgetResizable makes the body take the viewport's width, and horizontal scrolling is off.
QScrollArea* transparentScrollArea(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  return scroll;
}

// Only WindowText changes, on a copy of the widget's palette; it is the role a QLabel draws its
// text with.
void setTextColor(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, color);
  w->setPalette(p);
}

bool isKeyboardReason(Qt::FocusReason reason) {
  return isKeyboardFocus(reason);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The panel route

int RightFilterPanel::panelWidthFor(int windowWidth) {
  // From kFullWidthBelow up, the panel is kPanelWidth wide but never wider than the window. Below
  // that it takes the whole window width.
  return windowWidth >= kFullWidthBelow ? std::min(kPanelWidth, windowWidth) : windowWidth;
}

// The barrier's alpha is kBarrierOpacity scaled to 0–255. Adding the content to the surface's
// layout re-parents it to the surface, which fills edge to edge with no margins.
RightFilterPanel::RightFilterPanel(QWidget* window, QWidget* content) : OverlayRoute(window), content_(content) {
  setBarrierColor(QColor(0, 0, 0, static_cast<int>(255 * kBarrierOpacity)));
  setAccessibleName(QStringLiteral("Filtrele"));
  setExit(kTransitionMs, QEasingCurve(QEasingCurve::InCubic));
  panel_ = new Surface(this);
  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(0, 0, 0, 0);
  if (content_) layout->addWidget(content_);
}

// Enters with OutCubic over kTransitionMs; the exit set in the constructor reverses it with
// InCubic.
void RightFilterPanel::open() { present(kTransitionMs, QEasingCurve(QEasingCurve::OutCubic)); }

// Progress 0 pushes the panel its full width off the right edge, and 1 puts it flush against that
// edge. For a panel 400 wide at progress 0.5, the offset is lround(0.5 × 400) = 200.
void RightFilterPanel::layoutSurface(qreal progress) {
  const int w = panelWidthFor(width());
  const int offset = static_cast<int>(std::lround((1.0 - progress) * w));
  panel_->setGeometry(width() - w + offset, 0, w, height());
}

QRect RightFilterPanel::surfaceRect() const { return panel_->geometry(); }

// Draws a 14-pixel shadow strip left of the panel, clear at its outer edge and at most alpha 60
// next to the panel, scaled by progress. It is skipped when the panel's left edge is at or past
// either window edge, where no strip would show.
void RightFilterPanel::paintBelowSurface(QPainter& painter) {
  const QRect r = panel_->geometry();
  if (r.left() <= 0 || r.left() >= width()) return;
  QLinearGradient shade(r.left() - 14, 0, r.left(), 0);
  shade.setColorAt(0, QColor(0, 0, 0, 0));
  shade.setColorAt(1, QColor(0, 0, 0, static_cast<int>(60 * progress())));
  painter.fillRect(QRect(r.left() - 14, 0, 14, height()), shade);
}

// Throws before anything is shown when there is no context or the builder returns no widget. The
// unique_ptr owns the content until the panel's layout takes it. The panel covers the context's
// top-level window, not the context itself.
RightFilterPanel* openRightFilterPanel(QWidget* context, const FilterPanelBuilder& build,
                                       std::function<void(const QVariant&)> onResult) {
  if (!context) throw std::invalid_argument("Pencere açılamadı.");
  std::unique_ptr<QWidget> content(build ? build() : nullptr);
  if (!content) throw std::invalid_argument("Pencere açılamadı.");
  auto* panel = new RightFilterPanel(context->window(), content.release());
  panel->setResultHandler(std::move(onResult));
  panel->open();
  return panel;
}

// ---------------------------------------------------------------------------------------------
// Chrome

FilterPanelChrome::FilterPanelChrome(const QString& title, QWidget* body, int activeCount,
                                     std::function<void()> onClear, std::function<void()> onApply, QWidget* parent)
    : QWidget(parent), activeCount_(activeCount), onClear_(std::move(onClear)), onApply_(std::move(onApply)) {
  // The order is header, divider, scrolled body, divider, footer; only the body row gets stretch.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(20, 12, 12, 12);
  title_ = new QLabel(title, this);
  close_ = new KitIconButton(Glyph::Close, QStringLiteral("Kapat"), false, this);
  // Closes through OverlayRoute, so the chrome keeps no pointer to the panel that holds it.
  close_->setOnClick([this] { OverlayRoute::popNearest(this); });
  header->addWidget(title_, 1);
  header->addWidget(close_);
  column->addLayout(header);
  column->addWidget(kit::makeDivider(this));

  // With no body given, an empty column with spacing 8 and a trailing stretch is made, so
  // bodyLayout() still returns a QVBoxLayout.
  if (!body) {
    body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setSpacing(8);
    bodyColumn->addStretch(1);
  }
  body_ = body;
  // The margins go on the body's own layout, so the scroll area and its scrollbar stay flush with
  // the panel edges.
  if (QLayout* l = body_->layout()) l->setContentsMargins(20, 16, 20, 20);
  auto* scroll = transparentScrollArea(this);
  scroll->setWidget(body_);
  body_->setAutoFillBackground(false);  // setWidget turned it on: the panel shows through
  column->addWidget(scroll, 1);
  column->addWidget(kit::makeDivider(this));

  auto* footer = new QHBoxLayout;
  footer->setContentsMargins(20, 12, 20, 16);
  footer->setSpacing(12);
  clear_ = new KitButton(QStringLiteral("Temizle"), KitButton::Variant::Outlined, this);
  // The apply label shows the active count from the start; setActiveCount rewrites it later.
  apply_ = new KitButton(applyLabel(activeCount_), KitButton::Variant::Filled, this);
  apply_->setFillColor(QColor::fromRgba(kit::kBrandTeal));
  clear_->setFixedHeight(44);
  apply_->setFixedHeight(44);
  // Each click reads the stored callback from the member and runs it through kit::invokeSafely.
  clear_->setOnClick([this] { kit::invokeSafely(onClear_, "filter clear"); });
  apply_->setOnClick([this] { kit::invokeSafely(onApply_, "filter apply"); });
  footer->addWidget(clear_, 1);
  // Stretch 2 against clear's 1, so apply gets twice clear's share of the spare footer width.
  footer->addWidget(apply_, 2);
  column->addLayout(footer);
  // Runs only after title_ exists; changeEvent runs it again on palette and font changes.
  restyle();
}

// Zero or a negative count gives plain "Filtrele", and 3 gives "Filtrele (3)".
QString FilterPanelChrome::applyLabel(int activeCount) {
  if (activeCount <= 0) return QStringLiteral("Filtrele");
  return QStringLiteral("Filtrele (%1)").arg(activeCount);
}

void FilterPanelChrome::setActiveCount(int count) {
  activeCount_ = count;
  apply_->setText(applyLabel(count));
  // The label widens as the count gains digits; updateGeometry makes the footer layout read the
  // new size hint.
  apply_->updateGeometry();
}

// Null when the body's layout is not a QVBoxLayout.
QVBoxLayout* FilterPanelChrome::bodyLayout() const { return qobject_cast<QVBoxLayout*>(body_->layout()); }

// The chrome paints its own ground, and the transparent scroll area and body show it through.
void FilterPanelChrome::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kit::colorsOf(this).surface);
}

// Font changes matter because restyle derives the title font from font().
void FilterPanelChrome::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) restyle();
}

void FilterPanelChrome::restyle() {
  title_->setFont(kit::fontPx(font(), 17, 700));
  setTextColor(title_, kit::colorsOf(this).strongText);
}

FilterFieldLabel::FilterFieldLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  restyle();
}

void FilterFieldLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) restyle();
}

void FilterFieldLabel::restyle() {
  setFont(kit::fontPx(QWidget::font(), 12.5, 600));
  setTextColor(this, kit::colorsOf(this).neutralText);
}

FilterSectionLabel::FilterSectionLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  restyle();
}

void FilterSectionLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) restyle();
}

void FilterSectionLabel::restyle() {
  // The 6-pixel top margin sets a section apart from the fields above it.
  setContentsMargins(0, 6, 0, 0);
  setFont(kit::fontPx(QWidget::font(), 15, 700));
  setTextColor(this, kit::colorsOf(this).strongText);
}

// ---------------------------------------------------------------------------------------------
// Chips

FilterChipBase::FilterChipBase(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), selected_(selected), onTap_(std::move(onTap)) {
  // The label doubles as the accessible name. StrongFocus lets both Tab and clicks focus the chip,
  // and paintEvent draws the ring itself from keyboardFocus_.
  setText(label);
  setAccessibleName(label);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setProperty("ownFocusRing", true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A tap never changes selected_ here; only setSelected does, so the owner's onTap decides the
  // new state.
  QObject::connect(this, &QAbstractButton::clicked, this, [this] { kit::invokeSafely(onTap_, "filter chip"); });
}

// Repaints only when the state actually changes.
void FilterChipBase::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

// Only focus that arrives by keyboard shows the ring; a click that focuses the chip leaves
// keyboardFocus_ false.
void FilterChipBase::focusInEvent(QFocusEvent* event) {
  keyboardFocus_ = isKeyboardReason(event->reason());
  QAbstractButton::focusInEvent(event);
}

void FilterChipBase::focusOutEvent(QFocusEvent* event) {
  keyboardFocus_ = false;
  QAbstractButton::focusOutEvent(event);
}

namespace {

// content is both the text and icon colour and the base of the hover and press wash.
struct ChipLook {
  QColor fill;
  QColor border;
  QColor content;
};

// A chosen chip's ground: a light tint of its colour on a light page; on a dark one the tint
// lies over the chips' own grey, so a chosen chip stands out brighter than the others, never dimmer.
QColor chosenFill(const kit::KitColors& c, const QColor& tint) {
  // On a light page it is the tint at 10% alpha; on a dark page it is opaque, since fromRgbF
  // defaults alpha to 1.
  if (!c.dark) return kit::withAlpha(tint, 0.10);
  const QColor under = c.neutralFill;
  // Each channel moves 28% of the way from neutralFill toward the tint. With neutralFill red at
  // 0.2 and tint red at 0.6, red becomes 0.2 + 0.4 × 0.28 = 0.312.
  constexpr qreal share = 0.28;
  return QColor::fromRgbF(under.redF() + (tint.redF() - under.redF()) * share,
                          under.greenF() + (tint.greenF() - under.greenF()) * share,
                          under.blueF() + (tint.blueF() - under.blueF()) * share);
}

// Paints the fill, then a wash of the content colour (6% alpha on hover, 10% while pressed), then
// the outline, 2 pixels wide with a focus ring and 1 otherwise. The outline comes last so the wash
// never covers it.
void paintChipFrame(QPainter& p, const QRectF& r, qreal radius, const ChipLook& look, bool hovered, bool pressed,
                    bool focusRing) {
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(r, radius, radius);
  p.fillPath(shape, look.fill);
  if (hovered || pressed) p.fillPath(shape, kit::withAlpha(look.content, pressed ? 0.10 : 0.06));
  p.setPen(QPen(look.border, focusRing ? 2 : 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(shape);
}

}  // namespace

FilterQuickChip::FilterQuickChip(Glyph icon, const QString& label, bool selected, std::function<void()> onTap,
                                 QWidget* parent)
    : FilterQuickChip(glyphIcon(icon, Qt::black), label, selected, std::move(onTap), parent) {}

FilterQuickChip::FilterQuickChip(const QIcon& icon, const QString& label, bool selected, std::function<void()> onTap,
                                 QWidget* parent)
    : FilterChipBase(label, selected, std::move(onTap), parent), icon_(icon) {}

// 12 padding, a 16-pixel icon, a 6 gap, the text, then 14 padding, measured in the same font
// paintEvent uses. A text 50 pixels wide gives 98 × 36.
QSize FilterQuickChip::sizeHint() const {
  const QFontMetrics fm(kit::fontPx(font(), 12.5, 600));
  return {12 + 16 + 6 + fm.horizontalAdvance(text()) + 14, 36};
}

void FilterQuickChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const kit::KitColors c = kit::colorsOf(this);
  // Dark pages tint with brandText, light pages with the brand teal.
  const QColor tint = c.dark ? c.brandText : QColor::fromRgba(kit::kBrandTeal);
  ChipLook look = isSelected() ? ChipLook{chosenFill(c, tint), kit::withAlpha(tint, c.dark ? 0.8 : 0.5), c.brandText}
                               : ChipLook{c.neutralFill, c.neutralBorder, c.neutralText};
  // Keyboard focus overrides the border colour in both states.
  if (keyboardFocus()) look.border = c.brandText;
  // The half-pixel inset centres the 1-pixel antialiased stroke on whole pixels instead of letting
  // the widget edge clip half of it.
  paintChipFrame(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, look, underMouse(), isDown(), keyboardFocus());
  const int iconY = (height() - 16) / 2;
  paintTintedIcon(p, icon_, QRect(12, iconY, 16, 16), look.content);
  p.setPen(look.content);
  p.setFont(kit::fontPx(font(), 12.5, 600));
  // The text runs from after the icon and gap to 10 pixels short of the right edge, 4 more than
  // the 14 the size hint reserves.
  p.drawText(QRect(12 + 16 + 6, 0, width() - (12 + 16 + 6) - 10, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

FilterMultiSelectChip::FilterMultiSelectChip(const QString& label, const QColor& accent, bool selected,
                                             std::function<void()> onTap, QWidget* parent)
    : FilterChipBase(label, selected, std::move(onTap), parent), accent_(accent) {}

// 14 pixels of padding on each side of the text, 32 high.
QSize FilterMultiSelectChip::sizeHint() const {
  const QFontMetrics fm(kit::fontPx(font(), 12, 600));
  return {14 + fm.horizontalAdvance(text()) + 14, 32};
}

void FilterMultiSelectChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const kit::KitColors c = kit::colorsOf(this);
  ChipLook look = isSelected() ? ChipLook{chosenFill(c, accent_), kit::withAlpha(accent_, c.dark ? 0.8 : 0.5), accent_}
                               : ChipLook{c.neutralFill, c.neutralBorder, c.neutralText};
  // A selected chip keeps its accent as the focus border; an unselected one uses brandText.
  if (keyboardFocus()) look.border = isSelected() ? accent_ : c.brandText;
  // At the hinted height of 32 the radius is 16, a full pill; it stops growing at 20 for taller
  // chips.
  paintChipFrame(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), std::min(20.0, height() / 2.0), look, underMouse(),
                 isDown(), keyboardFocus());
  p.setPen(look.content);
  p.setFont(kit::fontPx(font(), 12, 600));
  p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------------------------------------
// Date range field

namespace {

// The band around the card left for its painted shadow; the card's margins and the popup's
// placement both subtract it.
constexpr int kCardShadow = 10;
constexpr int kPopupGap = 6;

// A raised card: the compact calendar's frame.
class Card : public QWidget {
 public:
  // The band is 8 on top and 12 at the bottom, so the shadow hangs below the card.
  explicit Card(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kCardShadow, kCardShadow - 2, kCardShadow, kCardShadow + 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same insets as the layout margins, so the painted card lies exactly under the calendar.
    const QRectF card = QRectF(rect()).adjusted(kCardShadow, kCardShadow - 2, -kCardShadow, -kCardShadow - 2);
    // Ten rings, each wider and lower than the last, with alpha 16 − (3i)/2 in integers and at
    // least 1. i = 1 gives 15, i = 2 gives 13, i = 10 gives 1; stacked, they darken toward the
    // card.
    for (int i = 1; i <= kCardShadow; ++i) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, std::max(1, 16 - (3 * i) / 2)));
      p.drawRoundedRect(card.adjusted(-i * 0.7, -i * 0.5, i * 0.7, i * 0.9), 12 + i * 0.7, 12 + i * 0.7);
    }
    const kit::KitColors c = kit::colorsOf(this);
    // Dark schemes draw the card borderless on surfaceContainerHigh; light ones draw it white with
    // a faint neutral border.
    p.setBrush(c.dark ? QColor::fromRgba(c.scheme->surfaceContainerHigh) : QColor(Qt::white));
    p.setPen(c.dark ? Qt::NoPen : QPen(kit::withAlpha(c.neutralBorder, 0.8), 1));
    p.drawRoundedRect(card, 12, 12);
  }
  // A press on the card's margin or background stops here instead of reaching the layer beneath.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// The full-window picker of narrow windows.
class RangePickerRoute : public OverlayRoute {
 public:
  // A page with cancel and save, a caption, a summary of both ends and a compact calendar without
  // its own footer. Save is enabled only once a full range is chosen.
  RangePickerRoute(QWidget* window, std::optional<DateRange> initial, QDate today,
                   std::function<void(DateRange)> onSave)
      : OverlayRoute(window), onSave_(std::move(onSave)) {
    setBarrierColor(QColor(0, 0, 0, 90));
    setExit(RightFilterPanel::kTransitionMs, QEasingCurve(QEasingCurve::InCubic));
    surface_ = new Surface(this);
    auto* column = new QVBoxLayout(surface_);
    column->setContentsMargins(8, 8, 8, 16);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    auto* close = new KitIconButton(Glyph::Close, QStringLiteral("İptal"), false, surface_);
    close->setOnClick([this] { pop(); });
    save_ = new KitButton(QStringLiteral("Kaydet"), KitButton::Variant::Text, surface_);
    save_->setOnClick([this] { save(); });
    top->addWidget(close);
    top->addStretch(1);
    top->addWidget(save_);
    column->addLayout(top);

    auto* caption = new QLabel(QStringLiteral("Tarih aralığı seç"), surface_);
    caption->setFont(kit::fontPx(font(), 13, 600));
    setTextColor(caption, kit::colorsOf(this).neutralText);
    summary_ = new QLabel(surface_);
    summary_->setFont(kit::fontPx(font(), 22));
    setTextColor(summary_, kit::colorsOf(this).strongText);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(16, 4, 16, 12);
    texts->setSpacing(6);
    texts->addWidget(caption);
    texts->addWidget(summary_);
    column->addLayout(texts);

    CompactRangeCalendar::Options options;
    // For a today in year Y, the calendar spans from January 1 of Y−5 to January 1 of Y+1.
    options.firstDate = QDate(today.year() - 5, 1, 1);
    options.lastDate = QDate(today.year() + 1, 1, 1);
    options.footer = false;
    // The width is taken from the window at construction; without a window, the calendar's default
    // width goes through the same clamp.
    options.width = calendarWidthFor(window ? window->width() : CompactRangeCalendar::kWidth);
    // A current range the picker cannot show starts it empty rather than out of bounds.
    if (initial && (initial->start < options.firstDate || initial->end > options.lastDate)) initial.reset();
    // Today is clamped into the span so the calendar starts on a date it can show.
    QDate shownToday = std::clamp(today, options.firstDate, options.lastDate);
    calendar_ = new CompactRangeCalendar(initial, {}, {}, options, surface_, shownToday);
    // Every selection change refreshes the summary and the save button; confirming inside the
    // calendar saves just as the button does.
    calendar_->setOnSelectionChanged([this] { refresh(); });
    calendar_->setOnConfirm([this] { save(); });
    column->addWidget(calendar_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    refresh();
  }

  void open() {
    present(RightFilterPanel::kTransitionMs, QEasingCurve(QEasingCurve::OutCubic));
    // Days are typed from the start (Tab reaches the days and their arrows).
    calendar_->focusDateField();
  }
  CompactRangeCalendar* calendar() const { return calendar_; }

 protected:
  // 16 pixels of room on each side, kept between 280 and 420: a window 360 wide gives 328, and one
  // 1000 wide gives 420.
  static int calendarWidthFor(int windowWidth) { return std::clamp(windowWidth - 32, 280, 420); }
  void layoutSurface(qreal progress) override {
    if (!surface_ || !calendar_) return;
    // The surface starts a quarter of the route's height lower and rises as progress reaches 1. At
    // progress 0 in a route 800 high, that is 200 pixels.
    const int slide = static_cast<int>(std::lround((1.0 - progress) * height() * 0.25));
    if (width() >= RightFilterPanel::kFullWidthBelow) {
      // Wide windows: a card in the middle rather than a page of empty space.
      constexpr int kCardWidth = 460;
      calendar_->setCalendarWidth(kCardWidth - 40);
      surface_->setRadius(28);
      // The height is the surface's hint plus 24 but leaves at least 16 above and below. The card
      // slides only a quarter as far as the full page does.
      const int h = std::min(height() - 32, surface_->sizeHint().height() + 24);
      surface_->setGeometry((width() - kCardWidth) / 2, (height() - h) / 2 + slide / 4, kCardWidth, h);
      return;
    }
    calendar_->setCalendarWidth(calendarWidthFor(width()));
    surface_->setRadius(0);
    // Narrow windows: the surface is the whole page, square-cornered.
    surface_->setGeometry(0, slide, width(), height());
  }
  QRect surfaceRect() const override { return surface_->geometry(); }

 private:
  // Unset ends show the words for start and end. Save is enabled only while selection() has a
  // value.
  void refresh() {
    const auto range = calendar_->selection();
    const QString start = calendar_->start().isValid() ? Formatters::dateOnly(calendar_->start()) : QStringLiteral("Başlangıç");
    const QString end = calendar_->end().isValid() ? Formatters::dateOnly(calendar_->end()) : QStringLiteral("Bitiş");
    summary_->setText(start + QStringLiteral(" – ") + end);
    save_->setEnabled(range.has_value());
  }
  // The range is copied before pop(true), so the callback never reads the calendar of a closing
  // route. Popping with a result lets showDateRangePicker's handler tell a save from a cancel.
  void save() {
    const auto range = calendar_->selection();
    if (!range) return;
    const DateRange chosen = *range;
    pop(true);
    kit::invokeSafely([&] { if (onSave_) onSave_(chosen); }, "date range picker");
  }

  std::function<void(DateRange)> onSave_;
  Surface* surface_ = nullptr;
  KitButton* save_ = nullptr;
  QLabel* summary_ = nullptr;
  CompactRangeCalendar* calendar_ = nullptr;
};

}  // namespace

// The compact popup: a layer over the whole window that closes on any press outside its card.
class FilterDateRangeField::Popup : public QWidget {
 public:
  // A layer the size of the window, parented to the window, with the card inside it. The
  // calendar's save and clear callbacks hold a QPointer to the field.
  Popup(FilterDateRangeField* field, QWidget* window) : QWidget(window), field_(field), window_(window) {
    setFocusPolicy(Qt::StrongFocus);
    card_ = new Card(this);
    QPointer<FilterDateRangeField> guard(field);
    calendar_ = new CompactRangeCalendar(
        field->range_,
        [guard](DateRange range) {
          if (!guard) return;
          guard->report(range);
          // Checked again because report runs owner code that may delete the field.
          if (guard) guard->closePopup();
        },
        [guard] {
          if (!guard) return;
          guard->report(std::nullopt);
          if (guard) guard->closePopup();
        },
        card_, field->today());
    card_->layout()->addWidget(calendar_);
    // Layout requests from the card and resizes of the window both re-place the card.
    card_->installEventFilter(this);
    window->installEventFilter(this);
    // The layer covers the window before place runs, because place measures against the layer's
    // own width and height.
    setGeometry(window->rect());
    place();
  }
  // window_ is a QPointer, so a window that is already gone is skipped.
  ~Popup() override {
    if (window_) window_->removeEventFilter(this);
  }

  CompactRangeCalendar* calendar() const { return calendar_; }

  // The shadow band is pulled back so the visible card lands kPopupGap below the field. With the
  // field's bottom at y 100, below.y is 106 and y = 106 − 10 + 2 = 98, so the visible top is 98 +
  // 8 = 106.
  void place() {
    if (!field_ || !window_) return;
    card_->adjustSize();
    const QSize size = card_->size();
    const QPoint below = field_->mapTo(window_, QPoint(0, field_->height() + kPopupGap));
    int x = below.x() - kCardShadow;
    int y = below.y() - kCardShadow + 2;
    // Kept inside the window: above the field when there is no room below.
    if (y + size.height() > height()) {
      // Here the card's visible bottom sits kPopupGap above the field's top. If even that runs off
      // the top, the card goes as low as it fits, or to 0 when it is taller than the window.
      const int above = field_->mapTo(window_, QPoint(0, 0)).y() - kPopupGap - size.height() + kCardShadow + 2;
      y = above >= 0 ? above : std::max(0, height() - size.height());
    }
    // The std::max keeps clamp's upper bound from falling below its lower one when the card is
    // wider than the layer.
    x = std::clamp(x, 0, std::max(0, width() - size.width()));
    card_->move(x, y);
  }

 protected:
  // Falls through to the base implementation, so the window and the card still receive these
  // events.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Resize) {
      setGeometry(window_->rect());
      place();
    } else if (watched == card_ && event->type() == QEvent::LayoutRequest) {
      place();
    }
    return QWidget::eventFilter(watched, event);
  }
  // Every press on the layer is swallowed, so nothing under it gets clicked; a press outside the
  // card also closes the popup.
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (!card_->geometry().contains(event->position().toPoint()) && field_) field_->closePopup();
  }
  // Escape closes the popup when the key reaches the layer; other keys go to the base handler.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape && field_) {
      event->accept();
      field_->closePopup();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  // Tab goes round the calendar's own controls: what is under the layer is out of reach.
  bool focusNextPrevChild(bool next) override {
    // Candidate stops are visible, enabled widgets that accept Tab focus and have no focus proxy.
    std::vector<QWidget*> stops;
    for (QWidget* w : calendar_->findChildren<QWidget*>())
      if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) stops.push_back(w);
    if (stops.empty()) return true;  // in the order they were made, which is where they stand
    const auto at = std::find(stops.begin(), stops.end(), window()->focusWidget());
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t to = next ? 0 : n - 1;
    // Focus wraps round. With 4 stops and focus on the last, Tab gives (3 + 1) % 4 = 0, and
    // Shift+Tab from the first gives (0 + 3) % 4 = 3. Focus outside the calendar jumps to the
    // first or last stop.
    if (at != stops.end()) to = ((at - stops.begin()) + (next ? 1 : n - 1)) % n;
    stops[static_cast<std::size_t>(to)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

 private:
  QPointer<FilterDateRangeField> field_;
  QPointer<QWidget> window_;
  Card* card_;
  CompactRangeCalendar* calendar_;
};

// The clear button floats at the right edge, placed by resizeEvent, and shows only while a range
// is set. The accessible name is the text the field displays.
FilterDateRangeField::FilterDateRangeField(std::optional<DateRange> range, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), range_(range), onChanged_(std::move(onChanged)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  clear_ = new KitIconButton(Glyph::Close, QStringLiteral("Temizle"), true, this);
  clear_->setIconPixelSize(16);
  // Clearing only reports nullopt; range_ changes only when the owner calls setRange.
  clear_->setOnClick([this] { report(std::nullopt); });
  clear_->setVisible(range_.has_value());
  setAccessibleName(displayText());
}

// The popup's parent is the window, not the field, so the field deletes it itself.
FilterDateRangeField::~FilterDateRangeField() { delete popup_.data(); }

QSize FilterDateRangeField::sizeHint() const { return {260, 44}; }

// Keeps the clear button, the accessible name and the painting in step with the new range.
void FilterDateRangeField::setRange(std::optional<DateRange> range) {
  range_ = range;
  clear_->setVisible(range_.has_value());
  setAccessibleName(displayText());
  update();
}

QString FilterDateRangeField::displayText() const {
  if (!range_) return QStringLiteral("Başlangıç → Bitiş");
  return Formatters::dateOnly(range_->start) + QStringLiteral(" → ") + Formatters::dateOnly(range_->end);
}

// Null while no compact popup is open, for example when the full picker is in use.
CompactRangeCalendar* FilterDateRangeField::popupCalendar() const {
  auto* popup = dynamic_cast<Popup*>(popup_.data());
  return popup ? popup->calendar() : nullptr;
}

// With no callback set, nothing happens; the field never changes range_ on its own.
void FilterDateRangeField::report(std::optional<DateRange> range) {
  if (!onChanged_) return;
  kit::invokeSafely([&] { onChanged_(range); }, "date range field");
}

// One picker at a time: an open popup or a full picker that is still present blocks another. The
// window width chooses the kind, by the same threshold as the filter panel.
void FilterDateRangeField::openPicker() {
  if (popup_ || (picker_ && picker_->isPresent())) return;
  if (window()->width() >= RightFilterPanel::kFullWidthBelow) showCompactPopup();
  else openFullPicker();
}

// The layer is raised over the window's other children and shown before it takes focus; focus then
// moves into the calendar.
void FilterDateRangeField::showCompactPopup() {
  auto* popup = new Popup(this, window());
  markWindowOverlay(popup);
  popup_ = popup;
  popup->raise();
  popup->show();
  popup->setFocus(Qt::PopupFocusReason);
  // Days are typed from the start (Tab reaches the days and their arrows).
  popup->calendar()->focusDateField();
}

// Only a saved range is reported; cancelling leaves the field unchanged. The guard drops a save
// that arrives after the field is gone.
void FilterDateRangeField::openFullPicker() {
  QPointer<FilterDateRangeField> guard(this);
  auto* route = new RangePickerRoute(window(), range_, today(), [guard](DateRange range) {
    if (guard) guard->report(range);
  });
  picker_ = route;
  route->open();
}

// With no window, done gets nullopt at once and no route is made. Otherwise a save reports the
// range, and any close without a result reports nullopt.
OverlayRoute* showDateRangePicker(QWidget* context, std::optional<DateRange> initial, const QDate& today,
                                  std::function<void(std::optional<DateRange>)> done) {
  if (!context || !context->window()) {
    if (done) kit::invokeSafely([&] { done(std::nullopt); }, "date range picker");
    return nullptr;
  }
  // Shared because both the save lambda and the result handler call the same callback.
  auto callback = std::make_shared<std::function<void(std::optional<DateRange>)>>(std::move(done));
  auto* route = new RangePickerRoute(context->window(), initial, today, [callback](DateRange range) {
    if (*callback) (*callback)(range);
  });
  // "Kaydet" pops with a result and reports the range itself; every other close is a cancel.
  route->setResultHandler([callback](const QVariant& result) {
    // A valid result means save closed the route and has already reported the range.
    if (result.isValid() || !*callback) return;
    kit::invokeSafely([&] { (*callback)(std::nullopt); }, "date range picker");
  });
  route->open();
  return route;
}

// popup_ is cleared before hiding, so openPicker and paintEvent see no popup at once. deleteLater
// is used because this runs from the popup's own calendar callbacks and event handlers. Focus
// returns to the field when it is visible.
void FilterDateRangeField::closePopup() {
  if (!popup_) return;
  QWidget* popup = popup_.data();
  popup_ = nullptr;
  popup->hide();
  popup->deleteLater();
  if (isVisible()) setFocus(Qt::PopupFocusReason);
}

// The field is drawn as focused, with a 1.5 teal border, while its popup is open. Icon and text
// take strong colours when a range is set and hint colours otherwise.
void FilterDateRangeField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const kit::KitColors c = kit::colorsOf(this);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(r, 10, 10);
  p.fillPath(shape, c.neutralFill);
  if (underMouse()) p.fillPath(shape, kit::withAlpha(c.strongText, 0.04));
  const bool focused = hasFocus() || popup_;
  p.setPen(QPen(focused ? QColor::fromRgba(kit::kBrandTeal) : c.neutralBorder, focused ? 1.5 : 1));
  p.drawPath(shape);
  paintGlyph(p, Glyph::CalendarMonth, QRectF(12, (height() - 18) / 2.0, 18, 18), range_ ? c.brandText : c.neutralText);
  p.setFont(kit::fontPx(font(), 13.5, range_ ? 600 : 400));
  p.setPen(range_ ? c.strongText : c.hintText);
  // The text stops short of the clear button while it shows, otherwise 12 from the edge, and is
  // elided on the right to fit.
  const int right = range_ ? clear_->width() + 8 : 12;
  const QRect textRect(12 + 18 + 10, 0, width() - (12 + 18 + 10) - right, height());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(p.font()).elidedText(displayText(), Qt::ElideRight, textRect.width()));
}

// A click opens the picker only when a left press began on the field and the release lands inside
// it; std::exchange resets the flag either way.
void FilterDateRangeField::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void FilterDateRangeField::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (std::exchange(pressed_, false) && rect().contains(event->position().toPoint())) openPicker();
}

// Return, Enter and Space open the picker; other keys go to the base handler.
void FilterDateRangeField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    event->accept();
    openPicker();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The clear button sits 6 pixels from the right edge, centred vertically.
void FilterDateRangeField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  clear_->move(width() - clear_->width() - 6, (height() - clear_->height()) / 2);
}

// No label is added when it is empty. Constructing the FlowLayout with flow as its parent installs
// it on flow.
QWidget* addFilterChipFlow(QWidget* parent, QVBoxLayout* body, const QString& label) {
  if (!label.isEmpty()) body->addWidget(new FilterFieldLabel(label, parent));
  auto* flow = new QWidget(parent);
  new FlowLayout(flow);
  body->addWidget(flow);
  return flow;
}

// Only direct children are removed; deleteLater keeps this callable from a chip's own tap handler.
void clearFilterChips(QWidget* flow) {
  if (!flow) return;
  for (QWidget* w : flow->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->deleteLater();
}

// The lambda walks up from max to the first FilterPanelChrome ancestor and focuses its apply
// button with a Tab reason. Outside a chrome, or once max is deleted, it does nothing.
void chainFilterBounds(QLineEdit* min, QLineEdit* max) {
  QPointer<QLineEdit> from(max);
  chainReturn({min, max}, [from] {
    for (QWidget* w = from; w; w = w->parentWidget())
      if (auto* chrome = dynamic_cast<FilterPanelChrome*>(w)) return chrome->applyButton()->setFocus(Qt::TabFocusReason);
  });
}

// Both fields start from the current bounds formatted for editing. Their object names are "min"
// and "max" joined to name.
FilterBoundFields addFilterBoundFields(QWidget* parent, QVBoxLayout* body, const QString& label, const QString& name,
                                       std::optional<double> min, std::optional<double> max,
                                       std::function<void(std::optional<double>, std::optional<double>)> onEdit) {
  body->addWidget(new FilterFieldLabel(label, parent));
  auto* bounds = new QWidget(parent);
  auto* row = new QHBoxLayout(bounds);
  row->setContentsMargins(0, 0, 0, 0);
  FilterBoundFields fields;
  fields.min = new QLineEdit(min ? formatBoundForEditing(*min) : QString(), bounds);
  fields.max = new QLineEdit(max ? formatBoundForEditing(*max) : QString(), bounds);
  fields.min->setObjectName(QStringLiteral("min") + name);
  fields.max->setObjectName(QStringLiteral("max") + name);
  fields.min->setPlaceholderText(QStringLiteral("Min ₺"));
  fields.max->setPlaceholderText(QStringLiteral("Max ₺"));
  // Captures the two field pointers by value and takes ownership of onEdit. Each report re-parses
  // both fields, so onEdit always gets the pair.
  auto report = [fields, onEdit = std::move(onEdit)] {
    onEdit(parseDecimalInput(fields.min->text()), parseDecimalInput(fields.max->text()));
  };
  for (QLineEdit* e : {fields.min, fields.max}) {
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited ignores text set by the program. parent is the connection's context, so the
    // connection ends when parent is destroyed.
    QObject::connect(e, &QLineEdit::textEdited, parent, report);
    row->addWidget(e);
  }
  body->addWidget(bounds);
  addAmountEcho(fields.min);
  addAmountEcho(fields.max);
  chainFilterBounds(fields.min, fields.max);
  return fields;
}

}  // namespace zentrova
