#include "host/text_diff.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace host {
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

namespace {

struct Op {
  char kind;  // ' ' kept, '-' removed, '+' added
  std::size_t a, b;  // line indices before and after (the current ones for + and -)
};

// The edit script: common lines at both ends kept, the middle matched by a longest common
// subsequence (replaced whole when it is too large to match cheaply).
std::vector<Op> Script(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  const std::size_t n = a.size() - prefix - suffix, m = b.size() - prefix - suffix;

  std::vector<Op> ops;
  for (std::size_t i = 0; i < prefix; ++i) ops.push_back({' ', i, i});
  if (n * m <= 1000000) {
    // lcs[i][j]: length of the longest common subsequence of the middles from i and j on.
    std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return lcs[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;)
      for (std::size_t j = m; j-- > 0;)
        at(i, j) = a[prefix + i] == b[prefix + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[prefix + i] == b[prefix + j]) {
        ops.push_back({' ', prefix + i++, prefix + j++});
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        ops.push_back({'-', prefix + i++, prefix + j});  // removals before additions
      } else {
        ops.push_back({'+', prefix + i, prefix + j++});
      }
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) ops.push_back({'-', prefix + i, prefix});
    for (std::size_t j = 0; j < m; ++j) ops.push_back({'+', prefix + n, prefix + j});
  }
  for (std::size_t i = 0; i < suffix; ++i) ops.push_back({' ', prefix + n + i, prefix + m + i});
  return ops;
}

}  // namespace

std::string LineDiff(std::string_view before, std::string_view after, std::string_view name,
                     int context) {
  if (before == after) return {};
  auto a = SplitLines(before), b = SplitLines(after);
  const bool crlf = MostlyCrLf(a, b);
  const auto ops = Script(a, b);
  const auto ctx = static_cast<std::size_t>(std::max(context, 0));

  std::string out = "--- " + std::string(name) + " (before)\n+++ " + std::string(name) + " (after)\n";
  std::size_t k = 0;
  while (k < ops.size()) {
    while (k < ops.size() && ops[k].kind == ' ') ++k;
    if (k == ops.size()) break;
    // A hunk runs from `ctx` kept lines before a change to `ctx` kept lines after the last
    // change that is no more than 2 * ctx kept lines from the one before it.
    std::size_t first = k - std::min(k, ctx), last = k;
    for (std::size_t kept = 0, j = k; j < ops.size(); ++j) {
      if (ops[j].kind != ' ') {
        last = j;
        kept = 0;
      } else if (++kept > 2 * ctx) {
        break;
      }
    }
    std::size_t end = std::min(ops.size(), last + 1 + ctx);
    std::size_t aCount = 0, bCount = 0;
    for (std::size_t j = first; j < end; ++j) {
      aCount += ops[j].kind != '+';
      bCount += ops[j].kind != '-';
    }
    char header[96];
    std::snprintf(header, sizeof header, "@@ -%zu,%zu +%zu,%zu @@\n", ops[first].a + (aCount ? 1 : 0), aCount,
                  ops[first].b + (bCount ? 1 : 0), bCount);
    out += header;
    for (std::size_t j = first; j < end; ++j) {
      const Op& op = ops[j];
      out += op.kind;
      out += ShowLine(op.kind == '+' ? b[op.b] : a[op.a], crlf);
      out += "\n";
    }
    k = end;
  }
  return out;
}

void PrintIndented(const std::string& text, std::ostream& out) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    out << "    " << text.substr(start, end - start) << "\n";
    start = end == std::string::npos ? text.size() : end + 1;
  }
}

}  // namespace host
