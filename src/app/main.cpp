#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <chrono>
#include <functional>

#include "app/application.h"
#include "app/startup_trace.h"
#include "core/application/start_failure.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_style.h"
#include "platform/clock/time_zone_setup.h"
#include "platform/config/data_directory.h"
#include "platform/docstore/background_loads.h"
#include "platform/config/process_locale.h"

namespace {

// Runs `then` once, on the turn after `window`'s first paint has been sent to the screen.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget* window, std::function<void()> then) : QObject(window), then_(std::move(then)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        then_();
        deleteLater();
      });
    }
    return false;
  }

 private:
  std::function<void()> then_;
};

int failStart(const std::exception_ptr& error) {
  // Nothing else is open yet: the box is the whole application until it is closed.
  zentrova::makeStartFailureBox(zentrova::startFailureText(error))->exec();
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t entered = zentrova::StartupTrace::now();
  zentrova::pinLocalTimeZone();
  QApplication app(argc, argv);
  zentrova::pinProcessLocale();
  // Off unless asked for: start-up as the user sees it, the GUI thread's long turns and the
  // loads it waited for, in one trace.
  const auto trace = zentrova::StartupTrace::fromEnvironment(entered);
  QApplication::setApplicationName(QStringLiteral("Zentrova"));
  zentrova::theme::installAppStyle();
  // The toolkit's own texts (file types, dialog dates, month names) follow the screens' Turkish.
  // Amounts never go through QLocale: they have their own parser and formatter.
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
  zentrova::theme::applyAppFont();

  // The screens' first lists are read by the store's workers while the window is built, but
  // only after its first frame: reading at once they delayed it by tens of milliseconds.
  auto readsHeld = std::make_shared<zentrova::docstore::BackgroundReadHold>(std::chrono::milliseconds(1500));

  // Configuration, store and accounts open before any window shows.
  std::unique_ptr<zentrova::Application> zentrovaApp;
  try {
    zentrova::AppContext::Options options;
    options.dataDir = zentrova::dataDirectory();
    options.config = zentrova::AppConfig::load();
    zentrovaApp = std::make_unique<zentrova::Application>(std::move(options));
  } catch (...) {
    return failStart(std::current_exception());
  }
  if (trace) trace->follow(*zentrovaApp);
  new AfterFirstPaint(&zentrovaApp->window(), [readsHeld] { readsHeld->release(); });
  zentrovaApp->window().showPlaced();
  return QApplication::exec();
}
