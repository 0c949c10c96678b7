# The browser build's stand-ins for what the desktop finds installed. Emscripten brings its own C
# and C++ libraries, so the system's include folder must not be searched (it would bring glibc's
# headers in): the header-only libraries we need are reached through folders of their own that
# hold only them, made in the build folder.
set(SOS_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${SOS_WEB_INCLUDE})
set(SOS_WEB_SYSTEM_INCLUDE /usr/include CACHE PATH "Folder holding the nlohmann/ and boost/ headers")
foreach(library nlohmann boost)
  if(NOT EXISTS ${SOS_WEB_SYSTEM_INCLUDE}/${library})
    message(FATAL_ERROR "the ${library} headers are not in ${SOS_WEB_SYSTEM_INCLUDE} (scripts/setup installs them)")
  endif()
  file(CREATE_LINK ${SOS_WEB_SYSTEM_INCLUDE}/${library} ${SOS_WEB_INCLUDE}/${library} SYMBOLIC)
endforeach()

add_library(sos_web_headers INTERFACE)
target_include_directories(sos_web_headers SYSTEM INTERFACE ${SOS_WEB_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS sos_web_headers)

# No threads in the browser build: the game is single-threaded, and the store writes in its frame.
add_library(sos_web_threads INTERFACE)
add_library(Threads::Threads ALIAS sos_web_threads)

# Asio's event loop and timers, header-only, for the code that runs its work on them (the network
# loop, the sio Manager); its sockets are not used in the browser. libc++ in C++20 no longer has
# std::result_of, which this Asio asks for unless told to use std::invoke_result.
add_library(sos_boost_net INTERFACE)
target_link_libraries(sos_boost_net INTERFACE sos_web_headers)
target_compile_definitions(sos_boost_net INTERFACE BOOST_ASIO_NO_DEPRECATED BOOST_ASIO_HAS_STD_INVOKE_RESULT
  BOOST_ASIO_DISABLE_THREADS)

# The code throws and catches (json, the sio client's guarded handlers): emscripten's exceptions on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# This libc++ has C++20 coroutines only as <experimental/coroutine>: web-compat/coroutine names its
# types in std, which clang accepts (with a warning that its next version will not).
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
