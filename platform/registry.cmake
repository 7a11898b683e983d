# The registry layer of qhplatform: the Win32 registry on Windows builds, the in-memory
# stand-in (with its REGEDIT4 files) everywhere, the shared instance of it elsewhere
# (registry_posix.cpp / registry_win32.cpp choose which one SystemRegistry() is).
target_sources(qhplatform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reg_file.cpp
)
if(QH_WINDOWS)
  target_sources(qhplatform PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/registry_win32.cpp
    ${CMAKE_CURRENT_LIST_DIR}/win32_registry.cpp)
  target_link_libraries(qhplatform PRIVATE advapi32)

  # The Win32 registry alone, for programs that use none of the platform DLL (libpath): its
  # declarations are neither exports nor imports there.
  add_library(qhwin32registry STATIC ${CMAKE_CURRENT_LIST_DIR}/win32_registry.cpp)
  target_include_directories(qhwin32registry PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(qhwin32registry PUBLIC QH_PLATFORM_STATIC)
  target_link_libraries(qhwin32registry PUBLIC advapi32)
else()
  target_sources(qhplatform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/registry_posix.cpp)
endif()

qh_add_test(registry_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/memory_registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reg_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry_test.cpp
  LIBS qhplatform
)
qh_add_fuzz_target(reg_file_fuzz SOURCES reg_file_fuzz.cpp LIBS qhplatform)
