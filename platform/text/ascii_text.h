// Small text helpers shared by every reader of names the host platform matches without regard
// to letter case (INI sections and keys, registry paths, module and unit names, string-list
// searches) and of file names whose extension is their last three characters. ASCII only, on
// purpose: the host compares these names in its ANSI code page with ASCII case folding, and a
// locale's rules must not change what matches.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// `text` with every ASCII letter in upper case; other bytes unchanged.
inline std::string AsciiUpperCopy(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = AsciiUpper(c);
  return result;
}

// True when `a` and `b` are equal but for the letter case of ASCII letters.
inline bool AsciiIEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// `fileName` with its last three characters (the extension, as the host counts it) replaced by
// `extension`; a name of three characters or fewer is replaced whole.
inline std::string ReplaceLastThree(std::string_view fileName, std::string_view extension) {
  std::string result(fileName.substr(0, fileName.size() < 3 ? 0 : fileName.size() - 3));
  result += extension;
  return result;
}

}  // namespace platform
