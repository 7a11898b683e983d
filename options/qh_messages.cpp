/*
 * Defines the MessageForm pointer and nulls it at start-up and shut-down, deleting nothing.
 */
#include "options/qh_messages.h"

namespace options {

TMessageForm* MessageForm = nullptr;

void QhMessagesStartup() { MessageForm = nullptr; }
void QhMessagesShutdown() { MessageForm = nullptr; }

}  // namespace options
