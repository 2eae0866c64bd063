#pragma once

#include <QString>

namespace zentrova {

// Where this installation keeps its files: $ZENTROVA_DATA_DIR when set, else the user's
// application-data folder ("~/.local/share/Zentrova" on Linux).
QString dataDirectory();

// Takes every permission but the owner's from the files this application keeps in `dir` (the
// store, its journal and lock, the preferences with the PIN's digest), where they are ours:
// a folder made by someone else, or before the application made its folders private, may have
// left them readable by other users. Nothing else in the folder is touched.
void tightenDataFiles(const QString& dir);

}  // namespace zentrova
