// quillhook-host: a stand-in for the host IDE. It loads one package build, lets it register,
// and compiles projects the way the IDE does, sending the package its before- and
// after-compile events and telling on the terminal what the package did.
//
// Exit status: 0 every compile succeeded (options: OK), 1 a compile failed (options: Cancel),
// 64 bad command line, 3 an error (a package that cannot be loaded, an error out of the
// package, also one it showed while the options dialog was open, a file the host cannot use,
// a report lost on standard output).

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "host/build_session.h"
#include "host/host_message_boxes.h"
#include "host/host_platform.h"
#include "host/host_services.h"
#include "host/options_platform.h"
#include "host/options_session.h"
#include "host/package.h"
#include "host/text_diff.h"
#include "options/string_list.h"
#include "platform/text/console_text.h"
#include "platform/text/closed_pipe.h"
#include "platform/files/atomic_replace.h"
#include "platform/counted.h"
#include "platform/errors.h"
#include "platform/files/file_size_limit.h"
#include "platform/files/file_system.h"
#include "platform/files/replace_lock.h"
#include "platform/stream_failure.h"
#include "platform/files/whole_file.h"

namespace {

constexpr int kExitCompileFailed = 1;
constexpr int kExitCancelled = 1;
constexpr int kExitUsage = 64;  // as quillhook's, for the same kind of fault
constexpr int kExitError = 3;

// What a fresh host installation's default project options hold: no debug information, no map.
constexpr const char* kFreshDefaultOptions = "[Compiler]\r\nD=0\r\n[Linker]\r\nMapFile=0\r\n";

// What --log asks of the package's logging switch.
enum class LogSetting { AsThePackageStarts, On, Off };

struct Settings {
  int version = 5;
  std::string packageFile;
  std::string root;
  LogSetting log = LogSetting::AsThePackageStarts;
  platform::MessageAnswer answer = platform::MessageAnswer::No;
  std::vector<std::string> dlls;
  std::vector<std::string> projects;
  std::string command;
  int times = 1;
  bool showOptions = false;
  host::OptionsRequest options;
};

// An option that takes one of the words of `words` and stores the value the word stands for:
// the text is turned into the value here, at the edge, once. The words are checked as CLI11
// checks any set, so help and messages list them ("--answer: maybe not in {yes,no}").
template <class Value>
CLI::Option* AddWordOption(CLI::App& app, const std::string& name, Value& value,
                           const std::vector<std::pair<std::string, Value>>& words, const std::string& description) {
  std::vector<std::string> names;
  for (const auto& word : words) names.push_back(word.first);
  return app
      .add_option_function<std::string>(
          name,
          [&value, words](const std::string& text) {
            for (const auto& [word, meant] : words)
              if (word == text) value = meant;
          },
          description)
      ->check(CLI::IsMember(names));
}

// An existing file, looked at through the platform layer: CLI11's own check goes through
// std::filesystem, which on Windows may name another file than the ANSI calls open.
const CLI::Validator kExistingFile(
    [](std::string& path) -> std::string {
      switch (platform::KindOfPath(path)) {
        case platform::PathKind::Missing: return "File does not exist: " + path;
        case platform::PathKind::Folder: return "File is actually a directory: " + path;
        default: return {};
      }
    },
    "FILE");

// Makes sure the root folder has its default project options file; returns its text.
std::string PrepareRoot(const std::string& root) {
  const std::string bin = platform::JoinPath(root, "Bin");
  platform::CreateFolders(bin);
  const std::string options = platform::JoinPath(bin, "DefProj.dof");
  {
    // Another host or a quillhook command may be creating or changing it at this moment.
    const platform::ReplaceLock lock(options);
    if (platform::KindOfPath(options) == platform::PathKind::Missing)
      platform::WriteFileAtomically(options, kFreshDefaultOptions);
  }
  return host::ReadWholeFile(options);
}

// Says on standard error which of the scripted user's entry answers no entry dialog took.
void ReportUnusedEntryAnswers(const std::vector<host::ScriptedEntry>& entries, std::size_t used) {
  for (std::size_t i = used; i < entries.size(); ++i) {
    std::cerr << "quillhook-host: --entry answer " << i + 1 << " (" << entries[i].type << "=" << entries[i].message
              << ") was not used: " << (used == 0 ? "no" : "only " + std::to_string(used)) << " entry dialog"
              << (used == 1 ? " was" : "s were") << " opened\n";
  }
}

// The files of the package builds the host loads, in the folder it loads them from.
std::string PackageBuildNames() {
  const std::string folder = host::PackagesFolder();
  std::string names;
  for (const int version : {5, 4, 3}) {
    const std::string file = host::PackageFileName(folder, version);
    names += (names.empty() ? file : ", " + file.substr(folder.size() + 1));
  }
  return names;
}

// Whether the report reached standard output (a full disk, /dev/full, a closed descriptor lose
// it): what was done stays done, but a run whose report was lost is no success.
int CheckReport(int exitCode) {
  const std::optional<platform::StreamFailure> failed = platform::Flush(std::cout);
  if (!failed) return exitCode;
  std::cerr << "quillhook-host: error: standard output: " << platform::ErrnoText(failed->error)
            << "; the run is done, but its report was lost\n";
  return exitCode == 0 ? kExitError : exitCode;
}

int Run(const Settings& settings, bool build) {
  const std::string versionText = std::to_string(settings.version) + ".0";
  const std::string root = platform::AbsolutePath(settings.root.empty() ? host::DefaultRootFolder() : settings.root);
  const std::string defaultOptions = platform::JoinPath(platform::JoinPath(root, "Bin"), "DefProj.dof");
  const std::string optionsBefore = PrepareRoot(root);

  // The package finds the host's folder through the registry, as it does in the IDE.
  host::RootDirRegistration rootDir(versionText, root);
  std::cout << "host " << versionText << ", root folder " << root << "\n";
  std::cout << "  RootDir in " << rootDir.where() << "\n";

  auto boxes = host::InstallHostMessageBoxes(std::cout, settings.answer);
  host::HostServices services;
  toolintf::ToolServices = &services;
  struct ClearServices {
    ~ClearServices() { toolintf::ToolServices = nullptr; }
  } clearServices;

  const std::string packagePath = settings.packageFile.empty()
                                      ? host::PackageFileName(host::PackagesFolder(), settings.version)
                                      : settings.packageFile;
  host::LoadedPackage package(packagePath);
  std::string description = package.Description(), version = package.Version();
  std::cout << "loaded " << packagePath << "\n";
  if (!description.empty()) std::cout << "  " << description << (version.empty() ? "" : " " + version) << "\n";

  try {
    package.Register();
  } catch (const std::exception& e) {
    throw host::RegisterError(e.what());
  }
  std::cout << "Register: " << platform::Counted(services.notifiers().size(), "notifier", "notifiers")
            << " handed to the host\n";
  // A package whose Register failed has shown why and handed no notifier: nothing it would do
  // can be shown, and the run is an error, not a success.
  if (services.notifiers().empty()) throw host::RegisterError(std::nullopt);
  if (auto diff = host::LineDiff(optionsBefore, host::ReadWholeFile(defaultOptions), "DefProj.dof"); !diff.empty()) {
    std::cout << "  default project options changed:\n";
    host::PrintIndented(diff, std::cout);
  }

  if (settings.log != LogSetting::AsThePackageStarts) package.ActivateLog() = settings.log == LogSetting::On;
  for (const auto& dll : settings.dlls) package.RealDLLString().Add(dll);
  const bool logging = package.ActivateLog();
  std::cout << "logging " << (logging ? "on" : "off");
  for (const auto& dll : settings.dlls) std::cout << ", DLL project " << dll;
  std::cout << "\n";

  int exitCode = 0;
  if (settings.showOptions) {
    const host::OptionsResult result =
        host::RunOptionsDialog(package, services, host::OptionsCallerFileName(host::PackagesFolder(), packagePath),
                               defaultOptions, settings.options, std::cout);
    ReportUnusedEntryAnswers(settings.options.entries, result.entryAnswersUsed);
    switch (result.outcome) {
      case host::OptionsOutcome::Ok: break;
      case host::OptionsOutcome::Cancel: exitCode = kExitCancelled; break;
      case host::OptionsOutcome::ErrorShown: exitCode = kExitError; break;
    }
  }
  if (build) {
    // The option's check let only 5, 4 and 3 through.
    host::BuildSession session(services, boxes->shown(), std::cout, logging, settings.dlls,
                                 *linetable::HostVersionOf(settings.version));
    int total = settings.times * static_cast<int>(settings.projects.size()), n = 0;
    for (int round = 0; round < settings.times; ++round) {
      for (const auto& project : settings.projects) {
        std::cout << "\n== build " << ++n << " of " << total << ": " << project << "\n";
        if (!session.Build(project, settings.command).compiled) exitCode = kExitCompileFailed;
      }
    }
    std::cout << "\n";
  }

  bool unloaded = package.Unload();
  std::cout << "package unloaded"
            << (services.notifiers().empty() ? "; its notifier was taken back\n"
                                             : "; NOTE: its notifier is still with the host\n");
  if (!unloaded) std::cout << "  note: the library is still mapped in the process\n";
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  platform::RouteStandardStreamsAsText();
  // Past a file-size limit a saved source or an appended table is undone, not left half written.
  platform::FailWritesPastFileSizeLimit();
  // Nobody reading the report (`quillhook-host build ... | head -1`) does not cut the run short:
  // the edits and compiles go on, and the lost report makes the exit code 3 at the end.
  platform::FailWritesToClosedPipes();
  CLI::App app{"Stand-in host IDE: loads a package build of the add-in and compiles projects through it."};
  app.fallthrough();
  // The library's own usage errors carry the prefix of every other message.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    return "quillhook-host: " + CLI::FailureMessage::simple(failed, error);
  });
  app.footer(
      "Exit codes: 0 every compile succeeded (a map warning shown still counts as success), or the "
      "options dialog closed with OK; 1 a compile failed, or the options dialog was cancelled; "
      "64 a bad command line; 3 an error: the package could not be loaded, "
      "an error came out of it (also one shown while the options dialog was open, such as a save "
      "that failed), a file could not be read or written, or the report could not be written to "
      "standard output (the run goes on to its end first).");
  Settings settings;
  app.add_option("--package", settings.version, "Package build to load: 5, 4 or 3")
      ->check(CLI::IsMember({5, 4, 3}))
      ->capture_default_str();
  app.add_option("--package-file", settings.packageFile,
                 "Load this library instead of the package build N of --package (" + PackageBuildNames() + ")");
  app.add_option("--root", settings.root,
                 "Host root folder, holding Bin/DefProj.dof (default: quillhook-host under the user's data folder)");
  AddWordOption(app, "--log", settings.log, {{"on", LogSetting::On}, {"off", LogSetting::Off}},
                "Switch logging on or off (default: as the package starts)");
  app.add_option("--dll", settings.dlls, "DLL project whose map joins the line table (repeatable)");
  AddWordOption(app, "--answer", settings.answer,
                {{"yes", platform::MessageAnswer::Yes}, {"no", platform::MessageAnswer::No}},
                "Answer to questions when standard input is no terminal")
      ->default_str("no");
  app.add_option("--compile", settings.command,
                 "The projects' compile command, run by the shell (/bin/sh, or %ComSpec% on Windows) in the project's folder; its exit status is the success");
  app.add_option("--times", settings.times, "Build the projects this many times in a row")
      ->check(CLI::Range(1, 100))
      ->capture_default_str();

  auto* build = app.add_subcommand("build", "Compile projects through the package, one after the other");
  build->add_option("PROJECT", settings.projects, "Program project (.dpr)")->required()->check(kExistingFile);
  app.add_subcommand("info", "Load the package, let it register, and unload it");
  auto* options = app.add_subcommand("options", "Show the package's options dialog as another package would; exit 0 on OK, 1 on Cancel");
  options->add_option("--project", settings.options.project, "Open this program project first")->check(kExistingFile);
  AddWordOption(*options, "--press", settings.options.press,
                {{"ok", host::ScriptedPress::Ok}, {"cancel", host::ScriptedPress::Cancel}},
                "A scripted user leaves with ok or cancel (default: a person, in a window)");
  options->add_option("--click", settings.options.clicks,
                      "A scripted user first clicks this control (by name, repeatable); without --press a "
                      "person then takes over in the window, also in what the clicks opened");
  options
      ->add_option_function<std::vector<std::string>>(
          "--entry",
          [&settings](const std::vector<std::string>& texts) {
            for (const std::string& text : texts) {
              const auto equals = text.find('=');
              settings.options.entries.push_back({text.substr(0, equals), text.substr(equals + 1)});
            }
          },
          "With --press: the scripted user's answer TYPE=MESSAGE in the entry dialog a click on Add or Edit "
          "opens (repeatable, one per such dialog, in order); an entry dialog without one is cancelled")
      ->type_name("TYPE=MESSAGE")
      ->check([](const std::string& text) {
        const auto equals = text.find('=');
        return equals == std::string::npos || equals == 0 ? std::string("expected TYPE=MESSAGE with a type") : std::string();
      });
  app.require_subcommand(1);

  try {
    app.parse(argc, argv);
    if (build->parsed() && settings.command.empty())
      throw CLI::RequiredError("--compile (the compile command for build)");
    if (!settings.options.entries.empty() && settings.options.press == host::ScriptedPress::None)
      throw CLI::ValidationError("--entry", "answers entry dialogs for a scripted user: give --press too");
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? CheckReport(0) : kExitUsage;  // 0: the help was asked for
  }

  int exitCode;
  try {
    settings.showOptions = options->parsed();
    exitCode = Run(settings, build->parsed());
  } catch (const std::exception& e) {
    std::cout << std::flush;
    std::cerr << "quillhook-host: error: " << e.what() << "\n";
    exitCode = kExitError;
  }
  return CheckReport(exitCode);
}
