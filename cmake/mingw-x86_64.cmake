# Toolchain for x86_64 Windows builds (presets win64).
set(QH_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
