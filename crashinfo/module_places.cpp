/*
 * Finds the module an address belongs to and turns the address into an offset in that module's
 * code section. Add appends modules in table order, so a position in modules_ is also the module's
 * index in the table. The names given at construction are added at once; the rest come through
 * AllModules when a base list, a module offset or an absolute address needs them. Place branches
 * on the kind of address, and module offsets and absolute addresses both end in InModule.
 */
#include "crashinfo/module_places.h"

#include "platform/text/ascii_text.h"
#include "platform/files/path_parts.h"

namespace crashinfo {
namespace {

// `name` without its extension: "Tools.dll" -> "Tools"; a name without one stays whole.
std::string_view Stem(std::string_view name) {
  // Only the last extension is cut, so "a.b.dll" gives "a.b"; a name whose only dot comes first
  // stays whole.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Only the known name loses its extension, not the written one: "Tools" matches "Tools.dll", but
// "Tools.exe" does not.
bool SameName(std::string_view written, std::string_view name) {
  return platform::AsciiIEquals(written, name) || platform::AsciiIEquals(written, Stem(name));
}

}  // namespace

std::string ProgramFileOf(const std::string& exe, std::size_t index, const std::string& name) {
  if (index == 0) return exe;
  // An empty result tells Add that there is no file to read.
  if (name.size() < 3) return {};
  return std::string(platform::FolderPart(exe)) + name.substr(0, name.size() - 3) + "dll";
}

std::optional<LoadBase> ParseLoadBase(std::string_view text) {
  // Splitting at the last '=' lets the module name itself contain one.
  const std::size_t equals = text.rfind('=');
  if (equals == std::string_view::npos || equals == 0) return std::nullopt;
  const auto address = ParseWrittenAddress(text.substr(equals + 1), HexMeaning::Absolute);
  // Refuses text that parses as an address of another kind.
  if (!address || address->kind != AddressKind::Absolute) return std::nullopt;
  return LoadBase{std::string(text.substr(0, equals)), address->value};
}

bool NamesModule(std::string_view written, std::string_view projectName, std::string_view programFile) {
  written = platform::BareFileName(written);
  return SameName(written, projectName) || SameName(written, platform::BareFileName(programFile));
}

// Add reads exe_, bases_ and absolute_, so it can run only in the body, after they are
// initialized. `known` must reach as far as `defaultModule`, because Place indexes modules_ with
// it unchecked.
ModulePlaces::ModulePlaces(std::string exe, std::vector<std::string> known, std::size_t defaultModule,
                           std::vector<LoadBase> bases, bool absolute, AllModuleNames allNames)
    : exe_(std::move(exe)), default_(defaultModule), bases_(std::move(bases)), absolute_(absolute),
      allNames_(std::move(allNames)) {
  for (std::string& name : known) Add(std::move(name));
  if (!bases_.empty()) AllModules();
}

ModulePlaces::ModulePlaces(std::vector<PlacedModule> modules, std::size_t defaultModule, bool absolute)
    : modules_(std::move(modules)), default_(defaultModule), absolute_(absolute) {}

void ModulePlaces::Add(std::string name) {
  const std::size_t index = modules_.size();
  PlacedModule module;
  // Needs `name` before the next line moves it away.
  module.programFile = ProgramFileOf(exe_, index, name);
  module.name = std::move(name);
  if (!module.programFile.empty()) module.code = image::ReadCodeSection(module.programFile);
  // When several bases name the same module, the last one wins.
  for (const LoadBase& base : bases_) {
    if (NamesModule(base.module, module.name, module.programFile)) module.base = base.address;
  }
  if (absolute_ && index == 0 && !module.base && module.code) module.base = module.code->imageBase;
  modules_.push_back(std::move(module));
}

const std::vector<PlacedModule>& ModulePlaces::AllModules() {
  if (allNames_) {
    std::vector<std::string> names = allNames_();
    // Clearing the callback limits the walk to one. The loop then starts after the modules already
    // present, which relies on the callback giving the names in the same order.
    allNames_ = nullptr;
    for (std::size_t i = modules_.size(); i < names.size(); ++i) Add(std::move(names[i]));
  }
  return modules_;
}

// The pointer refers to an element of bases_, so it is valid only as long as this object.
const LoadBase* ModulePlaces::UnknownBase() {
  for (const LoadBase& base : bases_) {
    bool named = false;
    for (const PlacedModule& module : AllModules()) named = named || NamesModule(base.module, module.name, module.programFile);
    if (!named) return &base;
  }
  return nullptr;
}

// The first match in table order wins when two modules share a name.
std::optional<std::size_t> ModulePlaces::Named(std::string_view written) {
  const std::vector<PlacedModule>& modules = AllModules();
  for (std::size_t i = 0; i < modules.size(); ++i) {
    if (NamesModule(written, modules[i].name, modules[i].programFile)) return i;
  }
  return std::nullopt;
}

// The module index is filled in on failure too, so that the caller can say where the address was
// looked for.
Placement ModulePlaces::InModule(std::size_t module, std::uint64_t rva) const {
  const std::optional<image::CodeSection>& code = modules_[module].code;
  if (!code) return {std::nullopt, Unplaced::HeadersUnread, module};
  if (const auto address = code->FromRva(rva)) return {PlacedAddress{module, *address}, std::nullopt, module};
  return {std::nullopt, Unplaced::OutsideCode, module};
}

Placement ModulePlaces::Place(const WrittenAddress& address) {
  switch (address.kind) {
    case AddressKind::CodeOffset: {
      const std::optional<image::CodeSection>& code = modules_[default_].code;
      const auto offset = static_cast<std::uint32_t>(address.value);
      // The range test comes first, so a value cut short by the cast is never used. When the
      // headers were not read, an offset that fits 32 bits is accepted as it is.
      if (address.value > UINT32_MAX || (code && !code->Contains(offset))) {
        return {std::nullopt, Unplaced::OutsideCode, default_};
      }
      return {PlacedAddress{default_, offset}, std::nullopt, default_};
    }
    case AddressKind::ModuleOffset: {
      const std::optional<std::size_t> module = Named(address.module);
      if (!module) return {std::nullopt, Unplaced::NoSuchModule, std::nullopt};
      return InModule(*module, address.value);
    }
    case AddressKind::Absolute:
      for (std::size_t i = 0; i < AllModules().size(); ++i) {
        const PlacedModule& module = modules_[i];
        // An address below the base must be skipped before the subtraction, which would wrap
        // around. With a base of 0x10000000, 0x10001008 gives RVA 0x1008, which is offset 8 in
        // code that starts at RVA 0x1000.
        if (!module.base || !module.code || address.value < *module.base) continue;
        const std::uint64_t rva = address.value - *module.base;
        if (rva < module.code->ImageExtent()) return InModule(i, rva);
      }
      return {std::nullopt, Unplaced::OutsideModules, std::nullopt};
  }
  return {std::nullopt, Unplaced::OutsideModules, std::nullopt};
}

}  // namespace crashinfo
