// QH_PACKAGE_API marks what a package build exports: Register, the option set and its
// operations, which other packages reach by name. The package code is compiled with hidden
// visibility and linked with an explicit export list, so everything without this mark stays
// private to the build.
#pragma once

#if defined(_WIN32)
#define QH_PACKAGE_API __declspec(dllexport)
#else
#define QH_PACKAGE_API __attribute__((visibility("default")))
#endif
