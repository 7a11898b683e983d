// The build: read the map of the executable and of each DLL project, build the table in
// memory, append it to the executable in one write. The executable is touched only by that
// one append, and only when every map was read without a warning.
#include <cstring>
#include <filesystem>
#include <string>

#include "linetable/file_io.h"
#include "linetable/line_table.h"
#include "linetable/map_reader.h"
#include "linetable/module_paths.h"
#include "linetable/table_writer.h"

namespace linetable {

bool NeedsLineTable(const std::string& exePath) {
  std::error_code ec;
  const auto status = std::filesystem::status(exePath, ec);
  if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return false;
  InputFile file;
  std::string reason;
  if (!file.Open(exePath, reason)) throw platform::FileOpenError(exePath, "cannot open for reading: " + reason);
  const std::optional<std::uint64_t> size = file.Size();
  if (!size) throw platform::FileOpenError(exePath, "cannot find the end of the file");
  if (*size < 4) return true;
  unsigned char last[4];
  if (!file.ReadAt(*size - 4, last, sizeof last)) {
    throw platform::FileOpenError(exePath, "cannot read the last four bytes");
  }
  const std::uint32_t value = last[0] | last[1] << 8 | last[2] << 16 | std::uint32_t{last[3]} << 24;
  return value != kMagic;
}

AppendReport AppendLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                             HostVersion version, platform::MessageBoxes& boxes) {
  AppendReport report;
  if (!NeedsLineTable(exePath)) return report;

  const auto warn = [&](int code, const std::string& mapPath) {
    boxes.Show(MapWarningText(code), "Warning.", platform::MessageIcon::Warning,
               platform::MessageButtons::Ok);
    report.result = AppendResult::Warned;
    report.warning = code;
    report.warningPath = mapPath;
    return report;
  };

  TableWriter writer;
  for (std::size_t index = 0; index <= dllProjects.size(); ++index) {
    const std::string& modulePath = index == 0 ? exePath : dllProjects[index - 1];
    const std::string mapPath = MapPathFor(modulePath);
    // Scoped to this module: its map is released before the next one is read.
    const WholeFile map = ReadWholeFile(mapPath);
    if (map.status == WholeFile::Status::CannotOpen) return warn(kWarnNotDetailed, mapPath);
    if (map.status == WholeFile::Status::CannotRead) return warn(kWarnUnreadable, mapPath);
    report.mapsRead.push_back(mapPath);
    if (index == 0) writer.StartTable();
    const std::optional<int> warning =
        ReadModuleRecord(std::string_view(map.bytes.get(), map.size), mapPath,
                         ModuleNameFor(modulePath), version, writer);
    if (warning) return warn(*warning, mapPath);
  }
  writer.FinishTable();
  AppendToFile(exePath, writer.Chunks());
  report.result = AppendResult::Appended;
  report.tableBytes = writer.size();
  return report;
}

}  // namespace linetable
