/*
 * Takes screenshots of one seeded shop at a given window size, starting in either the light or the
 * dark theme. The pass lambda visits three settings pages, the collections list with its page-size
 * drop-down open, the customers table with keyboard focus, and three confirmation dialogs,
 * snapping each one under a name prefix. The test runs the pass once, switches the theme live,
 * then runs it again. Overlays are closed before each step so a dialog left open by the previous
 * step does not appear in the next picture.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollArea>
#include <QTableView>

#include "core/kit/kit_buttons.h"
#include "core/overlays/overlay_dialog.h"
#include "core/window/detail_pane.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/staff/presentation/widgets/staff_widgets.h"
#include "seeded_walk.h"

namespace zentrova::testing {
namespace {

// Pictures of the keyboard's marks, the drop-downs and the destructive buttons in both themes and
// after a live switch, on a copy of a seeded data directory:
//   ZENTROVA_SEED_DIR=/tmp/shop ZENTROVA_SHOT_DIR=/tmp/shots app_tests --gtest_filter='*KeysAndColoursWalk*'
// Without them, on a small shop seeded for the run.
class KeysAndColoursWalk : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

// Only the nearest scroll-area ancestor is scrolled, with a 120 px vertical margin so the widget
// does not sit on the edge. A null or unscrolled widget changes nothing.
void scrollTo(QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* area = dynamic_cast<QScrollArea*>(p)) {
      area->ensureWidgetVisible(w, 0, 120);
      return;
    }
}

// Returns the first visible button whose text matches exactly, or null, so callers can poll it
// inside waitUntil.
KitButton* kitButton(QWidget* root, const QString& text) {
  for (KitButton* b : root->findChildren<KitButton*>())
    if (b->text() == text && b->isVisible()) return b;
  return nullptr;
}

TEST_P(KeysAndColoursWalk, SeededBusiness) {
  const auto [width, height, dark] = GetParam();
  SeededWalk walk;
  ASSERT_EQ(walk.open(width, height, dark), QString());
  QWidget* window = &walk.app().window();
  // An ASSERT here returns only from the lambda; the test is marked failed but the pass goes on.
  auto settingsPage = [&](const QString& tile) {
    closeWindowOverlays(window);
    auto* hub = walk.go<SettingsScreen>("/settings");
    ASSERT_NE(hub, nullptr);
    hub->openTile(tile);
  };
  auto pass = [&](const QString& prefix) {
    settingsPage("Tema");
    walk.snap(prefix + "theme-radios");
    settingsPage("İşletme Profili");
    ASSERT_TRUE(waitUntil([&] { return kitButton(window, "Hesabı Sil") != nullptr; }));
    // Looked up again after the wait, because scrollTo silently ignores null.
    scrollTo(kitButton(window, "Hesabı Sil"));
    walk.snap(prefix + "business-danger");
    settingsPage("Banka Bilgileri");
    walk.snap(prefix + "bank");

    closeWindowOverlays(window);
    detailPaneController().close();
    walk.app().router().go("/collections");
    ASSERT_TRUE(waitUntil([&] { return walk.app().router().location() == "/collections"; }));
    walk.snap(prefix + "collections", 1200);
    // At sizes where the page-size box is missing or hidden, its pictures are skipped rather than
    // failing the test.
    if (auto* size = window->findChild<QComboBox*>("pageSize"); size && size->isVisible()) {
      size->showPopup();
      // The wait's result is ignored: the shots are taken whether or not the list opened.
      waitUntil([&] { return size->view()->isVisible(); });
      walk.snap(prefix + "collections-page-size-window", 300);
      // The open list lives in its own top-level window, so it is grabbed apart from the main
      // window.
      walk.shots().take(size->view()->window(), prefix + "collections-page-size-popup", 0);
      size->hidePopup();
    }

    walk.app().router().go("/customers");
    ASSERT_TRUE(waitUntil([&] { return walk.app().router().location() == "/customers"; }));
    walk.snap(prefix + "customers", 1200);
    if (auto* table = window->findChild<QTableView*>("customerTable"); table && table->isVisible()) {
      table->setFocus(Qt::TabFocusReason);
      walk.snap(prefix + "customers-table-keyboard", 400);
    }

    openChoiceDialog(window, "Tahsilatı Sil", "Bu tahsilat silinsin mi?", "Vazgeç", "Sil", true, {});
    walk.snap(prefix + "dialog-danger", 600);
    closeWindowOverlays(window);
    // Sign-out passes a default QColor and removal passes an explicit one, so both colour paths
    // get a picture.
    confirmStaffAction(window, "Çıkış Yap", "Bu cihazdan personel çıkışı yapılsın mı?", "Çıkış Yap", QColor(), {});
    walk.snap(prefix + "dialog-staff-signout", 600);
    closeWindowOverlays(window);
    confirmStaffAction(window, "Personeli Kaldır", "Erişimi kaldırılsın mı?", "Kaldır", QColor(0xE5, 0x39, 0x35), {});
    walk.snap(prefix + "dialog-staff-remove", 600);
    closeWindowOverlays(window);
  };
  pass("a-");
  closeWindowOverlays(window);
  // Switches to the theme opposite the starting one: with dark=true it sets Light and uses the
  // prefix "b-live-light-".
  walk.app().window().themeMode().setThemeMode(dark ? theme::ThemeMode::Light : theme::ThemeMode::Dark);
  pass(dark ? "b-live-light-" : "b-live-dark-");
}

// Six cases: three window sizes, each starting in light and in dark.
INSTANTIATE_TEST_SUITE_P(Sizes, KeysAndColoursWalk,
                         ::testing::Values(std::make_tuple(1280, 800, false), std::make_tuple(1280, 800, true),
                                           std::make_tuple(900, 700, false), std::make_tuple(900, 700, true),
                                           std::make_tuple(600, 900, false), std::make_tuple(600, 900, true)));

}  // namespace
}  // namespace zentrova::testing
