#include "tools/quillhook/address_resolver.h"

namespace quillhook {

void IndexResolver::Resolve(std::span<const std::uint32_t> addresses, std::vector<std::optional<LinePlace>>& places) {
  places.clear();
  for (const std::uint32_t address : addresses) {
    const auto location = index_.Resolve(address);
    places.push_back(location ? std::optional(LinePlace{location->fileName, location->line}) : std::nullopt);
  }
}

CutOver DefaultCutOver() {
  // Measured on the bench table (7.8 M entries in one module, 11 MB of section records) with
  // qh-bench-scan, on a busy machine (load 4 on 2 cores), milliseconds per batch of N addresses:
  //        N   one pass over the records   index built + N lookups
  //        1            42                        117
  //      100            35                         87
  //    1 000            34                         86
  //   10 000            39                         94
  //  100 000            65                         99
  // A pass costs about 35 ms and a third more per 100,000 addresses, the index about 90 ms: one
  // batch is better answered by a pass up to about 200,000 addresses. Passes repeat for each
  // batch (each pause of the input), the index is built once: after two passes, which cost
  // about what the index does, the index answers the rest.
  return CutOver{200'000, 2};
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
  if (!index_ && (asked_ > cutOver_.addresses || scans_ >= cutOver_.scans)) {
    index_.emplace(records_);
    scanned_.clear();
  }
  if (index_) {
    IndexResolver(*index_).Resolve(addresses, places);
    return;
  }
  ++scans_;
  scanned_ = linetable::ScanModule(records_, addresses);
  places.clear();
  for (const auto& location : scanned_) {
    places.push_back(location ? std::optional(LinePlace{location->fileName, location->line}) : std::nullopt);
  }
}

}  // namespace quillhook
