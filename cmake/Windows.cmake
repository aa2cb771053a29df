# The Windows build, cross-built with mingw-w64 (toolchain: cmake/mingw-w64.cmake).
# Glowbound.dll must load in a host on a plain Windows machine, so it carries its own C++ runtime; Clipper and
# GoogleTest are built here from Debian's sources; test programs run under Wine in a private prefix.

# Only DLLs that Windows ships: libstdc++, libgcc and winpthreads are linked in statically.
add_link_options(-static -static-libgcc -static-libstdc++)
# The plugin ships without symbol tables and without the debug sections of the static runtime.
add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>:-s>)
# No link time in the image and export headers: the same commit links to the same bytes.
add_link_options(-Wl,--no-insert-timestamp)

# ---- Clipper 6.4 from Debian's source package, built once and kept in the build folder -------------------
set(GLOWBOUND_WIN_CLIPPER_DIR ${CMAKE_BINARY_DIR}/third_party/polyclipping)
execute_process(
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-clipper-win.sh ${GLOWBOUND_WIN_CLIPPER_DIR} ${CMAKE_CXX_COMPILER}
          ${CMAKE_AR}
  RESULT_VARIABLE clipper_result)
if(NOT clipper_result EQUAL 0)
  message(FATAL_ERROR "Clipper for Windows could not be built (scripts/build-clipper-win.sh)")
endif()
add_library(glowbound_clipper_mingw STATIC IMPORTED)
set_target_properties(glowbound_clipper_mingw PROPERTIES
  IMPORTED_LOCATION ${GLOWBOUND_WIN_CLIPPER_DIR}/lib/libpolyclipping.a
  INTERFACE_INCLUDE_DIRECTORIES ${GLOWBOUND_WIN_CLIPPER_DIR}/include)
# cmake/Clipper.cmake leaves an existing glowbound_clipper alone.
add_library(glowbound_clipper INTERFACE)
target_link_libraries(glowbound_clipper INTERFACE glowbound_clipper_mingw)

if(GLOWBOUND_TESTS)
  # ---- GoogleTest from the sources Debian's libgtest-dev ships ------------------------------------------
  set(GLOWBOUND_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross-build")
  if(NOT TARGET GTest::gtest)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GLOWBOUND_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  endif()

  # ---- test programs run under Wine, in a prefix of their own inside the build folder -------------------
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
    # Wine maps the Linux root to drive Z:, so paths baked into the tests stay valid whatever the current drive.
    set(GLOWBOUND_TEST_PATH_PREFIX "Z:")
  endif()

  # Tests of the Linux command-line tools and of unloading through dlopen; tests/windows holds the Windows
  # counterparts.
  set(GLOWBOUND_TEST_SKIP "/(OutlinesToolTest|UnloadTest)\\.cpp$")

  # The shipped DLL's own tables: 64-bit, the two entry points by plain name, only system DLLs imported.
  enable_testing()
  add_test(NAME windows_dll_tables
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-windows-dll.sh $<TARGET_FILE:Glowbound> ${CMAKE_OBJDUMP})
  set_tests_properties(windows_dll_tables PROPERTIES LABELS windows)
endif()
