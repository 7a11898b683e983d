// What one libpath run asks for, and the change it makes to the IDE's library search path.
// The search path is one text of folder entries separated by ";". An entry names the same folder
// as another whatever the letter case of its letters (ASCII and Windows-1252) and with or without
// a trailing backslash ("D:\My Lib", "d:\my lib" and "D:\My Lib\" are one folder; "D:\" keeps
// its backslash); "/" and "\" are not taken for each other.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace libpath {

// The job of a command line: libpath FOLDER WORDS... | VERSION OPERATION [ignored...]
struct Job {
  std::string folder;     // the words before "|", joined by one blank each
  std::string version;    // empty when missing
  std::string operation;  // "+" adds, "-" removes, anything else (empty too) changes nothing
};

// The job of the arguments (the program's name first, as SplitCommandLine gives them);
// nullopt when no argument is exactly "|".
std::optional<Job> ParseJob(const std::vector<std::string>& args);

// The current user's key of the IDE version's library settings, e.g.
// "Software\Borland\Delphi\5.0\Library\". The version goes in as it stands.
std::string LibraryKey(std::string_view version);

// "SearchPath" for version "3.0" exactly, "Search Path" for every other version.
std::string SearchPathValueName(std::string_view version);

// The search-path text of a value's data: the data without its terminating zero bytes. Data
// that lacks the terminator keeps every byte.
std::string SearchPathText(const std::vector<unsigned char>& data);

// The text after `operation`, or nullopt when nothing is to be written.
//  "+": unless an entry names `folder`, appends ";" and the folder (also to an empty text,
//       so that an appended folder never stands first and "-" takes it back exactly).
//       An empty folder appends a lone ";".
//  "-": takes out the first entry naming `folder`, as it is spelt there, with one separator beside it (the one in
//       front of it, or after it when it is the first entry). An empty folder changes nothing.
// A folder holding ";" is matched as that run of whole entries.
std::optional<std::string> ChangeSearchPath(std::string_view text, std::string_view folder,
                                            std::string_view operation);

}  // namespace libpath
