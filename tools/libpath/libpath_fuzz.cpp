// libpath's command-line splitting and search-path edit, through whole runs against the
// in-memory registry. Input: the raw command line, a zero byte, then the value's data. Every
// run must close the key it opened and leave the value untouched unless it writes, keeping
// its type; a folder that "+" appended must come out again with "-", giving back the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/memory_registry.h"
#include "tools/libpath/command_line.h"
#include "tools/libpath/libpath_run.h"
#include "tools/libpath/search_path.h"

namespace {

constexpr auto kUser = platform::RegistryRoot::CurrentUser;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  const std::string commandLine(input.substr(0, zero));
  const std::string valueData(zero == std::string_view::npos ? "" : input.substr(zero + 1));

  const std::vector<std::string> args = libpath::SplitCommandLine(commandLine);
  for (const std::string& arg : args) {
    if (arg.find('"') != std::string::npos) std::abort();  // quotes are always dropped
  }
  const std::optional<libpath::Job> job = libpath::ParseJob(args);
  if (!job) return 0;

  // The value the run finds, with a type picked by the data's length.
  platform::MemoryRegistry registry;
  const std::uint32_t type = valueData.size() % 3 == 0 ? platform::kRegSz
                             : valueData.size() % 3 == 1 ? platform::kRegExpandSz
                                                         : platform::kRegBinary;
  const std::string key = libpath::LibraryKey(job->version);
  const std::string name = libpath::SearchPathValueName(job->version);
  registry.SetValue(kUser, key, name, type, valueData);
  const platform::MemoryRegistry::Value before = *registry.GetValue(kUser, key, name);

  const libpath::Outcome outcome = libpath::RunLibPath(registry, commandLine);
  if (registry.OpenKeyCount() != 0) std::abort();
  const std::optional<platform::MemoryRegistry::Value> after = registry.GetValue(kUser, key, name);
  if (!after || after->type != type) std::abort();
  if (outcome != libpath::Outcome::kWritten && *after != before) std::abort();
  if (outcome == libpath::Outcome::kWritten && (after->data.empty() || after->data.back() != 0)) {
    std::abort();
  }

  // The edit alone: "+" then "-" of a folder without separators is the identity.
  const std::string text = libpath::SearchPathText(before.data);
  if (!job->folder.empty() && job->folder.find(';') == std::string::npos) {
    const std::optional<std::string> added = libpath::ChangeSearchPath(text, job->folder, "+");
    if (added) {
      const std::optional<std::string> removed = libpath::ChangeSearchPath(*added, job->folder, "-");
      if (!removed || *removed != text) std::abort();
    }
  }
  return 0;
}
