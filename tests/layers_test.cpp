// The folders form layers, and a file includes only from its own folder or from a lower layer:
// this test reads every source file of the tree and fails on an include that reaches sideways
// or up, naming the file and line. The layer order is written once, in kLayers below; a new
// top-level folder with sources must be given its place there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Layer {
  const char* folder;
  int rank;  // lower ranks are lower layers
};

// Lowest first. Folders of one rank may not include each other. A file belongs to the deepest
// folder of the table that holds it (platform/ini/ini_file.h to "platform/ini"; forms/qt/x.cpp to
// "forms"), so the parts of a subsystem can be layered too.
constexpr Layer kLayers[] = {
    {"platform", 0},              // what every part of the platform layer uses: errors, bytes, words
    {"platform/text", 1},         // text and the standard streams
    {"platform/files", 2},        // file access
    {"platform/message_box", 2},  // message boxes
    {"platform/ini", 3},          // INI files
    {"platform/registry", 3},     // the registry
    {"image", 4},                 // what an executable says about itself: headers, sections, signature
    {"linetable", 5},             // map scan, line-table encoder and append, table reader
    {"forms", 5},                 // the control layer and its backends
    {"toolintf", 6},              // the host IDE's add-in interface
    {"options", 7},               // the option set, option files, the two dialogs
    {"crashinfo", 8},             // crash reports: addresses, modules, answers, symbol files
    {"addin", 9},                 // the package
    {"host", 10},                 // the stand-in host IDE
    {"tools", 10},                // quillhook and libpath
    {"examples", 11},             // the example projects and their helpers
    {"bench", 11},                // benchmarks
    {"tests", 11},                // checks over the whole tree
};

// The layer of a path relative to the source root: the deepest folder of the table that holds
// it; otherwise nothing, and the path's top folder (empty for a file at the root) to name it.
struct Placement {
  std::string folder;
  std::optional<Layer> layer;
};

Placement PlaceOf(const fs::path& relative) {
  const fs::path folder = relative.parent_path();
  std::optional<Layer> best;
  for (const Layer& layer : kLayers) {
    const fs::path layerFolder = layer.folder;
    const auto [end, unused] =
        std::mismatch(layerFolder.begin(), layerFolder.end(), folder.begin(), folder.end());
    if (end != layerFolder.end()) continue;
    if (!best || std::string_view(layer.folder).size() > std::string_view(best->folder).size())
      best = layer;
  }
  if (best) return {best->folder, best};
  return {folder.empty() ? std::string() : folder.begin()->string(), std::nullopt};
}

// What is wrong with `from` (relative to the source root) including the tree file `target`
// (also relative), or nothing.
std::optional<std::string> Violation(const fs::path& from, const fs::path& target) {
  const Placement fromPlace = PlaceOf(from);
  const Placement toPlace = PlaceOf(target);
  if (fromPlace.folder == toPlace.folder) return std::nullopt;
  const auto& fromLayer = fromPlace.layer;
  const auto& toLayer = toPlace.layer;
  if (!fromLayer) return "folder \"" + fromPlace.folder + "\" has no place in the layer table";
  if (!toLayer) return "includes " + target.generic_string() + ", whose folder \"" +
                       toPlace.folder + "\" has no place in the layer table";
  if (toLayer->rank < fromLayer->rank) return std::nullopt;
  return "includes " + target.generic_string() + " (" + toPlace.folder + ", layer " +
         std::to_string(toLayer->rank) + ") from " + fromPlace.folder + " (layer " +
         std::to_string(fromLayer->rank) + ")" +
         (toLayer->rank == fromLayer->rank ? ": folders of one layer do not include each other"
                                           : ": a higher layer");
}

// The tree file that `#include "name"` in `from` names: the compiler looks beside the including
// file first, then at the source root (every target's include directory). Nothing when neither
// exists: a generated or third-party header.
std::optional<fs::path> Resolve(const fs::path& root, const fs::path& from,
                                const std::string& name) {
  for (const fs::path& base : {(root / from).parent_path(), root}) {
    const fs::path candidate = (base / name).lexically_normal();
    if (fs::is_regular_file(candidate)) return candidate.lexically_relative(root);
  }
  return std::nullopt;
}

struct Finding {
  std::string where;  // file:line
  std::string what;
};

std::vector<Finding> CheckFile(const fs::path& root, const fs::path& relative) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Finding> findings;
  std::ifstream in(root / relative, std::ios::binary);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch match;
    if (!std::regex_search(line, match, kInclude)) continue;
    const auto target = Resolve(root, relative, match[1].str());
    if (!target) continue;
    if (auto problem = Violation(relative, *target))
      findings.push_back({relative.generic_string() + ":" + std::to_string(number), *problem});
  }
  return findings;
}

