// Where the text of our programs leaves them: standard output and standard error, both. On a
// console the person reads characters, so the text goes out as characters (on Windows through
// the console's wide output, which shows any character whatever the console's code page); into
// a pipe or a file it goes out as UTF-8, the one encoding documented for every output of ours.
// The programs' text is in the process's ANSI code page on Windows (UTF-8 for a program whose
// manifest asks for it; console_text_win32.cpp) and UTF-8 elsewhere, where nothing changes
// (console_text_posix.cpp).
//
// Part of each program, not of the shared platform library (library qhconsoletext): every
// Windows program and DLL of ours carries its own C++ library, so the std::cout of one is not
// that of another.
#pragma once

namespace platform {

// Routes std::cout and std::cerr through the rule above, for the rest of the program's life.
// Call once, at the start of main, before anything is written.
void RouteStandardStreamsAsText();

}  // namespace platform
