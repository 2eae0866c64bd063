/*
 * Builds the frame every settings page shares and the small widget helpers used inside pages. The
 * constructor puts a bar (back arrow, title, an actions row) above two panels that take the same
 * space: a loading/error panel and a scrolling column of capped width. showLoading, showError and
 * showBody switch between them by hiding one and showing the other, and a new page starts on the
 * body. The back arrow, Esc and Alt+Left all go through goBack, which prefers a handler set by the
 * page over popping the detail screen. The free functions and the GlyphLabel and ElidedLabel
 * classes make labels, cards, chips and icons; GlyphLabel reads its theme colour at each paint,
 * while infoBox fixes its tint at creation.
 */
#include "features/settings/presentation/widgets/settings_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/kit/circular_progress_indicator.h"
#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/window/detail_pane.h"

namespace zentrova {

namespace {
// Caps the scrolling column's width; contentWidth uses the same cap, so both agree.
constexpr int kMaxContentWidth = 1000;
}

SettingsPage::SettingsPage(const QString& title, QWidget* parent) : QWidget(parent) {
  // Gives the root column, the bar widget and the bar's row; everything below is added to these.
  const auto [root, bar, barRow] = makeDetailPageFrame(this);
  back_ = makeDetailBackButton(bar);
  back_->setOnClick([this] { goBack(); });
  barRow->addWidget(back_);
  title_ = new QLabel(title, bar);
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(kit::fontPx(font(), 20, QFont::DemiBold));
  title_->setMinimumWidth(40);
  // Stretch 1 gives the title the width left between the back arrow and the actions, and the
  // minimum of 40 lets it shrink that far.
  barRow->addWidget(title_, 1);
  // Empty here; pages add their buttons through barActions().
  actions_ = new QHBoxLayout;
  actions_->setSpacing(8);
  barRow->addLayout(actions_);

  // The stretches above and below centre the spinner and the state text vertically. The panel
  // shares root's stretch with the scroll column, and only one of the two is shown at a time.
  loading_ = new QWidget(this);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new CircularProgressIndicator(36, 4, loading_), 0, Qt::AlignCenter);
  stateText_ = new QLabel(loading_);
  stateText_->setWordWrap(true);
  stateText_->setAlignment(Qt::AlignCenter);
  stateText_->setTextFormat(Qt::PlainText);
  loadingColumn->addWidget(stateText_);
  loadingColumn->addStretch(1);
  root->addWidget(loading_, 1);

  // The 16 px side margins here are the 32 taken off in contentWidth.
  const ScrollColumn scroll = addScrollColumn(this, root, kMaxContentWidth, QMargins(16, 8, 16, 32), 16);
  scroll_ = scroll.scroll;
  columnWidget_ = scroll.body;
  column_ = scroll.column;
  // Pages that load data call showLoading themselves.
  showBody();
}

QString SettingsPage::title() const { return title_->text(); }

int SettingsPage::contentWidth() const {
  // Takes the two 16 px side margins (32) and 12 more off the page width, then clamps to 0 and to
  // the cap. E.g. width 700 gives 656; width 1200 gives 1000.
  return std::min(kMaxContentWidth, std::max(0, width() - 32 - 12));
}

void SettingsPage::showLoading() {
  scroll_->hide();
  stateText_->hide();
  // showError hides the spinner, so loading must show it again.
  loading_->findChild<CircularProgressIndicator*>()->show();
  loading_->show();
}

// Reuses the loading panel with the spinner hidden and the text in its place.
void SettingsPage::showError(const QString& text) {
  scroll_->hide();
  loading_->findChild<CircularProgressIndicator*>()->hide();
  stateText_->setText(text);
  stateText_->show();
  loading_->show();
}

void SettingsPage::showBody() {
  loading_->hide();
  scroll_->show();
}

// Uses isHidden rather than isVisible, so it answers correctly before the page is on screen.
bool SettingsPage::isShowingBody() const { return !scroll_->isHidden(); }

void SettingsPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() & Qt::AltModifier)) {
    goBack();
    return;
  }
  // Any other key goes on to QWidget's handling.
  QWidget::keyPressEvent(event);
}

void SettingsPage::goBack() {
  // A handler set through setOnBack replaces popping the detail screen entirely.
  if (onBack_)
    onBack_();
  else
    popDetailScreen(this);
}

