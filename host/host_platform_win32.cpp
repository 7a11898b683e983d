// The Windows side of the host's platform seams: folders from the system, and "RootDir" in the
// real registry, put back as it was when the host ends.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "host/host_platform.h"
#include "options/qh_consts.h"
#include "platform/errors.h"
#include "platform/files/file_system.h"
#include "platform/files/path_parts.h"
#include "platform/win32_error.h"

namespace host {

std::string DefaultRootFolder() {
  if (const char* data = std::getenv("LOCALAPPDATA"); data && *data)
    return platform::JoinPath(data, "quillhook-host");
  throw platform::Error("no LOCALAPPDATA to put the host root folder in; give --root DIR");
}

std::string PackagesFolder() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) {
      // The program's folder, without the separator after it.
      const std::string_view folder = platform::FolderPart(std::string_view(path.data(), length));
      return folder.empty() ? "." : std::string(folder.substr(0, folder.size() - 1));
    }
    path.resize(path.size() * 2);
  }
}

namespace {

// Closes the key on every path out.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

bool KeyExists(const std::string& path) {
  Key key;
  return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.out()) == ERROR_SUCCESS;
}

}  // namespace

// What was there before: the value's type and bytes (none when it was missing), and the keys
// that the registration created, deepest first.
struct RootDirRegistration::Saved {
  std::string key;
  std::optional<std::pair<DWORD, std::vector<BYTE>>> value;
  std::vector<std::string> createdKeys;
};

RootDirRegistration::RootDirRegistration(const std::string& versionText, const std::string& root)
    : saved_(std::make_unique<Saved>()) {
  Saved& saved = *saved_;
  saved.key = std::string(options::kHostKeyPrefix) + versionText;
  where_ = "HKEY_LOCAL_MACHINE\\" + saved.key;

  for (std::size_t pos = saved.key.find('\\'); ; pos = saved.key.find('\\', pos + 1)) {
    std::string prefix = saved.key.substr(0, pos);
    if (!KeyExists(prefix)) saved.createdKeys.insert(saved.createdKeys.begin(), prefix);
    if (pos == std::string::npos) break;
  }

  Key key;
  LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, saved.key.c_str(), 0, nullptr, 0,
                                KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.out(), nullptr);
  if (result != ERROR_SUCCESS)
    throw platform::Error("cannot open " + where_ + " to set " + std::string(options::kRootDirValue) +
                          ": " + platform::Win32ErrorText(result) +
                          (result == ERROR_ACCESS_DENIED ? " (HKEY_LOCAL_MACHINE needs an administrator)" : ""));
  const std::string name(options::kRootDirValue);
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<BYTE> data(size);
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
      data.resize(size);
      saved.value.emplace(type, std::move(data));
    }
  }
  result = RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                          static_cast<DWORD>(root.size() + 1));
  if (result != ERROR_SUCCESS)
    throw platform::Error("cannot set " + name + " in " + where_ + ": " + platform::Win32ErrorText(result));
}

RootDirRegistration::~RootDirRegistration() {
  const Saved& saved = *saved_;
  const std::string name(options::kRootDirValue);
  {
    Key key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, saved.key.c_str(), 0, KEY_SET_VALUE, key.out()) == ERROR_SUCCESS) {
      if (saved.value)
        RegSetValueExA(key.get(), name.c_str(), 0, saved.value->first, saved.value->second.data(),
                       static_cast<DWORD>(saved.value->second.size()));
      else
        RegDeleteValueA(key.get(), name.c_str());
    }
  }
  // Created keys go again, deepest first; one that gained sub-keys meanwhile stays (the
  // deletion of a key with sub-keys fails).
  for (const auto& created : saved.createdKeys) RegDeleteKeyA(HKEY_LOCAL_MACHINE, created.c_str());
}

}  // namespace host
