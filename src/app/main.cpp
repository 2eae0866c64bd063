#include <QApplication>
#include <QLocale>
#include <QMessageBox>

#include "app/application.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_style.h"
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
  zentrova::pinLocalTimeZone();
  QApplication app(argc, argv);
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
    return failStart(zentrova::errorText(std::current_exception()));
  }
  zentrovaApp->window().show();
  return QApplication::exec();
}
