#include "host/text_diff.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace qhhost {
namespace {

// Lines with their LF kept, so that a change of line end is a change of the line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

// How most lines of the texts end; the other ending is shown escaped where it occurs.
bool MostlyCrLf(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  long balance = 0;
  for (const auto* lines : {&a, &b})
    for (auto line : *lines) balance += line.ends_with("\r\n") ? 1 : line.ends_with("\n") ? -1 : 0;
  return balance > 0;
}

std::string ShowLine(std::string_view line, bool mostlyCrLf) {
  std::string_view ending;
  if (line.ends_with("\r\n")) {
    line.remove_suffix(2);
    if (!mostlyCrLf) ending = "\\r";
  } else if (line.ends_with("\n")) {
    line.remove_suffix(1);
    if (mostlyCrLf) ending = "\\n";
  }
  std::string out;
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\r') out += "\\r";
    else if (byte < 32 && c != '\t') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += ending;
  return out;
}

}  // namespace

std::string LineDiff(std::string_view before, std::string_view after, std::string_view name,
                     int context) {
  if (before == after) return {};
  auto a = SplitLines(before), b = SplitLines(after);
  const bool crlf = MostlyCrLf(a, b);
  auto Shown = [crlf](std::string_view line) { return ShowLine(line, crlf); };
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;

  auto ctx = static_cast<std::size_t>(std::max(context, 0));
  std::size_t first = prefix - std::min(prefix, ctx);
  std::size_t lead = prefix - first;
  std::size_t trail = std::min(suffix, ctx);
  std::size_t aCount = lead + (a.size() - prefix - suffix) + trail;
  std::size_t bCount = lead + (b.size() - prefix - suffix) + trail;

  std::string out = "--- " + std::string(name) + " (before)\n+++ " + std::string(name) + " (after)\n";
  char header[96];
  std::snprintf(header, sizeof header, "@@ -%zu,%zu +%zu,%zu @@\n", aCount ? first + 1 : first, aCount,
                bCount ? first + 1 : first, bCount);
  out += header;
  for (std::size_t i = first; i < prefix; ++i) out += " " + Shown(a[i]) + "\n";
  for (std::size_t i = prefix; i < a.size() - suffix; ++i) out += "-" + Shown(a[i]) + "\n";
  for (std::size_t i = prefix; i < b.size() - suffix; ++i) out += "+" + Shown(b[i]) + "\n";
  for (std::size_t i = a.size() - suffix; i < a.size() - suffix + trail; ++i) out += " " + Shown(a[i]) + "\n";
  return out;
}

}  // namespace qhhost
