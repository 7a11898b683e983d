#include "crashinfo/address_resolver.h"

namespace crashinfo {

void IndexResolver::Resolve(std::span<const std::uint32_t> addresses, std::vector<std::optional<LinePlace>>& places) {
  places.clear();
  for (const std::uint32_t address : addresses) {
    const auto location = index_.Resolve(address);
    places.push_back(location ? std::optional(LinePlace{location->fileName, location->line}) : std::nullopt);
  }
}

CutOver DefaultCutOver() {
  // Measured on the bench table (7.8 M entries in one module, 11 MB of section records) with
  // qh-bench-scan, which prints a first pass, a later pass (the sections' places known from the
  // first, so only those that can hold an answer are read) and the index built with N lookups,
  // for random addresses over the whole module (every section decoded) at N = 1 to 400,000; and
  // with `symbolize` itself on logs of 1k to 1M lines from a file and from a pipe that pauses
  // (bench/run_bench.sh). A pass that decodes the whole module costs about a quarter of the
  // index (27 ms against 94 ms on a quiet machine), and even at 400,000 addresses a pass cost no
  // more than the index with as many lookups (1.43-1.46 s against 1.60 s, at load 20); a pass
  // over a log whose addresses lie low in the module decodes only the sections below them and
  // costs well under a millisecond once the sections' places are known. So passes go on,
  // however many addresses a batch holds, until together they have decoded three times the
  // module's records (about what the index costs); from then on the index answers.
  return CutOver{UINT64_MAX, UINT32_MAX, 3.0};
}

std::size_t TableResolver::Waiting() const {
  if (index_ || asked_ >= cutOver_.addresses) return 0;
  return static_cast<std::size_t>(cutOver_.addresses - asked_);
}

void TableResolver::Resolve(std::span<const std::uint32_t> addresses, std::vector<std::optional<LinePlace>>& places) {
  if (addresses.empty()) {
    places.clear();
    return;
  }
  asked_ += addresses.size();
  const double recordBytes = static_cast<double>(records_.recordsEnd - records_.recordsBegin);
  if (!index_ && (asked_ > cutOver_.addresses || scans_ >= cutOver_.scans ||
                  static_cast<double>(directory_.decodedBytes) > cutOver_.passWork * recordBytes)) {
    index_.emplace(records_);
    scanned_.clear();
  }
  if (index_) {
    IndexResolver(*index_).Resolve(addresses, places);
    return;
  }
  ++scans_;
  scanned_ = linetable::ScanModule(records_, addresses, &directory_);
  places.clear();
  for (const auto& location : scanned_) {
    places.push_back(location ? std::optional(LinePlace{location->fileName, location->line}) : std::nullopt);
  }
}

}  // namespace crashinfo
