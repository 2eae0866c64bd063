#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

#include "features/settings/presentation/widgets/settings_page.h"

class QSlider;

namespace zentrova {

class KitButton;

// The picture of a picked file: decoded with a bounded allocation and scaled to at most
// 2000 pixels wide; a null image when the bytes are no picture.
QImage decodePickedImage(const QByteArray& bytes);

// The crop frame's geometry, in the frame's logical pixels.
namespace logocrop {
inline constexpr int kFrame = 300;
inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 4.0;
// Keeps the zoomed picture covering the frame: each axis within ±(zoom − 1) × 150.
QPointF clampPan(double zoom, QPointF pan);
// Where the picture lands: cover-fitted to the frame, zoomed about its centre, then shifted.
QRectF pictureRect(QSizeF picture, double zoom, QPointF pan);
// The framed square as a 300 × 300 image on white, whatever the screen's pixel density.
QImage renderFrame(const QImage& picture, double zoom, QPointF pan);
}  // namespace logocrop

// "Logoyu Konumlandır": drag and zoom the picture in a round frame; "Kullan" gives the
// framed square as PNG bytes, "İptal" and the back arrow give none.
class LogoCropScreen : public SettingsPage {
 public:
  using Result = std::function<void(const std::optional<QByteArray>& png)>;

  LogoCropScreen(QImage picture, Result done, QWidget* parent = nullptr);
  ~LogoCropScreen() override;

  double zoom() const { return zoom_; }
  QPointF pan() const { return pan_; }
  bool isBusy() const { return busy_; }
  void setZoom(double zoom);
  void dragBy(QPointF delta);
  QWidget* frame() const;
  KitButton* useButton() const { return use_; }
  KitButton* cancelButton() const { return cancel_; }
  // Renders and closes with the PNG ("Kullan").
  void confirm();
  void cancel();

 private:
  class Frame;
  void finish(const std::optional<QByteArray>& result);

  QImage picture_;
  Result done_;
  double zoom_ = 1.0;
  QPointF pan_;
  bool busy_ = false;
  bool finished_ = false;
  Frame* frame_ = nullptr;
  QSlider* slider_ = nullptr;
  KitButton* use_ = nullptr;
  KitButton* cancel_ = nullptr;
};

}  // namespace zentrova
