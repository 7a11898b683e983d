// Unit QhMessages: the exception entry dialog's instance, for callers.
#pragma once

#include "options/package_api.h"

namespace qhmessages {

class TMessageForm;  // the exception entry dialog; not built yet

extern "C" {
// Exception entry dialog instance; the package itself never sets or reads it.
QH_PACKAGE_API extern TMessageForm* MessageForm;
}

// Unit start-up and shut-down; the unit owns nothing yet, so both only leave MessageForm empty.
void UnitStartup();
void UnitShutdown();

}  // namespace qhmessages
