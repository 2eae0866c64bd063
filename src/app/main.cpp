#include <QApplication>
#include <QLocale>

#include "app/application.h"
#include "app/startup_trace.h"
#include "core/application/start_failure.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_style.h"
#include "platform/clock/time_zone_setup.h"
#include "platform/config/data_directory.h"
#include "platform/diagnostics/startup_trace.h"

namespace {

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
  // Both off unless asked for: the start-up benchmark's record, and a developer's marks of the
  // loads the GUI thread waited for and its long turns.
  const auto trace = zentrova::StartupTrace::fromEnvironment(entered);
  zentrova::diagnostics::traceMark("application");
  if (zentrova::diagnostics::traceEnabled()) zentrova::diagnostics::startStallProbe(&app);
  QApplication::setApplicationName(QStringLiteral("Zentrova"));
  zentrova::theme::installAppStyle();
  // The toolkit's own texts (file types, dialog dates, month names) follow the screens' Turkish.
  // Amounts never go through QLocale: they have their own parser and formatter.
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
  zentrova::theme::applyAppFont();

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
  zentrovaApp->window().show();
  return QApplication::exec();
}
