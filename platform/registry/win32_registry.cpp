/*
 * Serves the registry interface through the ANSI Win32 calls and hands their result codes back
 * unchanged. The RegKey that OpenKey gives out is the HKEY itself, cast, so it goes straight into
 * QueryValue and SetValue and stays open until CloseKey. Names are copied first because a
 * string_view need not end in a zero.
 */
#include "platform/registry/win32_registry.h"

#include <windows.h>

#include <string>

namespace platform {
namespace {

HKEY RootKey(RegistryRoot root) {
  return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

HKEY ToHkey(RegKey key) { return reinterpret_cast<HKEY>(key); }

// The Win32 calls take zero-terminated names; a name with a zero byte inside would silently
// name another key or value, so it is refused instead.
bool ToCString(std::string_view text, std::string* out) {
  if (text.find('\0') != std::string_view::npos) return false;
  out->assign(text);
  return true;
}

}  // namespace

long Win32Registry::OpenKey(RegistryRoot root, std::string_view subKey, std::uint32_t access,
                            RegKey* key) {
  std::string path;
  if (!ToCString(subKey, &path)) return ERROR_INVALID_PARAMETER;
  HKEY opened = nullptr;
  const LONG result = RegOpenKeyExA(RootKey(root), path.c_str(), 0, access, &opened);
  // On failure *key keeps its old value, so the result must be checked first.
  if (result == ERROR_SUCCESS) *key = reinterpret_cast<RegKey>(opened);
  return result;
}

long Win32Registry::QueryValue(RegKey key, std::string_view name, std::uint32_t* type,
                               unsigned char* data, std::uint32_t* size) {
  std::string valueName;
  if (!ToCString(name, &valueName)) return ERROR_INVALID_PARAMETER;
  DWORD winType = 0;
  // On entry *size is the room in `data`, in bytes.
  DWORD winSize = size != nullptr ? *size : 0;
  const LONG result = RegQueryValueExA(ToHkey(key), valueName.c_str(), nullptr, &winType, data,
                                       size != nullptr ? &winSize : nullptr);
  // Copied back on failure too: a 10-byte value read into 4 bytes gives ERROR_MORE_DATA and *size
  // 10.
  if (type != nullptr) *type = winType;
  if (size != nullptr) *size = winSize;
  return result;
}

long Win32Registry::SetValue(RegKey key, std::string_view name, std::uint32_t type,
                             const unsigned char* data, std::uint32_t size) {
  std::string valueName;
  if (!ToCString(name, &valueName)) return ERROR_INVALID_PARAMETER;
  return RegSetValueExA(ToHkey(key), valueName.c_str(), 0, type, data, size);
}

long Win32Registry::CloseKey(RegKey key) { return RegCloseKey(ToHkey(key)); }

}  // namespace platform
