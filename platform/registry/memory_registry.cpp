/*
 * Keeps registry keys in a map indexed by an id made of the root and the folded, normalized path.
 * Open handles map to such ids rather than to Key pointers, so a handle whose key has gone fails
 * its lookup instead of dangling. The handle-based calls report through result codes and can be
 * made to fail once; the calls that take a root and path reach the same keys without a handle and
 * skip those injected failures.
 */
#include "platform/registry/memory_registry.h"

#include <algorithm>
#include <cstring>

#include "platform/text/ascii_text.h"

namespace platform {
namespace {

// The spelling-independent form of a key path or value name, the lookup key of the maps.
std::string Fold(std::string_view text) {
  std::string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), AsciiLower);
  return folded;
}

// The path's parts joined by single backslashes, without empty parts.
std::string NormalizePath(std::string_view path) {
  std::string joined;
  std::size_t pos = 0;
  // For "A\\B\" the parts are "A", an empty one and "B", which gives "A\B"; a path of backslashes
  // alone gives the empty path of the root.
  while (pos < path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string_view::npos) end = path.size();
    if (end > pos) {
      if (!joined.empty()) joined += '\\';
      joined.append(path.substr(pos, end - pos));
    }
    pos = end + 1;
  }
  return joined;
}

// Expects a normalized path, since two spellings of one key must give the same id:
// "Software\Borland" under the current user becomes "U\software\borland", and the root itself is
// "U\".
std::string MakeId(RegistryRoot root, std::string_view normalizedPath) {
  return (root == RegistryRoot::CurrentUser ? "U\\" : "M\\") + Fold(normalizedPath);
}

}  // namespace

MemoryRegistry::Key* MemoryRegistry::FindKey(RegistryRoot root, std::string_view subKey) {
  auto it = keys_.find(MakeId(root, NormalizePath(subKey)));
  return it == keys_.end() ? nullptr : &it->second;
}

const MemoryRegistry::Key* MemoryRegistry::FindKey(RegistryRoot root,
                                                   std::string_view subKey) const {
  auto it = keys_.find(MakeId(root, NormalizePath(subKey)));
  return it == keys_.end() ? nullptr : &it->second;
}

// Finds or creates the key. The reference stays valid while other keys are added, because std::map
// does not move its elements, but not past Clear.
MemoryRegistry::Key& MemoryRegistry::MakeKey(RegistryRoot root, std::string_view subKey) {
  const std::string path = NormalizePath(subKey);
  // Every ancestor exists too, as in the real registry; the root itself has the empty path.
  Key* key = nullptr;
  std::size_t end = 0;
  while (true) {
    // `end` grows by one part per round: for "A\B" it is 0, 1, then 3, giving the prefixes "", "A"
    // and "A\B".
    const std::string prefix = path.substr(0, end);
    auto [it, added] = keys_.try_emplace(MakeId(root, prefix));
    // Only a new entry takes the spelling, so a later call in other letter case leaves the first
    // one in place.
    if (added) {
      it->second.root = root;
      it->second.path = prefix;
    }
    key = &it->second;
    if (end == path.size()) break;
    end = path.find('\\', end + 1);
    if (end == std::string::npos) end = path.size();
  }
  return *key;
}

// Null when the handle is unknown or closed, or when its key was cleared. Creating the same path
// again makes a still open handle work again, since it holds only the id.
MemoryRegistry::Key* MemoryRegistry::KeyOf(RegKey key) {
  auto handle = handles_.find(key);
  if (handle == handles_.end()) return nullptr;
  auto it = keys_.find(handle->second);
  return it == keys_.end() ? nullptr : &it->second;
}

void MemoryRegistry::Store(Key& key, std::string_view name, Value value) {
  const std::string folded = Fold(name);
  // try_emplace leaves an existing spelling alone, while the value below is replaced whole.
  key.names.try_emplace(folded, name);
  key.values[folded] = std::move(value);
}

long MemoryRegistry::OpenKey(RegistryRoot root, std::string_view subKey, std::uint32_t /*access*/,
                             RegKey* key) {
  // The injected failure is used up before any argument is checked, so even a call that would fail
  // anyway consumes it.
  if (failNextOpen_) {
    const long code = *failNextOpen_;
    failNextOpen_.reset();
    return code;
  }
  // The roots always exist, so an empty sub-key opens the root itself.
  const bool isRoot = NormalizePath(subKey).empty();
  if (!isRoot && FindKey(root, subKey) == nullptr) return kRegFileNotFound;
  if (key == nullptr) return kRegInvalidHandle;
  // Numbers count upwards and are not handed out again after closing, so a stale handle cannot
  // reach a key opened later.
  const RegKey handle = nextHandle_++;
  // The root may have no entry yet; without one, KeyOf would reject the new handle.
  if (isRoot) MakeKey(root, "");
  handles_[handle] = MakeId(root, NormalizePath(subKey));
  *key = handle;
  return kRegSuccess;
}

