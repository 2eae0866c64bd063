#pragma once

#include <QString>
#include <exception>

#include "platform/docstore/error.h"

namespace zentrova::docstore {

// True when a failure text names a record path, a file path or the server's marker: such text
// goes to the log, never to the user.
bool namesInternals(const QString& text);

// The Turkish text a user sees for a store failure; an internal message is logged and replaced
// by a text for its code.
QString userText(const DatabaseException& e);

// The text a user sees for any other failure: its own text when it names nothing internal,
// otherwise a generic one (the detail is logged).
QString userText(const std::exception& e);

}  // namespace zentrova::docstore
