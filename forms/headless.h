// The backend without windows, for logic tests and for builds without a toolkit. It makes no
// peers; a modal form runs the next script a test queued (which acts as the user through the
// controls' User* operations) and closes with Cancel when no script is queued or the script
// leaves the result unset. Message boxes go to the platform's message boxes
// (platform::CurrentMessageBoxes), so tests answer questions with a RecordingMessageBoxes.
#pragma once

#include "forms/export.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/backend.h"
#include "forms/canvas.h"

namespace forms {

class QH_FORMS_API HeadlessBackend : public Backend {
 public:
  using ModalScript = std::function<void(TForm& form)>;

  // The next modal showing runs `script`; scripts run in the order queued (a nested dialog
  // takes the next one while the outer script is still running).
  void QueueModal(ModalScript script) { scripts_.push_back(std::move(script)); }
  // The next file-open dialog answers with `fileName`, or is cancelled with nullopt.
  void QueueOpenDialog(std::optional<std::string> fileName) { files_.push_back(std::move(fileName)); }

  // Forms shown modally so far, by name, and errors shown by ShowException.
  const std::vector<std::string>& modalForms() const { return modalForms_; }
  const std::vector<std::string>& exceptions() const { return exceptions_; }
  // Titles and filters of the file-open dialogs run so far.
  struct OpenDialogSeen {
    std::string title;
    std::string filter;
    std::string defaultExt;
  };
  const std::vector<OpenDialogSeen>& openDialogs() const { return openDialogs_; }
  // Default buttons of the message boxes shown so far.
  const std::vector<DefaultButton>& messageDefaults() const { return messageDefaults_; }

  std::unique_ptr<Peer> CreatePeer(TControl& control, Peer* parent) override;
  TModalResult RunModal(TForm& form) override;
  platform::MessageAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                         platform::MessageIcon icon, platform::MessageButtons buttons,
                                         DefaultButton defaultButton) override;
  bool ExecuteOpenDialog(TOpenDialog& dialog) override;
  void ShowException(std::string_view message) override;

 private:
  std::deque<ModalScript> scripts_;
  std::deque<std::optional<std::string>> files_;
  std::vector<std::string> modalForms_;
  std::vector<std::string> exceptions_;
  std::vector<OpenDialogSeen> openDialogs_;
  std::vector<DefaultButton> messageDefaults_;
};

// A canvas that keeps what was drawn, for tests of draw handlers.
class QH_FORMS_API RecordingCanvas : public TCanvas {
 public:
  struct Drawn {
    std::string text;
    TRect rect;
    unsigned flags;
  };
  void DrawText(std::string_view text, const TRect& rect, unsigned flags) override {
    drawn.push_back({std::string(text), rect, flags});
  }
  std::vector<Drawn> drawn;
};

}  // namespace forms
