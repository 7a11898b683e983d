// A stand-in for another package that uses this one's options dialog: it is built against the
// package's exported class and gets the class's code from whichever package build the host has
// loaded (its names left undefined here, found when the host loads this module after the
// package). It creates the dialog, holds it in OptionsForm, shows it modally and frees it.
// Being a package, it marks its exports as the package builds do.
#include <exception>
#include <memory>
#include <string>

#include "options/options_form.h"
#include "options/package_api.h"

namespace {
std::string lastError;
}

extern "C" {

// Shows the options dialog once: 1 when it closed with OK, 0 with Cancel, -1 when an error
// came out of it (QhOptionsCallerError then says what). Nothing escapes this C entry.
QH_PACKAGE_API int QhShowOptionsDialog(void) {
  try {
    auto dialog = std::make_unique<options::TOptionsForm>();
    options::OptionsForm = dialog.get();
    struct Release {
      ~Release() { options::OptionsForm = nullptr; }
    } release;
    return dialog->ShowModal() == forms::TModalResult::OK ? 1 : 0;
  } catch (const std::exception& error) {
    lastError = error.what();
  } catch (...) {
    lastError = "unknown error";
  }
  return -1;
}

QH_PACKAGE_API const char* QhOptionsCallerError(void) { return lastError.c_str(); }

}  // extern "C"
