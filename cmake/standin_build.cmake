# The Windows host on the Win32 stand-in engine (OSTREL_ENGINE=win32-standin): Qt is not there,
# so only the engine, the host and their tests are built.
if(NOT WIN32)
  message(FATAL_ERROR "OSTREL_ENGINE=win32-standin builds for Windows only (preset windows-cross).")
endif()

add_compile_options(-Wall -Wextra)
# One program file and its engine library, no runtime libraries to carry beside them.
add_link_options(-static)

add_subdirectory(platform/engine)
add_subdirectory(host)

if(OSTREL_BUILD_TESTS)
  enable_testing()
  # GoogleTest from the sources Debian's googletest package ships, built by the cross compiler.
  set(OSTREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources to build")
  if(NOT EXISTS ${OSTREL_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${OSTREL_GTEST_SOURCE_DIR} (Debian package googletest).")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${OSTREL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  add_subdirectory(tests/host/windows)
endif()
