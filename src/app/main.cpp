
#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QStyleFactory>

#include "app/application.h"
#include "core/router/router.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "platform/diagnostics/startup_trace.h"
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

// With tracing on: marks the window's first paint, the sign-in page and the dashboard's figures
// as they are painted.
class PaintTrace : public QObject {
 public:
  explicit PaintTrace(zentrova::Application& app) : app_(app) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || done_) return false;
    (void)watched;
    zentrova::diagnostics::traceOnce("first paint");
    QWidget* page = app_.router().currentPage();
    if (!page) return false;
    if (app_.router().location() == QStringLiteral("/login")) zentrova::diagnostics::traceOnce("sign-in page painted");
    if (page != page_) {
      // Looked up once per page: the filter sees every paint.
      page_ = page;
      dash_ = dynamic_cast<zentrova::DashboardScreen*>(page);
      for (QWidget* child : page->findChildren<QWidget*>())
        if (!dash_) dash_ = dynamic_cast<zentrova::DashboardScreen*>(child);
    }
    if (dash_ && !dash_->isLoading() && !dash_->recentEntryIds().isEmpty()) {
      zentrova::diagnostics::traceOnce("figures painted");
      done_ = true;
    }
    return false;
  }

 private:
  zentrova::Application& app_;
  QPointer<QWidget> page_;
  QPointer<zentrova::DashboardScreen> dash_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  zentrova::pinLocalTimeZone();
  QApplication app(argc, argv);
  zentrova::diagnostics::traceMark("application");
  if (zentrova::diagnostics::traceEnabled()) zentrova::diagnostics::startStallProbe(&app);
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
  std::unique_ptr<PaintTrace> trace;
  if (zentrova::diagnostics::traceEnabled()) {
    trace = std::make_unique<PaintTrace>(*zentrovaApp);
    app.installEventFilter(trace.get());
  }
  zentrovaApp->window().show();
  return QApplication::exec();
}
