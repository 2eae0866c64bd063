#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace zentrova::camera {

// Frames are read at most this wide (grey, scaled down keeping the aspect).
inline constexpr int kDecodeMaxWidth = 960;
// A still picture (a photo of a label) is read again up to this size when the frame's width
// finds nothing: a label that fills a tenth of a 48-MP photo is a blur at 960 px.
inline constexpr int kStillDecodeMaxSide = 4000;
inline constexpr int kDecodeIntervalMs = 125;  // 8 frames per second at most

// The frame as the reader takes it: 8-bit grey, at most `maxWidth` wide.
QImage decodableFrame(const QImage& frame, int maxWidth = kDecodeMaxWidth);
// The codes read in `frame` (already decodable or not): EAN-13, EAN-8, UPC-A, UPC-E, Code 128,
// Code 39, Code 93, Codabar, QR Code, DataMatrix, ITF, PDF417 and Aztec; empty when none. A
// UPC-A code comes in its 13-digit EAN-13 form (a leading 0), as its label prints it. Any
// thread. Reads one symbol per frame: the multi-symbol reader of the packaged library aborts
// the process on pictures with a linear code.
QStringList decodeBarcodes(const QImage& frame, int maxWidth = kDecodeMaxWidth);
// A still picture: first as a camera frame, then, when that finds nothing, at up to
// kStillDecodeMaxSide. Any thread; slow on a large picture (a second or so), so never the GUI's.
QStringList decodeStillImage(const QImage& picture);

// Reads frames off the GUI thread: one in flight at most, at most 8 a second, the newest frame
// waiting wins. Results reach `onCodes` on the GUI thread, and only while running and for the
// run that submitted the frame. GUI thread only.
class FrameDecoder {
 public:
  explicit FrameDecoder(std::function<void(const QStringList&)> onCodes);
  ~FrameDecoder();

  void start();
  // Drops the waiting frame and every result still to come.
  void stop();
  bool isRunning() const { return running_; }
  void submit(const QImage& frame);
  bool inFlight() const { return inFlight_; }
  // Nothing being read and nothing waiting: every frame submitted so far has had its answer.
  bool idle() const { return !inFlight_ && pending_.isNull(); }

 private:
  struct Shared;
  void pump();
  void finished(quint64 run, const QStringList& codes);

  std::function<void(const QStringList&)> onCodes_;
  std::shared_ptr<Shared> shared_;
  QImage pending_;
  bool running_ = false;
  bool inFlight_ = false;
  quint64 run_ = 0;
  QElapsedTimer lastStart_;
  QTimer wait_;
};

}  // namespace zentrova::camera
