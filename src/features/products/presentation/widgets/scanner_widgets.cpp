/*
 * Widgets for the camera scanner. ScannerCameraView paints the latest picture cropped to fill and
 * a rounded scanning frame over it, recoloured while busy or during a short pulse, with a timed
 * notice placed just above that frame. CameraErrorView replaces the picture when the camera fails:
 * it paints a crossed-out camera above the failure message and has a button that runs the
 * manual-entry callback. openManualBarcodeDialog builds an overlay dialog for typing a code.
 * ScanLinesModel exposes the controller's lines by row, and ScanLineDelegate paints each row and
 * maps clicks on its minus, plus and remove squares back to that row's action, run after the click
 * event.
 */
#include "features/products/presentation/widgets/scanner_widgets.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/overlays/overlay_dialog.h"
#include "core/text/formatters.h"
#include "core/text/plain_text.h"
#include "core/text/quantity_format.h"

namespace zentrova {

namespace {
constexpr QRgb kAmber = 0xFFFFC107;
constexpr QRgb kPulseGreen = 0xFF4CAF50;
constexpr QRgb kPulseRed = 0xFFF44336;
}  // namespace

ScannerCameraView::ScannerCameraView(QSize frameSize, QWidget* parent) : QWidget(parent), frameSize_(frameSize) {
  // paintEvent always starts by filling the whole rect with black, so Qt does not need to erase
  // the background before each frame.
  setAttribute(Qt::WA_OpaquePaintEvent);
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("scannerNotice"));
  notice_->setTextFormat(Qt::PlainText);
  notice_->setWordWrap(true);
  notice_->setAlignment(Qt::AlignCenter);
  notice_->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 166); padding: 6px 10px;"));
  notice_->hide();
}

void ScannerCameraView::showNotice(const QString& text) {
  // It names a file of the user's folder: one plain line, whatever the name holds.
  notice_->setText(plainSingleLine(text, 300));
  notice_->show();
  placeNotice();
  // Each notice raises the serial, so a timer left from an earlier notice finds a newer serial and
  // leaves the label shown. Example: notices at 0 ms and 3000 ms; the first timer fires at 4000
  // ms, sees 1 ≠ 2 and does nothing; the second hides the notice at 7000 ms.
  const int serial = ++noticeSerial_;
  QTimer::singleShot(kNoticeMs, this, [this, serial] {
    if (serial == noticeSerial_) notice_->hide();
  });
}

void ScannerCameraView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeNotice();
}

void ScannerCameraView::placeNotice() {
  // A hidden notice is not laid out. showNotice shows the label before it calls this, so a new
  // notice is always placed.
  if (!notice_->isVisible()) return;
  // The width is at most 420 and leaves 16 px on each side. It is clamped at 0 on a widget
  // narrower than 32 px. Example: width 300 gives w = 268 at x = 16.
  const int w = std::max(0, std::min(width() - 32, 420));
  const int h = notice_->heightForWidth(w);
  const QRect frame = scanFrameRect();
  // The notice sits 12 px above the frame's top. The clamp at 0 pins it to the top edge when the
  // frame is too high for it to fit above.
  notice_->setGeometry((width() - w) / 2, std::max(0, frame.top() - h - 12), w, h);
  notice_->raise();
}

void ScannerCameraView::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void ScannerCameraView::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  update();
}

void ScannerCameraView::setFrameLift(int px) {
  lift_ = px;
  // The frame moves, so the notice is placed again to follow it and the frame is repainted.
  placeNotice();
  update();
}

void ScannerCameraView::pulse(camera::HapticImpact impact) {
  pulse_ = impact;
  // This uses the same serial scheme as notices: a newer pulse inside kPulseMs keeps its colour
  // for its own full span, and older timers return without clearing it.
  const int serial = ++pulseSerial_;
  update();
  QTimer::singleShot(kPulseMs, this, [this, serial] {
    if (serial != pulseSerial_) return;
    pulse_.reset();
    update();
  });
}

