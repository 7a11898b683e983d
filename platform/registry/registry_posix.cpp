// The registry of a process on a system without one: the in-memory stand-in, one per process.
#include "platform/registry/memory_registry.h"
#include "platform/registry/registry.h"

namespace platform {

MemoryRegistry& SharedMemoryRegistry() {
  static MemoryRegistry registry;
  return registry;
}

Registry& SystemRegistry() { return SharedMemoryRegistry(); }

}  // namespace platform
