#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "core/application/app_context.h"
#include "platform/config/data_directory.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zentrova"));

  std::unique_ptr<zentrova::AppContext> context;
  try {
    context = std::make_unique<zentrova::AppContext>(zentrova::dataDirectory(),
                                                     std::make_shared<zentrova::SystemClock>());
  } catch (const zentrova::docstore::DatabaseException& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Zentrova"),
                          QStringLiteral("Zentrova başlatılamadı.\n\n%1").arg(e.message()));
    return 1;
  }

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Zentrova"));
  window.resize(1280, 800);
  window.show();
  return QApplication::exec();
}
