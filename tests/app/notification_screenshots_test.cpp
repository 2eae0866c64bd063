#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

#include "app/application.h"
#include "app_test_options.h"
#include "core/overlays/modal_sheet.h"
#include "core/overlays/overlay_route.h"
#include "core/window/shell_overlays.h"
#include "core/kit/kit_switch.h"
#include "features/notifications/presentation/notification_panel.h"
#include "features/notifications/presentation/notification_settings_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "platform/docstore/docstore.h"
#include "seeded_walk.h"
#include "test_support.h"

namespace zentrova::testing {
namespace {

// By dynamic_cast: the screens carry no meta-object of their own.
template <typename W>
W* visibleOf(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* w = dynamic_cast<W*>(child); w && w->isVisible()) return w;
  return nullptr;
}

// The acceptance pictures of the notifications on a copy of a seeded data directory: the panel
// (plain and masked), the sale, product and report sheets opened from it, and the settings
// screen from the settings hub:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots DISPLAY=:99 app_tests
//   --gtest_filter=NotificationScreenshots.*
// (seeded with `--owner sahip@ornek.com` and the password "bir-sifre"). Without them, on a small shop seeded for the run.
class NotificationScreenshots : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(NotificationScreenshots, Walk) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  Application* app = &walk.app();
  ASSERT_TRUE(waitUntil([&] { return app->providers().businessId().has_value(); }));

  // A weekly report, as the producer outside the application writes one: the seven days up to
  // this morning.
  const QDateTime end = QDateTime::currentDateTime().date().startOfDay();
  const QDateTime start = end.addDays(-7);
  // Newer than the seed's latest, which may lie later in the day.
  const docstore::CollectionReference feed = app->context().database().collection(
      QStringLiteral("businesses/%1/notifications").arg(*app->providers().businessId()));
  const docstore::QuerySnapshot newest = feed.orderBy(QStringLiteral("createdAt"), true).limit(1).get();
  docstore::Timestamp at{QDateTime::currentMSecsSinceEpoch() * 1000};
  if (newest.size() > 0) at = docstore::Timestamp{newest[0].get(QStringLiteral("createdAt"))->toTimestamp().micros + 60'000'000};
  feed.add(docstore::MapValue{{"type", "report"},
                              {"title", "Haftalık Rapor Hazır"},
                              {"body", "Bu hafta satışların ₺12.480,00 oldu"},
                              {"read", false},
                              {"createdAt", at},
                              {"relatedId", QStringLiteral("weekly|%1|%2").arg(start.toMSecsSinceEpoch()).arg(end.toMSecsSinceEpoch())}});

  auto snap = [&](const QString& name) { walk.snap(name, 600); };
  auto openPanel = [&]() -> QListView* {
    closeShellOverlays(&app->window());
    // The bell toggles: the panel closing above is gone before it is pressed again.
    waitUntil([&] {
      for (QWidget* panel : app->window().findChildren<QWidget*>("notificationPanel"))
        if (panel->isVisible()) return false;
      return true;
    });
    QAbstractButton* bell = nullptr;
    // The wide header's bell comes with the page.
    waitUntil([&] {
      for (auto* b : app->window().findChildren<QAbstractButton*>())
        if (b->isVisible() && b->accessibleName() == "Bildirimler") bell = b;
      return bell != nullptr;
    });
    if (!bell) return nullptr;
    bell->click();
    QListView* list = nullptr;
    waitUntil([&] {
      for (QWidget* panel : app->window().findChildren<QWidget*>("notificationPanel"))
        if (panel->isVisible() && (list = visibleOf<QListView>(panel)) && list->model()->rowCount() > 0) return true;
      return false;
    });
    return list;
  };
  // Taps the newest notification of the kind in the panel and waits for its sheet.
  auto tapKind = [&](QListView* list, NotificationKind kind, const QString& sheetName) {
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      const QModelIndex i = list->model()->index(row, 0);
      if (i.data(NotificationListModel::KindRole).toInt() != static_cast<int>(kind)) continue;
      Q_EMIT list->clicked(i);
      return waitUntil([&] {
        QWidget* sheet = app->window().findChild<QWidget*>(sheetName);
        return sheet && sheet->isVisible();
      });
    }
    return false;
  };

  QListView* list = openPanel();
  ASSERT_NE(list, nullptr);
  snap("1-panel");
  ASSERT_TRUE(tapKind(list, NotificationKind::sale, "saleReceiptSheet"));
  snap("2-sale-sheet");
  ASSERT_NE(list = openPanel(), nullptr);
  ASSERT_TRUE(tapKind(list, NotificationKind::lowStock, "productDetailSheet"));
  snap("3-product-sheet");
  ASSERT_NE(list = openPanel(), nullptr);
  ASSERT_TRUE(tapKind(list, NotificationKind::report, "reportDetailSheet"));
  snap("4-report-sheet");
  app->context().privacyMode().setMasked(true);
  ASSERT_NE(list = openPanel(), nullptr);
  snap("5-panel-masked");
  app->context().privacyMode().setMasked(false);
  closeShellOverlays(&app->window());

  app->router().go("/settings");
  SettingsScreen* hub = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (hub = visibleOf<SettingsScreen>(&app->window())) != nullptr; }));
  hub->openTile("Bildirimler");
  NotificationSettingsScreen* screen = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (screen = visibleOf<NotificationSettingsScreen>(&app->window())) != nullptr; }));
  snap("6-settings");
  screen->desktopSwitch()->click();
  screen->quietSwitch()->click();
  snap("7-settings-on");
  QScrollBar* bar = need<QScrollArea>(screen)->verticalScrollBar();
  bar->setValue(bar->maximum());
  snap("7b-quiet-hours");
  screen->pickTime(true);
  snap("8-time-picker");
  closeShellOverlays(&app->window());
}

INSTANTIATE_TEST_SUITE_P(Sizes, NotificationScreenshots,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(420, 860, false), std::make_tuple(420, 860, true)));

}  // namespace
}  // namespace zentrova::testing
