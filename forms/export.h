// QH_FORMS_API marks what the shared forms library exports: every public class and free
// function of forms/. The library is built with hidden visibility and QH_FORMS_BUILD defined
// (CMake does both), which on Windows selects dllexport there and dllimport for its users.
#pragma once

#if defined(_WIN32)
#if defined(QH_FORMS_BUILD)
#define QH_FORMS_API __declspec(dllexport)
#else
#define QH_FORMS_API __declspec(dllimport)
#endif
#else
#define QH_FORMS_API __attribute__((visibility("default")))
#endif
