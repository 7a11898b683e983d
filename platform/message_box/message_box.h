// Modal message boxes, as the host platform shows them. The add-in only names the text,
// caption, icon and buttons; which implementation shows them (standard error for the
// command line, the terminal for the stand-in host, a recorder for tests, Qt or Win32 later)
// is chosen by whoever owns the process.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/export.h"

namespace platform {

enum class MessageIcon { None, Warning, Question, Error, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// One way of showing a modal message box and waiting for the answer.
class QH_PLATFORM_API MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual MessageAnswer Show(std::string_view text, std::string_view caption, MessageIcon icon,
                             MessageButtons buttons) = 0;
};

// The process-wide message boxes; standard error (the system's message box on Windows builds)
// until someone installs others.
QH_PLATFORM_API MessageBoxes& CurrentMessageBoxes();
// Installs `boxes` for the whole process (the caller keeps ownership); nullptr restores the default.
QH_PLATFORM_API void SetMessageBoxes(MessageBoxes* boxes);
// The default: the system's modal message box (MessageBoxA, no owner window) on Windows
// builds (message_box_win32.cpp), a StderrMessageBoxes elsewhere (message_box_posix.cpp).
QH_PLATFORM_API MessageBoxes& SystemMessageBoxes();

// Writes "caption: text" to standard error and answers Ok (or No for a question).
class QH_PLATFORM_API StderrMessageBoxes : public MessageBoxes {
 public:
  MessageAnswer Show(std::string_view text, std::string_view caption, MessageIcon icon,
                     MessageButtons buttons) override;
};

// Keeps every box shown, for tests; answers with `answer` (Ok for an OK-only box).
class QH_PLATFORM_API RecordingMessageBoxes : public MessageBoxes {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
  };
  explicit RecordingMessageBoxes(MessageAnswer answer = MessageAnswer::Ok) : answer_(answer) {}
  MessageAnswer Show(std::string_view text, std::string_view caption, MessageIcon icon,
                     MessageButtons buttons) override;
  const std::vector<Shown>& shown() const { return shown_; }

 private:
  MessageAnswer answer_;
  std::vector<Shown> shown_;
};

// Installs boxes for the lifetime of the object and restores the previous ones after.
class QH_PLATFORM_API ScopedMessageBoxes {
 public:
  explicit ScopedMessageBoxes(MessageBoxes& boxes);
  ~ScopedMessageBoxes();
  ScopedMessageBoxes(const ScopedMessageBoxes&) = delete;
  ScopedMessageBoxes& operator=(const ScopedMessageBoxes&) = delete;

 private:
  MessageBoxes* previous_;
};

}  // namespace platform
