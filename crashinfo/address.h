// Code addresses as people and logs write them: "0001:00044F40" (segment and offset, as the
// linker's map prints them), "$00044F40" (Pascal hex), "0x44F40" (C hex) and, where nothing
// else can be meant, plain hex "44F40". The table stores offsets within their segment only,
// so the segment is read and dropped. Crash information from Windows names a module and an
// offset from its load address instead: "Tools.dll+0x1a2b4" (a debugger's module+offset, or
// the event log's "Faulting module name" and "Fault offset" put together); and a stack trace
// taken in the process holds absolute addresses, which need the modules' load addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crashinfo {

// The offset that `text` names, in any of the four forms; nullopt when `text` is none of them
// or the value does not fit 32 bits.
std::optional<std::uint32_t> ParseAddress(std::string_view text);

// What a written address counts from.
enum class AddressKind {
  CodeOffset,    // from the start of the module's code section, as the table counts
  ModuleOffset,  // from the load address of the module it names (an RVA): "Tools.dll+0x1a2b4"
  Absolute,      // an address in the process, where the modules were loaded
};

// How the forms "$...", "0x..." and plain hex are read: as offsets in the code section (what
// the runtime unit reports) or, once the load addresses are known, as absolute addresses.
// "0001:00044F40" is always an offset in the code section.
enum class HexMeaning { CodeOffset, Absolute };

struct WrittenAddress {
  AddressKind kind = AddressKind::CodeOffset;
  // ModuleOffset: the module as written, its folder dropped ("Tools.dll", "Tools"); it points
  // into the text parsed.
  std::string_view module;
  // CodeOffset and ModuleOffset fit 32 bits; Absolute fits 64.
  std::uint64_t value = 0;
};

// The address `text` names, read as `meaning` says: the forms above or MODULE+0xOFFSET (a
// module name of any characters but blanks, quotes, brackets and ",;=+", possibly with its
// folder); nullopt when it is none of them or the value is too large for its kind.
std::optional<WrittenAddress> ParseWrittenAddress(std::string_view text, HexMeaning meaning);

// An address found inside running text.
struct AddressMatch {
  std::size_t pos = 0;     // of its first character
  std::size_t length = 0;  // of the whole form, prefix, segment and module included
  WrittenAddress address;
};

// The addresses in `line` written in the three prefixed forms (segment:offset, "$", "0x") or as
// MODULE+0xOFFSET, in order. Plain hex is not looked for in running text: every word like "add"
// or "face" would match. A form must stand alone: letters, digits or "_" right before or after
// it disqualify it (a module's name ends at a blank, a quote, a bracket or one of ",;=+").
std::vector<AddressMatch> FindAddresses(std::string_view line, HexMeaning meaning = HexMeaning::CodeOffset);

// The address to look up for a return address, which points just after its call: the byte
// before it, inside the call (0 stays 0).
constexpr std::uint32_t CallOf(std::uint32_t returnAddress) { return returnAddress == 0 ? 0 : returnAddress - 1; }

// `value` as eight upper-case hex digits, the way the map prints an offset ("00044F40").
std::string Hex8(std::uint32_t value);

// `value` in upper-case hex after "0x", no leading zeros ("0x14DA8"): an address, a file offset
// or a size as a debugger or a hex viewer shows it.
std::string Hex0x(std::uint64_t value);

}  // namespace crashinfo
