// The Qt 6 Widgets backend of the control layer. This header names no Qt type, so programs and
// packages install the backend without seeing Qt; qt_peer.h is the inside for tests and tools.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms/backend.h"
#include "platform/errors.h"

namespace forms::qt {

// There is no display to show windows on.
class NoDisplayError : public platform::Error {
 public:
  using platform::Error::Error;
};

struct QtBackendOptions {
  // Chooses a file for a file-open dialog (nullopt: cancelled); empty means the toolkit's own
  // file dialog. Tests hand in a double here.
  std::function<std::optional<std::string>(const TOpenDialog& dialog)> chooseFile;
};

// Makes the backend. A QApplication is made on first use when the process has none (and
// deleted with the backend); that throws NoDisplayError when no display is reachable.
std::unique_ptr<Backend> MakeQtBackend(QtBackendOptions options = {});

// True when a window can be shown: a display is set, or Qt is told which platform to use.
bool DisplayAvailable();

}  // namespace forms::qt
