#include "host/options_session.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "forms/controls.h"
#include "forms/headless.h"
#include "host/options_platform.h"
#include "host/text_diff.h"
#include "platform/counted.h"
#include "platform/files/file_system.h"
#include "platform/files/path_parts.h"
#include "platform/files/whole_file.h"


namespace host {
namespace {

// The option set as the package's SaveLogOptions writes it into an empty file.
std::string OptionSetText(const LoadedPackage& package) {
  auto save = reinterpret_cast<void (*)(const std::string&)>(package.Symbol("SaveLogOptions"));
  if (!save) throw PackageError(package.path() + ": the package exports no SaveLogOptions");
  const std::string path = MakeTemporaryFile();
  struct Remove {
    const std::string& path;
    ~Remove() { std::remove(path.c_str()); }
  } remove{path};
  save(path);
  return ReadWholeFile(path);
}

// A scripted click that could not be made: on which control, and why.
struct ClickProblem {
  enum class Reason { NoSuchControl, NotClickable };
  Reason reason;
  std::string control;

  std::string Message() const {
    return reason == Reason::NoSuchControl ? "the dialog has no control named \"" + control + "\""
                                           : "\"" + control + "\" cannot be clicked";
  }
};

// The scripted user's clicks on the named controls, in order, until one fails or closes the
// form; the click that failed, if one did.
std::optional<ClickProblem> ClickAll(forms::TForm& form, const std::vector<std::string>& clicks) {
  for (const std::string& name : clicks) {
    forms::TControl* control = form.FindControl(name);
    if (!control) return ClickProblem{ClickProblem::Reason::NoSuchControl, name};
    switch (control->Kind()) {
      case forms::ControlKind::CheckBox:
        static_cast<forms::TCheckBox*>(control)->UserClick();
        break;
      case forms::ControlKind::Button:
        static_cast<forms::TButton*>(control)->UserClick();
        break;
      case forms::ControlKind::SpeedButton:
        static_cast<forms::TSpeedButton*>(control)->UserClick();
        break;
      default:
        return ClickProblem{ClickProblem::Reason::NotClickable, name};
    }
    if (form.ModalResult() != forms::TModalResult::None) break;
  }
  return std::nullopt;
}

// The user the script stands for: clicks the named controls, then presses Enter or Esc.
forms::HeadlessBackend::ModalScript ScriptedUser(const OptionsRequest& request, std::optional<ClickProblem>& problem) {
  return [&request, &problem](forms::TForm& form) {
    problem = ClickAll(form, request.clicks);
    if (problem) return form.UserClose();
    // A click on OK or Cancel has closed the form already, with its result.
    if (form.ModalResult() != forms::TModalResult::None) return;
    if (request.press == ScriptedPress::Ok) form.UserEnter();
    else form.UserEscape();
  };
}

// The scripted user in one entry dialog: types the type and the message, then presses Enter.
forms::HeadlessBackend::ModalScript ScriptedEntryUser(const ScriptedEntry& entry) {
  return [entry](forms::TForm& form) {
    auto* type = static_cast<forms::TEdit*>(form.FindControl("ExceptionType"));
    auto* message = static_cast<forms::TMemo*>(form.FindControl("ExceptionMessage"));
    if (!type || type->Kind() != forms::ControlKind::Edit || !message || message->Kind() != forms::ControlKind::Memo)
      throw platform::Error("the entry dialog has no ExceptionType edit and ExceptionMessage memo");
    type->UserEdited(entry.type);
    message->UserEdited(entry.message);
    form.UserEnter();
  };
}

// The backend the dialog runs on, as it is, watched: the errors the package's event handlers
// let out (shown to the user as an error box) make the run a failure even when OK closed the
// dialog. In a window, the scripted user's clicks come first on the first form shown, the
// options dialog, before a person takes over; the clicks come before its window is shown, so
// what they open (the entry dialog behind Add, the file dialog behind the DLL page's add
// button) is the person's first window, and the options dialog follows once it is closed.
class Watched : public forms::Backend {
 public:
  Watched(forms::Backend& inner, const std::vector<std::string>& clicksFirst, std::optional<ClickProblem>& problem)
      : inner_(inner), clicks_(clicksFirst), problem_(problem) {}

  int errorsShown() const { return errorsShown_; }

  std::unique_ptr<forms::Peer> CreatePeer(forms::TControl& control, forms::Peer* parent) override {
    return inner_.CreatePeer(control, parent);
  }
  forms::TModalResult RunModal(forms::TForm& form) override {
    if (!clicked_) {
      clicked_ = true;
      problem_ = ClickAll(form, clicks_);
      if (problem_) form.UserClose();
    }
    return inner_.RunModal(form);
  }
  platform::MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption, platform::MessageIcon icon,
                                         platform::MessageButtons buttons,
                                         forms::DefaultButton defaultButton) override {
    return inner_.ShowMessageBox(text, caption, icon, buttons, defaultButton);
  }
  bool ExecuteOpenDialog(forms::TOpenDialog& dialog) override { return inner_.ExecuteOpenDialog(dialog); }
  void ShowException(std::string_view message) override {
    ++errorsShown_;
    inner_.ShowException(message);
  }

