#pragma once

#include <QString>
#include <exception>

namespace zentrova {

// The text a screen shows for a caught failure: the ready message of our own exceptions,
// what() of any other std::exception unless it names internals, a generic text otherwise.
QString errorText(const std::exception_ptr& error);

}  // namespace zentrova
