// The stand-in host's `options` command: it shows the loaded package's options dialog the way
// another package would (create, show modally, free), with the host's services present and,
// when asked, a project open, then reports what OK committed and what it wrote.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/host_services.h"
#include "host/package.h"

namespace host {

// How the dialog is left: a scripted user presses Enter (OK) or Esc (Cancel), or, with None,
// a person takes over after the scripted clicks, in a window.
enum class ScriptedPress { None, Ok, Cancel };

// What a scripted user types into one entry dialog (opened by a click on Add or Edit) before
// pressing Enter.
struct ScriptedEntry {
  std::string type;
  std::string message;
};

struct OptionsRequest {
  std::string project;              // a program project to open first; empty: none
  std::vector<std::string> clicks;  // controls a scripted user clicks first, by name ("Default")
  ScriptedPress press = ScriptedPress::None;
  // The scripted user's answers in the entry dialogs the clicks open, in order; an entry dialog
  // beyond them is cancelled (Esc).
  std::vector<ScriptedEntry> entries;
};

// How the dialog ended: closed with OK or Cancel, or an error came out of the package's event
// handlers while it was open (shown as an error box: a save that failed, say), whichever
// button closed it.
enum class OptionsOutcome { Ok, Cancel, ErrorShown };

// How the dialog ended, and how many of the request's entry answers an entry dialog took (the
// first ones, in order); the rest were never used.
struct OptionsResult {
  OptionsOutcome outcome = OptionsOutcome::Cancel;
  std::size_t entryAnswersUsed = 0;
};

// Shows the dialog of `package`; `callerModule` is the module that stands in for the other
// package, `defaultOptions` the host's default project options file. Throws PackageError or platform errors (also for a scripted click on a control the
// dialog lacks or that cannot be clicked).
OptionsResult RunOptionsDialog(LoadedPackage& package, HostServices& services, const std::string& callerModule,
                     const std::string& defaultOptions, const OptionsRequest& request,
                     std::ostream& out);

}  // namespace host
