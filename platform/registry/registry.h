// The registry, shaped like the five Win32 calls the system makes: open an existing key,
// query a value (once for its type and size, once for its data), set a value, close the key.
// Results are Win32 error codes (0 is success). On Windows builds SystemRegistry() is the
// real registry; elsewhere it is an in-memory stand-in that a host or a test fills and that
// can be saved to and loaded from a REGEDIT4 .reg text file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

// An open key; 0 is no key.
using RegKey = std::uintptr_t;

// Win32 result codes and value types that the system meets.
inline constexpr long kRegSuccess = 0;
inline constexpr long kRegFileNotFound = 2;
inline constexpr long kRegAccessDenied = 5;
inline constexpr long kRegInvalidHandle = 6;
inline constexpr long kRegMoreData = 234;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;

class QH_PLATFORM_API Registry {
 public:
  virtual ~Registry() = default;
  // Opens an existing key (never creates one). Sub-key paths match without regard to case.
  virtual long OpenKey(RegistryRoot root, std::string_view subKey, std::uint32_t access,
                       RegKey* key) = 0;
  // With data == nullptr: stores the type and the data size. Otherwise reads at most *size
  // bytes into data; kRegMoreData (and the needed size in *size) when they do not fit.
  virtual long QueryValue(RegKey key, std::string_view name, std::uint32_t* type,
                          unsigned char* data, std::uint32_t* size) = 0;
  // Creates or replaces the value with exactly `size` bytes of data and the given type.
  virtual long SetValue(RegKey key, std::string_view name, std::uint32_t type,
                        const unsigned char* data, std::uint32_t size) = 0;
  virtual long CloseKey(RegKey key) = 0;
};

// Closes an opened key on every way out of a scope.
class RegKeyCloser {
 public:
  RegKeyCloser(Registry& registry, RegKey key) : registry_(registry), key_(key) {}
  ~RegKeyCloser() { registry_.CloseKey(key_); }
  RegKeyCloser(const RegKeyCloser&) = delete;
  RegKeyCloser& operator=(const RegKeyCloser&) = delete;

 private:
  Registry& registry_;
  RegKey key_;
};

// The registry of this process: Win32 on Windows builds, the shared in-memory store elsewhere.
QH_PLATFORM_API Registry& SystemRegistry();

// Reads a string value of an existing key, without creating anything; nullopt when the key or
// value is missing or is not a string. The text ends at the first zero byte of the data (its
// terminator, or a zero another program wrote inside it: what follows is dropped).
QH_PLATFORM_API std::optional<std::string> ReadRegistryString(Registry& registry, RegistryRoot root,
                                              std::string_view subKey, std::string_view name);

}  // namespace platform
