#include "core/overlays/overlay_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/typed_work.h"

namespace zentrova {

namespace {
constexpr int kRadius = 24;
constexpr int kWindowMargin = 20;
constexpr int kRise = 16;
const QMargins kCardMargins(24, 22, 24, 18);
constexpr int kBodySpacing = 14;

// What scrolls between a dialog's title and its actions. No least height of its own: a
// wrapping label's least size is that of a narrow column, far taller than at the card's width,
// and the scroll area would make the column that tall (gaps under the fields and a scroll bar
// in a card that has the room); it is as tall as its height for the width, or the view.
class DialogMiddle : public QWidget {
 public:
  QSize minimumSizeHint() const override { return {0, 0}; }
};

}  // namespace

class OverlayDialog::Card : public QWidget {
 public:
  explicit Card(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    QPainter p(this);
    kit::paintSurface(p, this, path);
  }
};

OverlayDialog::OverlayDialog(QWidget* window, QWidget* content, bool dismissible)
    : OverlayRoute(window), card_(new Card(this)), content_(content) {
  setBarrierDismissible(dismissible);
  setBarrierColor(QColor(0, 0, 0, 138));
  setExit(kExitMs, QEasingCurve::InCubic);
  auto* layout = new QVBoxLayout(card_);
  layout->setContentsMargins(kCardMargins);
  body_ = dynamic_cast<DialogBody*>(content_);
  if (body_) {
    // It scrolls its own middle, between a title and actions that stay.
    body_->setParent(card_);
    layout->addWidget(body_);
  } else {
    // Other content taller than the window scrolls inside the card instead of squeezing.
    scroll_ = overlayScroll(card_, content_);
    layout->addWidget(scroll_);
  }
  // Content that grows (a month of six weeks) grows the card, rather than scroll inside it.
  content_->installEventFilter(this);
}

bool OverlayDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::LayoutRequest) relayoutKeepingTop();
  return OverlayRoute::eventFilter(watched, event);
}

void OverlayDialog::relayoutKeepingTop() {
  keepTop_ = true;
  layoutSurface(progress());
  keepTop_ = false;
}

QWidget* OverlayDialog::card() const { return card_; }

void OverlayDialog::open() {
  if (asksBeforeDiscard_) watchTypedWork(content_);
  present(kEnterMs, QEasingCurve::OutCubic);
  // As a sheet: after the content's own first turn, which may choose a field of its own.
  QTimer::singleShot(0, this, [this] { kit::invokeSafely([this] { focusDefault(); }, "dialog focus"); });
}

bool OverlayDialog::asksBeforeEscape() const { return asksBeforeDiscard_ && holdsTypedWork(content_); }

void OverlayDialog::setDefaultFocus(QWidget* widget) { defaultFocus_ = widget; }

void OverlayDialog::focusDefault() {
  if (!defaultFocus_) {
    focusFirstField();
    return;
  }
  if (!isPresent() || topOf(this) != this || !card_->isVisible()) return;  // once the card shows
  const QWidget* focus = window()->focusWidget();
  if (focus && focus != this && isAncestorOf(focus)) return;  // the content or the user chose
  defaultFocus_->setFocus(Qt::PopupFocusReason);
}

void OverlayDialog::relayout() {
  if (QLayout* l = content_->layout()) l->activate();
  if (QLayout* l = card_->layout()) l->activate();
  relayoutKeepingTop();
  update();
}

void OverlayDialog::layoutSurface(qreal progress) {
  const int width = std::max(200, std::min(kMaxWidth, this->width() - 2 * kWindowMargin));
  // The content's own height at the card's inner width; the scroll area around it has none.
  const int inner = width - kCardMargins.left() - kCardMargins.right();
  const int contentHeight = body_                           ? body_->naturalHeight(inner)
                            : content_->hasHeightForWidth() ? content_->heightForWidth(inner)
                                                            : content_->sizeHint().height();
  // Never taller than the window less its margin: what is more scrolls.
  const int height = std::min(contentHeight + kCardMargins.top() + kCardMargins.bottom(),
                              this->height() - 2 * kWindowMargin);
  const int x = (this->width() - width) / 2;
  int y = (this->height() - height) / 2 + static_cast<int>((1 - progress) * kRise);
  // Content that grows or shrinks in place (a chip added, a message shown) moves the bottom
  // edge only, so the field being typed into stays under the pointer; a window resize centres.
  if (keepTop_ && card_->isVisible() && progress >= 1.0)
    y = std::max(kWindowMargin, std::min(card_->y(), this->height() - kWindowMargin - height));
  const QRect before = card_->geometry();
  card_->setGeometry(x, y, width, height);
  // The shadow reaches past the card: its old edge is painted over with the card's move.
  if (card_->geometry() != before) update();
  const bool shown = progress > 0.01;
  const bool appears = shown && !card_->isVisible();
  card_->setVisible(shown);
  // A hidden card's fields cannot take the keyboard: the first field is chosen once it shows
  // (unless the content or the user chose one already).
  if (appears && isPresent())
    QTimer::singleShot(0, this, [this] { kit::invokeSafely([this] { focusDefault(); }, "dialog focus"); });
}

