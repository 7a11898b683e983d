// An in-memory registry that stands in for the Windows registry on other systems: keys under
// the two roots the system uses, each holding named values of a type and raw bytes. Key paths
// and value names match without regard to ASCII letter case and keep the spelling they were
// created with. A host or a test fills it through the methods below or from a REGEDIT4 text
// file, and can make single operations fail to exercise the callers' failure paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"
#include "platform/registry/registry.h"

namespace platform {

class QH_PLATFORM_API MemoryRegistry : public Registry {
 public:
  // A stored value: its registry type and exactly its bytes.
  struct Value {
    std::uint32_t type = kRegSz;
    std::vector<unsigned char> data;
    bool operator==(const Value&) const = default;
  };

  MemoryRegistry() = default;
  MemoryRegistry(const MemoryRegistry&) = delete;
  MemoryRegistry& operator=(const MemoryRegistry&) = delete;

  // The Win32-shaped operations. Keys stay valid until closed; a key whose registry entry was
  // removed meanwhile (Clear) reads as kRegInvalidHandle.
  long OpenKey(RegistryRoot root, std::string_view subKey, std::uint32_t access,
               RegKey* key) override;
  long QueryValue(RegKey key, std::string_view name, std::uint32_t* type, unsigned char* data,
                  std::uint32_t* size) override;
  long SetValue(RegKey key, std::string_view name, std::uint32_t type, const unsigned char* data,
                std::uint32_t size) override;
  long CloseKey(RegKey key) override;

  // Filling and inspecting. Paths are split at backslashes; empty parts are ignored, so
  // "A\\B\" names the key A\B.
  void CreateKey(RegistryRoot root, std::string_view subKey);
  // Creates the key when missing and stores the value with exactly these bytes.
  void SetValue(RegistryRoot root, std::string_view subKey, std::string_view name,
                std::uint32_t type, std::string_view bytes);
  // Stores text with one terminating zero byte, as Windows programs write strings.
  void SetString(RegistryRoot root, std::string_view subKey, std::string_view name,
                 std::string_view text, std::uint32_t type = kRegSz);
  // False when there was no such value.
  bool DeleteValue(RegistryRoot root, std::string_view subKey, std::string_view name);
  bool HasKey(RegistryRoot root, std::string_view subKey) const;
  std::optional<Value> GetValue(RegistryRoot root, std::string_view subKey,
                                std::string_view name) const;
  // Removes every key and value, and any pending failure.
  void Clear();
  // Keys opened and not yet closed; a caller that leaks one shows up here.
  std::size_t OpenKeyCount() const { return handles_.size(); }

  // Failure injection for tests. The next OpenKey or SetValue returns `code` and does nothing.
  void FailNextOpenKey(long code) { failNextOpen_ = code; }
  void FailNextSetValue(long code) { failNextSet_ = code; }
  // After the next successful size-only QueryValue, `bytes` are inserted in front of the last
  // byte of that value, as when another program lengthens it between a caller's two queries.
  void GrowAfterNextSizeQuery(std::string bytes) { growAfterSizeQuery_ = std::move(bytes); }

  // Reads a REGEDIT4 file and adds its keys and values (a value already present is replaced).
  // Throws FileOpenError when it cannot be read and ConversionError naming file and line when
  // it is malformed; the store is unchanged then.
  void LoadRegFile(const std::string& path);
  // Writes every key and value as a REGEDIT4 file, replacing `path` only once the whole file
  // is written. Throws WriteError.
  void SaveRegFile(const std::string& path) const;
  // The same two on text in memory; `where` names the text in error messages.
  void LoadRegText(std::string_view text, const std::string& where);
  std::string RegText(const std::string& where) const;

 private:
  struct Key {
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string path;                       // spelling of first creation, parts joined by '\'
    std::map<std::string, std::string> names;  // folded name -> spelling
    std::map<std::string, Value> values;        // folded name -> value
  };
  using KeyId = std::string;  // root and folded path

  Key* FindKey(RegistryRoot root, std::string_view subKey);
  const Key* FindKey(RegistryRoot root, std::string_view subKey) const;
  Key& MakeKey(RegistryRoot root, std::string_view subKey);
  Key* KeyOf(RegKey key);
  static void Store(Key& key, std::string_view name, Value value);

  std::map<KeyId, Key> keys_;
  std::map<RegKey, KeyId> handles_;
  RegKey nextHandle_ = 0x100;
  std::optional<long> failNextOpen_;
  std::optional<long> failNextSet_;
  std::optional<std::string> growAfterSizeQuery_;
};

// The one in-memory registry of the process, behind SystemRegistry(). The stand-in host and
// the package builds it loads share it because they share this library. Builds for systems
// without a registry of their own only (registry_posix.cpp): Windows builds have none.
QH_PLATFORM_API MemoryRegistry& SharedMemoryRegistry();

}  // namespace platform
