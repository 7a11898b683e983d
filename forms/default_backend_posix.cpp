/*
 * Hands out one shared headless backend, constructed on the first call.
 */
#include "forms/default_backend.h"

#include "forms/headless.h"

namespace forms {

Backend& DefaultBackend() {
  static HeadlessBackend headless;
  return headless;
}

}  // namespace forms
