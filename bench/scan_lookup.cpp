// qh-bench-scan: the two inner loops of the line-table tools, timed alone. Scans the map's
// line-number part (the builder's parse, handing entries to a sink that only counts them) and
// reports its throughput; then finds the first module of the table appended to EXE, indexes it
// and looks up random addresses, reporting the time per address; last, the two ways `symbolize`
// answers a batch of addresses (a pass over the records, or the index), at several sizes.
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <random>
#include <string>

#include "linetable/line_index.h"
#include "linetable/map_scan.h"
#include "platform/files/mapped_file.h"
#include "platform/files/whole_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qh-bench-scan MAP EXE-WITH-TABLE\n");
    return 2;
  }
  try {
    const platform::WholeFile map = platform::ReadWholeFile(argv[1]);
    double best = 1e9;
    linetable::CountingSink counted;
    for (int run = 0; run < 5; ++run) {
      linetable::CountingSink sink;
      const auto start = Clock::now();
      if (const auto problem = linetable::ScanLineNumbers(map.text(), argv[1], linetable::HostVersion::V5, sink)) {
        std::fprintf(stderr, "qh-bench-scan: %s\n", linetable::DescribeLocation(*problem).c_str());
        return 1;
      }
      best = std::min(best, Seconds(start));
      counted = sink;
    }
    std::printf("map scan: %.3f s for %.1f MB, %.0f MB/s of map (%llu sections, %llu entries)\n", best,
                map.size / 1e6, map.size / 1e6 / best, static_cast<unsigned long long>(counted.sections),
                static_cast<unsigned long long>(counted.entries));

    // Load and index as `symbolize` does for a long log: the table mapped, the module's head
    // found, its records then decoded straight into the index (line_index.h); the fillers are
    // never touched. Best of kRuns, as the times of one run swing with the machine's load.
    constexpr int kRuns = 5;
    double loaded = 1e9, indexed = 1e9, together = 1e9;
    std::optional<linetable::ModuleIndex> index;
    for (int run = 0; run < kRuns; ++run) {
      index.reset();
      auto start = Clock::now();
      const platform::MappedFile file = platform::MappedFile::Map(argv[2]);
      const auto records = linetable::FindModuleRecords(file.bytes(), "");
      if (!records || !records->moduleIndex) {
        std::fprintf(stderr, "qh-bench-scan: %s has no line table\n", argv[2]);
        return 1;
      }
      const double found = Seconds(start);
      const auto indexStart = Clock::now();
      index.emplace(*records);
      const double built = Seconds(indexStart);
      loaded = std::min(loaded, found);
      indexed = std::min(indexed, built);
      together = std::min(together, Seconds(start));
    }

    std::mt19937 random(7);
    // Up to the last entry's address, which the highest address resolves to.
    const auto last = index->Resolve(0xFFFFFFFF);
    std::uniform_int_distribution<std::uint32_t> pick(0, last ? last->entryAddress : 0);
    constexpr int kLookups = 2'000'000;
    std::vector<std::uint32_t> addresses(kLookups);
    for (auto& address : addresses) address = pick(random);
    std::uint64_t found = 0;
    double looked = 1e9;
    for (int run = 0; run < 3; ++run) {
      const auto start = Clock::now();
      for (const std::uint32_t address : addresses) {
        if (const auto location = index->Resolve(address)) found += location->line;
      }
      looked = std::min(looked, Seconds(start));
    }
    const double perAddress = looked / kLookups * 1e6;
    std::printf("lookup: table mapped and module found in %.3f s, indexed in %.3f s, %.3f s together (best of %d; "
                "%llu distinct addresses); %.3f us per address (best of 3 rounds of %d random addresses; %llu)\n",
                loaded, indexed, together, kRuns, static_cast<unsigned long long>(index->size()), perAddress, kLookups,
                static_cast<unsigned long long>(found % 10));
    std::printf("goal load and index <= 0.1 s together: %.3f s, %s; goal lookup <= 0.15 us: %.3f us, %s\n",
                together, together <= 0.1 ? "met" : "NOT met", perAddress, perAddress <= 0.15 ? "met" : "NOT met");

    // Where `symbolize` should stop passing over the records and build the index: both ways of
    // answering N addresses, with the module found beforehand (both need that), best of 3.
    const platform::MappedFile file = platform::MappedFile::Map(argv[2]);
    const auto records = *linetable::FindModuleRecords(file.bytes(), "");
    std::printf("cut-over (ms per batch of N random addresses): N, a first pass over the records, a later pass (the "
                "sections' places known), index built and N lookups\n");
    linetable::SectionDirectory directory;
    for (const std::size_t n : {1, 10, 100, 1000, 10000, 100000, 400000}) {
      const std::span<const std::uint32_t> batch(addresses.data(), n);
      double scanned = 1e9, later = 1e9, viaIndex = 1e9;
      for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        found += linetable::ScanModule(records, batch).size();
        scanned = std::min(scanned, Seconds(start));
        start = Clock::now();
        found += linetable::ScanModule(records, batch, &directory).size();
        if (directory.complete) later = std::min(later, Seconds(start));
        start = Clock::now();
        const linetable::ModuleIndex built(records);
        for (const std::uint32_t address : batch) found += built.Resolve(address).has_value();
        viaIndex = std::min(viaIndex, Seconds(start));
      }
      std::printf("  %6zu %8.1f %8.1f %8.1f\n", n, scanned * 1e3, later * 1e3, viaIndex * 1e3);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qh-bench-scan: %s\n", e.what());
    return 1;
  }
  return 0;
}