QRect OverlayDialog::surfaceRect() const { return card_->geometry(); }

void OverlayDialog::paintBelowSurface(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF r = card_->geometry();
  for (int i = 1; i <= 6; ++i) {
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(10 * progress())));
    painter.drawRoundedRect(r.adjusted(-i, -i + 3, i, i + 3), kRadius + i, kRadius + i);
  }
}

DialogBody::DialogBody(const QString& title, const QString& text, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(kBodySpacing);
  title_ = new QLabel(title, this);
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  title_->setFont(kit::fontPx(font(), 22, QFont::DemiBold));
  outer->addWidget(title_);
  middle_ = new DialogMiddle;
  column_ = new QVBoxLayout(middle_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(kBodySpacing);
  text_ = new QLabel(text, middle_);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setFont(kit::fontPx(font(), 14));
  text_->setVisible(!text.isEmpty());
  text_->installEventFilter(this);
  column_->addWidget(text_);
  scroll_ = overlayScroll(this, middle_);
  // Given what is left between the title and the actions, however little.
  scroll_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  middle_->installEventFilter(this);
  outer->addWidget(scroll_, 1);
  outer->addSpacing(4);
  actions_ = new QHBoxLayout;
  actions_->setSpacing(8);
  actions_->addStretch(1);
  outer->addLayout(actions_);
  syncMiddle();
  keepFocusInView(scroll_);
}

int DialogBody::naturalHeight(int width) const {
  int height = 0;
  int parts = 0;
  const auto add = [&](int h) {
    height += h;
    ++parts;
  };
  if (!title_->isHidden()) add(title_->heightForWidth(width));
  if (!scroll_->isHidden()) {
    // Measured beside a scroll bar: a bar shown once (while the card grew into place) narrows
    // the text, which then wraps to a line more than at the full width and keeps the bar for good.
    const int column = std::max(1, width - scroll_->verticalScrollBar()->sizeHint().width());
    add(middle_->hasHeightForWidth() ? middle_->heightForWidth(column) : middle_->sizeHint().height());
  }
  add(4);
  if (actions_->count() > 1) add(actions_->sizeHint().height());
  return height + kBodySpacing * (parts - 1);
}

void DialogBody::syncMiddle() {
  bool any = false;
  for (int i = 0; i < column_->count() && !any; ++i)
    if (QWidget* w = column_->itemAt(i)->widget()) any = !w->isHidden();
  scroll_->setVisible(any);
}

bool DialogBody::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
      if (watched != middle_) syncMiddle();
      break;
    case QEvent::LayoutRequest:
      // What scrolls changed its height: the dialog fits its card to it again.
      if (watched == middle_) QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void DialogBody::addContent(QWidget* widget) {
  widget->setParent(middle_);
  widget->installEventFilter(this);
  column_->addWidget(widget);
  syncMiddle();
}

KitButton* DialogBody::addAction(const QString& label, bool primary, bool danger) {
  auto* button = new KitButton(label, primary || danger ? KitButton::Variant::Filled : KitButton::Variant::Text, this);
  // Filled in the theme's red, read at every paint (see KitButton).
  button->setProperty("danger", danger);
  actions_->addWidget(button);
  return button;
}

OverlayDialog* openChoiceDialog(QWidget* from, const QString& title, const QString& text, const QString& cancelLabel,
                                const QString& confirmLabel, bool danger, std::function<void(bool)> done,
                                bool irreversible) {
  if (!from || !from->window()) {
    if (done) done(false);
    return nullptr;
  }
  auto* body = new DialogBody(title, text);
  KitButton* cancel = body->addAction(cancelLabel, false);
  KitButton* confirm = body->addAction(confirmLabel, !danger, danger);
  auto* dialog = new OverlayDialog(from->window(), body);
  cancel->setOnClick([dialog] { dialog->pop(false); });
  confirm->setOnClick([dialog] { dialog->pop(true); });
  dialog->setResultHandler([done = std::move(done)](const QVariant& result) {
    if (done) done(result.isValid() && result.toBool());
  });
  dialog->setDefaultFocus(danger || irreversible ? cancel : confirm);
  dialog->open();
  return dialog;
}

}  // namespace zentrova
