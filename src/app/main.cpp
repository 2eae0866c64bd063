#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QStyleFactory>

#include "app/application.h"
#include "app/startup_trace.h"
#include "core/theme/app_fonts.h"
#include "core/utils/error_text.h"
#include "platform/clock/time_zone_setup.h"
#include "platform/config/data_directory.h"

namespace {

int failStart(const QString& message) {
  QMessageBox::critical(nullptr, QStringLiteral("Zentrova"),
                        QStringLiteral("Zentrova başlatılamadı.\n\n%1").arg(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::int64_t entered = zentrova::StartupTrace::now();
  zentrova::pinLocalTimeZone();
  QApplication app(argc, argv);
  // Off unless asked for (the start-up benchmark asks).
  const auto trace = zentrova::StartupTrace::fromEnvironment(entered);
  QApplication::setApplicationName(QStringLiteral("Zentrova"));
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Screen texts are Turkish literals; the toolkit's own texts and formats stay en_US.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  zentrova::theme::applyAppFont();

  // Configuration, store and accounts open before any window shows.
  std::unique_ptr<zentrova::Application> zentrovaApp;
  try {
    zentrova::AppContext::Options options;
    options.dataDir = zentrova::dataDirectory();
    options.config = zentrova::AppConfig::load();
    zentrovaApp = std::make_unique<zentrova::Application>(std::move(options));
  } catch (...) {
    return failStart(zentrova::errorText(std::current_exception()));
  }
  if (trace) trace->follow(*zentrovaApp);
  zentrovaApp->window().show();
  return QApplication::exec();
}
