// Settings screens: the logo crop's drag repaint and "Kullan" on a 2000 × 2000 picture, and
// each settings screen shown over a business whose streams are loaded.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "bench_support.h"
#include "core/application/app_context.h"
#include "core/application/device_settings_providers.h"
#include "core/application/feature_providers.h"
#include "core/application/session_context.h"
#include "core/application/settings_providers.h"
#include "core/data/settings/bank_account_repository.h"
#include "core/data/settings/whatsapp_template_repository.h"
#include "features/settings/presentation/bank_info_screen.h"
#include "features/settings/presentation/barcode_settings_screen.h"
#include "features/settings/presentation/business_profile_screen.h"
#include "features/settings/presentation/general_settings_screen.h"
#include "features/settings/presentation/logo_crop_screen.h"
#include "features/settings/presentation/module_visibility_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/settings/presentation/tax_settings_screen.h"
#include "features/settings/presentation/trash_retention_screen.h"
#include "features/settings/presentation/whatsapp_settings_screen.h"

using namespace zentrova;

namespace {

// Spins the event loop until done() holds. It returns false once more than ms milliseconds have
// passed. Each turn handles pending events for at most 10 ms, so a condition that never holds
// costs about ms plus one turn.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Each channel follows the position modulo 256: red from x, green from y and blue from x + y. For
// example, pixel (300, 10) is qRgb(44, 10, 54).
QImage bigPicture() {
  QImage image(2000, 2000, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
  }
  return image;
}

// The screen is shown, zoomed and repainted once before the loop, so only drags and their repaints
// are timed.
void BM_CropDragRepaint(benchmark::State& state) {
  LogoCropScreen screen(bigPicture(), {});
  screen.resize(1280, 800);
  screen.show();
  screen.setZoom(2.0);
  QCoreApplication::processEvents();
  screen.frame()->repaint();  // the cached scaled picture for this zoom
  int i = 0;
  for (auto _ : state) {
    // i starts at 0, so the first drag is (-3, 2) and the second (3, 2). The horizontal steps
    // cancel in pairs, while the requested vertical movement adds up to 400 over 200 iterations.
    screen.dragBy({(i++ % 2) ? 3.0 : -3.0, 2.0});
    screen.frame()->repaint();
  }
}
BENCHMARK(BM_CropDragRepaint)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CropUse(benchmark::State& state) {
  const QImage picture = bigPicture();
  for (auto _ : state) {
    // Building, zooming and dragging the screen are paused, and so is its deletion, so each timed
    // stretch covers only confirm().
    state.PauseTiming();
    std::optional<QByteArray> png;
    // png lives for this iteration only. The screen is created on the heap so that its deletion
    // can be kept outside the timed region.
    auto* screen = new LogoCropScreen(picture, [&png](const std::optional<QByteArray>& r) { png = r; });
    screen->setZoom(1.7);
    screen->dragBy({40, -30});
    state.ResumeTiming();
    screen->confirm();
    // Keeps the stored result observed, so the work that produced it cannot be optimised away.
    benchmark::DoNotOptimize(png);
    state.PauseTiming();
    delete screen;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CropUse)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

// A signed-in owner of business 123456 with a full profile, accounts, templates and rates.
struct Business {
  QTemporaryDir dir;
  std::unique_ptr<AppContext> app;
  std::unique_ptr<SessionContext> session;
  std::unique_ptr<FeatureProviders> providers;

  // Builds the app in a fresh temporary data directory and registers the settings and
  // device-settings providers. It signs up an owner, writes the membership and business profile
  // documents, then seeds two bank accounts, default WhatsApp templates and a 10 % VAT preset.
  // Finally it waits until the streams the settings screens read have data.
  Business() {
    AppContext::Options o;
    o.dataDir = dir.path();
    o.config.passwordHash = {1, 8192};
    app = std::make_unique<AppContext>(std::move(o));
    session = std::make_unique<SessionContext>(*app);
    providers = std::make_unique<FeatureProviders>(*app, *session);
    providers->add<SettingsProviders>([](const FeatureScope& s) { return std::make_unique<SettingsProviders>(s.app, s.businessId); });
    providers->add<DeviceSettingsProviders>([](const FeatureScope& s) {
      return std::make_unique<DeviceSettingsProviders>(s.app.preferences(), SoundPlayerFactory{});
    });
    // The uid from sign-up keys both the member document under the business and the membership
    // under the user.
    const QString uid = app->authRepository().signUpWithEmail("sahip@example.com", "gizli-123").user.uid();
    auto& db = app->database();
    db.doc("businesses/123456/members/" + uid).set({{"role", "owner"}, {"status", "active"}, {"name", "Sahip"}});
    db.doc("userBusinesses/" + uid + "/memberships/123456").set({{"role", "owner"}});
    db.doc("businesses/123456/settings/business")
        .set({{"businessName", "Yılmaz Hırdavat"}, {"businessAddress", "Atatürk Cad. 5, Ankara"},
              {"businessPhone", "0555 111 22 33"}, {"taxId", "1234567890"}, {"taxOffice", "Kadıköy"},
              {"invoiceSeries", "A"}, {"invoiceStartNumber", 7}, {"invoiceNumberPadding", 4}});
    // The settings providers are fetched only after this wait. Like every waitFor here, it returns
    // after at most 5 s whether or not its condition holds.
    waitFor([&] { return providers->businessId() == QString("123456"); });
    auto& settings = providers->get<SettingsProviders>();
    const auto bank = settings.bankAccountRepositoryProvider();
    bank.addAccount({"Ayşe", "", "Ziraat", "", "", "TR01"});
    bank.addAccount({"Ayşe", "", "Akbank", "", "", "TR02"});
    settings.whatsappTemplateRepositoryProvider().seedDefaultsIfEmpty();
    settings.vatRatePresetRepositoryProvider().addPreset("İndirimli", 10);
    // The streams the screens watch, loaded once as the running application has them.
    waitFor([&] {
      // The last three streams come from the session rather than from the settings providers.
      return settings.businessProfileStreamProvider()->get().hasData() &&
             settings.bankAccountsStreamProvider()->get().hasData() &&
             settings.whatsappTemplatesStreamProvider()->get().hasData() &&
             settings.vatRatePresetsStreamProvider()->get().hasData() &&
             settings.trashRetentionDaysProvider()->get().hasData() && session->invoiceNumbering()->get().hasData() &&
             session->defaultVatRate()->get().hasData() && session->disabledModules()->get().hasData();
    });
  }

  // Hands out raw pointers into this object. They stay valid as long as the Business does, and
  // business() keeps it for the rest of the process.
  SettingsScreenServices services() {
    SettingsScreenServices s;
    s.app = app.get();
    s.session = session.get();
    s.providers = providers.get();
    return s;
  }
};

// A function-local static, so the costly setup runs during the first screen benchmark only and is
// shared by every later one.
Business& business() {
  static Business b;
  return b;
}

// Each iteration builds the screen, parents it to a shown 1280 × 800 window, lets events run and
// forces a synchronous repaint.
template <typename Screen>
void BM_ShowScreen(benchmark::State& state) {
  Business& b = business();
  QWidget window;
  window.resize(1280, 800);
  window.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    auto* screen = new Screen(b.services());
    screen->setParent(&window);
    screen->resize(window.size());
    screen->show();
    QCoreApplication::processEvents();
    screen->repaint();
    state.PauseTiming();
    delete screen;
    // Runs while timing is paused, so events left behind by the deleted screen are not counted in
    // the next iteration.
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
// Registers BM_ShowScreen for one screen type with 20 iterations and three repetitions, reporting
// only the aggregates.
#define SHOW(Screen) \
  BENCHMARK_TEMPLATE(BM_ShowScreen, Screen)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true)
SHOW(SettingsScreen);
SHOW(GeneralSettingsScreen);
SHOW(ModuleVisibilityScreen);
SHOW(TrashRetentionScreen);
SHOW(BarcodeSettingsScreen);
SHOW(BusinessProfileScreen);
SHOW(BankInfoScreen);
SHOW(TaxSettingsScreen);
SHOW(WhatsappSettingsScreen);

}  // namespace

int main(int argc, char** argv) { return zentrova::bench::runWidgetBenchmarks(argc, argv); }
