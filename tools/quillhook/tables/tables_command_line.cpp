// The command lines of the readers of line tables and maps: dump, export, lookup and symbolize.
#include "tools/quillhook/command_line_parts.h"

#include <memory>
#include <string>
#include <vector>

#include "crashinfo/address.h"
#include "crashinfo/module_places.h"
#include "tools/quillhook/subcommands.h"

namespace quillhook {
namespace {

// The check of an ADDRESS: any form, read as widely as --base would read it; lookup reads it
// again once it knows whether load addresses are given.
CLI::Validator AddressCheck() {
  // CLI11 takes an empty string from a validator as acceptance and any other text as the error
  // message, so the success branch must stay empty. The check runs for each ADDRESS while the
  // command line is parsed: one malformed address among several stops the run before any lookup.
  return CLI::Validator(
      [](std::string& text) {
        // Only whether the text parses counts here; the parsed value is dropped and the option
        // keeps the text, which is why it can be read again later under another meaning.
        return crashinfo::ParseWrittenAddress(text, crashinfo::HexMeaning::Absolute)
                   ? std::string()
                   : "\"" + text + "\" is not an address (forms: 0001:00044F40, $00044F40, 0x44F40, 44F40, "
                   "Tools.dll+0x1a2b4)";
      },
      "ADDRESS");
}

// --base NAME=ADDRESS (repeated) and --json, the same for lookup and symbolize.
void AddBaseAndJsonOptions(CLI::App& sub, std::vector<std::string>& bases, bool& json, const char* jsonHelp) {
  // The parser keeps references to `bases` and `json` and fills them during the parse, so both
  // must outlive it. An option bound to a vector would by default take every plain argument after
  // it; allow_extra_args(false) limits each --base to one value. In `lookup Demo.exe --base
  // Tools.dll=0x10000000 0x44F40` the last word thus stays an ADDRESS instead of becoming a second
  // base that fails the check.
  sub.add_option("--base", bases,
                 "NAME=ADDRESS: the load address of a module (Tools.dll=0x10000000), as a crash "
                 "report or debugger lists it; repeatable. With any --base, \"0x...\", \"$...\" and "
                 "plain hex are addresses in the process, each looked up in the module whose image "
                 "holds it; EXE's own module lies at the image base of its header unless given")
      ->allow_extra_args(false)
      ->check(CLI::Validator(
          [](std::string& text) {
            // As with AddressCheck, the parse result serves only as a yes or no, and `bases`
            // receives the NAME=ADDRESS text itself.
            return crashinfo::ParseLoadBase(text) ? std::string()
                                       : "\"" + text + "\" is not NAME=ADDRESS (e.g. Tools.dll=0x10000000)";
          },
          "NAME=ADDRESS"));
  // The caller supplies the help because the objects differ: those of symbolize also carry
  // inputLine.
  sub.add_flag("--json", json, jsonHelp);
}

}  // namespace

// Declares the options of dump and pairs them with the call that runs it. Nothing runs here: the
// parser later writes into *options, and the returned function reads the same object, so it may be
// called only after the parse.
Subcommand AddDumpCommand(CLI::App* sub) {
  auto options = std::make_shared<DumpOptions>();
  sub->add_option("EXE", options->exe, "An executable with an appended line table")->required();
  // The JSON keys are listed by hand in this text, and nothing ties them to what RunDump writes; a
  // change to one needs the same change to the other.
  sub->add_flag("--json", options->json,
                "Write JSON: {file, blockOffset, totalSize, modules: [{name, offset, size, "
                "entries, sections: [{file, offset, bytes, entries, lowLine, highLine, "
                "lowAddress, highAddress}]}]}; offsets count from the start of the table. When a "
                "code signature follows the table, followedBy: {kind, tableEnd, offset, size} says "
                "where (file offsets)");
  // The exit codes in the footers are plain text, not built from the kExit constants, so they have
  // to be kept in step by hand.
  sub->footer(
      "Exit codes: 0 shown; 1 EXE has no line table or cannot be read, or standard output cannot "
      "be written; 2 the table is damaged (the message gives the offset of the damage from the "
      "start of the file and from the start of the table); 64 a bad command line.");
  // The lambda's copy of the shared_ptr keeps the options alive once this function returns. The
  // parser's references and the pointer to `exe` lead into that same object, so they hold only
  // while the returned function or a copy of it exists.
  return {sub, {[options] { return RunDump(*options); }, &options->exe, kExitFailure}};
}

Subcommand AddExportCommand(CLI::App* sub) {
  auto options = std::make_shared<ExportOptions>();
  sub->add_option("EXE", options->exe, "The executable that the link produced (a Windows PE program)")->required();
  // Has to come before the get_option("--dll") below, which throws when no option of that name has
  // been added yet.
  AddBuildInputOptions(*sub, options->inputs);
  // There is no default, so a command line has to name its format even while one is accepted.
  // IsMember compares exactly here: "Breakpad" is refused.
  sub->add_option("--format", options->format,
                  "The symbol format: breakpad (the text format of Breakpad, Sentry and Mozilla's symbol "
                  "server)")
      ->required()
      ->check(CLI::IsMember({"breakpad"}));
  // The pointer is kept for needs() below; the option itself belongs to `sub`.
  CLI::Option* output =
      sub->add_option("--output", options->output,
                      "A symbol store's folder: each module's file goes to DIR/NAME/DEBUGID/NAME.sym (NAME the "
                      "module's file name, e.g. Demo.exe), folders made as needed, an older file there replaced "
                      "atomically. Without it, the one module's file goes to standard output")
          ->type_name("DIR");
  // Replaces the shared description of --dll with one that fits export. needs() makes the parse
  // fail when --dll comes without --output, since standard output takes the file of a single
  // module.
  sub->get_option("--dll")
      ->description("A DLL project (.dpr) whose module (the .dll of its name beside EXE) gets a file too; repeat "
                    "the option for several")
      ->needs(output);
  // By the rule for maps, Demo.exe gives Demo.map. In "%08X%x" the first number is padded to eight
  // upper-case digits and the second is lower-case without padding: 0x5F3A and 0x1A000 give
  // 00005F3A1a000.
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
  // Positional arguments are filled in the order they are added, so EXE must stay ahead of
  // ADDRESS.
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
  // A return address may already belong to the next line when the call ends its own line. With
  // --frames a later 0x44F40 is therefore looked up as 0x44F3F, while the first address is taken
  // unchanged.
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
  // The footers of lookup and symbolize give 2 for an EXE that cannot be read, where dump gives 1;
  // hence kExitTable here and kExitFailure there.
  return {sub, {[options] { return RunLookup(*options); }, &options->exe, kExitTable}};
}

// Takes no ADDRESS: the addresses come from the log on standard input, so AddressCheck has no part
// here. By the footers, an address without line information is left alone and the exit code stays
// 0, whereas lookup answers 1.
Subcommand AddSymbolizeCommand(CLI::App* sub) {
  auto options = std::make_shared<SymbolizeOptions>();
  sub->add_option("EXE", options->exe, "An executable with an appended line table")->required();
  sub->add_option("--module", options->module,
                  "Resolve in this module of the table (e.g. Tools.dpr) instead of the "
                  "executable's");
  // The count starts afresh with each run of lines: in a log with two traces parted by a line
  // without addresses, the first address of the second trace is again looked up as written.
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

}  // namespace quillhook
