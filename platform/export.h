// QH_PLATFORM_API marks what the shared platform library exports. The library is built with
// hidden visibility, so every public class and free function of platform/ (INI files, file
// times, message boxes, the registry) carries this macro on its declaration; anything without
// it stays private to the library. A class with inline members or a vtable is marked as a
// whole (`class QH_PLATFORM_API Name`), so its type information and members are shared too.
//
// The library's own sources are compiled with QH_PLATFORM_BUILD defined (CMake does this);
// on Windows that selects dllexport there and dllimport for every user of the headers.
// A program that compiles some platform sources into itself instead of using the library
// defines QH_PLATFORM_STATIC, which makes the macro empty.
#pragma once

#if defined(QH_PLATFORM_STATIC)
#define QH_PLATFORM_API
#elif defined(_WIN32)
#if defined(QH_PLATFORM_BUILD)
#define QH_PLATFORM_API __declspec(dllexport)
#else
#define QH_PLATFORM_API __declspec(dllimport)
#endif
#else
#define QH_PLATFORM_API __attribute__((visibility("default")))
#endif
