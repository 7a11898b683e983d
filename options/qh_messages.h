// Unit QhMessages: the exception entry dialog's instance, for callers.
#pragma once

#include "options/package_api.h"

namespace options {

class TMessageForm;  // the exception entry dialog (options/message_form.h)

extern "C" {
// The exception entry dialog while the options dialog shows it; null at other times.
QH_PACKAGE_API extern TMessageForm* MessageForm;
}

// Unit start-up and shut-down; the unit owns no dialog, so both only leave MessageForm empty.
void QhMessagesStartup();
void QhMessagesShutdown();

}  // namespace options
