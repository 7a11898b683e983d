// Reads a line table back from the end of a file, whole. Every field is read through a cursor that
// stays inside the bytes it was given; every length and count is checked against the bytes
// that remain before it is used, and a damaged table is reported with the file offset of the
// field that does not fit (table_cursor.h).
#include <string>
#include <utility>

#include "linetable/line_table.h"
#include "linetable/table_cursor.h"
#include "platform/files/mapped_file.h"

namespace linetable {

namespace {

SectionRecord ReadSection(Cursor& records, std::uint64_t& deltaCodes) {
  SectionRecord section;
  section.offset = records.pos();
  deltaCodes += WalkSection(records, section.fileName, [&](const LineEntry& entry, std::uint32_t count) {
    if (section.entries.empty()) section.entries.reserve(std::size_t{count} + 1);
    section.entries.push_back(entry);
  });
  return section;
}

ModuleRecord ReadModule(Cursor& table, std::span<const unsigned char> block, std::uint64_t base) {
  ModuleRecord module;
  module.offset = table.pos();
  module.name = WalkModule(table, block, base, module.size, [&](Cursor& records) {
    std::uint64_t deltaCodes = 0;
    while (!records.AtEnd()) module.sections.push_back(ReadSection(records, deltaCodes));
    return deltaCodes;
  });
  return module;
}

// Decodes `block` (the table without its trailer) that starts at file offset `base`.
LineTable DecodeBlock(std::span<const unsigned char> block, std::uint64_t base) {
  LineTable table;
  table.blockOffset = base;
  table.totalSize = static_cast<std::uint32_t>(block.size());
  Cursor cursor = AfterLeadingFiller(block, base);
  while (!cursor.AtEnd()) table.modules.push_back(ReadModule(cursor, block, base));
  return table;
}

std::string DamageText(std::uint64_t offset, const std::optional<std::uint64_t>& tableOffset, const std::string& problem) {
  return "file offset " + std::to_string(offset) +
         (tableOffset ? " (table offset " + std::to_string(*tableOffset) + ")" : "") + ": " + problem;
}

}  // namespace

TableError::TableError(std::uint64_t offset, std::optional<std::uint64_t> tableOffset, std::string problem,
                       std::string path)
    : platform::Error((path.empty() ? "" : path + ": damaged line table: ") + DamageText(offset, tableOffset, problem)),
      path_(std::move(path)),
      offset_(offset),
      tableOffset_(tableOffset),
      problem_(std::move(problem)) {}

std::string TableError::Damage() const { return DamageText(offset_, tableOffset_, problem_); }

std::optional<LineTable> DecodeLineTable(std::span<const unsigned char> fileBytes) {
  const auto found = FindBlock(fileBytes);
  if (!found) return std::nullopt;
  LineTable table = DecodeBlock(found->block, found->offset);
  table.followedBy = found->followedBy;
  return table;
}

std::optional<LineTable> ReadLineTable(const std::string& path) {
  const platform::MappedFile file = platform::MappedFile::Map(path);
  return NamingFile(path, [&] { return DecodeLineTable(file.bytes()); });
}

std::uint64_t EntryCount(const ModuleRecord& module) {
  std::uint64_t entries = 0;
  for (const SectionRecord& section : module.sections) entries += section.entries.size();
  return entries;
}

std::uint64_t EntryCount(const LineTable& table) {
  std::uint64_t entries = 0;
  for (const ModuleRecord& module : table.modules) entries += EntryCount(module);
  return entries;
}

}  // namespace linetable
