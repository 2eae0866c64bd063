#pragma once

#include <QString>

namespace zentrova {

// Where this installation keeps its files: $ZENTROVA_DATA_DIR when set, else the user's
// application-data folder ("~/.local/share/Zentrova" on Linux).
QString dataDirectory();

}  // namespace zentrova
