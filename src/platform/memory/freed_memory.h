#pragma once

namespace zentrova {

// Gives the memory freed since the last large job back to the system. glibc keeps freed blocks
// in the heap of the thread that freed them, and only the top of a heap goes back on its own:
// after a workbook read on a worker thread a window would keep hundreds of megabytes it no
// longer uses. A no-op elsewhere.
void returnFreedMemory();

}  // namespace zentrova
