// The Windows host's log of real message boxes. The package shows its warnings and questions
// with MessageBoxA; a CBT hook on the host's thread sees each box as it becomes active, reads
// its caption, text, icon and buttons, reports it, and, when no one can answer (standard input
// is no console), closes it with the configured answer, so that an automated run never waits.
#pragma once

#include <windows.h>

#include <iosfwd>
#include <set>
#include <vector>

#include "host/host_message_boxes.h"

namespace host {

class Win32BoxWatcher final : public HostMessageBoxes {
 public:
  // Hooks the calling thread. `answer` closes questions when `autoAnswer` is set.
  Win32BoxWatcher(std::ostream& out, platform::MessageAnswer answer, bool autoAnswer);
  ~Win32BoxWatcher() override;
  Win32BoxWatcher(const Win32BoxWatcher&) = delete;
  Win32BoxWatcher& operator=(const Win32BoxWatcher&) = delete;

  const std::vector<ShownBox>& shown() const override { return shown_; }

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
  void Activated(HWND window);

  std::ostream& out_;
  platform::MessageAnswer answer_;
  bool autoAnswer_;
  HHOOK hook_ = nullptr;
  std::vector<ShownBox> shown_;
  std::set<HWND> seen_;
};

}  // namespace host
