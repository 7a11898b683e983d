#include "tools/libpath/search_path.h"

#include <algorithm>
#include <utility>

#include "toolintf/host_keys.h"

namespace libpath {
namespace {

constexpr char kSeparator = ';';

// A letter's upper case in Windows-1252, the ANSI code page the registry value is read in: ASCII,
// the accented letters of 0xE0-0xFE (not 0xF7, the division sign) and the four pairs in 0x8A-0x9F
// (Š, Œ, Ž, Ÿ). Windows compares file names by upper-casing each UTF-16 unit; for these letters
// that is the same pairing. Letters without an upper case of one character (ß) stay as they are.
unsigned char UpperWindows1252(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // š Š
    case 0x9C: return 0x8C;  // œ Œ
    case 0x9E: return 0x8E;  // ž Ž
    case 0xFF: return 0x9F;  // ÿ Ÿ
    default: return c;
  }
}

// `entry` without its trailing backslashes, except the one of a root ("D:\", "\"), which names
// another folder without it ("D:" is the drive's current folder).
std::string_view WithoutTrailingBackslashes(std::string_view entry) {
  const auto isRoot = [](std::string_view e) { return e == "\\" || (e.size() == 3 && e[1] == ':' && e[2] == '\\'); };
  while (!entry.empty() && entry.back() == '\\' && !isRoot(entry)) entry.remove_suffix(1);
  return entry;
}

// Whether two entries name the same folder as Windows compares them: letter case aside and a
// trailing backslash aside. "/" and "\" stay different: an entry is only taken for another when
// they are plainly the same.
bool SameFolder(std::string_view a, std::string_view b) {
  a = WithoutTrailingBackslashes(a);
  b = WithoutTrailingBackslashes(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperWindows1252(static_cast<unsigned char>(a[i])) != UpperWindows1252(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The entries of `text` between its separators, empty ones included.
std::vector<std::string_view> Entries(std::string_view text) {
  std::vector<std::string_view> entries;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(kSeparator, start);
    entries.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

// Where the first run of whole entries of `text` that names the entries of `folder` stands: its
// byte offset and length; nullopt when there is none.
std::optional<std::pair<std::size_t, std::size_t>> FindEntry(std::string_view text, std::string_view folder) {
  const std::vector<std::string_view> entries = Entries(text);
  const std::vector<std::string_view> parts = Entries(folder);
  for (std::size_t i = 0; i + parts.size() <= entries.size(); ++i) {
    bool same = true;
    for (std::size_t j = 0; same && j < parts.size(); ++j) same = SameFolder(entries[i + j], parts[j]);
    if (!same) continue;
    const std::size_t begin = static_cast<std::size_t>(entries[i].data() - text.data());
    const std::size_t end = static_cast<std::size_t>(entries[i + parts.size() - 1].data() - text.data()) +
                            entries[i + parts.size() - 1].size();
    return std::pair{begin, end - begin};
  }
  return std::nullopt;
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
    if (!folder.empty() && FindEntry(text, folder)) return std::nullopt;
    std::string changed(text);
    changed += kSeparator;
    changed.append(folder);
    return changed;
  }
  if (operation == "-") {
    if (folder.empty()) return std::nullopt;
    const auto found = FindEntry(text, folder);
    if (!found) return std::nullopt;
    const auto [pos, length] = *found;
    std::string changed(text);
    if (pos > 0) {
      changed.erase(pos - 1, length + 1);
    } else {
      changed.erase(0, std::min(length + 1, changed.size()));
    }
    return changed;
  }
  return std::nullopt;
}

}  // namespace libpath
