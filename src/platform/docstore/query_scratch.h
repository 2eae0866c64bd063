#pragma once

namespace zentrova::docstore {

// Gives back the working arrays this thread keeps between queries: a pool thread that worked
// out one first result would otherwise hold them for as long as the process.
void releaseQueryScratch();

}  // namespace zentrova::docstore
