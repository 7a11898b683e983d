// Helpers of the option-file tests: the option set started and shut down around each test, and
// any variable of it read by its key name.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "options/option_keys.h"
#include "options/qh_option.h"
#include "platform/testing/files.h"

namespace options::test {

class OptionFileTest : public ::testing::Test {
 protected:
  void SetUp() override { QhOptionStartup(); }
  void TearDown() override { QhOptionShutdown(); }
  platform::test::TempFolder dir_;
};

// The committed value behind `key` as the file would spell it: "1"/"0" for Booleans, decimal
// integers, a list's entry count for a Count key, the entry itself for "T2", "DLL0"...;
// "<none>" for an entry beyond its list.
inline std::string Loaded(const std::string& key) {
  for (const OptionKey& row : kOptionKeys) {
    if (row.form == KeyForm::Entry) {
      if (key.size() <= row.name.size() || key.compare(0, row.name.size(), row.name) != 0) continue;
      const std::string digits = key.substr(row.name.size());
      if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
      const TStringList& list = **std::get<TStringList**>(row.variable);
      const int index = std::stoi(digits);
      return index < list.Count() ? list.Get(index) : "<none>";
    }
    if (row.name != key) continue;
    if (auto* flag = std::get_if<bool*>(&row.variable)) return **flag ? "1" : "0";
    if (auto* number = std::get_if<std::int32_t*>(&row.variable)) return std::to_string(**number);
    if (auto* text = std::get_if<std::string*>(&row.variable)) return **text;
    return std::to_string((*std::get<TStringList**>(row.variable))->Count());
  }
  ADD_FAILURE() << "no key " << key;
  return "";
}

}  // namespace options::test
