#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "platform/config/process_locale.h"

int main(int argc, char** argv) {
  // Tests run without a display unless one is given explicitly.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // As the application sets it.
  QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  zentrova::pinProcessLocale();  // as main() of the application does
  return RUN_ALL_TESTS();
}
