#pragma once

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <memory>

#include "platform/clock/clock.h"
#include "platform/clock/time_zone_setup.h"
#include "platform/config/process_locale.h"

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

// What the benchmarks over a seeded store share: the business, the document ids, the clock.
namespace zentrova::bench {

inline const QString kBusiness = QStringLiteral("482913");

inline QString customerId(int i) { return QStringLiteral("c%1").arg(i, 6, 10, QLatin1Char('0')); }
inline QString productId(int i) { return QStringLiteral("p%1").arg(i, 5, 10, QLatin1Char('0')); }
inline QString businessPath() { return QStringLiteral("businesses/") + kBusiness; }

// "Now" is a Sunday noon in March; the seeded data spans the year before it.
inline std::shared_ptr<ManualClock> benchClock() {
  static auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
  return clock;
}

#ifdef QT_WIDGETS_LIB
// main() of the benchmarks that build widgets: offscreen unless a display is set, and the
// local time zone pinned as main() of the application pins it.
inline int runWidgetBenchmarks(int argc, char** argv) {
  pinLocalTimeZone();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  pinProcessLocale();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
#endif

}  // namespace zentrova::bench
