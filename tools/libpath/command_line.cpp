/*
 * Splits the line in one pass from left to right: each round of the outer loop skips separators
 * and empty pairs, then gathers one argument.
 */
#include "tools/libpath/command_line.h"

namespace libpath {
namespace {

bool IsSeparator(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code >= 1 && code <= 32;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
  std::vector<std::string> args;
  const std::size_t n = commandLine.size();
  std::size_t i = 0;
  while (true) {
    while (i < n && IsSeparator(commandLine[i])) ++i;
    // Runs only before an argument begins, so ab""c is joined to abc by the loop below. The index
    // never exceeds n, so n - i cannot wrap.
    while (n - i >= 2 && commandLine[i] == '"' && commandLine[i + 1] == '"') {
      i += 2;
      while (i < n && IsSeparator(commandLine[i])) ++i;
    }
    if (i >= n) return args;
    std::string arg;
    while (i < n && !IsSeparator(commandLine[i])) {
      if (commandLine[i] == '"') {
        std::size_t close = commandLine.find('"', i + 1);
        if (close == std::string_view::npos) close = n;
        arg.append(commandLine.substr(i + 1, close - i - 1));
        i = close < n ? close + 1 : n;
      } else {
        arg += commandLine[i++];
      }
    }
    args.push_back(std::move(arg));
  }
}

}  // namespace libpath
