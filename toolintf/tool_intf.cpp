/*
 * Defines the one shared pointer to the host's services, initially null.
 */
#include "toolintf/tool_intf.h"

namespace toolintf {

TIToolServices* ToolServices = nullptr;

}  // namespace toolintf
