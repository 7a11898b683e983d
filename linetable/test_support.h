// Helpers shared by the line-table tests: a message-box recorder, a scratch folder, file
// access, and a writer of small map files in the linker's layout.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box.h"

namespace linetable::testing {

using Bytes = std::vector<unsigned char>;

class RecordedBoxes : public platform::MessageBoxes {
 public:
  struct Box {
    std::string text;
    std::string caption;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
  };
  platform::MessageAnswer Show(std::string_view text, std::string_view caption, platform::MessageIcon icon,
                               platform::MessageButtons buttons) override {
    shown.push_back({std::string(text), std::string(caption), icon, buttons});
    return platform::MessageAnswer::Ok;
  }
  std::vector<Box> shown;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string Path(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, std::string_view bytes);
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
std::string ReadText(const std::string& path);

struct MapEntry {
  std::int64_t line;
  std::uint32_t address;
  std::uint16_t segment = 1;
};
struct MapSection {
  std::string unit;
  std::string file;  // as it stands between the parentheses
  std::vector<MapEntry> entries;
};

// A map in the linker's layout: some text before, the sections (four entries to a line, CR LF),
// then `endMarker` and some text after.
std::string MakeMap(const std::vector<MapSection>& sections, std::string_view endMarker = "Bound resource files");

// One entry as the map prints it: line right-aligned in six characters, segment, offset.
std::string MapEntryText(std::int64_t line, std::uint32_t address, std::uint16_t segment = 1);

}  // namespace linetable::testing
