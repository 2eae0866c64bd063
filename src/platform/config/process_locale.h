#pragma once

#include <locale.h>

namespace zentrova {

// Q*Application sets the C library's locale from the environment. Under a Turkish desktop
// printf would then write a decimal comma and strtod stop at a point: libxlsxwriter would put
// 1080,83 in a workbook, which no spreadsheet reads as a number. And the C library and libpq
// would word their errors in Turkish, which the server's cause table does not read. This puts
// numbers and messages back to "C"; the screens write their own Turkish forms. Call right after
// the Q*Application is made, before any thread starts.
void pinProcessLocale();

// This thread's numbers in "C" for the object's life, whatever the process's locale is: around
// a C library that prints or reads numbers into a file.
class CNumbersOnThisThread {
 public:
  CNumbersOnThisThread();
  ~CNumbersOnThisThread();
  CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
  CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

 private:
  locale_t previous_;
};

}  // namespace zentrova
