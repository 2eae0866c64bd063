#pragma once

namespace zentrova {

// Names the local time zone once, before any thread starts. With TZ unset, the C library
// looks at /etc/localtime again (a stat call) on every local-time conversion, and Qt converts
// through it for every date it reads; with TZ set and unchanged it keeps what it read. TZ set
// by the user is left as it is. Call first thing in main().
void pinLocalTimeZone();

}  // namespace zentrova
