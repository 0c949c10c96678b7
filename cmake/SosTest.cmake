# sos_add_test(NAME LABEL label [TIMEOUT s] [TSAN [TSAN_FILTER gtest-filter]] SOURCES... LIBS...)
# One GoogleTest executable; every test in it becomes its own ctest entry carrying LABEL.
# TSAN marks the executables that exercise worker threads: with SOS_TSAN on, only those are built
# and registered (just the tests TSAN_FILTER names, when given); the others stay out of the build.
include(GoogleTest)

# Precompiled for every test executable: GoogleTest, GoogleMock, nlohmann-json and the standard
# headers most tests include; parsing them is a large part of each small test file. Built once and
# reused by every test target, once per set of flags that changes the system headers: targets
# linking the SDL platform compile with its _DEFAULT_SOURCE and friends, the others without.
set(SOS_TEST_PCH_HEADERS
  <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
  <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory> <optional> <string>
  <string_view> <vector>)
set(SOS_TEST_PCH_SOURCE ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)

function(sos_test_pch_target pch)
  if(NOT TARGET ${pch})
    add_library(${pch} OBJECT ${SOS_TEST_PCH_SOURCE})
    target_link_libraries(${pch} PRIVATE GTest::gmock GTest::gtest nlohmann_json::nlohmann_json ${ARGN})
    target_precompile_headers(${pch} PRIVATE ${SOS_TEST_PCH_HEADERS})
  endif()
endfunction()

# Run at the end of the directory that made the test, once everything it links is known.
function(sos_test_pch_use name)
  get_target_property(libs ${name} LINK_LIBRARIES)
  if("sos_platform_sdl" IN_LIST libs OR "PkgConfig::SDL2" IN_LIST libs)
    sos_test_pch_target(sos_test_pch_sdl PkgConfig::SDL2)
    target_precompile_headers(${name} REUSE_FROM sos_test_pch_sdl)
  else()
    sos_test_pch_target(sos_test_pch)
    target_precompile_headers(${name} REUSE_FROM sos_test_pch)
  endif()
endfunction()

function(sos_add_test name)
  cmake_parse_arguments(ARG "TSAN" "LABEL;TIMEOUT;TSAN_FILTER" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main nlohmann_json::nlohmann_json)
  # The header-only helpers of tests/support ("support/TempDir.hpp") are there for every test.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # A deferred call reads its arguments when it runs: the name goes in now.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL sos_test_pch_use [[${name}]])")
  set(filter)
  if(SOS_TSAN)
    if(NOT ARG_TSAN)
      set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      return()
    endif()
    if(ARG_TSAN_FILTER)
      set(filter TEST_FILTER ${ARG_TSAN_FILTER})
    endif()
  endif()
  gtest_discover_tests(${name} ${filter}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()
