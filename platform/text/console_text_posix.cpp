// Text out of our programs on POSIX systems: it is UTF-8 already, and terminals take UTF-8.
#include "platform/text/console_text.h"

namespace platform {

void RouteStandardStreamsAsText() {}

}  // namespace platform
