#include "platform/clock/time_zone_setup.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace zentrova {

void pinLocalTimeZone() {
  if (qEnvironmentVariableIsSet("TZ")) return;
  // The same zone the library reads when TZ is unset.
  qputenv("TZ", ":/etc/localtime");
  tzset();
}

}  // namespace zentrova
