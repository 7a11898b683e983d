// Feeds arbitrary bytes to the option-file load as the file's text. A load either refuses the
// section cleanly (a list count no list could hold) or gives an option set that saves into the
// same text and loads back unchanged (unless a loaded text cannot be stored, which the save
// refuses before changing anything).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "options/option_file.h"
#include "options/option_keys.h"
#include "options/qh_option.h"

namespace {

using namespace qhoption;

// Every variable of the committed option set as text, lists entry by entry.
std::vector<std::string> Snapshot() {
  std::vector<std::string> values;
  for (const OptionKey& row : kOptionKeys) {
    if (auto* flag = std::get_if<bool*>(&row.variable)) values.push_back(**flag ? "1" : "0");
    else if (auto* number = std::get_if<std::int32_t*>(&row.variable)) values.push_back(std::to_string(**number));
    else if (auto* text = std::get_if<std::string*>(&row.variable)) values.push_back(**text);
    else if (row.form == KeyForm::Entry) {
      const TStringList& list = **std::get<TStringList**>(row.variable);
      values.push_back(std::to_string(list.Count()));
      for (int i = 0; i < list.Count(); ++i) values.push_back(list.Get(i));
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (UnitStartup(), true);
  (void)started;
  platform::IniDocument text("fuzz.ini", std::string(reinterpret_cast<const char*>(data), size));
  try {
    LoadOptions(text);
  } catch (const OptionFileError&) {
    return 0;
  }
  if (RealTypeString->Count() != RealMessageString->Count()) std::abort();
  const std::vector<std::string> loaded = Snapshot();
  try {
    SaveOptions(text);
  } catch (const platform::UnstorableTextError&) {
    return 0;
  }
  LoadOptions(text);
  if (Snapshot() != loaded) std::abort();
  return 0;
}
