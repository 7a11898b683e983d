// The main of a fuzz target's replay program (qh_add_fuzz_target in sanitizer builds): feeds the
// target's entry point, LLVMFuzzerTestOneInput, each kept seed once, so that the sanitizers see
// every input that once made a reader fail.
//
// Usage: NAME_replay FOLDER...  Each regular file directly in a FOLDER is one input; as
// scripts/fuzz.sh does, a file of 64 KiB or more is not a seed (the fuzz runs cap inputs at
// 16 KiB). Exit status: 0 every input fed; 1 no input found, or a folder or file not readable
// (a fault the sanitizers find ends the program on its own).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr std::uintmax_t kSeedSizeLimit = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    for (fs::directory_iterator it(argv[i], error), end; !error && it != end; it.increment(error)) {
      if (it->is_regular_file() && it->file_size() < kSeedSizeLimit) inputs.push_back(it->path());
    }
    if (error) {
      std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[i], error.message().c_str());
      return 1;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "%s: no seeds in the folders given\n", argv[0]);
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& input : inputs) {
    std::ifstream file(input, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file && !file.eof()) {
      std::fprintf(stderr, "%s: %s: cannot read\n", argv[0], input.c_str());
      return 1;
    }
    // A copy of exactly the input's size (the read above may leave spare capacity), so that a
    // read one byte past the input is an overflow the sanitizer sees.
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::printf("%s: %zu seeds replayed\n", argv[0], inputs.size());
  return 0;
}
