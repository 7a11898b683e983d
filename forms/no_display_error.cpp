/*
 * Builds the error's message around the reason and also keeps the reason alone.
 */
#include "forms/backend.h"

namespace forms {

// The base is initialised first, so the message copies reason before it is moved from.
NoDisplayError::NoDisplayError(std::string reason)
    : platform::Error("no display to show the dialog on (" + reason + ")"), reason_(std::move(reason)) {}

}  // namespace forms
