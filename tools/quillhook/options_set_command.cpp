// quillhook options set FILE [NAME=VALUE]... [--ignore TYPE[=MESSAGE]]... [--unignore TYPE]...
//   [--dll PROJECT]... [--remove-dll PROJECT]... [--email-message-file F]
// Loads FILE (missing: the defaults), applies the changes in command-line order and saves it.
#include <iostream>
#include <sstream>
#include <vector>

#include "options/option_file.h"
#include "options/qh_option.h"
#include "platform/errors.h"
#include "platform/files/whole_file.h"
#include "tools/quillhook/option_changes.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/options_command.h"
#include "tools/quillhook/subcommands.h"
#include "tools/quillhook/typed_text.h"

namespace quillhook {
namespace {

// The lines of the message file, or of standard input for "-". A zero byte is no text: the
// error names the file it came from.
std::string MessageFileText(const std::string& path) {
  std::optional<std::string> text;
  if (path == "-") {
    std::ostringstream in;
    in << std::cin.rdbuf();
    if (std::cin.bad()) throw platform::FileReadError("standard input", "cannot be read");
    text = std::move(in).str();
  } else {
    text = platform::ReadFileIfExists(path);
  }
  const std::string name = path == "-" ? "standard input" : path;
  if (!text) throw platform::FileOpenError(name, "no such file");
  if (const std::size_t zero = text->find('\0'); zero != std::string::npos)
    throw platform::FileReadError(name, "holds a zero byte at offset " + std::to_string(zero) +
                                            "; a message is lines of text");
  return std::move(*text);
}

// The words of the command line that made `change`, for what set says about it.
std::string Spelled(const OptionChange& change) {
  return (change.kind == OptionChangeKind::Unignore ? "--unignore " : "--remove-dll ") + change.key;
}

// A change from a word of the command line, checked.
OptionChange ChangeOf(SetArgument argument, const std::string& text) {
  switch (argument) {
    case SetArgument::Assignment: return ParseAssignment(FileTextOfTyped(text));
    case SetArgument::Ignore: return ParseIgnore(FileTextOfTyped(text));
    case SetArgument::Unignore: return ParseListItem(OptionChangeKind::Unignore, FileTextOfTyped(text));
    case SetArgument::AddDll: return ParseListItem(OptionChangeKind::AddDll, FileTextOfTyped(text));
    case SetArgument::RemoveDll: return ParseListItem(OptionChangeKind::RemoveDll, FileTextOfTyped(text));
    case SetArgument::MessageFile: return {OptionChangeKind::EMailMessage, "", MessageFileText(text)};
  }
  throw OptionUsageError("an option that set does not know");  // not reached: every kind is above
}

}  // namespace

int RunOptionsSet(const OptionsSetOptions& options) {
  const OptionSetScope scope;
  std::vector<OptionChange> changes;
  try {
    for (const auto& [argument, text] : options.arguments) changes.push_back(ChangeOf(argument, text));
  } catch (const OptionUsageError& error) {
    PrintError(std::string("options set: ") + error.what());
    return kExitUsage;
  }
  CheckSaveTarget(options.file);
  // Locked from the load to the save: a concurrent set waits and starts from this result.
  std::vector<std::string> unlisted;
  options::EditOptionFile(options.file, [&] {
    for (const OptionChange& change : changes)
      if (ApplyChange(change) == ChangeOutcome::NotListed) unlisted.push_back(Spelled(change));
  });
  for (const std::string& words : unlisted)
    PrintError("options set: " + words + ": not listed in " + options.file + "; nothing to take out");
  return kExitSuccess;
}

}  // namespace quillhook
