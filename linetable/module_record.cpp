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

}  // namespace

std::optional<MapProblem> WriteModuleRecord(std::string_view mapText, std::string_view mapName,
                                            std::string_view moduleName, HostVersion version,
                                            TableWriter& writer) {
  WriterMark mark(writer);
  // Section records take a byte or two per 20-character entry.
  writer.ReserveMore(moduleName.size() + 5 + mapText.size() / 12);
  writer.BeginModule(moduleName);
  if (std::optional<MapProblem> problem = ScanLineNumbers(mapText, mapName, version, writer)) return problem;
  writer.EndModule();
  mark.Keep();
  return std::nullopt;
}

}  // namespace linetable
