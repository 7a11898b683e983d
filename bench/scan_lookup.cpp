// qh-bench-scan: the two inner loops of the line-table tools, timed alone. Scans the map's
// line-number part (the builder's parse, handing entries to a sink that only counts them) and
// reports its throughput; then loads the table appended to EXE, indexes its first module and
// looks up random addresses, reporting the time per address.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "linetable/line_index.h"
#include "linetable/map_scan.h"
#include "platform/whole_file.h"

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

    auto start = Clock::now();
    const auto table = linetable::ReadLineTable(argv[2]);
    if (!table || table->modules.empty()) {
      std::fprintf(stderr, "qh-bench-scan: %s has no line table\n", argv[2]);
      return 1;
    }
    const double loaded = Seconds(start);
    start = Clock::now();
    const linetable::ModuleIndex index(table->modules.front());
    const double indexed = Seconds(start);

    constexpr int kLookups = 2'000'000;
    std::mt19937 random(7);
    std::uint32_t high = 0;
    for (const auto& section : table->modules.front().sections)
      for (const auto& entry : section.entries) high = std::max(high, entry.address);
    std::uniform_int_distribution<std::uint32_t> pick(0, high);
    std::vector<std::uint32_t> addresses(kLookups);
    for (auto& address : addresses) address = pick(random);
    std::uint64_t found = 0;
    start = Clock::now();
    for (const std::uint32_t address : addresses) {
      if (const auto location = index.Resolve(address)) found += location->line;
    }
    const double looked = Seconds(start);
    std::printf("lookup: table loaded in %.3f s, indexed in %.3f s (%llu entries); %.3f us per address "
                "(%d random addresses, %llu)\n",
                loaded, indexed, static_cast<unsigned long long>(linetable::EntryCount(table->modules.front())),
                looked / kLookups * 1e6, kLookups, static_cast<unsigned long long>(found % 10));
    const double perAddress = looked / kLookups * 1e6;
    std::printf("goal load and index <= 0.1 s together: %.3f s, %s; goal lookup <= 0.15 us: %.3f us, %s\n",
                loaded + indexed, loaded + indexed <= 0.1 ? "met" : "NOT met", perAddress,
                perAddress <= 0.15 ? "met" : "NOT met");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qh-bench-scan: %s\n", e.what());
    return 1;
  }
  return 0;
}
