// libFuzzer target for the PE and ELF header reader: any bytes, as the start of a file.
#include <cstddef>
#include <cstdint>
#include <span>

#include "linetable/code_section.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto code = linetable::DecodeCodeSection(std::span<const unsigned char>(data, size))) {
    (void)code->Contains(0);
  }
  return 0;
}
