#pragma once

namespace zentrova {

// Registers the compiled-in assets (":/images/…"); they live in a static library, so
// nothing registers them by itself. Cheap after the first call.
void ensureAppResources();

}  // namespace zentrova
