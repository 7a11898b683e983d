// The registry of a Windows process, through the Win32 calls RegOpenKeyExA, RegQueryValueExA,
// RegSetValueExA and RegCloseKey. Windows builds only. The class is not exported: the platform
// library uses it behind SystemRegistry(), and libpath compiles it into its own executable.
#pragma once

#include "platform/registry/registry.h"

namespace platform {

class Win32Registry final : public Registry {
 public:
  long OpenKey(RegistryRoot root, std::string_view subKey, std::uint32_t access,
               RegKey* key) override;
  long QueryValue(RegKey key, std::string_view name, std::uint32_t* type, unsigned char* data,
                  std::uint32_t* size) override;
  long SetValue(RegKey key, std::string_view name, std::uint32_t type, const unsigned char* data,
                std::uint32_t size) override;
  long CloseKey(RegKey key) override;
};

}  // namespace platform
