// Looking up code addresses in a line table. A module's entries are put in address order once,
// so each lookup is a step into a bucket table and a look at a few neighbouring entries instead
// of a pass over every entry.
//
// The rule, as the runtime applies it: among the entries of one module, the one with the
// greatest address not above the address asked for; among entries of equal address the first
// in table order; an address below the module's first entry has no line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linetable/table_pass.h"
#include "linetable/line_table.h"
#include "platform/files/whole_file.h"

namespace linetable {

// The module named `name` (without regard to ASCII letter case), the first module (the
// executable's) when `name` is empty, or nullptr when there is no such module.
const ModuleRecord* FindModule(const LineTable& table, std::string_view name);

// The entries of one module in address order.
class ModuleIndex {
 public:
  // From a module read whole, which must outlive the index: the names of its answers point into it.
  explicit ModuleIndex(const ModuleRecord& module);
  // Straight from the encoded section records of a module found in a table (`records` must name
  // one): neither the table nor the module is built in memory on the way. The index keeps its
  // own copy of the names, so the table's bytes need not outlive it. TableError when the
  // records are damaged.
  explicit ModuleIndex(const ModuleRecords& records);

  std::string_view moduleName() const { return moduleName_; }
  // The distinct addresses indexed.
  std::size_t size() const { return count_; }
  // Where `address` lies, by the rule above; nullopt when it is below every entry.
  std::optional<Location> Resolve(std::uint32_t address) const;

 private:
  // One distinct address and the first entry of it in table order: 8 bytes, so that the few
  // entries of a bucket mostly share one cache line.
  struct Entry {
    std::uint32_t address;
    std::uint16_t line;
    std::uint16_t sectionLow;  // the section's index, low 16 bits
  };
  class Builder;

  std::uint32_t SectionOf(std::size_t entry) const {
    return sectionHigh_.empty() ? entries_[entry].sectionLow
                                : std::uint32_t{sectionHigh_[entry]} << 16 | entries_[entry].sectionLow;
  }

  std::string_view moduleName_;
  std::vector<std::string_view> fileNames_;  // of each section, in table order
  // The names fileNames_ and moduleName_ point into when the index was built from records (the
  // module's last); strings inside a vector stay where they are when the index moves.
  std::vector<std::string> ownNames_;
  // Ascending addresses, each once, in a block from platform::AllocateFileBytes: in huge pages
  // where the system has them, as faulting in some 60 MB page by page costs more than filling it.
  std::unique_ptr<char, platform::FileBytesRelease> entryBlock_;
  Entry* entries_ = nullptr;
  std::size_t count_ = 0;
  // The high 16 bits of each entry's section index; empty when a module has 65,536 sections or
  // fewer, as nearly all have.
  std::vector<std::uint16_t> sectionHigh_;
  // Buckets of equal width over [first entry's address, last entry's address]: bucket b holds
  // the entries whose distance from the first is (b << shift_) up to ((b + 1) << shift_) - 1,
  // which are entries_[bucketStarts_[b], bucketStarts_[b + 1]). The width is chosen so that a
  // bucket holds about two entries when they are evenly spread.
  unsigned shift_ = 0;
  std::unique_ptr<char, platform::FileBytesRelease> bucketBlock_;
  std::uint32_t* bucketStarts_ = nullptr;
  std::size_t buckets_ = 0;
};

// One lookup without keeping an index: in the module `module` (or the first when empty).
// Builds the module's index each time; for many addresses keep a ModuleIndex instead.
std::optional<Location> Resolve(const LineTable& table, std::uint32_t address, std::string_view module = {});

}  // namespace linetable
