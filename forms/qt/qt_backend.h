// The Qt 6 Widgets backend of the control layer. This header names no Qt type, so programs and
// packages install the backend without seeing Qt; qt_peer.h is the inside for tests and tools.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "forms/backend.h"

namespace forms::qt {

struct QtBackendOptions {
  // Chooses a file for a file-open dialog (nullopt: cancelled); empty means the toolkit's own
  // file dialog. Tests hand in a double here.
  std::function<std::optional<std::string>(const TOpenDialog& dialog)> chooseFile;
};

// Makes the backend. A QApplication is made on first use when the process has none (and
// deleted with the backend); that throws forms::NoDisplayError, saying why (WhyNoDisplay),
// when Qt could show no window.
std::unique_ptr<Backend> MakeQtBackend(QtBackendOptions options = {});

// True when a display is named (DISPLAY, WAYLAND_DISPLAY) or Qt is told which platform to use
// (QT_QPA_PLATFORM); says nothing of whether it can be reached.
bool DisplayAvailable();

// Why Qt can show no window in this process, nullopt when it can: nothing names a display
// ("DISPLAY is not set"), or Qt could start none of its platform plugins (no X server at
// DISPLAY, a Wayland socket without its plugin, an unknown QT_QPA_PLATFORM), in which case Qt
// would end the process when the QApplication is made. So a child process makes a
// QGuiApplication first, and what Qt said while failing is the reason. For a process that has
// no QApplication yet.
std::optional<std::string> WhyNoDisplay();

}  // namespace forms::qt
