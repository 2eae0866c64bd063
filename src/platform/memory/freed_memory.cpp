#include "platform/memory/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zentrova {

void returnFreedMemory() {
#if defined(__GLIBC__)
  // Every arena, not only the calling thread's; free pages inside a heap are released too.
  malloc_trim(0);
#endif
}

}  // namespace zentrova
