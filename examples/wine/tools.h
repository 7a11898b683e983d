/* Library Tools of the Windows example (Tools.dpr), as the program sees it: a function of
   Tools.dll. */
#pragma once

#ifdef TOOLS_BUILDING
#define TOOLS_API __declspec(dllexport)
#else
#define TOOLS_API __declspec(dllimport)
#endif

/* The average of `count` order totals. */
TOOLS_API int Average(const int* totals, int count);
