// Placing addresses in the modules of a table, on modules whose code sections are given: every
// form of address, each placed in its module's code or answered with the one reason it is not.
#include "crashinfo/module_places.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace crashinfo {
namespace {

// A PE module whose code section starts 0x1000 past its load address and holds `size` bytes.
PlacedModule Pe(std::string name, std::string file, std::uint32_t size, std::optional<std::uint64_t> base) {
  image::CodeSection code;
  code.begin = 0;
  code.end = size;
  code.rva = 0x1000;
  code.imageSize = 0x1000 + size;
  return {std::move(name), std::move(file), code, base};
}

TEST(ModulePlaces, PlacesEachFormOrSaysWhyNot) {
  struct Case {
    const char* name;
    WrittenAddress address;
    std::optional<PlacedAddress> placed;
    std::optional<Unplaced> why;
    std::optional<std::size_t> module;
  };
  const Case cases[] = {
      {"code offset inside", {AddressKind::CodeOffset, {}, 0x10}, PlacedAddress{0, 0x10}, std::nullopt, 0},
      {"code offset past the code", {AddressKind::CodeOffset, {}, 0x500}, std::nullopt, Unplaced::OutsideCode, 0},
      {"module offset in the DLL's code", {AddressKind::ModuleOffset, "Tools.dll", 0x1020}, PlacedAddress{1, 0x20},
       std::nullopt, 1},
      {"module offset in the DLL's headers", {AddressKind::ModuleOffset, "Tools", 0x20}, std::nullopt,
       Unplaced::OutsideCode, 1},
      {"module offset in no module", {AddressKind::ModuleOffset, "Other.dll", 0x1020}, std::nullopt,
       Unplaced::NoSuchModule, std::nullopt},
      {"module offset, headers unread", {AddressKind::ModuleOffset, "Gone.dll", 0x1020}, std::nullopt,
       Unplaced::HeadersUnread, 2},
      {"absolute in the program", {AddressKind::Absolute, {}, 0x401004}, PlacedAddress{0, 4}, std::nullopt, 0},
      {"absolute in the DLL", {AddressKind::Absolute, {}, 0x10001008}, PlacedAddress{1, 8}, std::nullopt, 1},
      {"absolute in no module", {AddressKind::Absolute, {}, 0x7FF00000}, std::nullopt, Unplaced::OutsideModules,
       std::nullopt},
  };
  std::vector<PlacedModule> modules = {Pe("Demo.dpr", "Demo.exe", 0x100, 0x400000),
                                       Pe("Tools.dpr", "Tools.dll", 0x100, 0x10000000),
                                       {"Gone.dpr", "Gone.dll", std::nullopt, std::nullopt}};
  ModulePlaces places(modules, 0, true);
  for (const Case& c : cases) {
    const Placement placement = places.Place(c.address);
    EXPECT_EQ(placement.placed.has_value(), c.placed.has_value()) << c.name;
    if (placement.placed && c.placed) {
      EXPECT_EQ(placement.placed->module, c.placed->module) << c.name;
      EXPECT_EQ(placement.placed->address, c.placed->address) << c.name;
    }
    EXPECT_EQ(placement.why, c.why) << c.name;
    EXPECT_EQ(placement.module, c.module) << c.name;
  }
}

}  // namespace
}  // namespace crashinfo