QLabel* settingsText(const QString& text, qreal px, int weight, bool muted, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(kit::fontPx(label->font(), px, weight));
  // The palette role, not a fixed colour, so the muted tone follows palette changes.
  if (muted) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QFrame* settingsCard(QWidget* parent, QVBoxLayout** layout, int margin) {
  auto* card = new QFrame(parent);
  card->setProperty("card", true);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(0);
  // `layout` may be null when the caller does not need the column.
  if (layout) *layout = column;
  return card;
}

GlyphLabel::GlyphLabel(Glyph glyph, int px, QColor color, QWidget* parent, bool muted)
    : QWidget(parent), glyph_(glyph), color_(color), muted_(muted) {
  setFixedSize(px, px);
}

void GlyphLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Chosen at every paint: an explicit colour wins; an invalid one falls back to the theme, muted
  // or primary.
  const QColor c = color_.isValid() ? color_
                   : muted_         ? kit::colorsOf(this).neutralText
                                    : QColor::fromRgb(kit::schemeOf(this).primary);
  paintGlyph(p, glyph_, QRectF(rect()), c);
}

QWidget* sectionTitle(Glyph glyph, const QString& title, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(new GlyphLabel(glyph, 18, QColor(), row));
  layout->addWidget(settingsText(title, 15, QFont::Bold, false, row), 1);
  return row;
}

QWidget* infoBox(const QString& text, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("settingsInfoBox"));
  // The tint is baked into the stylesheet at creation; the object name keeps the rule on this
  // frame, off the child labels.
  const QColor tint = kit::withAlpha(kit::schemeOf(parent).primary, 0.08);
  box->setStyleSheet(QStringLiteral("QFrame#settingsInfoBox { background: %1; border-radius: 8px; }")
                         .arg(tint.name(QColor::HexArgb)));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(8);
  row->addWidget(new GlyphLabel(Glyph::Shield, 18, QColor(), box), 0, Qt::AlignTop);
  row->addWidget(settingsText(text, 13, QFont::Normal, false, box), 1);
  return box;
}

QLabel* chipLabel(const QString& text, const QColor& color, QWidget* parent, bool filled) {
  auto* chip = new QLabel(text, parent);
  chip->setTextFormat(Qt::PlainText);
  chip->setFont(kit::fontPx(chip->font(), 12, QFont::DemiBold));
  chip->setAlignment(Qt::AlignCenter);
  // Filled: white text on the solid colour. Otherwise the colour as text on a 14% alpha of itself.
  chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px; }")
                          .arg(filled ? QStringLiteral("white") : color.name(),
                               filled ? color.name() : kit::withAlpha(color, 0.14).name(QColor::HexArgb)));
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return chip;
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  // The Ignored horizontal policy lets the layout give any width; the text is elided to it instead
  // of widening the label.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
  full_ = text;
  refresh();
}

// Matches refresh's 20 px floor.
QSize ElidedLabel::minimumSizeHint() const { return {20, QLabel::minimumSizeHint().height()}; }

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  refresh();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // Cut for the font it is drawn in: a font set after the text would draw it wider than cut.
  if (event->type() == QEvent::FontChange) refresh();
}

void ElidedLabel::refresh() {
  // Capped at 2000 characters, with newlines made spaces, before eliding to the width (at least
  // 20) so it stays one line.
  QString oneLine = full_.left(2000);
  oneLine.replace(u'\n', u' ');
  const QString shown = fontMetrics().elidedText(oneLine, Qt::ElideRight, std::max(20, width()));
  setText(shown);
  // The whole text, in a tooltip, whenever the line does not show it all.
  setToolTip(shown != full_ || full_.size() > 40 ? full_.left(400) : QString());
}

void paintLogoCircle(QPainter& p, const QRectF& box, const QImage& image, const QColor& ground, const QColor& mark,
                     qreal markPx) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath circle;
  circle.addEllipse(box);
  p.fillPath(circle, ground);
  // The clip keeps the image inside the circle; save/restore undo it for the caller.
  if (!image.isNull()) {
    p.setClipPath(circle);
    kit::drawImageCovering(p, image, box);
  } else {
    paintGlyph(p, Glyph::Storefront,
               QRectF(box.center().x() - markPx / 2, box.center().y() - markPx / 2, markPx, markPx), mark);
  }
  p.restore();
}

}  // namespace zentrova
