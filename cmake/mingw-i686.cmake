# Toolchain for i686 Windows builds (presets win32).
set(QH_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
