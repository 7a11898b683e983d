/*
 * Edits the search path value in a fixed order: parse the command line, open the key, read the
 * value, change its text, write it back. A step that fails or finds nothing to change returns its
 * Outcome before the write, so the value is then left as it was.
 */
#include "tools/libpath/libpath_run.h"

#include <algorithm>
#include <vector>

#include "tools/libpath/command_line.h"
#include "tools/libpath/search_path.h"

namespace libpath {

Outcome RunLibPath(platform::Registry& registry, std::string_view commandLine) {
  const std::optional<Job> job = ParseJob(SplitCommandLine(commandLine));
  if (!job) return Outcome::kNoSeparator;

  platform::RegKey key = 0;
  if (registry.OpenKey(platform::RegistryRoot::CurrentUser, LibraryKey(job->version),
                       platform::kKeyAllAccess, &key) != platform::kRegSuccess) {
    return Outcome::kKeyNotOpened;
  }
  // Created only once the key is open, so the return above has nothing to close.
  platform::RegKeyCloser closer(registry, key);

  const std::string name = SearchPathValueName(job->version);
  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // With no buffer, this query only asks for the type and size; the write below reuses this type.
  if (registry.QueryValue(key, name, &type, nullptr, &size) != platform::kRegSuccess) {
    return Outcome::kValueNotRead;
  }
  // A buffer of exactly the reported size; one byte is allocated for an empty value so that
  // the second query still reads data (and fails if the value has grown meanwhile).
  std::vector<unsigned char> data(std::max<std::uint32_t>(size, 1));
  std::uint32_t dataType = 0;
  if (registry.QueryValue(key, name, &dataType, data.data(), &size) != platform::kRegSuccess) {
    return Outcome::kValueNotRead;
  }
  // Drops the spare byte of an empty value, whose size is 0; the minimum keeps the buffer from
  // growing.
  data.resize(std::min<std::size_t>(size, data.size()));

  const std::optional<std::string> changed =
      ChangeSearchPath(SearchPathText(data), job->folder, job->operation);
  if (!changed) return Outcome::kUnchanged;

  std::vector<unsigned char> newData(changed->begin(), changed->end());
  // The ending zero counts in the size: a text of 10 characters is written as 11 bytes.
  newData.push_back(0);
  const long result = registry.SetValue(key, name, type, newData.data(),
                                        static_cast<std::uint32_t>(newData.size()));
  return result == platform::kRegSuccess ? Outcome::kWritten : Outcome::kWriteFailed;
}

}  // namespace libpath
