// Test helper for option_file_wine_test.sh, run under Wine: compares what SaveLogOptions writes
// with what the Windows private-profile functions read, and what those functions write (key by
// key, in the order SaveLogOptions writes) with what LoadLogOptions loads.
//   save FILE            fills the option set with awkward values and saves it into FILE
//   compare FILE         loads FILE and reads every key of it with GetPrivateProfileStringA;
//                        each value must be what was loaded (a message: its first line)
//   write-windows FILE   writes the same option set (single-line messages) into FILE with
//                        WritePrivateProfileStringA, erasing the section first when its "Count"
//                        is not -1, then loads FILE and compares it with what was written
//   hold FILE            takes the lock a save of FILE takes, says "held FILE", and keeps it
//                        until a line arrives on standard input (another process's save waits)
// Takes any number of COMMAND FILE pairs and runs them in order, in one process (a Wine start
// costs more than all the work). Prints one line per disagreement and one per pair; exit code 0
// when all agree, 1 otherwise, 2 for a bad command line.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "options/option_keys.h"
#include "options/qh_option.h"
#include "platform/files/replace_lock.h"

namespace {

using namespace options;

const std::string kSection(kOptionSection);
int disagreements = 0;

void Disagree(const std::string& key, const std::string& ours, const std::string& windows) {
  std::printf("DISAGREE %s: ours \"%s\", Windows \"%s\"\n", key.c_str(), ours.c_str(), windows.c_str());
  ++disagreements;
}

// awkward: values that only read back through our quoting (outer blanks, quotes, a form feed
// or 0x1A at an end) and messages with line breaks; otherwise values that a raw Windows write keeps as they are.
void FillOptionSet(bool awkward) {
  ClearLogOptions();
  for (const OptionKey& row : kOptionKeys)
    if (auto* flag = std::get_if<bool*>(&row.variable)) **flag = row.defaultValue == 0;
  LErrorsNumber = -1234;
  EMailAddress = awkward ? " dev@example.org " : "dev@example.org";
  EMailObject = awkward ? "\"Crash\" = report; ok" : "Crash = report; ok";
  const char* types[] = {"EAbort", "EConvertError", "E\xE9l\xE8ve", awkward ? "'quoted'" : "EIn'side"};
  const char* messages[] = {"", awkward ? "  padded  " : "in\tside", "a=b ;c", awkward ? "\"x\"" : "[x]"};
  for (std::size_t i = 0; i < std::size(types); ++i) {
    RealTypeString->Add(types[i]);
    RealMessageString->Add(messages[i]);
  }
  if (awkward) {
    RealTypeString->Add("EMulti");
    RealMessageString->Add("first line\r\nsecond\nthird\r");
    RealTypeString->Add("EBreakFirst");
    RealMessageString->Add("\r\nafter an empty first line");
  }
  for (const char* dll : {"Reports.dpr", "C:\\Program Files\\Tools\\Tools.dpr"}) RealDLLString->Add(dll);
  // Bytes that Windows trims from the ends of a value: stored quoted, they read back whole.
  if (awkward)
    for (const char* dll : {"\fFeed.dpr", "Mark.dpr\x1A", "\x1A"}) RealDLLString->Add(dll);
  for (const char* line : {"Hello,", "", awkward ? "\tindented" : "in\tside", awkward ? "bye " : "bye"})
    EMailMessage->Add(line);
}

std::string ReadWindows(const std::string& file, const std::string& key) {
  std::vector<char> buffer(65536);
  const DWORD size = GetPrivateProfileStringA(kSection.c_str(), key.c_str(), "<missing>", buffer.data(),
                                              static_cast<DWORD>(buffer.size()), file.c_str());
  return std::string(buffer.data(), size);
}

// The committed value behind each key of the section, as the file spells it.
std::vector<std::pair<std::string, std::string>> KeyValues() {
  std::vector<std::pair<std::string, std::string>> values;
  for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
    const OptionKey& row = kOptionKeys[r];
    const std::string name(row.name);
    if (auto* flag = std::get_if<bool*>(&row.variable)) values.emplace_back(name, **flag ? "1" : "0");
    else if (auto* number = std::get_if<std::int32_t*>(&row.variable)) values.emplace_back(name, std::to_string(**number));
    else if (auto* text = std::get_if<std::string*>(&row.variable)) values.emplace_back(name, **text);
    else if (row.form == KeyForm::Count) {
      const int count = (*std::get<TStringList**>(row.variable))->Count();
      values.emplace_back(name, std::to_string(count));
      for (int i = 0; i < count; ++i)
        for (std::size_t e = r + 1; e < kOptionKeys.size() && kOptionKeys[e].form == KeyForm::Entry; ++e)
          values.emplace_back(EntryKey(kOptionKeys[e], i), (*std::get<TStringList**>(kOptionKeys[e].variable))->Get(i));
    }
  }
  return values;
}

int Compare(const std::string& file) {
  LoadLogOptions(file);
  for (const auto& [key, value] : KeyValues()) {
    const std::string firstLine = value.substr(0, value.find_first_of("\r\n"));
    const std::string windows = ReadWindows(file, key);
    if (windows != firstLine) Disagree(key, firstLine, windows);
  }
  return 0;
}

int WriteWindows(const std::string& file) {
  FillOptionSet(false);
  const std::vector<std::pair<std::string, std::string>> written = KeyValues();
  if (static_cast<int>(GetPrivateProfileIntA(kSection.c_str(), "Count", -1, file.c_str())) != -1)
    WritePrivateProfileStringA(kSection.c_str(), nullptr, nullptr, file.c_str());
  for (const auto& [key, value] : written)
    WritePrivateProfileStringA(kSection.c_str(), key.c_str(), value.c_str(), file.c_str());
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // flush Wine's cache
  ClearLogOptions();
  LoadLogOptions(file);
  const std::vector<std::pair<std::string, std::string>> loaded = KeyValues();
  if (loaded.size() != written.size()) Disagree("(number of keys)", std::to_string(loaded.size()), std::to_string(written.size()));
  for (std::size_t i = 0; i < loaded.size() && i < written.size(); ++i)
    if (loaded[i] != written[i]) Disagree(written[i].first, loaded[i].second, written[i].second);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 != 1) {
    std::fprintf(stderr, "usage: option_file_wine_helper (save|compare|write-windows|hold FILE)...\n");
    return 2;
  }
  QhOptionStartup();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string command = argv[i];
    const std::string file = argv[i + 1];
    const int before = disagreements;
    try {
      if (command == "save") {
        FillOptionSet(true);
        SaveLogOptions(file);
      } else if (command == "compare") {
        Compare(file);
      } else if (command == "write-windows") {
        WriteWindows(file);
      } else if (command == "hold") {
        const platform::ReplaceLock lock(file);
        std::printf("held %s\n", file.c_str());
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) std::printf("standard input ended\n");
      } else {
        std::fprintf(stderr, "unknown command %s\n", command.c_str());
        return 2;
      }
    } catch (const std::exception& error) {
      std::printf("ERROR %s %s: %s\n", command.c_str(), file.c_str(), error.what());
      ++disagreements;
    }
    std::printf("%s %s: %d disagreement(s)\n", command.c_str(), file.c_str(), disagreements - before);
  }
  QhOptionShutdown();
  return disagreements == 0 ? 0 : 1;
}
