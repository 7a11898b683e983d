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
#include "options/testing/option_snapshot.h"

using options::test::Snapshot;
using namespace options;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (QhOptionStartup(), true);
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
