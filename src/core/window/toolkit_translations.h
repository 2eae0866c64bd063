#pragma once

namespace zentrova {

// Loads Qt's own Turkish texts (file dialogs, print dialogs, standard buttons) into the
// application once; later calls do nothing. Number and date formats stay ours.
// Returns whether the translations were found.
bool installToolkitTranslations();

}  // namespace zentrova
