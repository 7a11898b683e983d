// Reading the line table of an executable for the subcommands. Most of a table's bytes are
// filler that a reader skips; mapping the file instead of reading it means those pages are
// never touched, which keeps dump, lookup and symbolize (and append's summary) quick and small
// on large tables.
#pragma once

#include <optional>
#include <string>

#include "linetable/line_table.h"

namespace quillhook {

// The table at the end of the file at `path`; nullopt when the file does not end with the
// magic. Throws platform::FileOpenError when the file cannot be opened or read, and
// linetable::TableError when the table is damaged.
std::optional<linetable::LineTable> LoadLineTable(const std::string& path);

}  // namespace quillhook
