/*
 * Turns an answer that has already been worked out into words or JSON; no address is looked up
 * here. AnswerLine and AnswerJson both go by `answer.place`: with it they give file and line,
 * without it they take their message from WhyText, so people and tools read the same reason. An
 * answer that was not placed must carry `placement.why`, which is read unchecked. Module indexes
 * in the placement count into `places.modules()`, so the ModulePlaces passed in must be the one
 * the address was placed with.
 */
#include "crashinfo/address_answer.h"

#include "platform/files/path_parts.h"
#include "crashinfo/json_text.h"

namespace crashinfo {
namespace {

// "00401000-00404FFF": the first and the last address of the code, as the table counts.
std::string CodeRangeText(const image::CodeSection& code) {
  // A value above 32 bits is written as two halves, high one first, because the cast for a single
  // Hex8 would drop the upper bits: 0x100000000 gives 0000000100000000.
  const auto hex = [](std::uint64_t value) {
    return value > UINT32_MAX ? Hex8(static_cast<std::uint32_t>(value >> 32)) + Hex8(static_cast<std::uint32_t>(value))
                              : Hex8(static_cast<std::uint32_t>(value));
  };
  // `code.end` is one past the last byte, hence the 1 taken off: 0x401000 and 0x405000 give
  // 00401000-00404FFF.
  return hex(code.begin) + "-" + hex(code.end - 1);
}

// The code's range in the form the address was written in.
std::string RangeAsWritten(const AddressAnswer& answer, const PlacedModule& module) {
  // The caller must have checked `module.code`, and for an absolute address `module.base` too;
  // both are dereferenced here without a test.
  const image::CodeSection& code = *module.code;
  const std::uint64_t size = code.end - code.begin;
  switch (answer.address.kind) {
    case AddressKind::CodeOffset: return CodeRangeText(code);
    // With an rva of 0x1000 and a size of 0x10000 this gives +0x1000 to +0x10FFF, both ends
    // included.
    case AddressKind::ModuleOffset: return "+" + Hex0x(code.rva) + " to +" + Hex0x(code.rva + size - 1);
    case AddressKind::Absolute: break;
  }
  const std::uint64_t start = *module.base + code.rva;
  return Hex0x(start) + "-" + Hex0x(start + size - 1);
}

// The names a table's modules go by, for a message: "Demo.dpr, Tools.dpr".
std::string ModuleList(const std::vector<PlacedModule>& modules) {
  std::string list;
  for (const PlacedModule& module : modules) list += (list.empty() ? "" : ", ") + EscapeControls(module.name);
  return list;
}

// The modules whose load address is known, with their extent: "Demo.exe at 0x140000000-0x14002FFFF".
std::string PlacedModuleList(const std::vector<PlacedModule>& modules) {
  std::string list;
  for (const PlacedModule& module : modules) {
    // Without a load address and the code's headers there is no extent to print, so such a module
    // is left out.
    if (!module.base || !module.code) continue;
    const std::uint64_t size = module.code->ImageExtent();
    list += (list.empty() ? "" : "; ") + EscapeControls(platform::BareFileName(module.programFile)) + " at " +
            Hex0x(*module.base) + "-" + Hex0x(*module.base + size - 1);
  }
  // The caller puts this list in brackets, which would otherwise stand empty.
  return list.empty() ? "none" : list;
}

// Why there is no line, in words; `module` is the module the address was looked for in.
std::string WhyText(const AddressAnswer& answer, const ModulePlaces& places) {
  const std::vector<PlacedModule>& modules = places.modules();
  // Read unchecked below when the address was placed, when headers are unread and when it lies
  // outside the code, so those placements must name a module. The other two reasons do without it.
  const std::optional<std::size_t> index = answer.placement.module;
  if (answer.placement.placed) return "no line information in " + EscapeControls(modules[*index].name);
  switch (*answer.placement.why) {
    case Unplaced::NoSuchModule:
      return "the line table has no module \"" + EscapeControls(answer.address.module) + "\"; it has " +
             ModuleList(modules);
    case Unplaced::HeadersUnread:
      return "the headers of " + EscapeControls(modules[*index].programFile) +
             " cannot be read, so the offset cannot be placed in the code of " + EscapeControls(modules[*index].name);
    case Unplaced::OutsideCode: {
      const PlacedModule& module = modules[*index];
      std::string text = "no line information in " + EscapeControls(module.name) + ": outside its code section";
      // The range is added only when it can be worked out: the two offset forms need just the code
      // section, an absolute address needs the load address as well.
      if (module.code && (answer.address.kind != AddressKind::Absolute || module.base)) {
        text += " (" + RangeAsWritten(answer, module) + ")";
      }
      return text;
    }
    case Unplaced::OutsideModules:
      return "in no module whose load address is known (" + PlacedModuleList(modules) +
             "; a DLL's is given with --base NAME=ADDRESS)";
  }
  return {};
}

// The reason as a fixed word for tools. AnswerJson puts it between quotes without escaping, so a
// new word must hold no quote, backslash or control character. `placed` is tested first because
// `why` is read only for an address that was not placed.
const char* WhyName(const AddressAnswer& answer) {
  if (answer.placement.placed) return "no-line";
  switch (*answer.placement.why) {
    case Unplaced::NoSuchModule: return "no-such-module";
    case Unplaced::HeadersUnread: return "headers-unreadable";
    case Unplaced::OutsideCode: return "outside-code";
    case Unplaced::OutsideModules: return "outside-modules";
  }
  return "";
}

const char* KindName(AddressKind kind) {
  switch (kind) {
    case AddressKind::CodeOffset: return "code-offset";
    case AddressKind::ModuleOffset: return "module-offset";
    case AddressKind::Absolute: return "absolute";
  }
  return "";
}

}  // namespace

// A `place` requires `placement.placed`, which is dereferenced here to find the module's name.
std::string AnswerLine(const AddressAnswer& answer, const ModulePlaces& places) {
  std::string line = EscapeControls(answer.written) + ": ";
  if (answer.place) {
    return line + EscapeControls(places.modules()[answer.placement.placed->module].name) + " " +
           EscapeControls(answer.place->fileName) + ":" + std::to_string(answer.place->line);
  }
  return line + WhyText(answer, places);
}

// `first` is copied in unchanged right after the brace, so it must be empty or whole members
// ending in a comma, such as "input":7, with its quotes.
std::string AnswerJson(const AddressAnswer& answer, const ModulePlaces& places, std::string_view first) {
  std::string json = "{";
  json += first;
  json += "\"address\":" + JsonQuote(answer.written) + ",\"kind\":\"" + KindName(answer.address.kind) + "\"";
  json += std::string(",\"returnAddress\":") + (answer.returnAddress ? "true" : "false");
  // Members are added as far as knowledge reaches: the module, then the table address, then the
  // rva if the code section is known and holds that address, then the va if the load address is
  // known too.
  if (const std::optional<std::size_t> index = answer.placement.module) {
    const PlacedModule& module = places.modules()[*index];
    json += ",\"module\":" + JsonQuote(module.name);
    if (const std::optional<PlacedAddress>& placed = answer.placement.placed) {
      // The address looked up: a return address's call, one byte before it.
      json += ",\"tableAddress\":" + std::to_string(placed->address);
      if (module.code && module.code->Contains(placed->address)) {
        const std::uint64_t rva = module.code->ToRva(placed->address);
        json += ",\"rva\":" + std::to_string(rva);
        // Numbers are written in decimal: base 0x400000 and rva 0x1234 give 4198964.
        if (module.base) json += ",\"va\":" + std::to_string(*module.base + rva);
      }
    }
  }
  if (answer.place) {
    json += ",\"file\":" + JsonQuote(answer.place->fileName) + ",\"line\":" + std::to_string(answer.place->line);
  } else {
    json += std::string(",\"why\":\"") + WhyName(answer) + "\",\"message\":" + JsonQuote(WhyText(answer, places));
  }
  return json + "}";
}

}  // namespace crashinfo
