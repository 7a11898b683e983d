// quillhook's command line: every subcommand's options, help texts and exit codes, in the order
// --help lists them. This is the one file of the program that includes CLI11 (a header-only
// library that costs a translation unit many seconds to compile); the subcommands receive their
// values as the plain structs of subcommands.h.
#include "tools/quillhook/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "crashinfo/address.h"
#include "crashinfo/module_places.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {
namespace {

// A subcommand's parser and its work; a group of subcommands (options) has them instead of work.
struct Subcommand {
  CLI::App* app = nullptr;
  Command command;
  std::vector<Subcommand> subcommands = {};
};

// A subcommand as its parent lists it, and what fills in its options, help and work.
struct CommandEntry {
  const char* name;
  const char* description;
  Subcommand (*fill)(CLI::App* app);

  // The subcommand, whole.
  Subcommand Add(CLI::App& parent) const { return fill(parent.add_subcommand(name, description)); }
};

// --dll and --host-version, the same for append and verify.
void AddBuildInputOptions(CLI::App& sub, BuildInputs& inputs) {
  sub.add_option("--dll", inputs.dllProjects,
                 "A DLL project (.dpr) whose map file joins the table after EXE's; repeat the "
                 "option for several, in order")
      ->type_name("PROJECT.dpr")
      ->allow_extra_args(false);
  sub.add_option("--host-version", inputs.hostVersion,
                 "Host IDE version the map comes from; decides the end of the line-number part "
                 "(3 ends it at \"Program entry point at\", 4 and 5 at \"Bound resource files\")")
      ->check(CLI::Validator(
          [](std::string& text) { return text.empty() ? std::string("an empty host version") : std::string(); },
          "VERSION"))
      ->check(CLI::IsMember({5, 4, 3}))
      ->capture_default_str();
}

Subcommand AddAppendCommand(CLI::App* sub) {
  auto options = std::make_shared<AppendOptions>();
  sub->add_option("EXE", options->exe, "The executable that the link produced")->required();
  AddBuildInputOptions(*sub, options->inputs);
  sub->footer(
      "Exit codes: 0 the table was appended, or EXE already has one; 1 EXE is missing, a map "
      "file is missing, unreadable or not in the expected layout (EXE is then unchanged), EXE is "
      "already signed (append before signing: bytes after a signature break it), or writing EXE "
      "failed; 64 a bad command line.");
  return {sub, {[options] { return RunAppend(*options); }, &options->exe, kExitFailure}};
}

Subcommand AddDumpCommand(CLI::App* sub) {
  auto options = std::make_shared<DumpOptions>();
  sub->add_option("EXE", options->exe, "An executable with an appended line table")->required();
  sub->add_flag("--json", options->json,
                "Write JSON: {file, blockOffset, totalSize, modules: [{name, offset, size, "
                "entries, sections: [{file, offset, bytes, entries, lowLine, highLine, "
                "lowAddress, highAddress}]}]}; offsets count from the start of the table. When a "
                "code signature follows the table, followedBy: {kind, tableEnd, offset, size} says "
                "where (file offsets)");
  sub->footer(
      "Exit codes: 0 shown; 1 EXE has no line table or cannot be read, or standard output cannot "
      "be written; 2 the table is damaged (the message gives the offset of the damage from the "
      "start of the file and from the start of the table); 64 a bad command line.");
  return {sub, {[options] { return RunDump(*options); }, &options->exe, kExitFailure}};
}

// The check of an ADDRESS: any form, read as widely as --base would read it; lookup reads it
// again once it knows whether load addresses are given.
CLI::Validator AddressCheck() {
  return CLI::Validator(
      [](std::string& text) {
        return crashinfo::ParseWrittenAddress(text, crashinfo::HexMeaning::Absolute)
                   ? std::string()
                   : "\"" + text + "\" is not an address (forms: 0001:00044F40, $00044F40, 0x44F40, 44F40, "
                   "Tools.dll+0x1a2b4)";
      },
      "ADDRESS");
}

// --base NAME=ADDRESS (repeated) and --json, the same for lookup and symbolize.
void AddBaseAndJsonOptions(CLI::App& sub, std::vector<std::string>& bases, bool& json, const char* jsonHelp) {
  sub.add_option("--base", bases,
                 "NAME=ADDRESS: the load address of a module (Tools.dll=0x10000000), as a crash "
                 "report or debugger lists it; repeatable. With any --base, \"0x...\", \"$...\" and "
                 "plain hex are addresses in the process, each looked up in the module whose image "
                 "holds it; EXE's own module lies at the image base of its header unless given")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& text) {
            return crashinfo::ParseLoadBase(text) ? std::string()
                                       : "\"" + text + "\" is not NAME=ADDRESS (e.g. Tools.dll=0x10000000)";
          },
          "NAME=ADDRESS"));
  sub.add_flag("--json", json, jsonHelp);
}

