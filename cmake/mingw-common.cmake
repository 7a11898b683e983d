# Cross-compilation for Windows with mingw-w64 (Debian's mingw-w64 packages), for the
# processor QH_MINGW_ARCH that the including toolchain file names.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QH_MINGW_ARCH})

set(QH_MINGW_TRIPLE ${QH_MINGW_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${QH_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QH_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${QH_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program and DLL carries its C and C++ run-time libraries, so it runs on a bare
# Windows (or Wine) without the compiler's DLLs beside it.
set(QH_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${QH_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${QH_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${QH_MINGW_STATIC_RUNTIME}")
