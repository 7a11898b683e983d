// Code addresses as people and logs write them: "0001:00044F40" (segment and offset, as the
// linker's map prints them), "$00044F40" (Pascal hex), "0x44F40" (C hex) and, where nothing
// else can be meant, plain hex "44F40". The table stores offsets within their segment only,
// so the segment is read and dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillhook {

// The offset that `text` names, in any of the four forms; nullopt when `text` is none of them
// or the value does not fit 32 bits.
std::optional<std::uint32_t> ParseAddress(std::string_view text);

// An address found inside running text.
struct AddressMatch {
  std::size_t pos = 0;     // of its first character
  std::size_t length = 0;  // of the whole form, prefix and segment included
  std::uint32_t offset = 0;
};

// The addresses in `line` written in the three prefixed forms (segment:offset, "$", "0x"), in
// order. Plain hex is not looked for in running text: every word like "add" or "face" would
// match. A form must stand alone: letters, digits or "_" right before or after it disqualify it.
std::vector<AddressMatch> FindAddresses(std::string_view line);

// The address to look up for a return address, which points just after its call: the byte
// before it, inside the call (0 stays 0).
constexpr std::uint32_t CallOf(std::uint32_t returnAddress) { return returnAddress == 0 ? 0 : returnAddress - 1; }

// `value` as eight upper-case hex digits, the way the map prints an offset ("00044F40").
std::string Hex8(std::uint32_t value);

}  // namespace quillhook