Subcommand AddExportCommand(CLI::App* sub) {
  auto options = std::make_shared<ExportOptions>();
  sub->add_option("EXE", options->exe, "The executable that the link produced (a Windows PE program)")->required();
  AddBuildInputOptions(*sub, options->inputs);
  sub->add_option("--format", options->format,
                  "The symbol format: breakpad (the text format of Breakpad, Sentry and Mozilla's symbol "
                  "server)")
      ->required()
      ->check(CLI::IsMember({"breakpad"}));
  CLI::Option* output =
      sub->add_option("--output", options->output,
                      "A symbol store's folder: each module's file goes to DIR/NAME/DEBUGID/NAME.sym (NAME the "
                      "module's file name, e.g. Demo.exe), folders made as needed, an older file there replaced "
                      "atomically. Without it, the one module's file goes to standard output")
          ->type_name("DIR");
  sub->get_option("--dll")
      ->description("A DLL project (.dpr) whose module (the .dll of its name beside EXE) gets a file too; repeat "
                    "the option for several")
      ->needs(output);
  sub->footer(
      "The modules are EXE (its map: EXE with its last three characters replaced by \"map\") and, for each "
      "--dll, the .dll beside EXE named as the project (its map beside the project). Functions come from "
      "the map's publics (\"Publics by Value\"), line records from its line numbers, addresses relative "
      "to the module's load address. A module without a CodeView record (no PDB) has its code identifier "
      "(TimeDateStamp and SizeOfImage, \"%08X%x\") as its debug identifier.\n"
      "Exit codes: 0 written; 1 a module or a map is missing, unreadable or unusable (nothing is then "
      "written), or writing failed (the files already reported stay whole); 64 a bad command line, "
      "or --dll without --output.");
  return {sub, {[options] { return RunExport(*options); }, &options->exe, kExitFailure}};
}

Subcommand AddLookupCommand(CLI::App* sub) {
  auto options = std::make_shared<LookupOptions>();
  sub->add_option("EXE", options->exe, "An executable with an appended line table")->required();
  sub->add_option("ADDRESS", options->addresses,
                  "A code address: 0001:00044F40 (segment:offset as the map prints it), "
                  "'$00044F40' (quote it from the shell), 0x44F40 or 44F40, an offset in the code "
                  "section; or Tools.dll+0x1a2b4, an offset from a module's load address as Windows' "
                  "event log (\"Fault offset\") and debuggers give it; with --base, 0x... is an "
                  "address in the process")
      ->required()
      ->check(AddressCheck());
  sub->add_option("--module", options->module,
                  "Look in this module of the table (e.g. Tools.dpr; letter case does not "
                  "matter) instead of the executable's");
  sub->add_flag("--frames", options->frames,
                "The ADDRESSes are a stack trace: the first where the exception was raised, each "
                "later one a return address, looked up one byte before it so that it names the "
                "calling line");
  AddBaseAndJsonOptions(*sub, options->bases, options->json,
                        "One JSON object a line for each ADDRESS: address, kind, returnAddress, module, "
                        "tableAddress, rva, va, file and line as far as known, or why and message");
  sub->footer(
      "Without --frames each ADDRESS is looked up as given: a return address (which points just "
      "after its call) then names the line after the call.\n"
      "A module is named by its project (Tools.dpr) or program file (Tools.dll), with or without "
      "the extension, letter case aside. An address outside the module's code section has no "
      "line information; the section is read from the PE or ELF headers of EXE (for a DLL "
      "project's module, of the .dll beside EXE). Where they cannot be read, a code offset is "
      "answered with the nearest line below it.\n"
      "Exit codes: 0 every address resolved; 1 some address has no line information, or standard "
      "output cannot be written; 2 EXE has no line table, cannot be read, has no such module "
      "(--module, --base), or its table is damaged; 64 a bad command line or an ADDRESS in none "
      "of the forms.");
  return {sub, {[options] { return RunLookup(*options); }, &options->exe, kExitTable}};
}

// The footer's last line, the same for every options subcommand.
constexpr const char* kOptionsExitCodes =
    "Exit codes: 0 success; 1 the file cannot be read or written (the message names it); 64 a bad "
    "command line.";