QRect ScannerCameraView::scanFrameRect() const {
  QRect r(QPoint(0, 0), frameSize_);
  // The centre is the widget's middle raised by lift_, but never above half the frame's height
  // plus 8, so the frame's top stays at least 8 px inside the widget. Example: frame 240 high,
  // widget 400 high, lift 150: 200 − 150 = 50 < 128, so the centre is 128 and the top is 8.
  r.moveCenter(QPoint(width() / 2, std::max(frameSize_.height() / 2 + 8, height() / 2 - lift_)));
  return r;
}

void ScannerCameraView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (!picture_.isNull() && width() > 0 && height() > 0) {
    // Cropped to fill: the part of the picture with this widget's aspect, centred.
    const qreal scale = std::max(qreal(width()) / picture_.width(), qreal(height()) / picture_.height());
    // The larger ratio makes the picture cover both dimensions; src is the widget's size in
    // picture pixels, centred. Example: widget 400×400 and picture 640×480 give scale max(0.625,
    // 0.833) = 0.833, src 480×480, source x = 80, y = 0.
    const QSizeF src(width() / scale, height() / scale);
    const QRectF source((picture_.width() - src.width()) / 2, (picture_.height() - src.height()) / 2, src.width(),
                        src.height());
    p.drawImage(QRectF(rect()), picture_, source);
  }
  p.setRenderHint(QPainter::Antialiasing);
  QColor border = busy_ ? QColor::fromRgb(kAmber) : QColor(Qt::white);
  qreal width = 2;
  // A pulse overrides both the busy and idle colours: heavy draws kPulseRed at 6 px, and any other
  // impact draws kPulseGreen at 4 px.
  if (pulse_) {
    border = QColor::fromRgb(*pulse_ == camera::HapticImpact::heavy ? kPulseRed : kPulseGreen);
    width = *pulse_ == camera::HapticImpact::heavy ? 6 : 4;
  }
  p.setPen(QPen(border, width));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(scanFrameRect()).adjusted(1, 1, -1, -1), 12, 12);
}

CameraErrorView::CameraErrorView(const camera::ScannerFailure& failure, std::function<void()> manualEntry,
                                 QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(16);
  column->addStretch(1);
  // The 72 px holds the icon that paintEvent draws: 56 px of icon plus a 16 px gap above the
  // message. Changing one of these values means changing the other.
  column->addSpacing(72);  // the icon, painted
  message_ = new QLabel(cameraErrorMessage(failure), this);
  message_->setTextFormat(Qt::PlainText);
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignCenter);
  message_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  message_->setFont(kit::fontPx(font(), 15));
  column->addWidget(message_);
  auto* button = new QPushButton(glyphIcon(Glyph::Keyboard, Qt::white), QStringLiteral("Barkodu Elle Gir"), this);
  button->setObjectName(QStringLiteral("cameraErrorManualEntry"));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral(
      "QPushButton { color: white; background: transparent; border: 1px solid white; border-radius: 20px;"
      " padding: 8px 18px; min-height: 24px; } QPushButton:focus { border: 2px solid white; }"));
  // manualEntry is copied into the lambda, so the button holds the callback for as long as it
  // lives.
  QObject::connect(button, &QPushButton::clicked, this,
                   [manualEntry] { kit::invokeSafely(manualEntry, "camera error manual entry"); });
  column->addWidget(button, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

QString CameraErrorView::message() const { return message_->text(); }

void CameraErrorView::setBottomInset(int px) {
  // The bottom margin never drops below the constructor's 24 px. A larger inset pushes the
  // stretched column, so the message and button move up.
  layout()->setContentsMargins(24, 24, 24, std::max(24, px));
}

void CameraErrorView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // A camera, crossed out, above the message.
  const int size = 56;
  // The box is placed from the message's laid-out top, so the icon follows the layout instead of a
  // fixed position.
  const QRectF box(width() / 2.0 - size / 2.0, message_->geometry().top() - 16 - size, size, size);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // With size 56 the body is 36×26, 16 px below the box top. The lens is a trapezoid from the
  // body's right edge to the box's right edge, and a diagonal line across the box crosses the
  // camera out.
  const QRectF body(box.left() + 4, box.top() + 16, size - 20, size - 30);
  p.drawRoundedRect(body, 4, 4);
  QPolygonF lens;
  lens << QPointF(body.right(), body.center().y() - 4) << QPointF(box.right() - 2, body.top() + 2)
       << QPointF(box.right() - 2, body.bottom() - 2) << QPointF(body.right(), body.center().y() + 4);
  p.drawPolygon(lens);
  p.drawLine(QPointF(box.left() + 2, box.top() + 6), QPointF(box.right() - 2, box.bottom() - 6));
}

