// Adds source positions to running text: after each address that the line table resolves,
// " (Unit1.pas:29)" is inserted, so a log line "... at 0001:00044F40 ..." reads
// "... at 0001:00044F40 (Unit1.pas:29) ...".
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "image/code_section.h"
#include "linetable/line_index.h"
#include "platform/stream_failure.h"
#include "crashinfo/address_resolver.h"
#include "crashinfo/module_places.h"

namespace crashinfo {

// How the addresses of a text are read.
enum class AddressRole {
  AsWritten,  // every address is looked up as it stands
  // The text holds stack traces: in each run of lines that hold addresses, the first address is
  // where the exception was raised and every later one a return address, which points just after
  // its call and is looked up one byte before it, so that it names the calling line. A line
  // without an address ends the run.
  Frames,
};

// The resolvers of a table's modules, each made when an address first needs it.
class ModuleResolvers {
 public:
  virtual ~ModuleResolvers() = default;
  virtual AddressResolver& Of(std::size_t module) = 0;
  // How many addresses may wait for the next resolve (AddressResolver::Waiting): the least any
  // resolver made so far lets wait.
  virtual std::size_t Waiting() const = 0;
};

enum class SymbolizeOutput {
  Annotated,  // the text, " (FILE:LINE)" after each address placed and resolved
  Json,       // one JSON object a line for each address found (address_answer.h), the text dropped
};

struct SymbolizeSetup {
  AddressRole role = AddressRole::AsWritten;
  SymbolizeOutput output = SymbolizeOutput::Annotated;
  // Tells whether the source behind the input holds more once its buffer is empty (see below).
  bool (*inputWaits)() = nullptr;
};

// Copies `in` to `out` as `setup` says, each address found placed in its module by `places`
// (module_places.h: code offsets, MODULE+0xOFFSET, absolute addresses) and resolved by that
// module's resolver; an address that has no place is left alone. The batching, flushing and
// failures are those of the Symbolize below.
std::optional<platform::StreamFailure> Symbolize(std::istream& in, std::ostream& out, ModulePlaces& places,
                                                 ModuleResolvers& resolvers, const SymbolizeSetup& setup);

// Appends `line` to `out`, annotated against the module that `index` covers. With `code` (the
// module's code section, when its program file could be read) an address outside it is left
// alone: it is no code address of the module (an exception code, a data address).
void AnnotateLine(std::string_view line, const linetable::ModuleIndex& index, std::string& out,
                  const image::CodeSection* code = nullptr);

// Copies `in` to `out` line by line, annotating each line; line ends (LF or CR LF) and a last
// line without one are kept as they are. Lines are gathered while input keeps coming and their
// addresses resolved together, in one call of `resolver`, when input pauses or ends, when more
// addresses wait than the resolver asks for, or when 16 MB of text waits; output is flushed
// whenever input pauses, so the tool works at the end of a live pipe.
// The failure when writing to `out` failed or, with all written, reading `in` did.
// With AddressRole::Frames, return addresses are looked up as that says. `inputWaits`, when
// given, tells whether the source behind `in` holds more once its buffer is empty: only when it
// says no has input paused (symbolize_input.h).
std::optional<platform::StreamFailure> Symbolize(std::istream& in, std::ostream& out, AddressResolver& resolver,
                                       const image::CodeSection* code = nullptr,
                                       AddressRole role = AddressRole::AsWritten, bool (*inputWaits)() = nullptr);

// Same, through `index`.
std::optional<platform::StreamFailure> Symbolize(std::istream& in, std::ostream& out, const linetable::ModuleIndex& index,
                                       const image::CodeSection* code = nullptr);

}  // namespace crashinfo
