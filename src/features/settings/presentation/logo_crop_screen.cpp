/*
 * Lets the user choose which square of a picked picture becomes the business logo.
 * decodePickedImage bounds the picture's size before it reaches LogoCropScreen; the logocrop
 * functions hold the geometry that both the on-screen Frame and the final PNG render use, so what
 * is shown and what is saved agree. The slider and mouse drags both go through setZoom and dragBy,
 * which clamp zoom and pan and repaint the frame. confirm or cancel hands the result to the done
 * callback through finish, and the destructor sends none if neither ran.
 */
#include "features/settings/presentation/logo_crop_screen.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/kit/kit_buttons.h"
#include "core/kit/kit_style.h"
#include "core/window/detail_pane.h"

namespace zentrova {

namespace {
constexpr int kMaxPickedWidth = 2000;
// Passed to QImageReader::setAllocationLimit, which counts megabytes; a picture needing more fails
// to read and yields a null image.
constexpr int kAllocationLimitMb = 256;
constexpr int kSliderSteps = 300;  // 1.00 … 4.00 in hundredths
}  // namespace

QImage decodePickedImage(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kAllocationLimitMb);
  reader.setAutoTransform(true);
  // Reading the header size first lets a large picture be decoded straight to the smaller size
  // where the format supports it; an unknown size leaves decoding at full size.
  const QSize size = reader.size();
  // The height bound 1 << 20 is far beyond any real height, so the width decides: 4000 × 3000 is
  // read as 2000 × 1500.
  if (size.isValid() && size.width() > kMaxPickedWidth) reader.setScaledSize(size.scaled(kMaxPickedWidth, 1 << 20, Qt::KeepAspectRatio));
  QImage image = reader.read();
  if (image.isNull()) return {};
  // Covers readers that ignored the scaled size or reported no size up front.
  if (image.width() > kMaxPickedWidth) image = image.scaledToWidth(kMaxPickedWidth, Qt::SmoothTransformation);
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace logocrop {

QPointF clampPan(double zoom, QPointF pan) {
  // Half the extra width the zoom adds to a 300-pixel frame: zoom 2 allows ±150, zoom 1 allows no
  // pan at all.
  const double limit = (zoom - 1.0) * kFrame / 2.0;
  return {std::clamp(pan.x(), -limit, limit), std::clamp(pan.y(), -limit, limit)};
}

QRectF pictureRect(QSizeF picture, double zoom, QPointF pan) {
  if (picture.isEmpty()) return {};
  // The larger ratio makes the short side fill the frame: a 600 × 300 picture gets max(0.5, 1) =
  // 1, so at zoom 1 it is drawn 600 × 300 centred and the frame sees its middle 300 pixels.
  const double cover = std::max(kFrame / picture.width(), kFrame / picture.height());
  const QSizeF size(picture.width() * cover * zoom, picture.height() * cover * zoom);
  // Pan is the offset of the picture's centre from the frame's centre, in frame pixels.
  const QPointF centre(kFrame / 2.0 + pan.x(), kFrame / 2.0 + pan.y());
  return {centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()};
}

QImage renderFrame(const QImage& picture, double zoom, QPointF pan) {
  // RGB32 has no alpha, so the white fill shows wherever the picture does not reach and the PNG
  // comes out opaque; a ratio of 1 keeps the result exactly 300 × 300 pixels.
  QImage out(kFrame, kFrame, QImage::Format_RGB32);
  out.setDevicePixelRatio(1.0);
  out.fill(Qt::white);
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawImage(pictureRect(picture.size(), zoom, pan), picture);
  p.end();
  return out;
}

}  // namespace logocrop

// The 300 × 300 square, the picture in it and the round guide over it.
class LogoCropScreen::Frame : public QWidget {
 public:
  explicit Frame(LogoCropScreen* owner) : QWidget(owner), owner_(owner) {
    setFixedSize(logocrop::kFrame, logocrop::kFrame);
    setCursor(Qt::SizeAllCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QImage& scaled = scaledPicture();
    // The target uses the current pan while the cached image depends only on zoom and size, so
    // dragging repaints without rescaling.
    const QRectF target = logocrop::pictureRect(owner_->picture_.size(), owner_->zoom_, owner_->pan_);
    // The cached copy already has the target's size: a plain blit per repaint.
    p.drawImage(target.topLeft(), scaled);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // Darkens everything outside the round guide; the saved PNG is still the full square, since
    // renderFrame draws no circle.
    p.fillPath(outside.subtracted(circle), QColor(0, 0, 0, 110));
    p.setPen(QPen(QColor(255, 255, 255, 200), 2));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  void mousePressEvent(QMouseEvent* e) override {
    // Only a left press starts a drag; last_ holds the previous pointer position in frame
    // coordinates.
    if (e->button() == Qt::LeftButton) last_ = e->position();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // A move with no recorded press, such as one that began outside the frame, does nothing.
    if (!(e->buttons() & Qt::LeftButton) || !last_) return;
    const QPointF delta = e->position() - *last_;
    last_ = e->position();
    // Each delta is taken from the previous event, so the picture follows the pointer one to one
    // until clampPan stops it at an edge.
    owner_->dragBy(delta);
  }
  void mouseReleaseEvent(QMouseEvent*) override { last_.reset(); }

 private:
  const QImage& scaledPicture() {
    // Pan does not change the size, so it is left at zero here.
    const QSizeF size = logocrop::pictureRect(owner_->picture_.size(), owner_->zoom_, {}).size();
    // Rounded to whole pixels and at least 1 so a tiny picture never asks for an empty scale.
    const QSize px(std::max(1, static_cast<int>(std::lround(size.width()))),
                   std::max(1, static_cast<int>(std::lround(size.height()))));
    // Rescales when the zoom changed or the wanted device-pixel size no longer matches the cache,
    // as after moving to a screen with another pixel ratio.
    if (cacheZoom_ != owner_->zoom_ || cache_.size() != px * devicePixelRatioF()) {
      const qreal dpr = devicePixelRatioF();
      // Scaled to device pixels and tagged with the ratio so the blit in paintEvent maps one to
      // one on high-density screens.
      cache_ = owner_->picture_.scaled(px * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      cache_.setDevicePixelRatio(dpr);
      cacheZoom_ = owner_->zoom_;
    }
    return cache_;
  }

  LogoCropScreen* owner_;
  std::optional<QPointF> last_;
  QImage cache_;
  // -1 is outside the 1–4 zoom range, so the first paint always fills the cache.
  double cacheZoom_ = -1;
};

LogoCropScreen::LogoCropScreen(QImage picture, Result done, QWidget* parent)
    : SettingsPage(QStringLiteral("Logoyu Konumlandır"), parent), picture_(std::move(picture)), done_(std::move(done)) {
  // Every callback below checks this QPointer, so one firing after the screen is destroyed is
  // ignored.
  QPointer<LogoCropScreen> self(this);
  setOnBack([self] {
    if (self) self->cancel();
  });
  auto* hint = settingsText(QStringLiteral("Fare ile sürükleyerek ve aşağıdaki çubukla yakınlaştırarak logonun hangi "
                                           "bölümünün görüneceğini ayarlayabilirsin."),
                            13, QFont::Normal, true, columnWidget());
  hint->setAlignment(Qt::AlignCenter);
  hint->setContentsMargins(24, 0, 24, 0);
  column()->addWidget(hint);
  frame_ = new Frame(this);
  // Frame is built with the screen as parent and then moved into the column widget so the column
  // layout places it.
  frame_->setParent(columnWidget());
  // The frame stands in the middle of the height the hint and the controls leave.
  column()->addStretch(1);
  column()->addWidget(frame_, 0, Qt::AlignCenter);
  column()->addStretch(1);

  auto* zoomRow = new QHBoxLayout;
  zoomRow->setContentsMargins(24, 0, 24, 0);
  auto* minus = new QLabel(QStringLiteral("−"), columnWidget());
  minus->setFont(kit::fontPx(font(), 20));
  zoomRow->addWidget(minus);
  slider_ = new QSlider(Qt::Horizontal, columnWidget());
  slider_->setRange(0, kSliderSteps);
  slider_->setAccessibleName(QStringLiteral("Yakınlaştırma"));
  connect(slider_, &QSlider::valueChanged, this, [self](int v) {
    // Maps the slider to zoom linearly: v = 150 gives 1 + 3 × 150 / 300 = 2.5.
    if (self) self->setZoom(logocrop::kMinZoom + (logocrop::kMaxZoom - logocrop::kMinZoom) * v / kSliderSteps);
  });
  zoomRow->addWidget(slider_, 1);
  auto* plus = new QLabel(QStringLiteral("+"), columnWidget());
  plus->setFont(kit::fontPx(font(), 20));
  zoomRow->addWidget(plus);
  column()->addLayout(zoomRow);
  auto* dragHint = settingsText(QStringLiteral("Fare ile sürükle"), 13, QFont::Normal, true, columnWidget());
  dragHint->setAlignment(Qt::AlignCenter);
  column()->addWidget(dragHint);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  cancel_ = new KitButton(QStringLiteral("İptal"), KitButton::Variant::Outlined, columnWidget());
  use_ = new KitButton(QStringLiteral("Kullan"), KitButton::Variant::Filled, columnWidget());
  for (KitButton* b : {cancel_, use_}) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(48);
    buttons->addWidget(b, 1);
  }
  cancel_->setOnClick([self] {
    if (self) self->cancel();
  });
  use_->setOnClick([self] {
    if (self) self->confirm();
  });
  column()->addLayout(buttons);
}

LogoCropScreen::~LogoCropScreen() {
  // Leaving the page any other way (the pane closed, a sign-out) is a cancel.
  if (!finished_ && done_) {
    finished_ = true;
    // done_ is moved into a local so the member is already empty while the callback runs.
    auto done = std::move(done_);
    kit::invokeSafely([&] { done(std::nullopt); }, "logo crop");
  }
}

QWidget* LogoCropScreen::frame() const { return frame_; }

void LogoCropScreen::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, logocrop::kMinZoom, logocrop::kMaxZoom);
  // Lowering the zoom shrinks the allowed pan, so the pan is clamped again: going from zoom 3
  // (±300) to 2 (±150) pulls a pan of 250 back to 150.
  pan_ = logocrop::clampPan(zoom_, pan_);
  // The inverse of the slider mapping: zoom 2.5 gives (2.5 − 1) / 3 × 300 = 150.
  const int v = static_cast<int>(std::lround((zoom_ - logocrop::kMinZoom) / (logocrop::kMaxZoom - logocrop::kMinZoom) * kSliderSteps));
  if (slider_->value() != v) {
    // Blocked so the slider's valueChanged does not call setZoom again with the rounded zoom.
    const QSignalBlocker block(slider_);
    slider_->setValue(v);
  }
  frame_->update();
}

void LogoCropScreen::dragBy(QPointF delta) {
  pan_ = logocrop::clampPan(zoom_, pan_ + delta);
  frame_->update();
}

void LogoCropScreen::confirm() {
  // busy_ and finished_ make a second click, or a cancel during the render, do nothing; busy_ is
  // never reset, so the screen confirms once.
  if (busy_ || finished_) return;
  busy_ = true;
  use_->setEnabled(false);
  cancel_->setEnabled(false);
  std::optional<QByteArray> result;
  // An exception from rendering or encoding ends with no result instead of leaving the click
  // handler; a failed save or an empty PNG also ends with none.
  try {
    const QImage image = logocrop::renderFrame(picture_, zoom_, pan_);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.save(&buffer, "PNG") && !png.isEmpty()) result = png;
  } catch (...) {
    qWarning("The logo could not be rendered.");
  }
  finish(result);
}

void LogoCropScreen::cancel() {
  if (busy_ || finished_) return;
  finish(std::nullopt);
}

void LogoCropScreen::finish(const std::optional<QByteArray>& result) {
  finished_ = true;
  // The callback is taken out before the page is popped, so if popping destroys this page its
  // destructor finds finished_ set and done_ empty and sends nothing more.
  auto done = std::move(done_);
  done_ = nullptr;
  popDetailScreen(this);
  if (done) kit::invokeSafely([&] { done(result); }, "logo crop");
}

}  // namespace zentrova
