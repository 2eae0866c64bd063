/*
 * Tests for building a map search link from an address and opening it. mapsSearchUrl turns a host
 * and an address into an https link whose query holds api=1 and the trimmed address as one
 * form-encoded value. launchMapsSearch builds that link from AppConfig::mapSearchHost, passes it
 * to a launcher and reports opened, nothingToOpen or failed. RecordingLauncher keeps each link it
 * was asked to open and can be set to refuse or to throw.
 */
#include "core/services/maps_launcher.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include "support/recording_launcher.h"

namespace zentrova {
namespace {

using testing::RecordingLauncher;

// The "query" parameter as a form decoder reads it: "+" is a blank, then percent-decoding.
QString decodedQuery(const QUrl& url) {
  // FullyEncoded keeps %2B apart from a plus meant as a blank, which a decoded reading would
  // merge.
  const QList<QPair<QString, QString>> items =
      QUrlQuery(url).queryItems(QUrl::FullyEncoded);
  for (const auto& [key, value] : items) {
    if (key != QLatin1String("query")) continue;
    QString plus = value;
    plus.replace(QLatin1Char('+'), QLatin1Char(' '));
    // Replacing plus first and decoding afterwards turns %2B back into a literal plus, as a form
    // decoder does.
    return QUrl::fromPercentEncoding(plus.toLatin1());
  }
  // A marker that can never equal a trimmed address, so a missing parameter fails the comparison.
  return QStringLiteral("<none>");
}

TEST(MapsLauncherTest, TheAddressIsOneFormEncodedComponent) {
  struct Case {
    const char* address;
    const char* encoded;  // the whole link as sent
  };
  // The cases cover non-ASCII letters sent as UTF-8 percent escapes, surrounding blanks trimmed, &
  // and # escaped, a literal plus sent as %2B, an existing %20 escaped again as %2520, and a tab
  // sent as %09.
  const Case cases[] = {
      {"Moda Cd. No:5, Kadıköy/İstanbul",
       "https://www.google.com/maps/search/?api=1&query="
       "Moda+Cd.+No%3A5%2C+Kad%C4%B1k%C3%B6y%2F%C4%B0stanbul"},
      {"  A & B #2 ", "https://www.google.com/maps/search/?api=1&query=A+%26+B+%232"},
      {"1+1=2?x%20y", "https://www.google.com/maps/search/?api=1&query=1%2B1%3D2%3Fx%2520y"},
      {"Şişli\tÇarşı", "https://www.google.com/maps/search/?api=1&query=%C5%9Ei%C5%9Fli%09%C3%87ar%C5%9F%C4%B1"},
  };
  for (const Case& c : cases) {
    const QString address = QString::fromUtf8(c.address);
    const QUrl url = mapsSearchUrl(QStringLiteral("www.google.com"), address);
    EXPECT_EQ(url.toEncoded(), QByteArray(c.encoded)) << c.address;
    EXPECT_EQ(decodedQuery(url), address.trimmed()) << c.address;
    const auto items = QUrlQuery(url).queryItems();
    // Exactly two parameters with api first: an unescaped & or # in the address would add a
    // parameter or cut the query short.
    ASSERT_EQ(items.size(), 2) << c.address;
    EXPECT_EQ(items[0].first, "api");
    EXPECT_EQ(items[0].second, "1");
    EXPECT_EQ(items[1].first, "query");
  }
}

TEST(MapsLauncherTest, OpensTheLinkAtTheConfiguredHost) {
  AppConfig config;
  config.mapSearchHost = QStringLiteral("maps.example.org");
  RecordingLauncher launcher;
  EXPECT_EQ(launchMapsSearch(launcher, config, QStringLiteral(" Bağdat Cd. ")),
            MapsLaunchResult::opened);
  ASSERT_EQ(launcher.opened.size(), 1);
  // The configured host replaces the default one, the path stays the same, and the blanks around
  // the address are dropped.
  EXPECT_EQ(launcher.opened[0].toEncoded(),
            "https://maps.example.org/maps/search/?api=1&query=Ba%C4%9Fdat+Cd.");
}

TEST(MapsLauncherTest, BlankAddressesOpenNothing) {
  RecordingLauncher launcher;
  for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\n ")}) {
    EXPECT_EQ(launchMapsSearch(launcher, AppConfig(), blank), MapsLaunchResult::nothingToOpen);
    // Blank or whitespace-only addresses give an empty link, and the launcher is never called.
    EXPECT_TRUE(mapsSearchUrl(QStringLiteral("www.google.com"), blank).isEmpty());
  }
  EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST(MapsLauncherTest, ALaunchThatOpensNothingOrThrowsIsReportedAsFailed) {
  RecordingLauncher refusing;
  refusing.result = false;
  EXPECT_EQ(launchMapsSearch(refusing, AppConfig(), QStringLiteral("Moda")),
            MapsLaunchResult::failed);
  // A refused open still counts as one attempt made.
  EXPECT_EQ(refusing.opened.size(), 1);

  RecordingLauncher throwing;
  throwing.fail = true;
  EXPECT_EQ(launchMapsSearch(throwing, AppConfig(), QStringLiteral("Moda")),
            MapsLaunchResult::failed);

  AppConfig badHost;
  // A host with a blank and a slash gives no valid link, so the launch fails before the launcher
  // is reached.
  badHost.mapSearchHost = QStringLiteral("bad host/path");
  RecordingLauncher unused;
  EXPECT_EQ(launchMapsSearch(unused, badHost, QStringLiteral("Moda")), MapsLaunchResult::failed);
  EXPECT_TRUE(unused.opened.isEmpty());
  // The failure text shown to the user is pinned by this check.
  EXPECT_EQ(kMapsLaunchFailedMessage, "Harita açılamadı");
}

}  // namespace
}  // namespace zentrova
