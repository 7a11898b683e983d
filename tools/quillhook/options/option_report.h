// What `quillhook options show` prints of the committed option set: one line per key in file
// order, or one JSON object.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quillhook {

// One "Key = value" line per key in file order: Booleans true/false, integers in decimal,
// strings quoted with control characters escaped; " (default)" after each key named in
// `defaulted` (the keys whose value came from a default on load), and " (NOTE)" after a key that
// `notes` has a note for.
std::string OptionsText(const std::vector<std::string>& defaulted,
                        const std::map<std::string, std::string>& notes = {});

// One JSON object: each scalar under its key name (Booleans, numbers, strings), then
// "Exceptions" (a list of {"Type", "Message"}), "DLLs" and "EMail Message" (lists of strings).
// Strings follow the shared text rule of json_text.h (UTF-8, or Windows-1252 converted).
std::string OptionsJson();

}  // namespace quillhook