QLineEdit* openManualBarcodeDialog(QWidget* from, const QString& confirmLabel, const QString& initial,
                                   std::function<void(const std::optional<QString>&)> done) {
  // Without an origin widget or its window, nothing is built and the caller gets null.
  if (!from || !from->window()) return nullptr;
  auto* body = new DialogBody(QStringLiteral("Barkodu Elle Gir"));
  auto* label = new QLabel(QStringLiteral("Barkod"));
  label->setFont(kit::fontPx(body->font(), 12));
  body->addContent(label);
  auto* field = new QLineEdit;
  field->setObjectName(QStringLiteral("manualBarcodeField"));
  field->setAccessibleName(QStringLiteral("Barkod"));
  field->setMaxLength(20000);
  field->setMinimumHeight(40);
  body->addContent(field);
  KitButton* cancel = body->addAction(QStringLiteral("İptal"), false);
  KitButton* confirm = body->addAction(confirmLabel, true);
  auto* dialog = new OverlayDialog(from->window(), body);
  dialog->setAsksBeforeDiscard(true);
  // pop() without a value yields an invalid QVariant, which the result handler turns into nullopt.
  // Confirm and Return both pop the trimmed text.
  cancel->setOnClick([dialog] { dialog->pop(); });
  confirm->setOnClick([dialog, field] { dialog->pop(field->text().trimmed()); });
  QObject::connect(field, &QLineEdit::returnPressed, dialog, [dialog, field] { dialog->pop(field->text().trimmed()); });
  // done is moved into the handler. A null done is allowed, and the result is then dropped.
  dialog->setResultHandler([done = std::move(done)](const QVariant& result) {
    if (!done) return;
    done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
  });
  dialog->open();
  // The initial text is set after the dialog opens. end(false) puts the cursor after it with
  // nothing selected, so further typing continues the keys already given.
  field->setText(initial);
  field->setFocus(Qt::PopupFocusReason);
  field->end(false);
  return field;
}

int ScanLinesModel::rowCount(const QModelIndex& parent) const {
  // This is a flat list: only the invalid root index has rows.
  return parent.isValid() ? 0 : static_cast<int>(controller_.lines().size());
}

const ContinuousScanController::Line* ScanLinesModel::line(int row) const {
  // The pointer refers to an element of the controller's lines, so it must not be kept across a
  // change to those lines.
  if (row < 0 || row >= rowCount()) return nullptr;
  return &controller_.lines()[static_cast<std::size_t>(row)];
}

QVariant ScanLinesModel::data(const QModelIndex& index, int role) const {
  const auto* l = line(index.row());
  if (!l) return {};
  // Display and accessible text are the name, ", " and the quantity; every other role is empty.
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
    return l->product.name + QStringLiteral(", ") + formatQuantity(l->quantity);
  return {};
}

QRect ScanLineDelegate::actionRect(const QRect& row, Action action) {
  // From the right: remove, plus, quantity (48 wide), minus.
  const int s = 36;
  const int y = row.center().y() - s / 2;
  const int right = row.right() - 8;
  switch (action) {
    case Action::remove: return QRect(right - s, y, s, s);
    case Action::plus: return QRect(right - 2 * s - 4, y, s, s);
    case Action::minus: return QRect(right - 3 * s - 4 - 48, y, s, s);
  }
  return {};
}

