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

#include <cstddef>
#include <string>
#include <string_view>

namespace qhaddin {

// The compile hook reads at most this many characters of the program source; what lies beyond
// is not seen (a uses clause there is not found, an entry there counts as absent).
inline constexpr std::size_t kUsesWindow = 10000;

// The line break of the host's editor buffers; the inserted entry starts with it.
inline constexpr std::string_view kEditorLineBreak = "\r\n";

enum class UsesFinding {
  NotAProgram,   // the first word (after blanks and comments) is not PROGRAM
  NoUsesClause,  // a program without a uses clause in the text seen
  AlreadySo,     // the clause already agrees with the logging switch
  InsertDue,     // copy up to copyTo, then insert insertText
  RemoveDue,     // copy up to copyTo, then delete up to deleteTo
  RemoveUnsafe,  // the unit is named, but in a form whose removal could break the clause
};

struct UsesEdit {
  UsesFinding finding = UsesFinding::NotAProgram;
  std::size_t copyTo = 0;
  std::size_t deleteTo = 0;
  std::string insertText;
};

// The text of a new first entry: the line break, two spaces, the unit name and a comma (with
// the editor's CR LF, 17 bytes).
std::string UsesEntryText(std::string_view lineBreak = kEditorLineBreak);

// Plans the edit of `source` for logging on (`activate`) or off. The new entry goes right after
// the USES keyword, so it never splits a line break; `lineBreak` is the one the entry begins
// with. A removal takes out exactly such an entry when it stands right after USES, and any other
// entry together with one adjacent comma and the blanks between, so that the clause still
// compiles; an entry with a comment inside that span is left alone (RemoveUnsafe).
UsesEdit PlanUsesEdit(std::string_view source, bool activate,
                      std::string_view lineBreak = kEditorLineBreak);

// `source` with `edit` applied (unchanged unless InsertDue or RemoveDue).
std::string ApplyUsesEdit(std::string_view source, const UsesEdit& edit);

}  // namespace qhaddin
