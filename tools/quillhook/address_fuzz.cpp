// Arbitrary text to symbolize's readers of outside input: the address forms (ParseAddress), the
// scan of a log line for them (FindAddresses) and Symbolize, which gathers lines and their
// addresses into batches. Every match lies inside the line, matches come in order without
// overlapping, and each one's text parses back to the offset it reported; Symbolize's output is
// the input with " (U.pas:1)" after each match of each line, however the lines were batched.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "tools/quillhook/address.h"
#include "tools/quillhook/symbolize.h"

namespace {

// Places every address at U.pas:1 and lets `waiting` addresses wait for a batch.
class EveryAddress final : public quillhook::AddressResolver {
 public:
  explicit EveryAddress(std::size_t waiting) : waiting_(waiting) {}
  std::size_t Waiting() const override { return waiting_; }
  void Resolve(std::span<const std::uint32_t> addresses,
               std::vector<std::optional<quillhook::LinePlace>>& places) override {
    places.assign(addresses.size(), quillhook::LinePlace{"U.pas", 1});
  }

 private:
  std::size_t waiting_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  (void)quillhook::ParseAddress(line);
  std::size_t after = 0;
  for (const quillhook::AddressMatch& match : quillhook::FindAddresses(line)) {
    if (match.pos < after || match.length == 0 || match.length > size - match.pos) std::abort();
    const std::optional<std::uint32_t> parsed = quillhook::ParseAddress(line.substr(match.pos, match.length));
    if (!parsed || *parsed != match.offset) std::abort();
    after = match.pos + match.length;
  }

  std::string expected;
  for (std::size_t start = 0; start < size;) {
    const std::size_t end = std::min(line.find('\n', start), size);
    const std::string_view each = line.substr(start, end - start);
    std::size_t copied = 0;
    for (const quillhook::AddressMatch& match : quillhook::FindAddresses(each)) {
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
  if (quillhook::Symbolize(in, out, resolver) || out.str() != expected) std::abort();
  return 0;
}
