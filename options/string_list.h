// The option set's string list: an ordered, unsorted list of byte strings with indexed get and
// put, add, delete, clear, count, index-of without regard to ASCII letter case, and copy from
// another list. Other packages receive these lists by pointer, so the class is exported whole.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "options/package_api.h"
#include "platform/errors.h"

namespace options {

// An index outside 0 .. Count()-1.
class ListIndexError : public platform::Error {
 public:
  using platform::Error::Error;
};

class QH_PACKAGE_API TStringList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }

  // ListIndexError for an index outside the list.
  const std::string& Get(int index) const;
  void Put(int index, std::string text);
  void Delete(int index);

  // Appends and returns the new entry's index.
  int Add(std::string text);
  void Clear() { items_.clear(); }
  // Index of the first entry equal to `text` without regard to ASCII letter case; -1 if none.
  int IndexOf(std::string_view text) const;
  // Makes this list a copy of `other`.
  void Assign(const TStringList& other);

 private:
  void CheckIndex(int index) const;
  std::vector<std::string> items_;
};

}  // namespace options
