// What reading the registry does the same way on every system; which registry the process has
// is chosen in registry_posix.cpp and registry_win32.cpp.
#include "platform/registry/registry.h"

#include <vector>

namespace platform {
namespace {

// A value that changes between the size query and the data query is asked for again, a few
// times, before the read gives up.
constexpr int kReadAttempts = 4;

}  // namespace

std::optional<std::string> ReadRegistryString(Registry& registry, RegistryRoot root,
                                              std::string_view subKey, std::string_view name) {
  // A leading backslash names the path from the root, as the host's registry class takes it.
  if (!subKey.empty() && subKey.front() == '\\') subKey.remove_prefix(1);
  RegKey key = 0;
  if (registry.OpenKey(root, subKey, kKeyRead, &key) != kRegSuccess) return std::nullopt;
  RegKeyCloser closer(registry, key);
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (registry.QueryValue(key, name, &type, nullptr, &size) != kRegSuccess) return std::nullopt;
    if (type != kRegSz && type != kRegExpandSz) return std::nullopt;
    std::vector<unsigned char> data(size);
    const long result = registry.QueryValue(key, name, &type, data.data(), &size);
    if (result == kRegMoreData) continue;
    if (result != kRegSuccess || (type != kRegSz && type != kRegExpandSz)) return std::nullopt;
    data.resize(size);
    // The text ends at its first zero byte, as Win32 readers of a string value take it; what
    // follows a zero that another program wrote into the value is not part of it.
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    return std::string(bytes.substr(0, bytes.find('\0')));
  }
  return std::nullopt;
}

}  // namespace platform
