// The committed option set as plain values, for comparing two states of it (the fuzz targets'
// save-then-load checks).
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "options/option_keys.h"
#include "options/qh_option.h"

namespace options::test {

// Every variable of the committed option set as text, lists entry by entry.
inline std::vector<std::string> Snapshot() {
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

}  // namespace options::test