Subcommand AddOptionsShowCommand(CLI::App* app) {
  auto options = std::make_shared<OptionsShowOptions>();
  app->add_option("file", options->file, "the option file (a project's .dof, the host's DefProj.dof...)")->required();
  app->add_flag("--json", options->json, "one JSON object instead of one line per key");
  app->footer(std::string("Values that came from a default (a missing key, or one that is not an "
                          "integer) are marked \"(default)\"; a missing file gives the defaults.\n") +
              kOptionsExitCodes);
  return {app, {[options] { return RunOptionsShow(*options); }, &options->file}};
}

// The words of `options set`: the lists only receive them; the changes are taken from the parse
// in command-line order, each with the option it came with.
struct SetWords {
  std::vector<std::string> assignments, ignore, unignore, dll, removeDll;
  std::string messageFile;
  std::map<const CLI::Option*, SetArgument> arguments;
};

std::vector<std::pair<SetArgument, std::string>> InCommandLineOrder(const CLI::App& app, const SetWords& words) {
  std::vector<std::pair<SetArgument, std::string>> arguments;
  std::map<const CLI::Option*, std::size_t> used;
  for (const CLI::Option* option : app.parse_order()) {
    const std::vector<std::string>& results = option->results();
    const std::size_t index = used[option]++;
    const auto argument = words.arguments.find(option);
    if (index >= results.size() || argument == words.arguments.end()) continue;
    arguments.emplace_back(argument->second, results[index]);
  }
  return arguments;
}

Subcommand AddOptionsSetCommand(CLI::App* app) {
  auto options = std::make_shared<OptionsSetOptions>();
  auto words = std::make_shared<SetWords>();
  app->add_option("file", options->file, "the option file; created when missing")->required();
  words->arguments[app->add_option(
      "assignments", words->assignments,
      "NAME=VALUE: a key as the file spells it (letter case aside), e.g. \"Send Email=on\", "
      "\"Errors Number=100\", \"Email Address=dev@example.org\"")] = SetArgument::Assignment;
  words->arguments[app->add_option("--ignore", words->ignore,
                                   "TYPE[=MESSAGE]: ignore an exception type (or change its message)")
                       ->allow_extra_args(false)] = SetArgument::Ignore;
  words->arguments[app->add_option("--unignore", words->unignore, "TYPE: stop ignoring it")
                       ->allow_extra_args(false)] = SetArgument::Unignore;
  words->arguments[app->add_option("--dll", words->dll, "PROJECT: add a DLL project unless listed")
                       ->allow_extra_args(false)] = SetArgument::AddDll;
  words->arguments[app->add_option("--remove-dll", words->removeDll, "PROJECT: take it off the list")
                       ->allow_extra_args(false)] = SetArgument::RemoveDll;
  words->arguments[app->add_option("--email-message-file", words->messageFile,
                                   "F: the e-mail message becomes the lines of F (\"-\": standard input)")] =
      SetArgument::MessageFile;
  app->footer(
      "Changes apply in the order given. Booleans take 1/0, true/false, on/off; integers are "
      "decimal. Types and projects match without regard to letter case. Nothing is written when "
      "a change is bad.\n"
      "Exit codes: 0 saved; 1 a file cannot be read or written (the message names it); 64 a bad "
      "command line, a name or a value.");
  // Runs once `set` is parsed, before its work.
  app->callback([app, options, words] { options->arguments = InCommandLineOrder(*app, *words); });
  return {app, {[options] { return RunOptionsSet(*options); }, &options->file}};
}

Subcommand AddOptionsResetCommand(CLI::App* app) {
  auto file = std::make_shared<std::string>();
  app->add_option("file", *file, "the option file; created when missing")->required();
  app->footer(std::string("The file's other sections and lines keep their bytes.\n") + kOptionsExitCodes);
  return {app, {[file] { return RunOptionsReset(*file); }, file.get()}};
}

Subcommand AddOptionsEditCommand(CLI::App* app) {
  auto file = std::make_shared<std::string>();
  app->add_option("file", *file, "the option file; a missing one starts from the defaults")->required();
  app->footer(
      "Without the IDE there is no project: DLL projects are kept as full paths and \"Default\" "
      "saves nothing more. Needs a display.\n"
      "Exit codes: 0 OK, the option set was saved into FILE; 1 cancelled (FILE untouched), or FILE "
      "cannot be read or written, or there is no display (the message says which); 64 a bad "
      "command line.");
  return {app, {[file] { return RunOptionsEdit(*file); }, file.get()}};
}

