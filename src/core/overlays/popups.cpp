#include "core/overlays/popups.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QStyleOptionMenuItem>

namespace zentrova {

namespace {
const char* const kDestructive = "destructive";

// A destructive entry is drawn as the menu's "default" one: the application style sheet gives
// that state the theme's error colour (no menu here has a default entry of its own).
class PopupMenu : public QMenu {
 public:
  using QMenu::QMenu;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    if (isDestructive(action) && option->menuItemType == QStyleOptionMenuItem::Normal)
      option->menuItemType = QStyleOptionMenuItem::DefaultItem;
  }
};
}  // namespace

void markDestructive(QAction* action) {
  if (action) action->setProperty(kDestructive, true);
}

bool isDestructive(const QAction* action) { return action && action->property(kDestructive).toBool(); }

QMenu* newPopupMenu(QWidget* parent) {
  auto* menu = new PopupMenu(parent);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  return menu;
}

void pickFileToOpen(QWidget* parent, const QString& title, const QString& filter,
                    std::function<void(const QString& path)> done) {
  auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title, QString(), filter);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  QObject* context = parent ? static_cast<QObject*>(parent) : dialog;
  QObject::connect(dialog, &QDialog::finished, context, [dialog, done = std::move(done)](int result) {
    const QStringList chosen = dialog->selectedFiles();
    if (done) done(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
  });
  dialog->open();
}

void closeMenusAndDialogs() {
  // Popups close newest first; a menu that will not close must not hold the loop.
  for (int guard = 0; guard < 32; ++guard) {
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup) break;
    popup->close();
  }
  QList<QPointer<QDialog>> dialogs;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) dialogs << dialog;
  for (const QPointer<QDialog>& dialog : dialogs)
    if (dialog) dialog->reject();
}

}  // namespace zentrova
