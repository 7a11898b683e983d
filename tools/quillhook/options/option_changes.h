// The changes of `quillhook options set`: parsed and checked in full before any is applied, so a
// bad one leaves the file unwritten, then applied to the committed option set in the order the
// command line gives them.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quillhook {

// A change that names no option, or a value of the wrong form; the message says what is
// accepted.
class OptionUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class OptionChangeKind {
  Assign,        // key: a scalar key as the file spells it; value: its text, checked
  Ignore,        // key: exception type; value: its message
  Unignore,      // key: exception type
  AddDll,        // key: DLL project
  RemoveDll,     // key: DLL project
  EMailMessage,  // value: the new message text, split into lines when applied
};

struct OptionChange {
  OptionChangeKind kind;
  std::string key;
  std::string value;
};

// "NAME=VALUE": NAME matched without regard to letter case against the nineteen scalar keys;
// Booleans take 1/0, true/false, on/off; integers are decimal. OptionUsageError otherwise.
OptionChange ParseAssignment(std::string_view text);
// "TYPE" or "TYPE=MESSAGE" (the message may hold line breaks; the type may not).
OptionChange ParseIgnore(std::string_view text);
// A type or DLL project for the other list changes: non-empty, without line breaks.
OptionChange ParseListItem(OptionChangeKind kind, std::string_view text);

// The most bytes of text --email-message-file takes, from a file or standard input: far more
// than any message needs, and what is read from standard input stops there. (Its lines are
// bounded besides by the entries a list may hold, options::kMaxListEntries.)
inline constexpr std::size_t kMaxMessageBytes = 16 * 1024 * 1024;

// What a change did: Unignore and RemoveDll of an entry that is not listed change nothing, which
// the command tells (a typo would otherwise go unnoticed).
enum class ChangeOutcome { Applied, NotListed };

// Applies one change to the committed option set: Ignore appends a pair or replaces the message
// of the type already listed (letter case aside), AddDll appends unless the project is listed,
// Unignore and RemoveDll take out every match, EMailMessage replaces the lines.
ChangeOutcome ApplyChange(const OptionChange& change);

// The lines of a text: CR LF, LF and CR end a line; a last line without an end counts.
std::vector<std::string> SplitLines(std::string_view text);
// Whether `text` has more than `limit` lines by that rule; stops counting past `limit`.
bool HasMoreLinesThan(std::string_view text, std::size_t limit);

}  // namespace quillhook
