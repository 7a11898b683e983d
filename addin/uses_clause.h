// Finds a Pascal program's uses clause and plans the edit that makes it name the runtime unit
// (logging on) or not name it (logging off). The source is read as Pascal, not as letters:
// comments ({ }, (* *), //, compiler directives included), strings and longer identifiers
// never count as the words PROGRAM or USES or as the unit's name.
//
// Positions are those of the text given (the editor buffer or the file), counting the
// characters before a boundary from 0, as the host's editor writer takes them. An insertion
// followed by a removal gives the text back byte for byte, and neither touches any character
// outside the edit.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace addin {

// The PROGRAM heading and the USES keyword are looked for in this many first characters of the
// program source; a token that this window cuts is not a whole token there. The clause that
// starts in the window is read to its end, past the window when it runs on, so that an entry
// inserted near the window's end is seen again by the next compile.
inline constexpr std::size_t kUsesWindow = 10000;

// Units that must be the very first entries of a program's uses clause: the shared memory
// manager of programs that pass strings to DLLs, replacement memory managers, and Free Pascal's
// C memory manager, thread manager and heap tracer. A unit put before them would allocate with
// one memory manager what is freed with another. Matched as whole identifiers without regard
// to letter case; the runtime unit goes right after the leading run of them.
inline constexpr std::array<std::string_view, 7> kUnitsThatStayFirst = {
    "ShareMem", "SimpleShareMem", "FastMM4", "FastMM5", "cmem", "cthreads", "heaptrc"};

// The line break of the host's editor buffers; the inserted entry starts with it.
inline constexpr std::string_view kEditorLineBreak = "\r\n";

// What the planner found, and so what the edit does; also what the file form of the edit did
// (UsesFileResult, uses_file.h). The sentences that tell the user are in uses_messages.h.
enum class UsesFinding {
  NotAProgram,   // the first word (after blanks and comments) is not PROGRAM
  NoUsesClause,  // a program without a uses clause in the text seen
  AlreadySo,     // the clause already agrees with the logging switch
  InsertDue,     // copy up to copyTo, then insert insertText
  RemoveDue,     // copy up to copyTo, then delete up to deleteTo
  RemoveUnsafe,  // the unit is named, but in a form whose removal could break the clause
  // Logging on, the unit not named: the only places after the units that stay first (or the
  // whole clause) lie inside a conditional block ({$IFDEF} ... {$ENDIF}), where builds without
  // the condition would not see it. Nothing is inserted; conditionalAt tells which block.
  NoPlaceOutsideConditional,
  // Logging on: the unit is named, but only inside a conditional block (conditionalAt), so
  // some builds have no logging; a second entry would name it twice in the others.
  NamedInConditional,
  NeedMoreText,  // the text given stops before the window or the clause does: read more
};

// Whether the text handed to the planner is the whole source or only its beginning.
enum class SourceExtent { Whole, Prefix };

struct UsesEdit {
  UsesFinding finding = UsesFinding::NotAProgram;
  std::size_t copyTo = 0;
  std::size_t deleteTo = 0;
  std::string insertText;
  // NoPlaceOutsideConditional, NamedInConditional: the offset of the directive that opens the
  // outermost conditional block in the way, and its line (from 1; CR LF, LF and CR each end a
  // line).
  std::size_t conditionalAt = 0;
  std::size_t conditionalLine = 0;
};

// The text of a new first entry: the line break, two spaces, the unit name and a comma (with
// the editor's CR LF, 17 bytes).
std::string UsesEntryText(std::string_view lineBreak = kEditorLineBreak);

// Plans the edit of `source` for logging on (`activate`) or off. The new entry goes right after
// the USES keyword, so it never splits a line break; `lineBreak` is the one the entry begins
// with. When the clause starts with units of kUnitsThatStayFirst (those wrapped in a
// conditional such as "{$IFDEF UNIX}cthreads,{$ENDIF}" count), it goes after the last of them
// and after the comment on that unit's line ("ShareMem, { must be first }"); when that place
// is inside a conditional block, after the {$ENDIF} or {$IFEND} that closes the block; when
// the clause holds nothing else, as its last entry (",<line break>  Errantscribe" before the
// semicolon). The unit never goes inside a conditional block: where there is no other place,
// the finding is NoPlaceOutsideConditional. Logging on agrees with the clause only when the
// unit is named outside every conditional block. Blocks count from the program heading on: one
// opened before it that holds the whole program ("{$IFNDEF ALLPACKAGES} program fpmake; ...")
// is seen by every build of the program.
// A removal takes out exactly such an entry (with whichever line break, CR LF, LF or CR, it
// was put in), and any other entry, also one inside a conditional block, together with the
// comma that separates it from its neighbour and the blanks between, so that the clause still
// compiles and a comment after the neighbour (the host's {Form1}) stays; an entry with a
// comment or directive inside that span is left alone (RemoveUnsafe). With `extent` Prefix the
// source goes on past `source`, and NeedMoreText asks for a longer piece when what is given is
// not enough.
UsesEdit PlanUsesEdit(std::string_view source, bool activate,
                      std::string_view lineBreak = kEditorLineBreak,
                      SourceExtent extent = SourceExtent::Whole);

// Copies up to `count` characters of the source from `position` into `buffer` and returns how
// many it copied; fewer than `count` only at the end of the source (the host reader's manner).
using SourceReader = std::function<std::size_t(std::size_t position, char* buffer, std::size_t count)>;

// Reads the source through `read` as far as the plan needs (the window and, when the uses
// clause runs past it, on to the clause's end) and plans the edit; never NeedMoreText.
UsesEdit PlanUsesEditReading(const SourceReader& read, bool activate,
                             std::string_view lineBreak = kEditorLineBreak);

// `source` with `edit` applied (unchanged unless InsertDue or RemoveDue).
std::string ApplyUsesEdit(std::string_view source, const UsesEdit& edit);

}  // namespace addin
