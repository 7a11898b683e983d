/*
 * Decodes byte strings into code points and writes them out again as UTF-8, either inside a JSON
 * literal or as text for a terminal. ForEachCharacter checks the whole text before it hands out
 * the first character, so one invalid byte makes the entire text be read as Windows-1252. The two
 * writers receive the same code points and differ only in how they escape them. No state is kept
 * between calls.
 */
#include "crashinfo/json_text.h"

#include <cstdint>

namespace crashinfo {
namespace {

// The characters of Windows-1252 at 0x80-0x9F; 0 where the code page defines none (those five
// bytes become the control character of the same value, as Windows converts them).
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsValidUtf8(std::string_view text) {
  char32_t cp = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8Sequence(text, at, cp);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Expects a code point of at most U+10FFFF and does not check it. U+00E9 takes the second branch:
// 0xC0 | 3 gives C3, and 0x80 | 0x29 gives A9.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

// `at` must be less than text.size(), since the lead byte is read before any check. `cp` may hold
// a partial value when the result is 0, so test the result first.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, char32_t& cp) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  // Leads 0x80-0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and
  // those above 0xF4 exceed U+10FFFF. This is why two-byte sequences need no range check below.
  if (lead < 0x80) length = 1, cp = lead;
  else if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07;
  else return 0;
  if (length > text.size() - at) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    // For E2 82 AC, `cp` goes from 0x02 to 0x82 to 0x20AC.
    cp = (cp << 6) | (next & 0x3F);
  }
  // E0 80 AF decodes to 0x2F, which is overlong; ED A0 80 decodes to 0xD800, a surrogate.
  if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return length;
}

void ForEachCharacter(std::string_view text, const std::function<void(char32_t)>& each) {
  if (IsValidUtf8(text)) {
    char32_t cp = 0;
    // The step cannot be 0 here because IsValidUtf8 accepted the same bytes; without that check an
    // invalid byte would keep the loop in place.
    for (std::size_t at = 0; at < text.size(); at += Utf8Sequence(text, at, cp)) {
      Utf8Sequence(text, at, cp);
      each(cp);
    }
    return;
  }
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const char32_t high = byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : 0;
    // Outside 0x80-0x9F a Windows-1252 byte equals its code point. An undefined byte such as 0x81
    // becomes U+0081, which the writers then escape as a control character.
    each(high != 0 ? high : byte);
  }
}

std::string JsonQuote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  ForEachCharacter(text, [&](char32_t cp) {
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (IsControl(cp)) {
          out += "\\u00";
          out += kHex[cp >> 4];
          out += kHex[cp & 0xF];
        } else {
          AppendUtf8(cp, out);
        }
    }
  });
  out += '"';
  return out;
}

// A backslash passes through unchanged, which keeps Windows paths readable but means the output
// cannot be decoded back with certainty.
std::string EscapeCharacter(char32_t cp) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  if (IsControl(cp)) {
    out += "\\x";
    out += kHex[cp >> 4];
    out += kHex[cp & 0xF];
  } else {
    AppendUtf8(cp, out);
  }
  return out;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCharacter(text, [&](char32_t cp) { out += EscapeCharacter(cp); });
  return out;
}

}  // namespace crashinfo
