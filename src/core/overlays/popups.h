#pragma once

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace zentrova {

// A context menu for popup(): it lives on the heap and deletes itself when it closes. No local
// event loop runs while it is open, so the page that opened it may be taken away meanwhile (the
// lock, a sign-out); connect its actions with the page as the context.
QMenu* newPopupMenu(QWidget* parent);
// Marks an entry of such a menu as one that deletes: its text is drawn in the theme's error colour.
void markDestructive(QAction* action);
bool isDestructive(const QAction* action);

// A file dialog of `parent`'s window for choosing a file to open, without a local event loop.
// `done` hears the chosen path, empty for a cancel, and never when `parent` went first.
void pickFileToOpen(QWidget* parent, const QString& title, const QString& filter,
                    std::function<void(const QString& path)> done);

// Closes every open menu and every dialog window of the application at once, without an answer:
// run before the shell is taken away.
void closeMenusAndDialogs();

}  // namespace zentrova
