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
  // qh-bench-scan, on a busy machine (load about 3.8 on 2 cores), best of 3, milliseconds per
  // batch of N addresses, two runs:
  //        N   one pass over the records   index built + N lookups
  //        1          30 / 26                   102 / 84
  //       10          26 / 27                    91 / 84
  //      100          27 / 31                    95 / 88
  //    1 000          44 / 27                   138 / 86
  //   10 000          50 / 30                   146 / 88
  //  100 000          49 / 46                   100 / 92
  // A pass costs about 27 ms and 0.2 us more per address, the index about 85 ms and 0.07 us
  // per lookup: one batch is better answered by a pass up to about 400,000 addresses. Passes
  // repeat for each batch (each pause of the input, or each megabyte of text), the index is
  // built once: after three passes, which cost about what the index does, the index answers
  // the rest, so a log never costs much more than twice what the better path would have.
  return CutOver{400'000, 3};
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
