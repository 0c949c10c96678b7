# sos_add_test(NAME LABEL label [TIMEOUT s] [TSAN [TSAN_FILTER gtest-filter]] [PCH std|json|net]
#              SOURCES... LIBS...)
# One GoogleTest executable; every test in it becomes its own ctest entry carrying LABEL.
# PCH: what its precompiled headers hold besides GoogleTest, as for sos_precompile
# (cmake/SosPch.cmake): json (the default) when most of its files use nlohmann-json, net when most
# use Asio or Beast, std when few use either.
# TSAN marks the executables that exercise worker threads: with SOS_TSAN on, only those are built
# and registered (just the tests TSAN_FILTER names, when given); the others stay out of the build.
include(GoogleTest)

# Precompiled for every test executable: GoogleTest, GoogleMock and the shared product headers of
# its kind (cmake/SosPch.cmake); parsing them is a large part of each small test file. Built once
# per kind and reused by every test target of that kind, once more per set of flags that changes
# the system headers: targets linking the SDL platform compile with its _DEFAULT_SOURCE and
# friends, the others without.
function(sos_test_pch_target pch kind)
  if(NOT TARGET ${pch})
    sos_pch_headers(${kind} headers)
    add_library(${pch} OBJECT ${SOS_PCH_SOURCE})
    target_link_libraries(${pch} PRIVATE GTest::gmock GTest::gtest nlohmann_json::nlohmann_json ${ARGN})
    target_precompile_headers(${pch} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <filesystem> ${headers})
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

# Run at the end of the directory that made the test, once everything it links is known.
# sos_test_pch_use(name [std|json|net]): json when no kind is given.
function(sos_test_pch_use name)
  set(kind json)
  if(ARGC GREATER 1)
    set(kind ${ARGV1})
  endif()
  get_target_property(libs ${name} LINK_LIBRARIES)
  if(NOT kind STREQUAL "std")
    target_link_libraries(${name} PRIVATE sos_json_templates)
  endif()
  set(extra)
  if("sos_platform_sdl" IN_LIST libs OR "PkgConfig::SDL2" IN_LIST libs)
    if(kind STREQUAL "net")
      message(FATAL_ERROR "${name}: no net precompiled header with SDL's flags")
    endif()
    set(pch sos_test_pch_${kind}_sdl)
    set(extra PkgConfig::SDL2)
  else()
    set(pch sos_test_pch_${kind})
    if(kind STREQUAL "net")
      sos_links(${name} sos_boost_net net)
      if(NOT net)
        message(FATAL_ERROR "${name}: PCH net, but it links no Asio/Beast library (sos_boost_net)")
      endif()
      set(extra sos_boost_net)
    endif()
  endif()
  sos_test_pch_target(${pch} ${kind} ${extra})
  target_precompile_headers(${name} REUSE_FROM ${pch})
endfunction()

# The order ctest starts tests in on a fresh build folder (later runs go by the times measured):
# the long end-to-end and scenario tests first, so that none of them is left running alone at the
# end while the many short unit tests fill the other slots.
function(sos_test_cost label out)
  if(label STREQUAL "e2e" OR label STREQUAL "scenario")
    set(${out} 10 PARENT_SCOPE)
  elseif(label STREQUAL "conformance")
    set(${out} 5 PARENT_SCOPE)
  else()
    set(${out} 1 PARENT_SCOPE)
  endif()
endfunction()

# A test program is linked as a position-dependent executable: a sanitizer build of one of ours
# carries millions of relative relocations that a PIE would apply again at every start, and ctest
# starts each program once per test (game_tests: 0.10 s to start instead of 0.16 s).
function(sos_test_link_options name)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_link_options(${name} PRIVATE -no-pie)
  endif()
endfunction()

# A test program is compiled as a unity build: its files in batches of eight, each batch one
# translation unit, so the headers, the templates they instantiate (GoogleTest's, Beast's) and
# their sanitizer instrumentation are compiled once per batch instead of once per file (the test
# programs' compile takes half the time or less); src/CMakeLists.txt does the same for most product
# libraries in the sanitizer build. Files that cannot share a translation unit (names at file scope
# that another file of the same target also defines, or a class of their own holding a member of an
# anonymous-namespace type, which g++ warns about in an included file) are listed in
# SOS_UNITY_ALONE, relative to the project's folder, and compiled on their own.
option(SOS_UNITY_BUILD "Compile the test programs, and in the sanitizer build most product libraries, in batches of files (unity builds)" ON)
set(SOS_UNITY_ALONE
  src/engine/res/Resources.cpp
  src/server/app/LobbyDesk.cpp
  src/server/cluster/SharedTables.cpp
  src/server/core/LogWriter.cpp
  src/server/store/PostgresStore.cpp
  src/server/store/SqliteStore.cpp
  src/sio/codec/Packet.cpp
  bench/EchoLoad.cpp
  tests/e2e/FriendTableTest.cpp
  tests/e2e/RejoinTest.cpp
  tests/e2e/RematchTest.cpp
  tests/e2e/TwoClientsTest.cpp
  tests/engine/scene/ScreenViewTest.cpp
  tests/game/board/ScoringTest.cpp
  tests/game/present/AudioManagerTest.cpp
  tests/game/present/GeneralSharingTest.cpp
  tests/game/present/MoveButtonTest.cpp
  tests/game/present/RewardTimerTest.cpp
  tests/game/present/WingAnimTest.cpp
  tests/game/services/VideoFlowTest.cpp
  tests/rules/LineSearchTest.cpp
  tests/sio/server/EventTest.cpp
  tests/sio/server/HandshakeTest.cpp
  tests/sio/server/PeerInputTest.cpp)

# sos_unity_build(target): TARGET as a unity build, but for its files in SOS_UNITY_ALONE.
function(sos_unity_build target)
  if(NOT SOS_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
    if(relative IN_LIST SOS_UNITY_ALONE)
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(sos_add_test name)
  cmake_parse_arguments(ARG "TSAN" "LABEL;TIMEOUT;TSAN_FILTER;PCH" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main nlohmann_json::nlohmann_json)
  sos_test_link_options(${name})
  sos_unity_build(${name})
  # The header-only helpers of tests/support ("support/TempDir.hpp") are there for every test.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # A deferred call reads its arguments when it runs: the name goes in now.
  if(NOT ARG_PCH)
    set(ARG_PCH json)
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL sos_test_pch_use [[${name}]] ${ARG_PCH})")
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
  sos_test_cost(${ARG_LABEL} cost)
  gtest_discover_tests(${name} ${filter}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} COST ${cost}
    DISCOVERY_TIMEOUT 60)
endfunction()