bool IsSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inc";
}

// Every source file under the root, relative to it, build output and version control left out.
std::vector<fs::path> SourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name == "build" || name == "dist" || name.starts_with("."))) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && IsSource(it->path()))
      files.push_back(it->path().lexically_relative(root));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(LayerRule, ClassifiesIncludesBetweenFolders) {
  struct Case {
    const char* name;
    const char* from;
    const char* target;
    bool allowed;
  };
  const Case cases[] = {
      {"same folder", "options/options_form.cpp", "options/qh_option.h", true},
      {"same folder, subfolder", "forms/qt/qt_peers.cpp", "forms/control.h", true},
      {"one layer down", "options/options_form.cpp", "forms/controls.h", true},
      {"to the bottom", "tools/quillhook/main.cpp", "platform/ini/ini_file.h", true},
      {"host interface below options", "options/options_form.cpp", "toolintf/tool_intf.h", true},
      {"options up to the add-in", "options/options_form.cpp", "addin/main_unit.h", false},
      {"platform up to forms", "platform/registry/registry.cpp", "forms/control.h", false},
      {"platform part to the platform's rest", "platform/ini/ini_file.cpp", "platform/errors.h", true},
      {"platform part one down", "platform/ini/ini_file.cpp", "platform/files/whole_file.h", true},
      {"platform's rest up to a part", "platform/errors.cpp", "platform/files/whole_file.h", false},
      {"sideways among platform parts", "platform/ini/ini_file.cpp", "platform/registry/registry.h", false},
      {"a part's tests beside it", "platform/ini/ini_file_test.cpp", "platform/ini/ini_file.h", true},
      {"sideways in one layer", "linetable/map_scan.cpp", "forms/types.h", false},
      {"sideways at the top", "host/main.cpp", "tools/quillhook/command.h", false},
      {"host interface up to options", "toolintf/tool_intf.cpp", "options/qh_option.h", false},
      {"the table down to the image", "linetable/table_end.cpp", "image/certificate_table.h", true},
      {"the image up to the table", "image/code_section.cpp", "linetable/line_table.h", false},
      {"crash reports down to the table", "crashinfo/symbolize.cpp", "linetable/line_index.h", true},
      {"crash reports up to the command line", "crashinfo/symbolize.cpp", "tools/quillhook/command.h", false},
      {"the command line down to crash reports", "tools/quillhook/main.cpp", "crashinfo/json_text.h", true},
      {"the add-in to crash reports", "addin/compile_hooks.cpp", "crashinfo/address.h", true},
      {"platform's rest up to its text", "platform/errors.cpp", "platform/text/line_break.h", false},
      {"platform files down to its text", "platform/files/whole_file.cpp", "platform/text/line_break.h", true},
      {"unknown source folder", "newthing/x.cpp", "platform/errors.h", false},
      {"unknown target folder", "host/main.cpp", "newthing/x.h", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!Violation(c.from, c.target).has_value(), c.allowed) << c.name;
}

TEST(LayerRule, ResolvesBesideTheFileFirstThenAtTheRoot) {
  const fs::path root = fs::temp_directory_path() / ("qh_layers_" + std::to_string(getpid()));
  fs::create_directories(root / "forms/qt");
  fs::create_directories(root / "options");
  for (const char* file : {"forms/qt/peer.h", "forms/qt/x.cpp", "options/peer.h", "options/y.cpp"})
    std::ofstream(root / file) << "\n";
  // "peer.h" beside forms/qt/x.cpp, "../options/peer.h" climbing out of a folder.
  std::ofstream(root / "forms/qt/x.cpp") << "#include \"peer.h\"\n"
                                         << "  #  include \"../../options/peer.h\"\n"
                                         << "#include \"options/y.cpp\"\n"
                                         << "#include \"generated/config.h\"\n"
                                         << "#include <options/peer.h>\n";
  const auto findings = CheckFile(root, "forms/qt/x.cpp");
  fs::remove_all(root);
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].where, "forms/qt/x.cpp:2");
  EXPECT_EQ(findings[0].what,
            "includes options/peer.h (options, layer 7) from forms (layer 5): a higher layer");
  EXPECT_EQ(findings[1].where, "forms/qt/x.cpp:3");
}

TEST(Tree, EveryIncludeStaysInItsFolderOrReachesALowerLayer) {
  const fs::path root = QH_SOURCE_DIR;
  const auto files = SourceFiles(root);
  ASSERT_GT(files.size(), 100u) << "the source tree was not found at " << root;
  std::string report;
  for (const fs::path& file : files)
    for (const Finding& finding : CheckFile(root, file))
      report += finding.where + ": " + finding.what + "\n";
  EXPECT_TRUE(report.empty()) << "includes against the layer order:\n" << report;
}

}  // namespace
