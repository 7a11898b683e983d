// Loading and saving the committed option set as the section "Errantscribe" of an option file
// (the work behind LoadLogOptions and SaveLogOptions, with what the command line needs besides).
//
// The section holds the keys of option_keys.h. A message with line breaks is stored so that
// readers that know only those keys still see its first line, and so that it loads back byte
// for byte here; see the continuation key in option_file.cpp.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "options/option_keys.h"
#include "platform/errors.h"
#include "platform/ini/ini_document.h"

namespace options {

// A section that cannot be loaded: a list count beyond kMaxListEntries (a damaged file; loading
// it would exhaust memory). The option set is left as it was. A save that would write such a
// count is refused with the same words, before anything is written.
class OptionFileError : public platform::Error {
 public:
  using platform::Error::Error;
};

// The most entries a list count of the section may announce.
inline constexpr int kMaxListEntries = 100000;

// Replaces the committed option set with the section read from `file` (the name in messages):
// each key's default where it is missing or not an integer. Returns the keys whose value came
// from a default, in file order ("Activate", "T2"). Throws OptionFileError before changing
// anything.
std::vector<std::string> LoadOptions(const platform::IniDocument& file);

// Writes the committed option set into `file` as SaveLogOptions does: the section is erased
// first unless its "Count" reads as -1 (or is missing), then every key is written in order.
// Throws platform::UnstorableTextError naming the key when a text cannot be stored, and
// OptionFileError when a list holds more than kMaxListEntries entries, before changing anything.
void SaveOptions(platform::IniDocument& file);

// The option set as plain values, one field for each thing a person edits on its own: each
// scalar key, and each list (the ignore list's types and messages are one list of pairs).
struct OptionSet {
  // Per row of kOptionKeys: a scalar row's value as the file spells it ("1"/"0", a decimal
  // integer, the text), an Entry row's entries; Count rows stay empty.
  std::array<std::vector<std::string>, kOptionKeys.size()> rows;
  bool operator==(const OptionSet&) const = default;
};

// A copy of the committed option set, and the committed set set from a copy.
OptionSet CommittedOptions();
void CommitOptions(const OptionSet& set);

// Puts the committed option set back when its scope ends, also when an exception passes. The
// committed set is the IDE's global state (qh_option.h: one process-wide set that other
// packages reach by name, in the IDE the project's options), so code that commits a set of its
// own for a while (to load a file through LoadOptions, or to read controls back as OK commits
// them) must put back the set it found, or the one the person committed. Commits, in its
// destructor, the set it took at construction, or the set it was given.
class CommittedOptionsRestorer {
 public:
  CommittedOptionsRestorer() : restored_(CommittedOptions()) {}
  explicit CommittedOptionsRestorer(OptionSet restored) : restored_(std::move(restored)) {}
  ~CommittedOptionsRestorer() { CommitOptions(restored_); }
  CommittedOptionsRestorer(const CommittedOptionsRestorer&) = delete;
  CommittedOptionsRestorer& operator=(const CommittedOptionsRestorer&) = delete;

 private:
  OptionSet restored_;
};

// What a person changed from `shown` (what a dialog showed) to `edited` (what it holds at OK),
// applied onto the committed set: each scalar that differs takes its edited value; each list
// that differs in any way (an entry added, removed, changed or moved) is replaced whole by its
// edited list; every other field keeps its committed value.
void ApplyChangedFields(const OptionSet& shown, const OptionSet& edited);

// The `shown` to hand SaveOptionChanges when a dialog's set is saved into another file than the
// one it showed (the options dialog's default save into the default file): per row, where the
// person changed it (`edited` differs from `shown`), what the dialog showed, so that the change
// is written whatever that file holds by then; elsewhere the file's own value as read when the
// dialog was shown (`fileAsRead`), so that the dialog's set is written where it differs from the
// file, and what another program wrote meanwhile stays where the two agreed.
OptionSet SaveBaseForOtherFile(const OptionSet& fileAsRead, const OptionSet& shown, const OptionSet& edited);

// Called once when a lock is held by another process and the save waits for it.
using LockWaitNotice = std::function<void()>;

// LoadLogOptions, returning what LoadOptions returns; a missing file gives the defaults.
std::vector<std::string> LoadOptionFile(const std::string& path);
// The option set of `path` as LoadOptionFile loads it, leaving the committed set as it was.
OptionSet ReadOptionSet(const std::string& path);
// SaveLogOptions: the file is replaced once, or left byte for byte as it was. Holds the file's
// ReplaceLock from its read to its replace.
void SaveOptionFile(const std::string& path, const LockWaitNotice& onWait = {});
// Load, change, save as one step that holds the file's ReplaceLock from the load to the save,
// so that a concurrent change by another of our programs is read first and kept: loads the
// option set from `path`, runs `change` on the committed set, and saves it.
void EditOptionFile(const std::string& path, const std::function<void()>& change,
                    const LockWaitNotice& onWait = {});
// The save of a dialog: under the file's lock, loads the option set of `path` as it is now,
// applies what changed from `shown` to `edited` (ApplyChangedFields) and saves it, so that
// what another program changed while the dialog was open is kept where the person changed
// nothing. The committed set is `edited` afterwards, whatever happened.
void SaveOptionChanges(const std::string& path, const OptionSet& shown, const OptionSet& edited,
                       const LockWaitNotice& onWait = {});
// The options dialog's default save of the committed set: SaveOptionChanges from `before`
// (SaveBaseForOtherFile of the file as read when the dialog was shown) to the committed set; the
// whole set (SaveOptionFile) when `before` is null.
void SaveCommittedOptions(const std::string& path, const OptionSet* before);

}  // namespace options
