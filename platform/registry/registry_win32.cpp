// The registry of a Windows process: the system's own.
#include "platform/registry/registry.h"
#include "platform/registry/win32_registry.h"

namespace platform {

Registry& SystemRegistry() {
  static Win32Registry registry;
  return registry;
}

}  // namespace platform
