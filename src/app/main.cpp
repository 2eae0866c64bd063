#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "core/application/app_context.h"
#include "platform/config/data_directory.h"

namespace {
int failStart(const QString& message) {
  QMessageBox::critical(nullptr, QStringLiteral("Zentrova"), QStringLiteral("Zentrova başlatılamadı.\n\n%1").arg(message));
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zentrova"));

  std::unique_ptr<zentrova::AppContext> context;
  try {
    zentrova::AppContext::Options options;
    options.dataDir = zentrova::dataDirectory();
    options.config = zentrova::AppConfig::load();
    context = std::make_unique<zentrova::AppContext>(std::move(options));
  } catch (const zentrova::AppConfigError& e) {
    return failStart(e.message());
  } catch (const zentrova::docstore::DatabaseException& e) {
    return failStart(e.message());
  } catch (const zentrova::auth::AuthException& e) {
    return failStart(e.message());
  }

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Zentrova"));
  window.resize(1280, 800);
  window.show();
  return QApplication::exec();
}
