// The build: read the map of the executable and of each DLL project, build the table in
// memory, append it to the executable. The executable is touched only by that one append, and
// only when every map was read without a problem. Maps are read a block at a time; the records
// are kept in memory, the fillers only as counts: the append extends the file over them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linetable/build_table.h"
#include "linetable/line_table.h"
#include "linetable/map_scan.h"
#include "linetable/module_paths.h"
#include "linetable/module_record.h"
#include "linetable/table_writer.h"
#include "platform/files/block_reader.h"
#include "platform/byte_order.h"
#include "platform/files/file_append.h"
#include "platform/files/file_system.h"
#include "platform/files/input_file.h"
#include "platform/files/whole_file.h"

namespace linetable {

namespace {

// True when the open file does not end with the magic.
bool LacksTable(const platform::InputFile& file) {
  if (file.size() < 4) return true;
  unsigned char last[4];
  file.ReadAt(file.size() - 4, last, sizeof last);
  return platform::LoadLittleEndian32(last) != kMagic;
}

// Turns a failed read of the executable's trailer into the file-open error the build reports.
template <class Body>
auto OpeningExe(Body body) {
  try {
    return body();
  } catch (const platform::FileReadError& e) {
    throw TrailerUnreadable(e);
  }
}

// The map of one module in memory, or the problem that keeps it out.
std::optional<MapProblem> ReadMap(const std::string& mapPath, platform::WholeFile& map) {
  try {
    map = platform::ReadWholeFile(mapPath);
  } catch (const platform::FileOpenError& e) {
    return MapProblem{MapWarning::NotDetailed, mapPath, 0, e.reason()};
  } catch (const platform::FileReadError& e) {
    return MapProblem{MapWarning::Unreadable, mapPath, 0, e.reason()};
  }
  return std::nullopt;
}

// Large enough that reading costs few calls, small enough to stay in the processor's caches.
constexpr std::size_t kMapBlock = std::size_t{1} << 20;

// Scans the map at `mapPath` a block at a time with `scanInBlocks(reader, mapSize)`, which
// returns true when the map had no problem. At a problem the whole map is read and scanned
// again, to say which problem it is and where.
template <class ScanInBlocks>
std::optional<MapProblem> ScanMap(const std::string& mapPath, HostVersion version, ScanInBlocks scanInBlocks) {
  try {
    const platform::InputFile file = platform::InputFile::Open(mapPath);
    platform::BlockReader reader(file, kMapBlock);
    if (scanInBlocks(reader, file.size())) return std::nullopt;
  } catch (const platform::FileOpenError& e) {
    return MapProblem{MapWarning::NotDetailed, mapPath, 0, e.reason()};
  } catch (const platform::FileReadError& e) {
    return MapProblem{MapWarning::Unreadable, mapPath, 0, e.reason()};
  }
  platform::WholeFile map;
  if (std::optional<MapProblem> problem = ReadMap(mapPath, map)) return problem;
  IgnoringSink sink;
  if (std::optional<MapProblem> problem = ScanLineNumbers(map.text(), mapPath, version, sink)) return problem;
  return MapProblem{MapWarning::Unreadable, mapPath, 0, "it changed while it was read"};
}

}  // namespace

TrailerUnreadable::TrailerUnreadable(platform::FileReadError cause)
    : FileOpenError(cause.path(), "cannot read its last four bytes: " + cause.reason()), cause_(std::move(cause)) {}

std::optional<MapProblem> FindMapProblem(const std::string& exePath, const std::vector<std::string>& dllProjects,
                                         HostVersion version) {
  for (std::size_t index = 0; index <= dllProjects.size(); ++index) {
    const std::string mapPath = MapPathFor(index == 0 ? exePath : dllProjects[index - 1]);
    IgnoringSink sink;
    if (std::optional<MapProblem> problem =
            ScanMap(mapPath, version, [&](platform::BlockReader& reader, std::uint64_t) {
              return ScanLineNumbersInBlocks(reader, version, sink);
            })) {
      return problem;
    }
  }
  return std::nullopt;
}

bool NeedsLineTable(const std::string& exePath) {
  // A folder is no file: nothing to append to, as when nothing is there.
  if (platform::IsFolder(exePath)) return false;
  return OpeningExe([&] {
    const std::optional<platform::InputFile> file = platform::InputFile::OpenIfExists(exePath);
    return file && LacksTable(*file);
  });
}

std::optional<MapProblem> BuildLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                                         HostVersion version, TableWriter& writer,
                                         std::vector<std::string>& mapsRead) {
  for (std::size_t index = 0; index <= dllProjects.size(); ++index) {
    const std::string& modulePath = index == 0 ? exePath : dllProjects[index - 1];
    const std::string mapPath = MapPathFor(modulePath);
    if (index == 0) writer.StartTable();
    try {
      if (std::optional<MapProblem> found =
              ScanMap(mapPath, version, [&](platform::BlockReader& reader, std::uint64_t mapSize) {
                return WriteModuleRecordInBlocks(reader, mapSize, ModuleNameFor(modulePath), version, writer);
              })) {
        return found;
      }
    } catch (const TableTooLarge& e) {
      throw e.AfterModuleOf(mapPath);
    }
    mapsRead.push_back(mapPath);
  }
  try {
    writer.FinishTable();
  } catch (const TableTooLarge& e) {
    throw e.OfMaps(mapsRead);
  }
  return std::nullopt;
}

AppendReport AppendLineTable(const std::string& exePath, const std::vector<std::string>& dllProjects,
                             HostVersion version) {
  AppendReport report;
  if (platform::IsFolder(exePath)) return report;
  std::optional<platform::InputFile> exe = platform::InputFile::OpenIfExists(exePath);
  if (!exe) return report;
  // Held until the append is done: a second build waits here, then finds the table.
  exe->LockExclusively();
  if (!OpeningExe([&] { return LacksTable(*exe); })) return report;

  const auto problem = [&](MapProblem found) {
    report.result = AppendResult::Problem;
    report.problem = std::move(found);
    return report;
  };

  TableWriter writer;
  try {
    if (std::optional<MapProblem> found = BuildLineTable(exePath, dllProjects, version, writer, report.mapsRead)) {
      return problem(std::move(*found));
    }
  } catch (const TableTooLarge& e) {
    throw e.ForExe(exePath);
  }
  platform::AppendToFile(exePath, writer.Chunks());
  report.result = AppendResult::Appended;
  report.tableBytes = writer.size();
  report.modules = dllProjects.size() + 1;
  report.sections = writer.sections();
  report.entries = writer.entries();
  return report;
}

}  // namespace linetable
