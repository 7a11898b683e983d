// The package frame of one build, compiled once per build with QH_HOST_VERSION set to 5, 4 or
// 3: the build's host version, what the host's package list shows, Register, and the units'
// start-up on load and shut-down on unload. The start-up runs in one place and in one order,
// QhConsts, QhMessages, QhOption, Main (QhConsts has nothing to run); the shut-down runs in
// reverse, Main first, so the notifier is back from the host before the lists are freed.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "addin/append_step.h"
#include "addin/main_unit.h"
#include "addin/package_build.h"
#include "options/package_api.h"
#include "options/qh_consts.h"
#include "options/qh_messages.h"
#include "options/qh_option.h"
#include "platform/message_box/message_box.h"
#include "quillhook_version.h"

#if !defined(QH_HOST_VERSION) || (QH_HOST_VERSION != 5 && QH_HOST_VERSION != 4 && QH_HOST_VERSION != 3)
#error "QH_HOST_VERSION must be 5, 4 or 3"
#endif

#define QH_STRINGIFY2(x) #x
#define QH_STRINGIFY(x) QH_STRINGIFY2(x)

namespace {

// This build's values, handed to the units at start-up.
constexpr std::string_view kVersionText = QH_STRINGIFY(QH_HOST_VERSION) ".0";
constexpr addin::PackageBuild kBuild{
    *linetable::HostVersionOf(QH_HOST_VERSION),
    &addin::AppendLineTable,
};

void ShowRegisterError(const std::string& what) {
  platform::CurrentMessageBoxes().Show("Quillhook could not register: " + what, "Error",
                                       platform::MessageIcon::Error, platform::MessageButtons::Ok);
}

}  // namespace

extern "C" {

QH_PACKAGE_API const char* PackageDescription(void) {
  return "Quillhook exception-logging support for host IDE " QH_STRINGIFY(QH_HOST_VERSION);
}

// What the host's package list shows: the project's version.
QH_PACKAGE_API const char* PackageVersion(void) { return QH_VERSION; }

// The host version this build is for (5, 4 or 3).
QH_PACKAGE_API std::int32_t PackageHostVersion(void) { return QH_HOST_VERSION; }

// The host calls Register through a C entry point, so nothing may escape it. A failure to write
// the default project options is shown to the user the way the host shows an add-in's error,
// and ends Register before the notifier is made.
QH_PACKAGE_API void Register(void) {
  try {
    addin::Register();
  } catch (const std::exception& error) {
    ShowRegisterError(error.what());
  } catch (...) {
    ShowRegisterError("unknown error");
  }
}

}  // extern "C"

namespace {

__attribute__((constructor)) void PackageLoad() {
  options::QhMessagesStartup();
  options::QhOptionStartup(kVersionText);
  addin::MainStartup(kBuild);
}

__attribute__((destructor)) void PackageUnload() {
  try {
    addin::MainFinalization();
  } catch (...) {
    // The host failed to take the notifier back; unloading goes on regardless.
  }
  options::QhOptionShutdown();
  options::QhMessagesShutdown();
}

}  // namespace
