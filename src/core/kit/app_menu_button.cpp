/*
 * Gives the narrow app bar's "Menü" button a click that opens the shell's drawer through the
 * application's one key.
 */
#include "core/kit/app_menu_button.h"

#include "core/kit/app_shell_scaffold_key.h"

namespace zentrova {

AppMenuButton::AppMenuButton(QWidget* parent) : KitIconButton(Glyph::Menu, QStringLiteral("Menü"), false, parent) {
  setOnClick([] { appShellScaffoldKey().openDrawer(); });
}

}  // namespace zentrova
