// Arbitrary text to symbolize's readers of outside input: the address forms (ParseAddress), the
// scan of a log line for them (FindAddresses) and Symbolize, which gathers lines and their
// addresses into batches. Every match lies inside the line, matches come in order without
// overlapping, and each one's text parses back to the offset it reported; Symbolize's output is
// the input with " (U.pas:1)" after each match of each line, however the lines were batched.
// Then the same text through a program and a DLL at load addresses, with MODULE+0xOFFSET and
// absolute addresses, as JSON: every line of that output is one well-formed JSON object.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "crashinfo/address.h"
#include "crashinfo/symbolize.h"
#include "crashinfo/testing/json_check.h"

namespace {

// Places every address at U.pas:1 and lets `waiting` addresses wait for a batch.
class EveryAddress final : public crashinfo::AddressResolver {
 public:
  explicit EveryAddress(std::size_t waiting) : waiting_(waiting) {}
  std::size_t Waiting() const override { return waiting_; }
  void Resolve(std::span<const std::uint32_t> addresses,
               std::vector<std::optional<crashinfo::LinePlace>>& places) override {
    places.assign(addresses.size(), crashinfo::LinePlace{"U.pas", 1});
  }

 private:
  std::size_t waiting_;
};

// Every module answered by one resolver.
class EveryModule final : public crashinfo::ModuleResolvers {
 public:
  explicit EveryModule(crashinfo::AddressResolver& resolver) : resolver_(resolver) {}
  crashinfo::AddressResolver& Of(std::size_t) override { return resolver_; }
  std::size_t Waiting() const override { return resolver_.Waiting(); }

 private:
  crashinfo::AddressResolver& resolver_;
};

crashinfo::PlacedModule Module(const char* name, const char* file, std::uint64_t base) {
  image::CodeSection code{image::CodeSection::Format::Pe, 0, 0x10000};
  code.rva = 0x1000;
  code.imageBase = base;
  code.imageSize = 0x20000;
  return crashinfo::PlacedModule{name, file, code, base};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  (void)crashinfo::ParseAddress(line);
  std::size_t after = 0;
  for (const auto meaning : {crashinfo::HexMeaning::CodeOffset, crashinfo::HexMeaning::Absolute}) {
    after = 0;
    for (const crashinfo::AddressMatch& match : crashinfo::FindAddresses(line, meaning)) {
      if (match.pos < after || match.length == 0 || match.length > size - match.pos) std::abort();
      const auto parsed = crashinfo::ParseWrittenAddress(line.substr(match.pos, match.length), meaning);
      if (!parsed || parsed->kind != match.address.kind || parsed->value != match.address.value ||
          parsed->module != match.address.module) {
        std::abort();
      }
      after = match.pos + match.length;
    }
  }

  std::string expected;
  for (std::size_t start = 0; start < size;) {
    const std::size_t end = std::min(line.find('\n', start), size);
    const std::string_view each = line.substr(start, end - start);
    std::size_t copied = 0;
    for (const crashinfo::AddressMatch& match : crashinfo::FindAddresses(each)) {
      // One module without a name: only code offsets have a place in it.
      if (match.address.kind != crashinfo::AddressKind::CodeOffset) continue;
      expected.append(each.substr(copied, match.pos + match.length - copied));
      expected += " (U.pas:1)";
      copied = match.pos + match.length;
    }
    expected.append(each.substr(copied));
    if (end < size) expected += '\n';
    start = end + 1;
  }
  std::istringstream in{std::string(line)};
  std::ostringstream out;
  EveryAddress resolver(size == 0 ? 0 : data[0] % 8);
  if (crashinfo::Symbolize(in, out, resolver) || out.str() != expected) std::abort();

  crashinfo::ModulePlaces places({Module("Demo.dpr", "Demo.exe", 0x400000), Module("Tools.dpr", "Tools.dll", 0x10000000)},
                                 0, true);
  EveryModule resolvers(resolver);
  std::istringstream again{std::string(line)};
  std::ostringstream json;
  const crashinfo::SymbolizeSetup setup{crashinfo::AddressRole::Frames, crashinfo::SymbolizeOutput::Json, nullptr};
  if (crashinfo::Symbolize(again, json, places, resolvers, setup)) std::abort();
  const std::string objects = json.str();
  for (std::size_t start = 0; start < objects.size();) {
    const std::size_t end = objects.find('\n', start);
    if (end == std::string::npos || !crashinfo::test::ParseJsonObject(objects.substr(start, end - start))) std::abort();
    start = end + 1;
  }
  return 0;
}
