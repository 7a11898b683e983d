/*
 * Keeps the entries in a vector, in the order they were added. Indexed reads, writes and deletions
 * pass one shared bounds check, which throws before anything is changed.
 */
#include "options/string_list.h"

#include "platform/text/ascii_text.h"

namespace options {

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw ListIndexError("string list index " + std::to_string(index) + " out of bounds (count " +
                         std::to_string(Count()) + ")");
  }
}

// The reference points into the vector, so a later Add, Delete or Clear can leave it dangling.
const std::string& TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, std::string text) {
  CheckIndex(index);
  items_[static_cast<std::size_t>(index)] = std::move(text);
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

int TStringList::Add(std::string text) {
  items_.push_back(std::move(text));
  return Count() - 1;
}

// Searches from the front, so the lowest index wins among entries that differ only in case.
int TStringList::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i) {
    if (platform::AsciiIEquals(items_[static_cast<std::size_t>(i)], text)) return i;
  }
  return -1;
}

void TStringList::Assign(const TStringList& other) {
  if (this != &other) items_ = other.items_;
}

}  // namespace options
