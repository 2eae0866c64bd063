#include "core/overlays/overlay_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"

namespace zentrova {

namespace {
constexpr int kRadius = 24;
constexpr int kWindowMargin = 20;
constexpr int kRise = 16;
const QMargins kCardMargins(24, 22, 24, 18);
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
  // A dialog taller than the window (a long form showing its messages) scrolls inside its card
  // instead of squeezing its fields.
  scroll_ = new QScrollArea(card_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Not a Tab stop of its own: the keyboard goes to the fields, which it scrolls into view.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setWidget(content_);
  content_->setAutoFillBackground(false);  // setWidget turned it on; the card paints the surface
  layout->addWidget(scroll_);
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
  present(kEnterMs, QEasingCurve::OutCubic);
  // As a sheet: after the content's own first turn, which may choose a field of its own.
  QTimer::singleShot(0, this, [this] { kit::invokeSafely([this] { focusFirstField(); }, "dialog focus"); });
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
  const int contentHeight =
      content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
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
    QTimer::singleShot(0, this, [this] { kit::invokeSafely([this] { focusFirstField(); }, "dialog focus"); });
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
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(14);
  title_ = new QLabel(title, this);
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  title_->setFont(kit::fontPx(font(), 22, QFont::DemiBold));
  column_->addWidget(title_);
  text_ = new QLabel(text, this);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setFont(kit::fontPx(font(), 14));
  text_->setVisible(!text.isEmpty());
  column_->addWidget(text_);
  actions_ = new QHBoxLayout;
  actions_->setSpacing(8);
  actions_->addStretch(1);
  column_->addSpacing(4);
  column_->addLayout(actions_);
}

void DialogBody::addContent(QWidget* widget) {
  widget->setParent(this);
  column_->insertWidget(column_->count() - 2, widget);
}

KitButton* DialogBody::addAction(const QString& label, bool primary, bool danger) {
  auto* button = new KitButton(label, primary || danger ? KitButton::Variant::Filled : KitButton::Variant::Text, this);
  // Filled in the theme's red, read at every paint (see KitButton).
  button->setProperty("danger", danger);
  actions_->addWidget(button);
  return button;
}

OverlayDialog* openChoiceDialog(QWidget* from, const QString& title, const QString& text, const QString& cancelLabel,
                                const QString& confirmLabel, bool danger, std::function<void(bool)> done) {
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
  dialog->open();
  confirm->setFocus(Qt::PopupFocusReason);
  return dialog;
}

}  // namespace zentrova
