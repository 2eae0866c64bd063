/*
 * Loads Qt's own translation catalogue into the running application, at most once.
 */
#include "core/window/toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zentrova {

bool installToolkitTranslations() {
  // The installed translator is remembered so later calls succeed without loading again; the
  // application object owns it.
  static QTranslator* installed = nullptr;
  if (installed) return true;
  if (!QCoreApplication::instance()) return false;
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // A failed load remembers nothing, so a later call tries again.
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

}  // namespace zentrova
