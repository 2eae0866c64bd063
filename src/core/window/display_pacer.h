#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class QWidget;

namespace zentrova {

// Keeps a window's paints from blocking the event loop on the X server. Qt's X11 backing
// store shares the window's pixels with the server, and before it paints over pixels it has
// sent it waits for the server to have read them (a round trip, the GUI thread blocked). The
// first frame of a new window costs the server tens of milliseconds (it clears a pixmap of the
// window's size and copies the frame to the screen), so the next paint stalled the event loop
// that long while the start-up's work waited behind it. After each paint the pacer asks the
// server for a reply without waiting for it; until the reply is in, the window's repaints
// are held (the event loop turns on) and asked for again when it comes. A reply `overdue`
// (a second) lets the paint go. Does nothing off X11.
class DisplayPacer final : public QObject {
 public:
  explicit DisplayPacer(QWidget* window, std::chrono::milliseconds overdue = std::chrono::seconds(1));
  ~DisplayPacer() override;

  // False when the platform is not X11: the window paints as Qt does.
  bool active() const { return static_cast<bool>(xcb_); }
  // Repaints held now, waiting for the server.
  bool holding() const { return held_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Xcb;
  void sendFence();
  // True once the server answered the last fence (or none is out).
  bool fenceAnswered();
  void poll();

  QWidget* window_;
  qint64 overdueMs_;
  std::unique_ptr<Xcb> xcb_;
  bool fenceOut_ = false;
  unsigned int fence_ = 0;
  bool fenceWanted_ = false;
  bool held_ = false;
  QElapsedTimer fenceAge_;
  QTimer poll_;
};

}  // namespace zentrova
