#include "core/window/display_pacer.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>

namespace zentrova {

namespace {

constexpr int kPollMs = 2;

}  // namespace

// The few libxcb calls, looked up in the library the X11 platform plugin loaded: nothing to
// link, and no X11 means no pacing.
struct DisplayPacer::Xcb {
  struct Cookie {
    unsigned int sequence;
  };
  xcb_connection_t* connection = nullptr;
  Cookie (*getInputFocus)(xcb_connection_t*) = nullptr;
  int (*pollForReply)(xcb_connection_t*, unsigned int, void**, void**) = nullptr;
  int (*flush)(xcb_connection_t*) = nullptr;
  void (*discardReply)(xcb_connection_t*, unsigned int) = nullptr;

  static std::unique_ptr<Xcb> open() {
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return nullptr;
    void* lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return nullptr;
    auto xcb = std::make_unique<Xcb>();
    xcb->connection = x11->connection();
    xcb->getInputFocus = reinterpret_cast<decltype(getInputFocus)>(dlsym(lib, "xcb_get_input_focus"));
    xcb->pollForReply = reinterpret_cast<decltype(pollForReply)>(dlsym(lib, "xcb_poll_for_reply"));
    xcb->flush = reinterpret_cast<decltype(flush)>(dlsym(lib, "xcb_flush"));
    xcb->discardReply = reinterpret_cast<decltype(discardReply)>(dlsym(lib, "xcb_discard_reply"));
    // The library stays loaded with the plugin: the handle's reference is let go at once.
    dlclose(lib);
    if (!xcb->getInputFocus || !xcb->pollForReply || !xcb->flush || !xcb->discardReply) return nullptr;
    return xcb;
#else
    return nullptr;
#endif
  }
};

// A reply later than `overdue` lets the paint go (Qt then waits for the server itself).
DisplayPacer::DisplayPacer(QWidget* window, std::chrono::milliseconds overdue)
    : QObject(window), window_(window), overdueMs_(overdue.count()), xcb_(Xcb::open()) {
  if (!xcb_) return;
  poll_.setTimerType(Qt::PreciseTimer);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, [this] { poll(); });
  window_->installEventFilter(this);
}

DisplayPacer::~DisplayPacer() {
  if (xcb_ && fenceOut_) xcb_->discardReply(xcb_->connection, fence_);
}

bool DisplayPacer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  if (event->type() == QEvent::UpdateRequest) {
    if (!fenceAnswered()) {
      if (fenceAge_.elapsed() < overdueMs_) {
        held_ = true;
        if (!poll_.isActive()) poll_.start();
        return true;
      }
      xcb_->discardReply(xcb_->connection, fence_);
      fenceOut_ = false;
    }
    held_ = false;
    poll_.stop();
  } else if (event->type() != QEvent::Paint) {
    // An expose paints the whole window at once, without an update request: its paint event
    // reaches the window itself, and a fence follows it as well.
    return false;
  }
  if (!fenceWanted_) {
    fenceWanted_ = true;
    // After the paint this event leads to has been sent to the server.
    QMetaObject::invokeMethod(this, [this] { sendFence(); }, Qt::QueuedConnection);
  }
  return false;
}

void DisplayPacer::sendFence() {
  fenceWanted_ = false;
  if (fenceOut_) xcb_->discardReply(xcb_->connection, fence_);
  fence_ = xcb_->getInputFocus(xcb_->connection).sequence;
  xcb_->flush(xcb_->connection);
  fenceOut_ = true;
  fenceAge_.start();
}

bool DisplayPacer::fenceAnswered() {
  if (!fenceOut_) return true;
  void* reply = nullptr;
  void* error = nullptr;
  if (!xcb_->pollForReply(xcb_->connection, fence_, &reply, &error)) return false;
  std::free(reply);
  std::free(error);
  fenceOut_ = false;
  return true;
}

void DisplayPacer::poll() {
  if (!fenceAnswered() && fenceAge_.elapsed() < overdueMs_) return;
  poll_.stop();
  if (!held_) return;
  held_ = false;
  // The repaint manager still holds the dirty regions; this paints them.
  QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

}  // namespace zentrova
