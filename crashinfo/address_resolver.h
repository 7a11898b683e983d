// How `symbolize` finds the lines of the addresses in a log, a batch at a time: with an index of
// the module, or, for a short log, by passes over the module's records that build no index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "linetable/line_index.h"
#include "linetable/table_pass.h"

namespace crashinfo {

// The source file and line of an address.
struct LinePlace {
  std::string_view fileName;
  std::uint16_t line = 0;
};

class AddressResolver {
 public:
  virtual ~AddressResolver() = default;
  // How many addresses may wait for the next Resolve before it is better made at once: a caller
  // that gathers addresses resolves when more than this many wait (and whenever input pauses).
  virtual std::size_t Waiting() const = 0;
  // The place of each of `addresses`, in order, into `places` (nullopt: no line). The names stay
  // valid until the next call.
  virtual void Resolve(std::span<const std::uint32_t> addresses, std::vector<std::optional<LinePlace>>& places) = 0;
};

// Through an index built beforehand: each address costs a lookup, so none need wait.
class IndexResolver final : public AddressResolver {
 public:
  explicit IndexResolver(const linetable::ModuleIndex& index) : index_(index) {}
  std::size_t Waiting() const override { return 0; }
  void Resolve(std::span<const std::uint32_t> addresses, std::vector<std::optional<LinePlace>>& places) override;

 private:
  const linetable::ModuleIndex& index_;
};

// When to give up passes over the records for an index of the module.
struct CutOver {
  std::uint64_t addresses = 0;  // build the index once more addresses than this have been asked
  unsigned scans = 0;           // or once this many passes have been made
  // or once the passes have decoded more than this many times the bytes of the module's records
  double passWork = 1e300;
};

// The cut-over `symbolize` uses, measured on the bench table (its numbers in the .cpp).
CutOver DefaultCutOver();

// Answers by a pass over the module's section records for each batch (linetable::ScanModule),
// until the cut-over is passed; from then on through the module's index, built once. Both give
// the same answers. `records` (and the bytes it points into) must outlive it.
class TableResolver final : public AddressResolver {
 public:
  explicit TableResolver(const linetable::ModuleRecords& records, CutOver cutOver = DefaultCutOver())
      : records_(records), cutOver_(cutOver) {}
  std::size_t Waiting() const override;
  void Resolve(std::span<const std::uint32_t> addresses, std::vector<std::optional<LinePlace>>& places) override;
  bool indexed() const { return index_.has_value(); }

 private:
  const linetable::ModuleRecords& records_;
  CutOver cutOver_;
  std::uint64_t asked_ = 0;
  unsigned scans_ = 0;
  std::optional<linetable::ModuleIndex> index_;
  linetable::SectionDirectory directory_;  // learnt by the first pass, for the passes after it
  std::vector<std::optional<linetable::ScannedLocation>> scanned_;  // the last pass's answers
};

}  // namespace crashinfo
