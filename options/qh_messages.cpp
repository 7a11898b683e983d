#include "options/qh_messages.h"

namespace qhmessages {

TMessageForm* MessageForm = nullptr;

void UnitStartup() { MessageForm = nullptr; }
void UnitShutdown() { MessageForm = nullptr; }

}  // namespace qhmessages
