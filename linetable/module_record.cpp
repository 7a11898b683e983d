#include "linetable/module_record.h"

#include "linetable/map_scan.h"

namespace linetable {

namespace {

// Puts the writer back where it was unless the record was completed.
class WriterMark {
 public:
  explicit WriterMark(TableWriter& writer) : writer_(writer), mark_(writer.Position()) {}
  ~WriterMark() {
    if (!kept_) writer_.Rewind(mark_);
  }
  WriterMark(const WriterMark&) = delete;
  WriterMark& operator=(const WriterMark&) = delete;
  void Keep() { kept_ = true; }

 private:
  TableWriter& writer_;
  TableWriter::Mark mark_;
  bool kept_ = false;
};

// Writes the module record around `scan(writer)`, which returns true when the map was scanned
// to its end; anything else puts the writer back.
template <class Scan>
bool WriteRecord(std::uint64_t mapSize, std::string_view moduleName, TableWriter& writer, Scan scan) {
  WriterMark mark(writer);
  // Section records take a byte or two per 20-character entry.
  writer.ReserveMore(moduleName.size() + 5 + static_cast<std::size_t>(mapSize / 12));
  writer.BeginModule(moduleName);
  if (!scan(writer)) return false;
  writer.EndModule();
  mark.Keep();
  return true;
}

}  // namespace

std::optional<MapProblem> WriteModuleRecord(std::string_view mapText, std::string_view mapName,
                                            std::string_view moduleName, HostVersion version,
                                            TableWriter& writer) {
  std::optional<MapProblem> problem;
  WriteRecord(mapText.size(), moduleName, writer, [&](TableWriter& sink) {
    problem = ScanLineNumbers(mapText, mapName, version, sink);
    return !problem;
  });
  return problem;
}

bool WriteModuleRecordInBlocks(platform::BlockReader& reader, std::uint64_t mapSize, std::string_view moduleName,
                               HostVersion version, TableWriter& writer) {
  return WriteRecord(mapSize, moduleName, writer,
                     [&](TableWriter& sink) { return ScanLineNumbersInBlocks(reader, version, sink); });
}

}  // namespace linetable
