#include "platform/config/process_locale.h"

#include <locale.h>

namespace zentrova {

void pinProcessLocale() {
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_MESSAGES, "C");
}

CNumbersOnThisThread::CNumbersOnThisThread() {
  // Made once, never freed: every thread shares it.
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
  previous_ = uselocale(c);
}

CNumbersOnThisThread::~CNumbersOnThisThread() { uselocale(previous_); }

}  // namespace zentrova