// The options subcommands, in the order --help lists them.
constexpr CommandEntry kOptionsCommands[] = {
    {"show",
     "Print the option set as it loads from FILE.",
     AddOptionsShowCommand},
    {"set",
     "Change options of FILE and save it.",
     AddOptionsSetCommand},
    {"reset",
     "Save the default option set into FILE.",
     AddOptionsResetCommand},
    {"edit",
     "Edit the option set of FILE in the options dialog; OK saves it into FILE.",
     AddOptionsEditCommand},
};

Subcommand AddOptionsCommand(CLI::App* app) {
  app->require_subcommand(1);
  app->footer(std::string("Run 'quillhook options COMMAND --help' for a command's options.\n") + kOptionsExitCodes);
  Subcommand group{app, {}};
  for (const CommandEntry& entry : kOptionsCommands) group.subcommands.push_back(entry.Add(*app));
  return group;
}

Subcommand AddSymbolizeCommand(CLI::App* sub) {
  auto options = std::make_shared<SymbolizeOptions>();
  sub->add_option("EXE", options->exe, "An executable with an appended line table")->required();
  sub->add_option("--module", options->module,
                  "Resolve in this module of the table (e.g. Tools.dpr) instead of the "
                  "executable's");
  sub->add_flag("--frames", options->frames,
                "The log holds stack traces: in each run of lines that hold addresses, the first "
                "address is where the exception was raised and every later one a return address, "
                "looked up one byte before it so that it names the calling line");
  AddBaseAndJsonOptions(*sub, options->bases, options->json,
                        "Instead of the log, one JSON object a line for each address found in it: "
                        "inputLine, address, kind, returnAddress, module, tableAddress, rva, va, file and "
                        "line as far as known, or why and message");
  sub->footer(
      "Without --frames every address is looked up as written: a return address then names the "
      "line after its call.\n"
      "Tools.dll+0x1a2b4 (an offset from a module's load address) is looked up in the module it "
      "names: its project (Tools.dpr) or program file (Tools.dll), with or without the extension, "
      "letter case aside. With --base, each 0x... address is looked up in the module whose image "
      "holds it, so one run annotates a trace across EXE and its DLLs; addresses outside every "
      "module are left alone.\n"
      "An address outside the module's code section (read from the PE or ELF headers of EXE, or "
      "of the .dll beside it for a DLL project's module) is left alone; where they cannot be "
      "read, each code offset gets the nearest line below it.\n"
      "Exit codes: 0 copied; 1 reading standard input or writing standard output failed; 2 EXE "
      "has no line table, cannot be read, has no such module (--module, --base), or its table is "
      "damaged; 64 a bad command line.");
  return {sub, {[options] { return RunSymbolize(*options); }, &options->exe, kExitTable}};
}

Subcommand AddUsesCommand(CLI::App* app) {
  auto options = std::make_shared<UsesOptions>();
  app->add_option("state", options->state, "on: logging on, the unit is named; off: taken out")
      ->required()
      ->check(CLI::IsMember({"on", "off"}));
  app->add_option("program", options->program, "the program source (.dpr), edited in place")
      ->required();
  app->footer(
      "The file is replaced atomically and keeps every other byte. Units, libraries, packages and "
      "programs without a uses clause are left as they are.\n"
      "Exit codes: 0 the clause agrees (edited, or already so, or nothing to edit); 1 the file "
      "cannot be read or written, or the clause cannot be made to agree (Errantscribe named in a "
      "form that cannot be removed safely; for on, no place outside a conditional block, or the "
      "unit named only inside one), the file unchanged; 64 a bad command line.");
  return {app, {[options] { return RunUses(*options); }, &options->program, kExitFailure}};
}

Subcommand AddVerifyCommand(CLI::App* sub) {
  auto options = std::make_shared<VerifyOptions>();
  sub->add_option("EXE", options->exe, "The executable to check")->required();
  AddBuildInputOptions(*sub, options->inputs);
  sub->add_flag("--json", options->json,
                "One JSON object on standard output for every outcome, its \"kind\" among its members "
                "(fresh, stale, no-table, maps-unusable, exe-unreadable, table-too-large, out-of-memory, "
                "damaged, two-tables); a failure still says its message on standard error. "
                "followedBy: {kind, tableEnd, offset, size} when a code signature follows the table, "
                "or (no-table) unknown data hides one");
  sub->footer(
      "Exit codes: 0 the table is fresh; 1 EXE has no line table, or it is stale (the first "
      "difference is named: module, unit, entry, table side and map side), or a map cannot be "
      "used, or EXE cannot be read; 2 the table is damaged (its offset is given) or EXE carries "
      "two tables; 64 a bad command line.");
  return {sub, {[options] { return RunVerify(*options); }, &options->exe, kExitFailure}};
}