 private:
  forms::Backend& inner_;
  const std::vector<std::string>& clicks_;
  std::optional<ClickProblem>& problem_;
  bool clicked_ = false;
  int errorsShown_ = 0;
};

}  // namespace

OptionsResult RunOptionsDialog(LoadedPackage& package, HostServices& services, const std::string& callerModule,
                     const std::string& defaultOptions, const OptionsRequest& request, std::ostream& out) {
  if (!request.project.empty()) {
    services.OpenProject(request.project);
    out << "project " << services.projectPath() << " open\n";
  } else {
    out << "no project open\n";
  }

  // The other package finds the dialog's code by name in the package, as a package that
  // requires this one does.
  const std::shared_ptr<void> shared = ShareNames(package);
  const std::string before = OptionSetText(package);
  const std::string defaultsBefore = ReadWholeFile(defaultOptions);

  // The caller is no package a person installs in the IDE; it comes with the host.
  if (platform::KindOfPath(callerModule) == platform::PathKind::Missing)
    throw PackageError(callerModule + ": no such file; it is the options caller, the host's stand-in for another "
                       "package that shows the dialog (not a package), and must lie beside the host's package "
                       "builds, in " + std::string(platform::FolderPart(callerModule)));
  LoadedPackage caller(callerModule, "options caller");
  auto show = reinterpret_cast<int (*)()>(caller.Symbol("QhShowOptionsDialog"));
  auto error = reinterpret_cast<const char* (*)()>(caller.Symbol("QhOptionsCallerError"));
  if (!show || !error) throw PackageError(callerModule + ": not the options caller");

  std::optional<ClickProblem> problem;
  forms::HeadlessBackend scripted;
  std::unique_ptr<forms::Backend> window;
  std::unique_ptr<forms::ScopedBackend> installed;
  const std::vector<std::string> noClicks;
  if (request.press == ScriptedPress::None) {
    window = MakeWindowBackend();
    if (window) installed = std::make_unique<forms::ScopedBackend>(*window);
  } else {
    scripted.QueueModal(ScriptedUser(request, problem));
    for (const ScriptedEntry& entry : request.entries) scripted.QueueModal(ScriptedEntryUser(entry));
    installed = std::make_unique<forms::ScopedBackend>(scripted);
  }
  // The scripted user's script makes its own clicks; before a person, the watcher makes them.
  Watched watched(forms::CurrentBackend(), request.press == ScriptedPress::None ? request.clicks : noClicks, problem);
  auto watching = std::make_unique<forms::ScopedBackend>(watched);
  out.flush();  // what is said so far, before the dialog holds the host
  const int result = show();
  watching.reset();
  installed.reset();
  if (result < 0) throw platform::Error(std::string("the options dialog failed: ") + error());
  if (problem) throw platform::Error(problem->Message());
  // Entry dialogs past the scripted answers were cancelled at once; say so, not silently.
  std::size_t entryAnswersUsed = 0;
  if (request.press != ScriptedPress::None) {
    const auto& shown = scripted.modalForms();
    const auto entryDialogs = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), "MessageForm"));
    entryAnswersUsed = std::min(entryDialogs, request.entries.size());
    if (entryDialogs > request.entries.size())
      out << "entry dialog cancelled " << platform::Counted(entryDialogs - request.entries.size(), "time", "times")
          << ": no --entry answer for it\n";
  }

  out << "options dialog closed with " << (result == 1 ? "OK" : "Cancel") << "\n";
  const std::string committed = LineDiff(before, OptionSetText(package), "option set");
  out << (committed.empty() ? "  option set unchanged\n" : "  option set committed:\n");
  if (!committed.empty()) PrintIndented(committed, out);
  if (services.projectBuffer())
    out << "  project source " << (services.projectBuffer()->modified() ? "marked modified" : "not marked modified")
        << "\n";
  const std::string written = LineDiff(defaultsBefore, ReadWholeFile(defaultOptions), "DefProj.dof");
  out << (written.empty() ? "  default project options unchanged\n" : "  default project options written:\n");
  if (!written.empty()) PrintIndented(written, out);
  if (watched.errorsShown() > 0) {
    out << "  " << platform::Counted(watched.errorsShown(), "error", "errors")
        << " shown while the dialog was open (above)\n";
    return {OptionsOutcome::ErrorShown, entryAnswersUsed};
  }
  return {result == 1 ? OptionsOutcome::Ok : OptionsOutcome::Cancel, entryAnswersUsed};
}

}  // namespace host
