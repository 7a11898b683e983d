// libFuzzer target for the readers of executable headers: any bytes, as the start of a file,
// read for the code section (PE or ELF) and for a PE file's certificate table.
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/certificate_table.h"
#include "image/code_section.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  if (const auto code = image::DecodeCodeSection(bytes)) {
    (void)code->Contains(0);
    (void)code->FromRva(code->rva);
  }
  if (const auto certificates = image::FindCertificateTable(bytes)) {
    // What the reader promises: the table lies wholly inside the bytes.
    if (certificates->offset > size || certificates->size > size - certificates->offset) __builtin_trap();
  }
  return 0;
}
