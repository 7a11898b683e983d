#include "tools/libpath/search_path.h"

#include "toolintf/host_keys.h"

namespace libpath {
namespace {

constexpr char kSeparator = ';';

// The first occurrence of `folder` in `text` that starts and ends at entry boundaries.
std::size_t FindEntry(std::string_view text, std::string_view folder) {
  for (std::size_t pos = text.find(folder); pos != std::string_view::npos;
       pos = text.find(folder, pos + 1)) {
    const std::size_t end = pos + folder.size();
    const bool startsEntry = pos == 0 || text[pos - 1] == kSeparator;
    const bool endsEntry = end == text.size() || text[end] == kSeparator;
    if (startsEntry && endsEntry) return pos;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<Job> ParseJob(const std::vector<std::string>& args) {
  Job job;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "|") {
      if (i + 1 < args.size()) job.version = args[i + 1];
      if (i + 2 < args.size()) job.operation = args[i + 2];
      return job;
    }
    if (!job.folder.empty()) job.folder += ' ';
    job.folder += args[i];
  }
  return std::nullopt;
}

std::string LibraryKey(std::string_view version) {
  std::string key(toolintf::kHostKeyPrefix);
  key += version;
  key += "\\Library\\";
  return key;
}

std::string SearchPathValueName(std::string_view version) {
  return version == "3.0" ? "SearchPath" : "Search Path";
}

std::string SearchPathText(const std::vector<unsigned char>& data) {
  std::size_t size = data.size();
  // Readers of the value stop at the first zero, so a text kept in front of a second
  // terminator would hide whatever is appended after it.
  while (size > 0 && data[size - 1] == 0) --size;
  return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
}

std::optional<std::string> ChangeSearchPath(std::string_view text, std::string_view folder,
                                            std::string_view operation) {
  if (operation == "+") {
    if (!folder.empty() && FindEntry(text, folder) != std::string_view::npos) return std::nullopt;
    std::string changed(text);
    changed += kSeparator;
    changed.append(folder);
    return changed;
  }
  if (operation == "-") {
    if (folder.empty()) return std::nullopt;
    const std::size_t pos = FindEntry(text, folder);
    if (pos == std::string_view::npos) return std::nullopt;
    std::string changed(text);
    if (pos > 0) {
      changed.erase(pos - 1, folder.size() + 1);
    } else {
      changed.erase(0, std::min(folder.size() + 1, changed.size()));
    }
    return changed;
  }
  return std::nullopt;
}

}  // namespace libpath
