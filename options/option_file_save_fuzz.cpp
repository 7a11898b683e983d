// The option-file save as the command line and the dialogs drive it: the input's first part is
// a file's text, then a series of edits of the loaded option set (any key set to any text,
// integer or Boolean; list entries added, changed and removed), then, as often as not, a second
// text: the file as another program left it while the edits were made (a dialog open). The
// edits are applied onto the file as it is at save time, as a dialog's save does: each field
// the edits changed takes its edited value, every other keeps the file's. Whatever the texts
// and edits, a save either refuses what it cannot store (and changes nothing) or gives a file
// that loads back into exactly that set.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "options/option_file.h"
#include "options/option_keys.h"
#include "options/qh_option.h"
#include "options/testing/option_snapshot.h"

using options::test::Snapshot;
using namespace options;

namespace {

// One edit of the row the input picks.
void EditRow(const OptionKey& row, FuzzedDataProvider& input) {
  if (auto* flag = std::get_if<bool*>(&row.variable)) {
    **flag = input.ConsumeBool();
  } else if (auto* number = std::get_if<std::int32_t*>(&row.variable)) {
    **number = input.ConsumeIntegral<std::int32_t>();
  } else if (auto* text = std::get_if<std::string*>(&row.variable)) {
    **text = input.ConsumeRandomLengthString(64);
  } else if (row.form == KeyForm::Entry) {
    TStringList& list = **std::get<TStringList**>(row.variable);
    const int pick = input.ConsumeIntegralInRange<int>(0, 2);
    if (pick == 0 || list.Count() == 0) list.Add(input.ConsumeRandomLengthString(64));
    else if (pick == 1) list.Delete(input.ConsumeIntegralInRange<int>(0, list.Count() - 1));
    else list.Put(input.ConsumeIntegralInRange<int>(0, list.Count() - 1), input.ConsumeRandomLengthString(64));
  }
}

// The rows that make one field with row `r`: a scalar alone, an entry row with the other entry
// rows of its list.
std::pair<std::size_t, std::size_t> FieldRows(std::size_t r) {
  if (kOptionKeys[r].form != KeyForm::Entry) return {r, r + 1};
  std::size_t first = r, end = r + 1;
  while (kOptionKeys[first - 1].form == KeyForm::Entry) --first;
  while (end < kOptionKeys.size() && kOptionKeys[end].form == KeyForm::Entry) ++end;
  return {first, end};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = (QhOptionStartup(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  platform::IniDocument text("fuzz.dof", input.ConsumeRandomLengthString(4096));
  try {
    LoadOptions(text);
  } catch (const OptionFileError&) {
    return 0;
  }
  const OptionSet shown = CommittedOptions();
  const int edits = input.ConsumeIntegralInRange<int>(0, 16);
  for (int e = 0; e < edits && input.remaining_bytes() > 0; ++e)
    EditRow(kOptionKeys[input.ConsumeIntegralInRange<std::size_t>(0, kOptionKeys.size() - 1)], input);
  // The type and message lists are one list of pairs: the set keeps them the same length.
  while (RealMessageString->Count() < RealTypeString->Count()) RealMessageString->Add("");
  while (RealMessageString->Count() > RealTypeString->Count()) RealMessageString->Delete(RealMessageString->Count() - 1);
  const OptionSet edited = CommittedOptions();
  if (input.ConsumeBool()) {
    text = platform::IniDocument("fuzz.dof", input.ConsumeRandomLengthString(4096));
    try {
      LoadOptions(text);
    } catch (const OptionFileError&) {
      return 0;
    }
    const OptionSet theirs = CommittedOptions();
    ApplyChangedFields(shown, edited);
    // Field by field: the edited value where the edits changed it, the file's elsewhere (a
    // list's rows change together or not at all).
    const OptionSet merged = CommittedOptions();
    for (std::size_t r = 0; r < kOptionKeys.size(); ++r) {
      const auto [first, end] = FieldRows(r);
      bool changed = false;
      for (std::size_t f = first; f < end; ++f) changed = changed || shown.rows[f] != edited.rows[f];
      if (merged.rows[r] != (changed ? edited : theirs).rows[r]) std::abort();
    }
  } else {
    ApplyChangedFields(shown, edited);
    if (CommittedOptions() != edited) std::abort();
  }
  const std::vector<std::string> expected = Snapshot();
  const std::string before = text.bytes();
  try {
    SaveOptions(text);
  } catch (const platform::UnstorableTextError&) {
    if (text.bytes() != before) std::abort();
    return 0;
  }
  LoadOptions(text);
  if (Snapshot() != expected) std::abort();
  return 0;
}