QSize ScanLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kRowHeight};
}

void ScanLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = static_cast<const ScanLinesModel*>(index.model());
  const auto* line = model->line(index.row());
  if (!line) return;
  const kit::KitColors colors = kit::colorsOf(option.widget);
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect r = option.rect;
  if (option.state & QStyle::State_HasFocus) p->fillRect(r, kit::withAlpha(colors.neutralFill, 0.8));
  const QRect minus = actionRect(r, Action::minus);
  // The text runs from 16 px in to 8 px before minus, but it is never narrower than 40 px, even in
  // a very narrow row.
  const QRect textBox(r.left() + 16, r.top() + 10, std::max(40, minus.left() - 8 - r.left() - 16), r.height() - 20);
  QFont title = kit::fontPx(option.font, 15, QFont::DemiBold);
  p->setFont(title);
  p->setPen(colors.strongText);
  const QFontMetrics tm(title);
  // Both text lines are elided to the box width so they stop before the buttons.
  p->drawText(QRect(textBox.left(), textBox.top(), textBox.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
              tm.elidedText(line->product.name, Qt::ElideRight, textBox.width()));
  QFont small = kit::fontPx(option.font, 13);
  p->setFont(small);
  p->setPen(colors.neutralText);
  const QFontMetrics sm(small);
  p->drawText(QRect(textBox.left(), textBox.top() + tm.height() + 2, textBox.width(), sm.height()),
              Qt::AlignLeft | Qt::AlignVCenter,
              sm.elidedText(Formatters::currency(line->product.price) + QStringLiteral(" / ") + line->product.unit,
                            Qt::ElideRight, textBox.width()));
  const QColor iconColor = colors.neutralText;
  paintGlyph(*p, Glyph::Remove, QRectF(minus).adjusted(7, 7, -7, -7), iconColor);
  const QRect plus = actionRect(r, Action::plus);
  paintGlyph(*p, Glyph::Add, QRectF(plus).adjusted(7, 7, -7, -7), iconColor);
  p->setFont(kit::fontPx(option.font, 15, QFont::Bold));
  p->setPen(colors.strongText);
  // The quantity is centred in the gap from minus.right()+2, which is 45 px wide with the offsets
  // above.
  p->drawText(QRect(minus.right() + 2, r.top(), plus.left() - minus.right() - 4, r.height()), Qt::AlignCenter,
              formatQuantity(line->quantity));
  paintGlyph(*p, Glyph::Close, QRectF(actionRect(r, Action::remove)).adjusted(7, 7, -7, -7),
             QColor::fromRgb(0xFFE53935));
  p->setPen(colors.divider);
  p->drawLine(r.left() + 16, r.bottom(), r.right(), r.bottom());
  p->restore();
}

bool ScanLineDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
  // Only a left-button release acts. Presses and every other event return false and keep the
  // default handling, and a hit returns true to consume the release.
  if (event->type() != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  for (Action a : {Action::minus, Action::plus, Action::remove}) {
    if (actionRect(option.rect, a).contains(mouse->position().toPoint())) {
      const int row = index.row();
      // The model changes under the view: act after this event.
      QTimer::singleShot(0, this, [this, row, a] {
        if (onAction_) kit::invokeSafely([&] { onAction_(row, a); }, "scan line action");
      });
      return true;
    }
  }
  return false;
}

bool ScanLineDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
  // The tooltip is shown only over the remove square; elsewhere the base class handles the event.
  if (event->type() == QEvent::ToolTip && actionRect(option.rect, Action::remove).contains(event->pos())) {
    QToolTip::showText(event->globalPos(), QStringLiteral("Yanlış okundu, çıkar"), view);
    return true;
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace zentrova
