/*
 * Turns option texts into OptionChange values and applies those to the global option variables and
 * lists. The Parse functions check and normalise a text, throw OptionUsageError on a bad one and
 * touch no option; ApplyChange then relies on that form without checking again. RealTypeString and
 * RealMessageString are parallel lists, a type and its message sharing one index, so each change
 * must keep them in step. SplitLines and HasMoreLinesThan share one line rule through ForEachLine.
 */
#include "tools/quillhook/options/option_changes.h"

#include <algorithm>
#include <charconv>

#include "options/option_keys.h"
#include "options/qh_option.h"
#include "platform/text/ascii_text.h"

namespace quillhook {
namespace {

using options::KeyForm;
using options::kOptionKeys;
using options::OptionKey;

bool HoldsLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string ScalarNames() {
  std::string names;
  for (const OptionKey& row : kOptionKeys) {
    // ParseAssignment skips the same two forms, so the error message lists just the names it
    // accepts.
    if (row.form == KeyForm::Count || row.form == KeyForm::Entry) continue;
    if (!names.empty()) names += ", ";
    names += row.name;
  }
  return names;
}

// Returns the one spelling ApplyChange expects: "TRUE" becomes "1", "Off" becomes "0" and "007"
// becomes "7".
std::string CheckedValue(const OptionKey& row, std::string_view value) {
  const std::string name(row.name);
  if (row.form == KeyForm::Boolean) {
    for (const auto* yes : {"1", "true", "on"})
      if (platform::AsciiIEquals(value, yes)) return "1";
    for (const auto* no : {"0", "false", "off"})
      if (platform::AsciiIEquals(value, no)) return "0";
    throw OptionUsageError(name + ": \"" + std::string(value) +
                           "\" is not a Boolean; use 1, 0, true, false, on or off");
  }
  if (row.form == KeyForm::Integer) {
    std::int32_t number = 0;
    const char* end = value.data() + value.size();
    const auto [at, error] = std::from_chars(value.data(), end, number);
    // The empty test must come first, as front() needs a character. from_chars reports overflow
    // through `error`, but for "12x" it succeeds and stops at the x, which only the comparison
    // with `end` catches.
    if (value.empty() || value.front() == '+' || error != std::errc() || at != end)
      throw OptionUsageError(name + ": \"" + std::string(value) +
                             "\" is not a decimal integer from -2147483648 to 2147483647");
    return std::to_string(number);
  }
  if (HoldsLineBreak(value)) throw OptionUsageError(name + ": the value cannot hold a line break");
  return std::string(value);
}

}  // namespace

OptionChange ParseAssignment(std::string_view text) {
  // Only the first '=' splits, so a value may hold more of them. The change carries the table's
  // spelling of the name, because ApplyChange compares it exactly.
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos)
    throw OptionUsageError("\"" + std::string(text) + "\" is not NAME=VALUE");
  const std::string_view name = text.substr(0, equals);
  for (const OptionKey& row : kOptionKeys) {
    if (row.form == KeyForm::Count || row.form == KeyForm::Entry) continue;
    if (platform::AsciiIEquals(row.name, name))
      return {OptionChangeKind::Assign, std::string(row.name), CheckedValue(row, text.substr(equals + 1))};
  }
  throw OptionUsageError("no option named \"" + std::string(name) + "\"; the names are " + ScalarNames() +
                         " (lists change through --ignore, --unignore, --dll, --remove-dll and "
                         "--email-message-file)");
}

// Without '=' substr takes the whole text as the type and the message stays empty, the same result
// as for "NAME=".
OptionChange ParseIgnore(std::string_view text) {
  const std::size_t equals = text.find('=');
  OptionChange change = ParseListItem(OptionChangeKind::Ignore, text.substr(0, equals));
  if (equals != std::string_view::npos) change.value = std::string(text.substr(equals + 1));
  return change;
}

OptionChange ParseListItem(OptionChangeKind kind, std::string_view text) {
  if (text.empty()) throw OptionUsageError("an empty exception type or DLL project");
  if (HoldsLineBreak(text))
    throw OptionUsageError("\"" + std::string(text) + "\": an exception type or DLL project cannot hold a line break");
  return {kind, std::string(text), ""};
}

ChangeOutcome ApplyChange(const OptionChange& change) {
  using options::RealDLLString;
  using options::RealMessageString;
  using options::RealTypeString;
  switch (change.kind) {
    case OptionChangeKind::Assign:
      for (const OptionKey& row : kOptionKeys) {
        if (row.name != change.key) continue;
        // The type of the variable's pointer picks the conversion. stoi gets a number CheckedValue
        // has already held to 32 bits.
        if (auto* flag = std::get_if<bool*>(&row.variable)) **flag = change.value == "1";
        else if (auto* number = std::get_if<std::int32_t*>(&row.variable)) **number = std::stoi(change.value);
        else if (auto* text = std::get_if<std::string*>(&row.variable)) **text = change.value;
      }
      break;
    case OptionChangeKind::Ignore:
      // A listed type keeps its place and only its message changes; a new one is added to both
      // lists, so the indexes still match.
      if (const int at = RealTypeString->IndexOf(change.key); at >= 0) {
        RealMessageString->Put(at, change.value);
      } else {
        RealTypeString->Add(change.key);
        RealMessageString->Add(change.value);
      }
      break;
    case OptionChangeKind::Unignore:
      // Tested before the loop, which could not tell afterwards whether it had removed anything.
      if (RealTypeString->IndexOf(change.key) < 0) return ChangeOutcome::NotListed;
      // Deletes until no match is left, since a list may hold the type more than once, and takes
      // the message at the same index each time.
      for (int at; (at = RealTypeString->IndexOf(change.key)) >= 0;) {
        RealTypeString->Delete(at);
        RealMessageString->Delete(at);
      }
      break;
    case OptionChangeKind::AddDll:
      // A project already listed is not added twice, and the outcome is still Applied.
      if (RealDLLString->IndexOf(change.key) < 0) RealDLLString->Add(change.key);
      break;
    case OptionChangeKind::RemoveDll:
      if (RealDLLString->IndexOf(change.key) < 0) return ChangeOutcome::NotListed;
      for (int at; (at = RealDLLString->IndexOf(change.key)) >= 0;) RealDLLString->Delete(at);
      break;
    case OptionChangeKind::EMailMessage:
      // The new text replaces the whole message; an empty value has no lines and leaves the list
      // empty.
      options::EMailMessage->Clear();
      for (std::string& line : SplitLines(change.value)) options::EMailMessage->Add(std::move(line));
      break;
  }
  return ChangeOutcome::Applied;
}

namespace {

// Calls `line` with each line of `text` (the rule of SplitLines), until it returns false.
template <class Line>
void ForEachLine(std::string_view text, Line line) {
  // A break ends a line and does not start another: "a\n" is one line, "a\n\nb" is three with an
  // empty one between, and empty text has none.
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    if (!line(text.substr(pos, end - pos))) return;
    if (end == text.size()) break;
    // "\r\n" is stepped over as one break; a lone '\r' or '\n' counts as one too.
    pos = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

bool HasMoreLinesThan(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  // Stops at the first line past the limit, so a huge text is not read to its end: with limit 2
  // and four lines, count reaches 3 and the walk ends.
  ForEachLine(text, [&](std::string_view) { return ++count <= limit; });
  return count > limit;
}

}  // namespace quillhook