long MemoryRegistry::QueryValue(RegKey key, std::string_view name, std::uint32_t* type,
                                unsigned char* data, std::uint32_t* size) {
  Key* k = KeyOf(key);
  if (k == nullptr) return kRegInvalidHandle;
  auto it = k->values.find(Fold(name));
  if (it == k->values.end()) return kRegFileNotFound;
  Value& value = it->second;
  const auto needed = static_cast<std::uint32_t>(value.data.size());
  if (type != nullptr) *type = value.type;
  // Size-only query: the caller learns the length here and passes a buffer in a second call.
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    // `size` already holds the old length, so the caller's next query meets a value longer than
    // its buffer.
    if (growAfterSizeQuery_) {
      const std::string extra = std::move(*growAfterSizeQuery_);
      growAfterSizeQuery_.reset();
      // Inserting before the last byte keeps a terminating zero last: "A;B\0" with ";C" becomes
      // "A;B;C\0". An empty value has no last byte, so the bytes go at the end.
      const auto at = value.data.empty() ? value.data.end() : value.data.end() - 1;
      value.data.insert(at, extra.begin(), extra.end());
    }
    return kRegSuccess;
  }
  if (size == nullptr) return kRegInvalidHandle;
  if (*size < needed) {
    *size = needed;
    return kRegMoreData;
  }
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (needed > 0) std::memcpy(data, value.data.data(), needed);
  *size = needed;
  return kRegSuccess;
}

long MemoryRegistry::SetValue(RegKey key, std::string_view name, std::uint32_t type,
                              const unsigned char* data, std::uint32_t size) {
  if (failNextSet_) {
    const long code = *failNextSet_;
    failNextSet_.reset();
    return code;
  }
  Key* k = KeyOf(key);
  if (k == nullptr) return kRegInvalidHandle;
  // Null data is accepted with size 0 and stores an empty value.
  if (data == nullptr && size > 0) return kRegInvalidHandle;
  Value value;
  value.type = type;
  if (size > 0) value.data.assign(data, data + size);
  Store(*k, name, std::move(value));
  return kRegSuccess;
}

long MemoryRegistry::CloseKey(RegKey key) {
  return handles_.erase(key) == 1 ? kRegSuccess : kRegInvalidHandle;
}

void MemoryRegistry::CreateKey(RegistryRoot root, std::string_view subKey) {
  MakeKey(root, subKey);
}

void MemoryRegistry::SetValue(RegistryRoot root, std::string_view subKey, std::string_view name,
                              std::uint32_t type, std::string_view bytes) {
  Value value;
  value.type = type;
  value.data.assign(bytes.begin(), bytes.end());
  Store(MakeKey(root, subKey), name, std::move(value));
}

void MemoryRegistry::SetString(RegistryRoot root, std::string_view subKey, std::string_view name,
                               std::string_view text, std::uint32_t type) {
  std::string bytes(text);
  // The zero counts as data, so "A;B" is stored as 4 bytes and empty text as 1.
  bytes += '\0';
  SetValue(root, subKey, name, type, bytes);
}

bool MemoryRegistry::DeleteValue(RegistryRoot root, std::string_view subKey,
                                 std::string_view name) {
  Key* key = FindKey(root, subKey);
  if (key == nullptr) return false;
  const std::string folded = Fold(name);
  // Name and value go together, so a value written later under this name takes its new spelling.
  key->names.erase(folded);
  return key->values.erase(folded) == 1;
}

bool MemoryRegistry::HasKey(RegistryRoot root, std::string_view subKey) const {
  // A root counts as existing even before it has an entry in the map.
  return NormalizePath(subKey).empty() || FindKey(root, subKey) != nullptr;
}

std::optional<MemoryRegistry::Value> MemoryRegistry::GetValue(RegistryRoot root,
                                                              std::string_view subKey,
                                                              std::string_view name) const {
  const Key* key = FindKey(root, subKey);
  if (key == nullptr) return std::nullopt;
  auto it = key->values.find(Fold(name));
  if (it == key->values.end()) return std::nullopt;
  return it->second;
}

// Open handles are kept: they still count in OpenKeyCount and can be closed, but queries through
// them return kRegInvalidHandle until their key is created again.
void MemoryRegistry::Clear() {
  keys_.clear();
  failNextOpen_.reset();
  failNextSet_.reset();
  growAfterSizeQuery_.reset();
}

}  // namespace platform
