// The process-wide backend (backend.h): the one installed last, else the system's default.
#include "forms/backend.h"
#include "forms/default_backend.h"

namespace forms {

namespace {

Backend* installed = nullptr;

}  // namespace

Backend& CurrentBackend() { return installed ? *installed : DefaultBackend(); }

void SetBackend(Backend* backend) { installed = backend; }

bool BackendInstalled() { return installed != nullptr; }

ScopedBackend::ScopedBackend(Backend& backend) : previous_(installed) { installed = &backend; }

ScopedBackend::~ScopedBackend() { installed = previous_; }

}  // namespace forms
