// quillhook options set FILE [NAME=VALUE]... [--ignore TYPE[=MESSAGE]]... [--unignore TYPE]...
//   [--dll PROJECT]... [--remove-dll PROJECT]... [--email-message-file F]
// Loads FILE (missing: the defaults), applies the changes in command-line order and saves it.
#include <iostream>
#include <optional>
#include <vector>

#include "options/option_file.h"
#include "options/qh_option.h"
#include "platform/errors.h"
#include "platform/files/input_file.h"
#include "tools/quillhook/options/option_changes.h"
#include "tools/quillhook/command.h"
#include "tools/quillhook/options/options_command.h"
#include "tools/quillhook/subcommands.h"
#include "tools/quillhook/options/typed_text.h"

namespace quillhook {
namespace {

// The text of the message file, or of standard input for "-", read no further than a message
// may hold: past kMaxMessageBytes the read stops, and more lines than a list may hold are
// refused (the option file could not be read back); the errors name where the text came from.
// A zero byte is no text: the error names the file it came from.
std::string MessageFileText(const std::string& path) {
  const std::string name = path == "-" ? "standard input" : path;
  const auto tooLarge = [&] {
    return platform::FileReadError(name, "too large for an e-mail message: more than " +
                                             std::to_string(kMaxMessageBytes) + " bytes");
  };
  std::string text;
  if (path == "-") {
    char block[65536];
    while (text.size() <= kMaxMessageBytes && std::cin.read(block, sizeof block).gcount() > 0)
      text.append(block, static_cast<std::size_t>(std::cin.gcount()));
    if (std::cin.bad()) throw platform::FileReadError(name, "cannot be read");
    if (text.size() > kMaxMessageBytes) throw tooLarge();
  } else {
    std::optional<platform::InputFile> file = platform::InputFile::OpenIfExists(path);
    if (!file) throw platform::FileOpenError(name, "no such file");
    if (file->size() > kMaxMessageBytes) throw tooLarge();
    text.resize(static_cast<std::size_t>(file->size()));
    file->ReadAt(0, text.data(), text.size());
  }
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos)
    throw platform::FileReadError(name, "holds a zero byte at offset " + std::to_string(zero) +
                                            "; a message is lines of text");
  if (HasMoreLinesThan(text, options::kMaxListEntries))
    throw platform::FileReadError(name, "too large for an e-mail message: more than the " +
                                            std::to_string(options::kMaxListEntries) + " lines it may hold");
  return text;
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
  options::EditOptionFile(
      options.file,
      [&] {
        for (const OptionChange& change : changes)
          if (ApplyChange(change) == ChangeOutcome::NotListed) unlisted.push_back(Spelled(change));
      },
      SayWhenWaiting(options.file));
  for (const std::string& words : unlisted)
    PrintError("options set: " + words + ": not listed in " + options.file + "; nothing to take out");
  return kExitSuccess;
}

}  // namespace quillhook
