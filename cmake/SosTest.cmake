# sos_add_test(NAME LABEL label [TIMEOUT s] [TSAN [TSAN_FILTER gtest-filter]] [NET] SOURCES... LIBS...)
# One GoogleTest executable; every test in it becomes its own ctest entry carrying LABEL.
# NET: most of its files use Asio or Beast, so its precompiled headers include them too.
# TSAN marks the executables that exercise worker threads: with SOS_TSAN on, only those are built
# and registered (just the tests TSAN_FILTER names, when given); the others stay out of the build.
include(GoogleTest)

# Precompiled for every test executable: GoogleTest, GoogleMock and the shared product headers
# (cmake/SosPch.cmake: the standard headers most files include, nlohmann-json with the declarations
# of its templates compiled once, and Asio/Beast for the tests of the networking code); parsing them
# is a large part of each small test file. Built once and reused by every test target, once per set
# of flags that changes the system headers: targets linking the SDL platform compile with its
# _DEFAULT_SOURCE and friends, the others without.
set(SOS_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <filesystem> ${SOS_PCH_STD_HEADERS} ${SOS_PCH_JSON_HEADERS})

function(sos_test_pch_target pch)
  if(NOT TARGET ${pch})
    add_library(${pch} OBJECT ${SOS_PCH_SOURCE})
    target_link_libraries(${pch} PRIVATE GTest::gmock GTest::gtest nlohmann_json::nlohmann_json ${ARGN})
    set(headers ${SOS_TEST_PCH_HEADERS})
    if(pch STREQUAL "sos_test_pch_net")
      list(APPEND headers ${SOS_PCH_NET_HEADERS})
    endif()
    target_precompile_headers(${pch} PRIVATE ${headers})
  endif()
endfunction()

# sos_links(target lib out): whether target links lib, directly or through the libraries it links.
function(sos_links target lib out)
  set(seen)
  set(queue ${target})
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL lib)
      set(found TRUE)
      break()
    endif()
    get_target_property(type ${item} TYPE)
    set(next)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${item} LINK_LIBRARIES)
      if(direct)
        list(APPEND next ${direct})
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND next ${interface})
    endif()
    foreach(n IN LISTS next)
      # $<LINK_ONLY:x> entries of static libraries: x is linked all the same.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" n "${n}")
      list(APPEND queue ${n})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Run at the end of the directory that made the test, once everything it links is known. kind is
# net for the tests whose files use Asio or Beast (sos_add_test's NET), json for the others.
function(sos_test_pch_use name kind)
  get_target_property(libs ${name} LINK_LIBRARIES)
  target_link_libraries(${name} PRIVATE sos_json_templates)
  set(net FALSE)
  if(kind STREQUAL "net")
    sos_links(${name} sos_boost_net net)
    if(NOT net)
      message(FATAL_ERROR "${name}: NET, but it links no Asio/Beast library (sos_boost_net)")
    endif()
  endif()
  if("sos_platform_sdl" IN_LIST libs OR "PkgConfig::SDL2" IN_LIST libs)
    sos_test_pch_target(sos_test_pch_sdl PkgConfig::SDL2)
    target_precompile_headers(${name} REUSE_FROM sos_test_pch_sdl)
  elseif(net)
    sos_test_pch_target(sos_test_pch_net sos_boost_net)
    target_precompile_headers(${name} REUSE_FROM sos_test_pch_net)
  else()
    sos_test_pch_target(sos_test_pch)
    target_precompile_headers(${name} REUSE_FROM sos_test_pch)
  endif()
endfunction()

function(sos_add_test name)
  cmake_parse_arguments(ARG "TSAN;NET" "LABEL;TIMEOUT;TSAN_FILTER" "SOURCES;LIBS" ${ARGN})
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
  set(pch json)
  if(ARG_NET)
    set(pch net)
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL sos_test_pch_use [[${name}]] ${pch})")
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
