// Arbitrary map text beside a small executable, through `quillhook verify`'s core and its
// renderings: whatever the map holds, verify ends in one outcome, whose JSON object is exactly
// one well-formed object with the outcome's "kind", and whose message holds no control byte.
//
// Input: one mode byte, then the map. The mode's low two bits choose the executable (its table
// built from the reference map below; no table; that table appended twice; the table's size
// field damaged); bit 2 adds a DLL project whose map is the reference map; bit 3 reads the maps
// as host version 3 does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "linetable/line_table.h"
#include "crashinfo/testing/json_check.h"
#include "crashinfo/verify_outcome.h"

namespace {

namespace fs = std::filesystem;

// A detailed map of two units, CR LF, as the linker writes it.
constexpr std::string_view kReferenceMap =
    "\r\n Start         Length     Name                   Class\r\n"
    " 0001:00000000 00045200H .text                   CODE\r\n\r\n\r\n"
    "Detailed map of segments\r\n\r\n"
    " 0001:00044F00 00000300 C=CODE     S=.text    G=(none)   M=Unit1    ACBP=A9\r\n\r\n\r\n"
    "Line numbers for Unit1(Unit1.pas) segment .text\r\n\r\n"
    "    28 0001:00044F24    29 0001:00044F40    30 0001:00044F48\r\n\r\n"
    "Line numbers for Demo(C:\\Work\\Demo.dpr) segment .text\r\n\r\n"
    "     5 0001:00045180     6 0001:00045190\r\n\r\n"
    "Bound resource files\r\n\r\nDemo.res\r\n\r\n\r\n"
    "Program entry point at 0001:00045180\r\n";

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) std::abort();
}

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct Fixture {
  fs::path dir;
  std::vector<std::string> exes;  // the four executables, by the mode's low two bits
  int written = -1;               // which of them F.exe holds now

  Fixture() {
    char pattern[] = "/tmp/qh-verify-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    dir = pattern;
    const std::string fresh = "MZ" + std::string(62, '\x90');
    Write(dir / "T.map", kReferenceMap);
    Write(dir / "T.exe", fresh);
    if (linetable::AppendLineTable((dir / "T.exe").string(), {}, linetable::HostVersion::V5).result !=
        linetable::AppendResult::Appended)
      std::abort();
    const std::string tabled = Read(dir / "T.exe");
    std::string damaged = tabled;
    damaged[damaged.size() - 5] = '\x7F';  // the total size claims more than the file holds
    exes = {tabled, fresh, tabled + tabled.substr(fresh.size()), damaged};
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  const unsigned mode = size == 0 ? 0 : data[0];
  const std::string_view map = size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int exeIndex = static_cast<int>(mode & 3);
  const std::string exe = (fixture.dir / "F.exe").string();
  if (fixture.written != exeIndex) {
    Write(exe, fixture.exes[exeIndex]);
    fixture.written = exeIndex;
  }
  Write(fixture.dir / "F.map", map);
  std::vector<std::string> dlls;
  if (mode & 4) dlls.push_back((fixture.dir / "T.dpr").string());
  const auto version = mode & 8 ? linetable::HostVersion::V3 : linetable::HostVersion::V5;

  const crashinfo::VerifyOutcome outcome = crashinfo::VerifyExecutable(exe, dlls, version);
  const auto members = crashinfo::test::ParseJsonObject(crashinfo::VerifyJson(exe, outcome));
  if (!members) std::abort();
  const auto kind = members->find("kind");
  if (kind == members->end() || kind->second != crashinfo::KindName(outcome.kind)) std::abort();
  for (const char c : crashinfo::VerifyMessage(exe, outcome)) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
  return 0;
}
