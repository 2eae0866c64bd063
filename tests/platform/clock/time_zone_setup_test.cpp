/*
 * Checks pinLocalTimeZone. With TZ unset, it must set TZ to the local zone file path while keeping
 * the same zone id and every local offset. With TZ already set, even to an empty string, it must
 * leave TZ as it is. TzGuard restores the variable after each test.
 */
#include "platform/clock/time_zone_setup.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace zentrova {
namespace {

// Puts TZ back as it was, whatever the test did.
class TzGuard {
 public:
  TzGuard() {
    if (qEnvironmentVariableIsSet("TZ")) saved_ = qgetenv("TZ");
  }
  ~TzGuard() {
    if (saved_)
      qputenv("TZ", *saved_);
    else
      qunsetenv("TZ");
    // tzset makes the C library reread TZ, so later tests see the restored zone and not one left
    // by this test.
    tzset();
  }

 private:
  std::optional<QByteArray> saved_;
};

std::vector<int> offsetsOf(const std::vector<qint64>& instants) {
  std::vector<int> out;
  // Gives each instant's UTC offset in seconds as the current local zone reports it.
  for (qint64 ms : instants) out.push_back(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc());
  return out;
}

TEST(TimeZoneSetup, PinningAnUnsetZoneKeepsTheSystemZoneAndEveryOffset) {
  TzGuard guard;
  qunsetenv("TZ");
  // tzset after unsetting, so the offsets recorded below come from the system zone and not from a
  // TZ value cached earlier.
  tzset();
  // Summer and winter, before and after the zone rules of many places changed.
  const std::vector<qint64> instants = {0, 1'300'000'000'000, 1'470'000'000'000, 1'700'000'000'000, 1'790'000'000'000};
  const QByteArray zone = QTimeZone::systemTimeZoneId();
  const std::vector<int> offsets = offsetsOf(instants);

  pinLocalTimeZone();

  EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
  EXPECT_EQ(QTimeZone::systemTimeZoneId(), zone);
  EXPECT_EQ(offsetsOf(instants), offsets);
}

TEST(TimeZoneSetup, ZoneTheUserSetIsLeftAlone) {
  TzGuard guard;
  for (const QByteArray& set : {QByteArray("Europe/Istanbul"), QByteArray("UTC"), QByteArray("")}) {
    qputenv("TZ", set);
    pinLocalTimeZone();
    EXPECT_TRUE(qEnvironmentVariableIsSet("TZ")) << set.constData();
    EXPECT_EQ(qgetenv("TZ"), set);
  }
}

}  // namespace
}  // namespace zentrova
