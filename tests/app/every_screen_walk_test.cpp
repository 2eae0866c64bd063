#include <gtest/gtest.h>

#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// Pictures of every main screen at the widths a shop meets, in both themes and after a live
// switch, taken on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=Sizes/EveryScreenWalk.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class EveryScreenWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(EveryScreenWalk, SeededBusiness) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  const QStringList routes = {"/home",        "/customers", "/transactions", "/products", "/sales",
                              "/collections", "/reports",   "/quotes",       "/expenses", "/settings"};
  auto walkAll = [&](const QString& prefix) {
    for (const QString& route : routes) {
      walk.app().router().go(route);
      ASSERT_TRUE(waitUntil([&] { return walk.app().router().location() == route; }));
      walk.snap(prefix + route.mid(1), 1500);
    }
  };
  walkAll(QStringLiteral("a-"));
  // The same screens after switching the theme while they are open.
  walk.app().window().themeMode().setThemeMode(dark ? theme::ThemeMode::Light : theme::ThemeMode::Dark);
  walkAll(dark ? QStringLiteral("b-live-light-") : QStringLiteral("b-live-dark-"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryScreenWalk,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(1024, 768, false), std::make_tuple(1024, 768, true),
                                           std::make_tuple(900, 700, false), std::make_tuple(900, 700, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(600, 900, true)));

}  // namespace
}  // namespace zentrova::testing
