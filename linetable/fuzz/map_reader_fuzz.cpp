// Map text through the parse the build uses. Whatever the map, the reader must stay inside the
// bytes, a record it accepts must make a table that reads back with one entry per entry, and
// the map read from a file a block at a time must give the same record or the same refusal.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "linetable/line_table.h"
#include "linetable/module_record.h"

namespace {

// The record of the map in `path` read in blocks of `blockSize` bytes, or nullopt when refused.
std::optional<std::vector<unsigned char>> RecordInBlocks(const std::string& path, std::size_t blockSize,
                                                         linetable::HostVersion version) {
  const platform::InputFile file = platform::InputFile::Open(path);
  platform::BlockReader reader(file, blockSize);
  linetable::TableWriter writer;
  writer.StartTable();
  if (!linetable::WriteModuleRecordInBlocks(reader, file.size(), "fuzz.dpr", version, writer)) {
    if (writer.size() != linetable::kLeadingFillerSize) std::abort();  // a problem writes nothing
    return std::nullopt;
  }
  writer.FinishTable();
  return writer.ToBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the host version (its low bit) and the block size (the rest); the rest
  // is the map, in a buffer of exactly its size.
  const auto version = data[0] % 2 == 0 ? linetable::HostVersion::V5 : linetable::HostVersion::V3;
  const std::size_t blockSize = 1 + data[0] / 2;
  const std::size_t length = size - 1;
  auto map = std::make_unique<char[]>(length);
  std::copy(data + 1, data + size, map.get());

  // One file for the whole run, removed when the fuzzer ends.
  static const struct MapFile {
    std::string path = "/tmp/map_reader_fuzz." + std::to_string(::getpid()) + ".map";
    ~MapFile() { std::remove(path.c_str()); }
  } mapFile;
  const std::string& path = mapFile.path;
  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    if (std::fwrite(map.get(), 1, length, out) != length) std::abort();
    std::fclose(out);
  } else {
    std::abort();
  }
  const std::optional<std::vector<unsigned char>> inBlocks = RecordInBlocks(path, blockSize, version);

  linetable::TableWriter writer;
  writer.StartTable();
  try {
    if (linetable::WriteModuleRecord({map.get(), length}, "fuzz.map", "fuzz.dpr", version, writer)) {
      if (writer.size() != linetable::kLeadingFillerSize) std::abort();  // a problem writes nothing
      if (inBlocks) std::abort();
      return 0;
    }
  } catch (const platform::ConversionError&) {
    if (inBlocks) std::abort();
    return 0;
  }
  writer.FinishTable();
  if (inBlocks != writer.ToBytes()) std::abort();
  const auto table = linetable::DecodeLineTable(writer.ToBytes());  // a TableError here is a bug
  if (!table || table->modules.size() != 1) std::abort();
  return 0;
}
