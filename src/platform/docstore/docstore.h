#pragma once

// The document database: include this to use it.
#include "platform/docstore/database.h"
