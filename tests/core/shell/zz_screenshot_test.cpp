/*
 * Renders the real shell for an owner and for a staff member in light and dark themes, walking
 * through the wide, collapsed, narrow, drawer, more-sheet and add-button states. Each state is
 * saved as a PNG grab under /tmp/shots for eyeballing; nothing is compared. The Shots fixture
 * reuses ShellFixture's router and sign-in, and each step waits on the event loop before grabbing.
 */
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

#include "core/shell/shell_sidebar.h"
#include "core/shell/shell_theme.h"
#include "core/shell/sidebar_collapse_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "shell_fixture.h"

namespace zentrova::testing {
namespace {

// Spins the event loop for a fixed wall-clock time (each pass at most 20 ms) rather than until a
// condition holds, so animations and deferred layout finish before a grab.
void settle(int ms = 700) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// Font, palette and style sheet are set application-wide, so each test puts the light theme back
// at its end.
void applyTheme(bool dark) {
  theme::applyAppFont();
  const theme::ThemeData d = dark ? theme::AppTheme::dark() : theme::AppTheme::light();
  QApplication::setPalette(d.palette);
  qApp->setStyleSheet(d.styleSheet);
}

class Shots : public ShellFixture {
 protected:
  void shot(const QString& name) {
    settle();
    // Logs the shell's highlight colour so the log shows which palette each shot used.
    if (auto* sh = shellWidget()) qWarning("%s highlight=%s", qPrintable(name), qPrintable(sh->palette().color(QPalette::Highlight).name()));
    QDir().mkpath("/tmp/shots");
    const QPixmap pm = router->window()->grab();
    pm.save("/tmp/shots/" + name + ".png");
    // Below 900 pixels a second, zoomed file is saved: a 300×130 crop of the window's bottom edge
    // starting at x 150, scaled up to fit 900×390 (three times, since the aspect matches).
    if (pm.width() < 900)
      pm.copy(QRect(150, pm.height() - 130, 300, 130)).scaled(900, 390, Qt::KeepAspectRatio, Qt::SmoothTransformation)
          .save("/tmp/shots/" + name + "_zoom.png");
  }
};

TEST_F(Shots, Owner) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    applyTheme(dark);
    // The router starts only on the light pass; the dark pass reuses the signed-in owner.
    if (!router) startOwner(1280, 800);
    const QString t = dark ? "dark" : "light";
    db().doc("businesses/123456/settings/business").set({{"businessName", "Güneş Market"}}, docstore::SetOptions::Merge());
    router->go("/customers");
    shot("owner_wide_" + t);
    shellWidget()->sidebarCollapse().toggle();
    shot("owner_wide_collapsed_" + t);
    shellWidget()->sidebarCollapse().toggle();
    resizeTo(600, 900);
    shot("owner_narrow_" + t);
    shellWidget()->openDrawer();
    shot("owner_narrow_drawer_" + t);
    // The drawer is popped and allowed to settle before the more sheet opens.
    shellWidget()->drawer()->pop();
    settle(300);
    shellWidget()->openMoreSheet();
    shot("owner_narrow_more_" + t);
    sheetVisibilityController().closeAll();
    settle(500);
    shellWidget()->tapAddButton();
    shot("owner_narrow_fab_" + t);
    sheetVisibilityController().closeAll();
    settle(500);
    // Wide again, so the next theme pass starts from the same state.
    resizeTo(1280, 800);
  }
  applyTheme(false);
}

TEST_F(Shots, Staff) {
  applyTheme(false);
  // Five granted modules, so the narrow bar fills its three slots and the more sheet has entries.
  startStaff({{"customers", true}, {"sales", true}, {"products", true}, {"reports", true}, {"quotes", true}}, 1280, 800);
  for (bool dark : {false, true}) {
    applyTheme(dark);
    const QString t = dark ? "dark" : "light";
    resizeTo(1280, 800);
    shot("staff_wide_" + t);
    shellWidget()->sidebarCollapse().toggle();
    shot("staff_wide_collapsed_" + t);
    shellWidget()->sidebarCollapse().toggle();
    resizeTo(600, 900);
    shot("staff_narrow_" + t);
    shellWidget()->openDrawer();
    shot("staff_narrow_drawer_" + t);
    shellWidget()->drawer()->pop();
    settle(300);
    shellWidget()->openMoreSheet();
    shot("staff_narrow_more_" + t);
    sheetVisibilityController().closeAll();
    settle(500);
  }
  applyTheme(false);
}

}  // namespace
}  // namespace zentrova::testing