// The subcommands, in the order --help lists them.
constexpr CommandEntry kCommands[] = {
    {"append",
     "Append the line table built from EXE's map file (EXE with its last three characters "
      "replaced by \"map\") and the DLL projects' map files to EXE, as the IDE does after a link.",
     AddAppendCommand},
    {"dump",
     "Show what the line table appended to EXE holds: modules, sections, entry counts, "
              "sizes, line and address ranges.",
     AddDumpCommand},
    {"export",
     "Write symbol files for crash-report services (Breakpad's text format) for EXE and the DLL "
      "projects, from their map files and PE headers.",
     AddExportCommand},
    {"lookup",
     "Show the module, source file and line of each ADDRESS, from the line table "
                "appended to EXE.",
     AddLookupCommand},
    {"options",
     "Show or change the logging option set of an option file.",
     AddOptionsCommand},
    {"symbolize",
     "Copy standard input to standard output, adding \" (Unit1.pas:29)\" after each address "
      "written 0001:00044F40, $00044F40 or 0x44F40 that the line table of EXE resolves.",
     AddSymbolizeCommand},
    {"uses",
     "Make a program's uses clause name the runtime unit (on) or not (off).",
     AddUsesCommand},
    {"verify",
     "Check that EXE carries exactly one line table, that it decodes, and that its records are "
      "exactly what 'append' would build from the maps as they are now.",
     AddVerifyCommand},
};

// A word where a subcommand is due that names none: CLI11 acts on --help before it looks at such
// a word, so without this check `quillhook nosuch --help` would print the top help and succeed.
// The message names the word and the help that lists the commands; empty when all is well.
std::string UnknownSubcommand(const CLI::App& app, int argc, char** argv) {
  const CLI::App* current = &app;
  std::string path = "quillhook";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const auto subcommands = current->get_subcommands(nullptr);
    if (subcommands.empty() || word.empty() || word[0] == '-') return "";
    const auto named = std::find_if(subcommands.begin(), subcommands.end(),
                                    [&](const CLI::App* sub) { return sub->check_name(word); });
    if (named == subcommands.end())
      return "no command named \"" + word + "\"; run '" + path + " --help' for the list";
    current = *named;
    path += " " + word;
  }
  return "";
}

// The work of the subcommand the parse chose, looked for in groups too.
const Command* Chosen(const std::vector<Subcommand>& subcommands) {
  for (const Subcommand& sub : subcommands) {
    if (sub.app->parsed()) return sub.subcommands.empty() ? &sub.command : Chosen(sub.subcommands);
  }
  return nullptr;  // not reached: a subcommand is required at every level
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  CLI::App app{
      "Builds the line table that maps code addresses to source lines from the linker's "
      "detailed map file, appends it to the executable, and reads it back.",
      "quillhook"};
  app.require_subcommand(1);
  // The library's own usage errors carry the prefix of every other message.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    return "quillhook: " + CLI::FailureMessage::simple(failed, error);
  });
  app.footer(
      "Exit codes: 0 success; 1 the subcommand's own failure (see its --help); 2 a damaged line "
      "table; 64 a bad command line.\nOutput, reports and errors alike: characters on a console; UTF-8 into "
      "a pipe or a file (on Windows with CR LF line ends).\nRun 'quillhook COMMAND --help' for a command's options.");

  // Only the subcommand the command line names is built whole (its options, checks and help):
  // the others are there by name and description, for the list of --help and for the check of
  // an unknown word, and cannot be chosen. Building every parser costs most of a start.
  const std::string_view named = argc > 1 ? argv[1] : "";
  std::vector<Subcommand> commands;
  for (const CommandEntry& entry : kCommands) {
    if (named == entry.name) commands.push_back(entry.Add(app));
    else app.add_subcommand(entry.name, entry.description);
  }

  if (const std::string unknown = UnknownSubcommand(app, argc, argv); !unknown.empty()) {
    PrintError(unknown);
    return {std::nullopt, kExitUsage};
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int printed = app.exit(e);  // help and version go to stdout, errors to stderr
    return {std::nullopt, printed == 0 ? kExitSuccess : kExitUsage};
  }
  if (const Command* chosen = Chosen(commands)) return {*chosen, kExitSuccess};
  return {std::nullopt, kExitUsage};
}

}  // namespace quillhook
