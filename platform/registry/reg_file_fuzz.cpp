// REGEDIT4 text through the in-memory registry's reader. Whatever the text, the reader ends
// with a ConversionError or a store; a store that can be written out must read back to the
// same store (its text written again is the same text), and a rejected text changes nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/registry/memory_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input in a block of exactly its size, so that the sanitizer sees any read past it.
  const std::string input(reinterpret_cast<const char*>(data), size);
  platform::MemoryRegistry registry;
  registry.SetString(platform::RegistryRoot::CurrentUser, "Before", "Kept", "value");
  const std::string before = registry.RegText("fuzz.reg");
  try {
    registry.LoadRegText(input, "fuzz.reg");
  } catch (const platform::ConversionError&) {
    if (registry.RegText("fuzz.reg") != before) std::abort();  // a malformed file changed the store
    return 0;
  }
  std::string saved;
  try {
    saved = registry.RegText("fuzz.reg");
  } catch (const platform::UnstorableTextError&) {
    return 0;  // a name with a line break: refused on save, by design
  }
  platform::MemoryRegistry reloaded;
  reloaded.LoadRegText(saved, "saved.reg");  // an error here is a bug
  if (reloaded.RegText("saved.reg") != saved) std::abort();
  if (registry.OpenKeyCount() != 0 || reloaded.OpenKeyCount() != 0) std::abort();
  return 0;
}
