// Whether Qt can show windows here (qt_backend.h: DisplayAvailable, WhyNoDisplay). Qt picks its
// platform plugin when the application object is made (QT_QPA_PLATFORM, else Wayland where
// WAYLAND_DISPLAY is set, then X11 where DISPLAY is), and when none of them starts it writes
// its reasons as messages and aborts the process. So the question is put to a child process,
// which makes a QGuiApplication and ends; its messages come back through a pipe.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "forms/qt/qt_backend.h"

namespace forms::qt {

namespace {

constexpr const char* kDisplaySettings[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"};

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The child's end of the pipe, for its message handler.
int probeOutput = -1;

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

// In the child: passes on each message of Qt's platform layer (categories qt.qpa.*) as one line,
// its category left out; a fatal message (no plugin started) ends the child at once, before Qt
// aborts it (no core file).
void PassOnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category && std::string_view(context.category).starts_with("qt.qpa")) {
    QString line = message.simplified();
    while (line.endsWith(QLatin1Char('.'))) line.chop(1);
    WriteAll(probeOutput, line.toStdString() + '\n');
  }
  if (type == QtFatalMsg) _exit(1);
}

[[noreturn]] void ProbeInChild(int output) {
  probeOutput = output;
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  qInstallMessageHandler(PassOnMessage);
  static int argc = 1;
  static char name[] = "quillhook";
  static char* argv[] = {name, nullptr};
  QGuiApplication probe(argc, argv);
  _exit(0);
}

// What the child said, its lines joined by "; ".
std::string Joined(const std::string& lines) {
  std::string joined;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    if (end > start) joined += (joined.empty() ? "" : "; ") + lines.substr(start, end - start);
    start = end + 1;
  }
  return joined;
}

}  // namespace

bool DisplayAvailable() {
  for (const char* name : kDisplaySettings)
    if (!Setting(name).empty()) return true;
  return false;
}

std::optional<std::string> WhyNoDisplay() {
  if (!DisplayAvailable()) return "DISPLAY is not set";
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;  // no probe: Qt itself is the judge
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    ProbeInChild(pipeEnds[1]);
  }
  close(pipeEnds[1]);
  if (child < 0) {
    close(pipeEnds[0]);
    return std::nullopt;
  }
  std::string said;
  char buffer[512];
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    said.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;

  // The settings Qt went by, then what it said.
  std::string why;
  for (const char* name : kDisplaySettings) {
    const std::string value = Setting(name);
    if (!value.empty()) why += (why.empty() ? "" : ", ") + std::string(name) + "=" + value;
  }
  said = Joined(said);
  return why + "; " + (said.empty() ? "Qt could start none of its platform plugins" : "Qt: " + said);
}

}  // namespace forms::qt
